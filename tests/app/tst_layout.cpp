// Every window and dialog, in each state the owner reaches, as the window system shows it: run
// by desktop.sh on a real X server with a window manager at the desktop's text scale (100 %,
// 125 % and 200 %). Every control shown lies within what holds it and within its window, the
// window within the screen's available area, no control over another and no text cut.
#include "app/aboutdialog.h"
#include "app/editorapp.h"
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "app/reportdialog.h"
#include "app/setup.h"
#include "app/starttipdialog.h"
#include "config/configfile.h"
#include "config/fields.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "editors/keypaddialog.h"
#include "editors/keypadrules.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/layout.h"
#include "support/modal.h"
#include "support/parts.h"
#include "support/records.h"
#include "support/testmain.h"
#include "voice/worddialog.h"
#include "widgets/widgetuiservices.h"

#include <functional>
#include <map>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

// The editor with fake services, started as an owner starts it: a fresh home, the start tip
// shown unless told otherwise.
struct Desk {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    EventLog log;
    VirtualPacer pacer{log};
    FakePort port{log, pacer};
    RecordingUi ui{log};
    FakePortLister ports;
    std::unique_ptr<EditorApp> app;

    explicit Desk(bool tip)
    {
        store = SettingsStore::AtFile(dir.filePath("settings.ini"));
        if (!tip)
            store->setValue(QStringLiteral("EDITOR"), QStringLiteral("ShowTipsAtStartup"),
                            QStringLiteral("False"));
        app = std::make_unique<EditorApp>(*store, ui, port, pacer, nullptr, &ports);
        app->mainWindow->setRecoveryFolder(dir.filePath("recovery"));
        app->mainWindow->setHistoryFolder(dir.filePath("uploads"));
        app->Start();
    }
    ~Desk() { pacer.onPause = nullptr; }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    MainWindow& main() { return *app->mainWindow; }
    // Editing on, with the factory defaults and then these entries.
    void defaults(const QList<std::pair<int, QString>>& entries = {})
    {
        ui.answers << MsgAnswer::Yes;
        app->setup()->onLoadDefaultsClicked();
        ui.answers.clear();
        for (const auto& [entry, value] : entries)
            app->config.ControllerData[std::size_t(entry)] = value;
    }
};

// The window as the window manager shows it, once it has framed and placed it: what is not
// whole in it.
QStringList Look(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1 was never shown").arg(window->windowTitle())};
    // The frame comes with the window manager's answer, the final place a moment later.
    (void)QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 2000);
    QTest::qWait(300);
    return WindowOutsideScreen(window) + ControlsOutside(window) + OverlappingControls(window) +
           CutControls(window);
}

// A modal window opened by open(), prepared (a state reached in it) and looked at while up.
QStringList LookAtModal(const std::function<QWidget*()>& find, const std::function<void()>& open,
                        const std::function<void(QWidget*)>& prepare = {})
{
    QStringList seen;
    const auto run = WhenModal(find, [&] {
        QWidget* window = find();
        if (prepare) {
            (void)QTest::qWaitForWindowExposed(window);
            prepare(window);
        }
        seen = Look(window);
    });
    open();
    if (!run->ran)
        seen << QStringLiteral("the window did not open");
    return seen;
}

QWidget* Modal()
{
    return QApplication::activeModalWidget();
}

// A field of each kind the keypad edits, by a name for the rows.
const Field& KeypadField(const QString& kind)
{
    if (kind == "unlock number")
        return FieldOf(FieldKind::UnlockNumber);
    if (kind == "control code")
        return FieldOf(FieldKind::ControlCode, 6);
    if (kind == "long timer")
        return FieldOf(FieldKind::LongTimer, 6); // the longest heading
    return FieldOf(FieldKind::ShortTimer);
}
const QStringList kKeypadKinds = {"unlock number", "control code", "long timer", "short timer"};

QStringList LookAtKeypad(Desk& d, const QString& kind)
{
    const Field& field = KeypadField(kind);
    return LookAtModal([&d] { return &d.app->keypad()->Dialog(); },
                       [&d, &field] { EditOnKeypad(*d.app->keypad(), field, QString()); });
}

// The word dialog for message 1 holding words, prepared.
QStringList LookAtWords(Desk& d, const QString& words,
                        const std::function<void(WordDialog&)>& prepare)
{
    WordDialog* dialog = d.app->wordDialog();
    dialog->setMessage(1, words);
    return LookAtModal([dialog] { return dialog; }, [dialog] { dialog->exec(); },
                       [dialog, prepare](QWidget*) {
                           if (prepare)
                               prepare(*dialog);
                       });
}

const QString kLongestMessage = QStringLiteral(
    "Repeater Thunderstorm Eight Hundred Repeater Thunderstorm Eight Hundred Repeater "
    "Thunderstorm Eight Hundred Repeater Thunderstorm Eight");

using State = std::function<QStringList(Desk&)>;

