// The titles the window system shows: every window and message box of the editor on a real
// X server (run under xvfb-run), read back with xprop as a window manager reads them.
#include "app/aboutdialog.h"
#include "app/editorapp.h"
#include "app/mainwindow.h"
#include "app/setup.h"
#include "app/starttipdialog.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "support/fakes.h"
#include "support/modal.h"
#include "support/testmain.h"
#include "voice/voice.h"
#include "voice/worddialog.h"
#include "widgets/widgetuiservices.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

// A window property as xprop prints it: the text between the quotes, "" for an empty
// value, or nothing when the property is not set.
std::optional<QString> Property(QWidget* window, const char* name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000))
        return std::nullopt;
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype eq = out.indexOf(QStringLiteral(" = "));
    if (eq < 0)
        return out.endsWith(QLatin1Char('=')) ? std::optional<QString>(QString()) : std::nullopt;
    QString value = out.mid(eq + 3);
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value =
            value.mid(1, value.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return value;
}

// The title a window manager shows: _NET_WM_NAME, or WM_NAME where that is not set.
QString ShownTitle(QWidget* window)
{
    if (const auto net = Property(window, "_NET_WM_NAME"))
        return *net;
    return Property(window, "WM_NAME").value_or(QStringLiteral("(no title)"));
}

} // namespace

class TestWindowTitles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    EventLog log;
    VirtualPacer pacer{log};
    FakePort port{log, pacer};
    WidgetUiServices ui;
    std::unique_ptr<EditorApp> app;

    // Shows window without making it modal, and gives the title the window system has.
    QString TitleOf(QWidget* window)
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return QStringLiteral("(never shown)");
        const QString title = ShownTitle(window);
        window->hide();
        return title;
    }

    // Runs action, which shows a message box, and gives the box's title as the window system
    // has it.
    QString MessageTitle(const std::function<void()>& action)
    {
        QString title = QStringLiteral("(no message box)");
        auto run = WhenModal([] { return QApplication::activeModalWidget(); },
                             [&] {
                                 QWidget* box = QApplication::activeModalWidget();
                                 if (QTest::qWaitForWindowExposed(box))
                                     title = ShownTitle(box);
                                 qobject_cast<QDialog*>(box)->done(0);
                             });
        action();
        return title;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("needs xprop (Debian package x11-utils)");
        EditorApp::SetUpApplication(); // as the program does
        store = SettingsStore::AtFile(dir.filePath(QStringLiteral("settings.ini")));
        app = std::make_unique<EditorApp>(*store, ui, port, pacer);
        ui.setParent(app->mainWindow.get());
        app->mainWindow->setRecoveryFolder(dir.filePath(QStringLiteral("recovery")));
        app->Start();
        QVERIFY(QTest::qWaitForWindowExposed(app->mainWindow.get()));
        QVERIFY(QTest::qWaitForWindowExposed(app->tip()));
    }

    void windows()
    {
        QCOMPARE(ShownTitle(app->mainWindow.get()),
                 QStringLiteral("RPX-410 Repeater Controller Editor"));
        QCOMPARE(ShownTitle(app->tip()), QStringLiteral("Program Start Tip"));
        app->tip()->hide();
        QCOMPARE(TitleOf(app->setup()), QStringLiteral("RPX-410 Setup"));
        QCOMPARE(TitleOf(app->about()), QStringLiteral("About RPX-410 Editor"));
        app->mainWindow->LoadDefaults();
        QCOMPARE(TitleOf(app->codes()), QStringLiteral(" RPX-410 Control Codes"));
        QCOMPARE(TitleOf(app->timers()), QStringLiteral(" RPX-410 Timers"));
        QCOMPARE(TitleOf(app->zones()), QStringLiteral(" RPX-410 Zone Channels"));
        QCOMPARE(TitleOf(app->cw()), QStringLiteral(" RPX-410 CW Message and Courtesy Beep"));
        QCOMPARE(TitleOf(app->voice()), QStringLiteral(" RPX-410 Voice Messages"));
        QCOMPARE(TitleOf(app->wordDialog()),
                 QStringLiteral(" Voice Synthesizer Editor Dialog Box"));
        QCOMPARE(TitleOf(&app->keypad()->Dialog()), QStringLiteral("RPX-410"));
    }

    void messageBoxes()
    {
        // The internal-error box has no title of its own: the window system gets none.
        QCOMPARE(MessageTitle([&] { TellOwner(ui, InternalErrorMessage(13)); }), QString());
        QCOMPARE(MessageTitle([&] { app->mainWindow->OpenConfigFile(dir.filePath("x.txt")); }),
                 QStringLiteral("RPX-410 File Open"));
        app->mainWindow->LoadDefaults();
        app->mainWindow->document().change({{0, QStringLiteral("RPX-411")}});
        // The link's outcome as the window tells it.
        QCOMPARE(MessageTitle([&] {
                     app->link->UploadConfiguration(app->config.ControllerData, {});
                     TellOwner(ui, app->link->OutcomeMessage());
                 }),
                 QStringLiteral(" RPX-410 Serial Upload"));
        port.openable.clear();
        QCOMPARE(MessageTitle([&] {
                     app->link->FindSerialPort({}, {});
                     TellOwner(ui, app->link->OutcomeMessage());
                 }),
                 QStringLiteral(" RPX-410 Serial Port Test"));
    }
};

RPX_TEST_MAIN(TestWindowTitles)
#include "tst_window_titles.moc"
