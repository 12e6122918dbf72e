// Every window at a text size without scaling, as an owner sets it (RPX410_TEXT_SIZE: 200, the
// default, 150 or 100 percent): it fits the screen that size is used on (1280 x 1024 at 200 %,
// 1366 x 768 at 150 % and 100 %), nothing is cut, nothing overlaps, and no word list needs a
// horizontal scroll bar.
#include "app/aboutdialog.h"
#include "app/editorapp.h"
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "app/reportdialog.h"
#include "app/setup.h"
#include "app/starttipdialog.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "report/check.h"
#include "report/describe.h"
#include "support/editor.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/layout.h"
#include "support/records.h"
#include "support/testmain.h"
#include "voice/voice.h"
#include "voice/worddialog.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace rpx;
using namespace rpx::test;

namespace {
// The text size under test, in percent, and the screen it must fit.
int TextSize()
{
    const int size = qEnvironmentVariableIntValue("RPX410_TEXT_SIZE");
    return size == 100 || size == 150 ? size : 200;
}
QSize Screen()
{
    return TextSize() == 200 ? QSize(1280, 1024) : QSize(1366, 768);
}
// Room the window system takes: the frame's sides, and its title bar with a desktop panel.
constexpr int kFrameWidth = 16;
constexpr int kTitleAndPanel = 70;
} // namespace

// The shared editor (support/editor.h), started, its tip closed.
struct FontsEditor : Editor {
    FontsEditor() { app->tip()->hide(); }
};

class TestLargeFonts : public QObject {
    Q_OBJECT

private slots:
    void fontsAreLarge()
    {
        // The text is as large as asked: at 200 %, 12 points are 32 pixels.
        const int least = TextSize() == 200 ? 24 : TextSize() == 150 ? 18 : 12;
        QVERIFY2(QFontMetrics(QApplication::font()).height() >= least,
                 qPrintable(QString::number(QFontMetrics(QApplication::font()).height())));
    }

    void nothingIsCut_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : {"main", "setup", "codes", "timers", "zones", "keypad", "cw", "voice",
                              "words", "check", "history", "tip", "about"})
            QTest::newRow(w) << QString::fromLatin1(w);
        // A message made longer while the window is open (as after the word dialog).
        QTest::newRow("voice, a message lengthened") << "voice, lengthened";
    }

    void nothingIsCut()
    {
        QFETCH(QString, window);
        FontsEditor e;
        EditorApp& app = *e.app;
        const QTemporaryDir& dir = e.dir;
        app.setup()->onLoadDefaultsClicked();
        // The longest of the twelve messages in the second row of its group.
        const QString longest = "275,004,456,010,746,275,004,456,010,746,275,004,456,010,746";
        app.config.ControllerData[37] = window == "voice, lengthened" ? "275" : longest;
        QWidget* w = nullptr;
        std::unique_ptr<QWidget> owned;
        if (window == "main")
            w = app.mainWindow.get();
        else if (window == "setup")
            w = app.setup();
        else if (window == "codes")
            w = app.codes();
        else if (window == "timers")
            w = app.timers();
        else if (window == "zones")
            w = app.zones();
        else if (window == "keypad") {
            KeypadDialog& pad = app.keypad()->Dialog();
            KeypadRequest asked;
            asked.heading = "Repeater Time Out";
            pad.setEntry(asked);
            w = &pad;
        } else if (window == "cw")
            w = app.cw();
        else if (window.startsWith("voice"))
            w = app.voice();
        else if (window == "words") {
            app.wordDialog()->setMessage(1, QString());
            w = app.wordDialog();
        } else if (window == "check") {
            auto* report = new ReportDialog("check", app.mainWindow.get());
            report->showFindings(CheckConfiguration(Defaults({{20, "4000"}, {46, "x"}})));
            owned.reset(report);
            w = report;
        } else if (window == "history") {
            WriteUploadRecord(UploadedRecord(Defaults()), dir.filePath("uploads"));
            auto* history = new HistoryDialog(app.mainWindow.get());
            history->showRecords(ReadUploadHistory(dir.filePath("uploads")));
            owned.reset(history);
            w = history;
        } else if (window == "tip")
            w = app.tip();
        else
            w = app.about();
        w->setWindowModality(Qt::NonModal);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();

        // The test's screen is small; on a desktop's the window gets its whole size. It must
        // fit the screen this text size is used on, with its frame and title bar.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(least.width() + kFrameWidth <= Screen().width() &&
                     least.height() + kTitleAndPanel <= Screen().height(),
                 qPrintable(QStringLiteral("%1 x %2 at %3 %")
                                .arg(least.width())
                                .arg(least.height())
                                .arg(TextSize())));
        if (w->width() < least.width() || w->height() < least.height())
            w->resize(w->size().expandedTo(least));
        QCoreApplication::processEvents();
        if (window == "voice, lengthened") {
            // At its least size, the window makes room itself.
            w->resize(least);
            QCoreApplication::processEvents();
            app.config.ControllerData[37] = longest;
            app.voice()->LoadMessages();
            QCoreApplication::processEvents();
        }
        const QStringList cut = CutControls(w) + OverlappingControls(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
    }

    // The text size changed while the editor runs (the desktop's setting): the keypad opened
    // next is measured for the new font, its line of values whole.
    void keypadAfterTheFontChanges()
    {
        FontsEditor e;
        EditorApp& app = *e.app;
        KeypadDialog& pad = app.keypad()->Dialog();
        pad.setWindowModality(Qt::NonModal);
        auto open = [&] {
            KeypadRequest asked;
            asked.heading = "Repeater Time Out";
            asked.form = "1 to 1800 seconds (30 minutes); 0 turns the timer off";
            pad.setEntry(asked);
            pad.show();
            if (!QTest::qWaitForWindowExposed(&pad))
                return QStringList{"not shown"};
            QCoreApplication::processEvents();
            const QStringList cut = CutControls(&pad) + OverlappingControls(&pad);
            pad.hide();
            return cut;
        };
        QCOMPARE(open(), QStringList());
        const QFont before = QApplication::font();
        auto back = qScopeGuard([&] { QApplication::setFont(before); });
        QFont larger = before;
        larger.setPointSizeF(before.pointSizeF() * 1.3);
        QApplication::setFont(larger);
        QCoreApplication::processEvents();
        const QStringList cut = open();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
    }
};

int main(int argc, char* argv[])
{
    rpx::test::PrivateHome home;
    qputenv("QT_FONT_DPI", QByteArray::number(96 * TextSize() / 100));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    TestLargeFonts tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_large_fonts.moc"