// Each state, by the name of its row. A state's desk starts without the tip unless the name
// says "first start".
const std::map<QString, State>& States()
{
    static const std::map<QString, State> states = [] {
        std::map<QString, State> s;
        s["main, first start with the tip"] = [](Desk& d) {
            QStringList seen = Look(d.app->tip());
            for (const QString& problem : Look(&d.main()))
                seen << QStringLiteral("main window: ") + problem;
            return seen;
        };
        s["main, a configuration open"] = [](Desk& d) {
            d.defaults();
            return Look(&d.main());
        };
        for (const char* key : {"Setup", "Codes", "Timers", "Zones", "Voice"}) {
            s[QString::fromLatin1(key)] = [key](Desk& d) {
                d.defaults();
                return LookAtModal(Modal, [&d, key] { d.main().Button(key)->trigger(); });
            };
        }
        s["CW, waiting for Clear"] = [](Desk& d) {
            d.defaults();
            return LookAtModal(Modal, [&d] { d.main().Button("CwMessage")->trigger(); });
        };
        s["CW, a message being built"] = [](Desk& d) {
            d.defaults();
            return LookAtModal(
                Modal, [&d] { d.main().Button("CwMessage")->trigger(); },
                [&d](QWidget*) {
                    d.pacer.advance(1000);
                    d.app->cw()->onClearClicked();
                });
        };
        s["About"] = [](Desk& d) {
            return LookAtModal(Modal, [&d] { d.main().Button("About")->trigger(); });
        };
        for (const QString& kind : kKeypadKinds) {
            s["keypad, " + kind] = [kind](Desk& d) { return LookAtKeypad(d, kind); };
            for (const QString& before : kKeypadKinds) {
                if (before == kind)
                    continue;
                s["keypad, " + kind + " after " + before] = [kind, before](Desk& d) {
                    LookAtKeypad(d, before);
                    return LookAtKeypad(d, kind);
                };
            }
        }
        s["words, a new message"] = [](Desk& d) { return LookAtWords(d, {}, {}); };
        s["words, a message waiting for Clear"] = [](Desk& d) {
            return LookAtWords(d, QStringLiteral("Repeater One Hundred"), {});
        };
        s["words, the cursor moved into a message"] = [](Desk& d) {
            return LookAtWords(d, QStringLiteral("Repeater One Hundred"), [](WordDialog& w) {
                Part<QPlainTextEdit>(w, "wordBox")->setFocus();
                QTest::keyClick(Part<QPlainTextEdit>(w, "wordBox"), Qt::Key_Home);
            });
        };
        s["words, the longest message, the cursor moved"] = [](Desk& d) {
            return LookAtWords(d, kLongestMessage, [](WordDialog& w) {
                Part<QPlainTextEdit>(w, "wordBox")->setFocus();
                QTest::keyClick(Part<QPlainTextEdit>(w, "wordBox"), Qt::Key_Left);
            });
        };
        s["Check, findings"] = [](Desk& d) {
            d.defaults({{20, QStringLiteral("4000")}, {46, QStringLiteral("x")}});
            return LookAtModal(Modal, [&d] { d.main().CheckConfigurationNow(); });
        };
        s["Compare With File, differences"] = [](Desk& d) {
            d.defaults({{20, QStringLiteral("30")}, {9, QStringLiteral("1234567")}});
            d.ui.files << WriteConfig(d.dir.filePath("other.410"));
            return LookAtModal(Modal, [&d] { d.main().CompareWithFile(); });
        };
        s["Upload History, long names"] = [](Desk& d) {
            d.defaults();
            const QString folder = d.dir.filePath("Repeater sites of the northern ridge, "
                                                  "kept since the first controller went up");
            for (const char* name :
                 {"North ridge repeater with the new link radio and the winter timers.410",
                  "short.410"})
                WriteUploadRecord(UploadedRecord(Defaults(), folder + "/" + name),
                                  d.dir.filePath("uploads"));
            return LookAtModal(Modal, [&d] { d.main().ShowUploadHistory(); });
        };
        s["a message with its details shown"] = [](Desk& d) {
            WidgetUiServices ui(&d.main());
            return LookAtModal(
                Modal,
                [&ui] {
                    ui.messageWithDetails(
                        QStringLiteral("The upload failed at packet 3 of 17: the controller did "
                                       "not answer. Check the cable and the controller's power, "
                                       "then upload again."),
                        QStringLiteral(" RPX-410 Serial Upload"), MsgIcon::Exclamation,
                        QStringLiteral("Sent: 3 packets\nAnswered: 2\n").repeated(12));
                },
                [](QWidget* box) {
                    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                        if (qobject_cast<QMessageBox*>(box)->buttonRole(b) ==
                            QMessageBox::ActionRole)
                            b->click();
                    }
                });
        };
        return s;
    }();
    return states;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void wholeInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        for (const auto& [name, state] : States())
            QTest::newRow(qPrintable(name)) << name;
    }

    void wholeInEveryState()
    {
        QFETCH(QString, state);
        const bool firstStart = state.contains(QStringLiteral("first start"));
        // At a first start, another program's window is on the screen already, over its upper
        // half: a window manager puts a new window where there is room, below it, and not
        // always within the screen.
        QWidget other;
        if (firstStart) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            other.setWindowTitle(QStringLiteral("Another program"));
            other.setGeometry(area.x() + 8, area.y() + 32, area.width() - 24, area.height() / 2);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
        }
        Desk desk(firstStart);
        const QStringList problems = States().at(state)(desk);
        const QScreen* screen = QGuiApplication::primaryScreen();
        qInfo("at %d %%, on a screen of %d x %d", qRound(screen->devicePixelRatio() * 100),
              screen->availableGeometry().width(), screen->availableGeometry().height());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char* argv[])
{
    rpx::test::PrivateHome home;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("skipped: no X server (run by tests/e2e/desktop.sh)");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestLayout tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_layout.moc"
