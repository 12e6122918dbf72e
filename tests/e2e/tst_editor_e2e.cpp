// The whole editor with its real serial port control and pacer, against the controller
// simulator on a pseudo-terminal.
#include "app/editorapp.h"
#include "app/mainwindow.h"
#include "app/setup.h"
#include "app/starttipdialog.h"
#include "app/userguide.h"
#include "base/pacer.h"
#include "config/configfile.h"
#include "config/settingsstore.h"
#include "config/values.h"
#include "cw/cwwindow.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/parts.h"
#include "support/testmain.h"
#include "support/tools.h"
#include "upload/serialport.h"
#include "upload/wire.h"
#include "voice/voice.h"
#include "voice/worddialog.h"
#include "widgets/clickablelabel.h"
#include "widgets/picklist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace rpx;
using namespace rpx::test;

namespace {

// The editor as main() builds it, but with recorded message boxes and file dialogs.
struct RealEditor {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store = SettingsStore::AtFile(dir.filePath("settings.ini"));
    EventLog log;
    RecordingUi ui{log};
    SystemPacer pacer;
    SystemSerialPortControl port; // its devices come from the settings as each upload starts
    std::unique_ptr<EditorApp> app;
    // Waits until the serial line is free again (a real upload takes about 20 s).
    void waitForLine() { QTRY_VERIFY_WITH_TIMEOUT(!app->wire->busy(), 60000); }
    void upload()
    {
        app->mainWindow->Button("Upload")->trigger();
        waitForLine();
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : ui.messages)
            out << m.text;
        return out;
    }
    void start(const QMap<int, QString>& devices)
    {
        for (auto it = devices.begin(); it != devices.end(); ++it)
            store->setValue("EDITOR", SerialPortDeviceKey(it.key()), it.value());
        app = std::make_unique<EditorApp>(*store, ui, port, pacer);
        app->mainWindow->setRecoveryFolder(dir.filePath("recovery")); // each editor its own
        app->Start();
    }
};

} // namespace

class TestEditorE2E : public QObject {
    Q_OBJECT

private slots:
    void openAndUpload()
    {
        RealEditor e;
        const QString received = e.dir.filePath("received.hex");
        Simulator sim({QStringLiteral("--out"), received});
        QVERIFY(!sim.device.isEmpty());
        e.start({{1, sim.device}});

        // A hand-edited configuration, opened through the File button.
        const QString file =
            WriteConfig(e.dir.filePath("hilltop.410"), Defaults({{20, "1799"}, {35, "W1AW/R"}}));
        e.ui.files << file;
        e.app->mainWindow->Button("File")->trigger();
        QCOMPARE(e.app->mainWindow->CurrentFileName(), file);

        // The guide opens in the middle of the upload, and the line goes on meanwhile.
        QString guideTitle;
        int atOpening = -1;
        int sentWhileOpen = -1;
        e.app->mainWindow->Button("Upload")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(Part<ReadOutLabel>(*e.app->mainWindow, "fileNamePanel")->text() ==
                                     QStringLiteral("Uploading Packet 2"),
                                 20000);
        auto run = WhenModal(
            [] { return qobject_cast<UserGuide*>(QApplication::activeModalWidget()); },
            [&] {
                QWidget* guide = QApplication::activeModalWidget();
                guideTitle = guide->windowTitle();
                // The guide open: the packets go on, two more at least (however busy the
                // machine, within the upload's own time).
                atOpening = Part<QProgressBar>(*e.app->mainWindow, "uploadProgress")->value();
                (void)QTest::qWaitFor(
                    [&] {
                        return Part<QProgressBar>(*e.app->mainWindow, "uploadProgress")->value() >=
                               atOpening + 2;
                    },
                    15000);
                sentWhileOpen = Part<QProgressBar>(*e.app->mainWindow, "uploadProgress")->value();
                guide->close();
            });
        e.app->mainWindow->Button("UserGuide")->trigger();
        QVERIFY(run->ran);
        QVERIFY2(atOpening < 17 && sentWhileOpen >= atOpening + 2,
                 qPrintable(QStringLiteral("%1 when the guide opened, %2 when it closed")
                                .arg(atOpening)
                                .arg(sentWhileOpen)));
        QVERIFY(!guideTitle.isEmpty());
        e.waitForLine();
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."),
                 qPrintable(e.ui.messages[0].text));
        QCOMPARE(Part<ReadOutLabel>(*e.app->mainWindow, "fileNamePanel")->text(), " " + file);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QProcess image;
        image.start(Tool("rpx410"), {QStringLiteral("image"), file});
        QVERIFY(image.waitForFinished(10000));
        QCOMPARE(got.readAll(), image.readAllStandardOutput());
    }

    // The window's thread goes on with everything the owner may do while the line works (the
    // window moved and resized, which keeps its place in the settings; Setup's device boxes
    // changed, which writes the settings; files handed over): the line keeps the devices it
    // was given when its work began, and nothing it does touches what the window changes
    // (the ThreadSanitizer build runs this row too).
    void windowBusyWhileTheLineWorks_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("an upload") << false;
        QTest::newRow("the port search") << true;
    }
    void windowBusyWhileTheLineWorks()
    {
        QFETCH(bool, search);
        RealEditor e;
        const QString received = e.dir.filePath("received.hex");
        Simulator answering({QStringLiteral("--out"), received});
        Simulator silent1({QStringLiteral("--silent")});
        Simulator silent3({QStringLiteral("--silent")});
        Simulator silent4({QStringLiteral("--silent")});
        QVERIFY(!answering.device.isEmpty() && !silent1.device.isEmpty() &&
                !silent3.device.isEmpty() && !silent4.device.isEmpty());
        // The port search tries 4 to 1: the answering controller is on port 2.
        e.start({{1, search ? silent1.device : answering.device},
                 {2, search ? answering.device : silent1.device},
                 {3, silent3.device},
                 {4, silent4.device}});
        MainWindow& m = *e.app->mainWindow;
        if (QWidget* tip = QApplication::activeModalWidget())
            tip->close(); // the start-up tip
        const QString file = WriteConfig(e.dir.filePath("site.410"), Defaults({{20, "240"}}));
        m.OpenConfigFile(file);
        const QString handed = WriteConfig(e.dir.filePath("handed.410"));
        Setup* setup = e.app->setup(); // its controls, as the owner would use them

        int ticks = 0;
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, &m, [&] {
            ++ticks;
            if (ticks % 60 == 0) { // its place is kept once it has rested 500 ms
                m.move(100 + ticks % 50, 80 + ticks % 30);
                m.resize(700 + ticks % 40, 500 + ticks % 20);
            }
            const int k = ticks % 4;
            QComboBox* box = Parts<QComboBox>(*setup, "portDevices")[size_t(k)];
            box->setEditText(e.dir.filePath(QStringLiteral("gone-%1-%2").arg(k + 1).arg(ticks)));
            emit box->lineEdit()->editingFinished();
            if (ticks % 25 == 0)
                m.OpenHandedFile(handed);
        });
        busy.start(10);
        if (search)
            Part<QPushButton>(*setup, "findPortButton")->click();
        else
            m.Button("Upload")->trigger();
        QVERIFY(e.app->wire->busy());
        e.waitForLine();
        busy.stop();
        QVERIFY2(ticks > 50,
                 qPrintable(QStringLiteral("%1 ticks while the line worked").arg(ticks)));
        QCOMPARE(e.ui.messages.size(), 1);
        if (search) {
            QCOMPARE(e.ui.messages[0].text, QStringLiteral("Serial port 2 found. Port set.  "));
            QVERIFY(Parts<QRadioButton>(*setup, "portOptions")[1]->isChecked());
        } else {
            QVERIFY2(
                e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."),
                qPrintable(e.ui.messages[0].text));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);
        }
        // What the window changed meanwhile took: the settings name the last devices typed.
        QVERIFY(e.store->value("EDITOR", SerialPortDeviceKey(1 + ticks % 4))
                    .endsWith(QStringLiteral("gone-%1-%2").arg(1 + ticks % 4).arg(ticks)));
        // The files handed over meanwhile open once the line is free.
        QTRY_COMPARE(m.CurrentFileName(), handed);
    }

    // Stop during one of the upload's status pauses (800 ms each) ends it at once: the pause
    // is cut short, not waited out.
    void stopCutsAPauseShort()
    {
        RealEditor e;
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        e.start({{1, sim.device}});
        e.app->mainWindow->OpenConfigFile(WriteConfig(e.dir.filePath("site.410")));
        QElapsedTimer clock;
        qint64 stoppedAt = -1;
        qint64 toldAt = -1;
        e.ui.onMessage = [&](const RecordingUi::Message&) { toldAt = clock.elapsed(); };
        // In the pause of "Sending SOH...awaiting ACK return".
        QTimer::singleShot(4 * 800 + 400, e.app->mainWindow.get(), [&] {
            stoppedAt = clock.elapsed();
            Part<QPushButton>(*e.app->mainWindow, "stopUploadButton")->click();
        });
        clock.start();
        e.upload();
        QVERIFY(stoppedAt > 0);
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("Upload stopped at the start of the upload"),
                 qPrintable(e.ui.messages[0].text));
        QVERIFY2(toldAt - stoppedAt < 400,
                 qPrintable(QStringLiteral("told %1 ms after Stop").arg(toldAt - stoppedAt)));
    }

    void newcomerByKeyboardAlone()
    {
        // The whole job without a mouse: the tip, Setup by its shortcut and the defaults, a
        // code and a timer on the keypad, a zone channel, a voice message built in the word
        // dialog, the CW message, Ctrl+S, Upload by its shortcut to the simulator, and Ctrl+Q
        // with its question. Every step is a key; Tab must reach every control used.
        RealEditor e;
        const QString received = e.dir.filePath("received.hex");
        Simulator sim({QStringLiteral("--out"), received});
        QVERIFY(!sim.device.isEmpty());
        const QString previousFolder = QDir::currentPath();
        QDir::setCurrent(e.dir.path()); // where "Default.410" goes
        auto back = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
        e.start({{1, sim.device}});
        MainWindow& m = *e.app->mainWindow;
        QStringList trail; // what was reached, in order

        auto key = [](QWidget* window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(window->windowHandle(), k, mods);
        };
        // Tab until target has the focus; false when it is never reached. (The window is made
        // active first, as a window manager does when a dialog on top of it closes.)
        auto tabTo = [&](QWidget* window, QWidget* target) {
            if (!window->isActiveWindow()) {
                window->activateWindow();
                if (!QTest::qWaitForWindowActive(window))
                    return false;
            }
            for (int i = 0; i < 80 && !target->hasFocus(); ++i)
                key(window, Qt::Key_Tab);
            return target->hasFocus();
        };
        // A shortcut of the main window that opens a modal window; steps run inside it.
        auto open = [&](const QKeySequence& shortcut, QWidget* window,
                        std::function<void()> steps) {
            auto run = WhenModal([window] { return window; }, steps, 20000);
            m.activateWindow();
            QTest::keySequence(m.windowHandle(), shortcut);
            return run->ran && !run->leftOpen;
        };
        // The keypad, once armed: keys typed, then Enter.
        auto keypadTypes = [&](const QString& keys) {
            return WhenModal([&] { return static_cast<QWidget*>(&e.app->keypad()->Dialog()); },
                             [&, keys] {
                                 QWidget* pad = &e.app->keypad()->Dialog();
                                 QTest::qWait(600); // keys count once the keypad is armed
                                 for (const QChar c : keys)
                                     QTest::keyClick(pad->windowHandle(), c.toLatin1());
                                 key(pad, Qt::Key_Return);
                                 trail << "keypad " + keys;
                             },
                             20000);
        };

        // The start-up tip, closed with Enter.
        QVERIFY(QTest::qWaitForWindowExposed(e.app->tip()));
        e.app->tip()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.app->tip()));
        key(e.app->tip(), Qt::Key_Return);
        QTRY_VERIFY(!e.app->tip()->isVisible());

        // Setup: the defaults.
        Setup* setup = e.app->setup();
        QVERIFY(open(QKeySequence("Ctrl+1"), setup, [&] {
            if (tabTo(setup, Part<QPushButton>(*setup, "loadDefaultsButton"))) {
                key(setup, Qt::Key_Space);
                trail << "defaults";
            }
            if (tabTo(setup, Part<QPushButton>(*setup, "okButton")))
                key(setup, Qt::Key_Space);
        }));
        QCOMPARE(m.CurrentFileName(), QDir::toNativeSeparators(e.dir.filePath("Default.410")));

        // A control code and a timer on the keypad.
        Codes* codes = e.app->codes();
        QVERIFY(open(QKeySequence("Ctrl+2"), codes, [&] {
            if (tabTo(codes, Parts<ClickableLabel>(*codes, "codeCells")[0])) {
                auto pad = keypadTypes("999");
                key(codes, Qt::Key_Space);
                trail << (pad->ran ? "code" : "no keypad");
            }
            if (tabTo(codes, Part<QPushButton>(*codes, "okButton")))
                key(codes, Qt::Key_Space);
        }));
        Timers* timers = e.app->timers();
        QVERIFY(open(QKeySequence("Ctrl+3"), timers, [&] {
            if (tabTo(timers, Parts<ClickableLabel>(*timers, "longCells")[0])) {
                auto pad = keypadTypes("240");
                key(timers, Qt::Key_Return);
                trail << (pad->ran ? "timer" : "no keypad");
            }
            if (tabTo(timers, Part<QPushButton>(*timers, "okButton")))
                key(timers, Qt::Key_Space);
        }));

        // A zone channel.
        Zones* zones = e.app->zones();
        QVERIFY(open(QKeySequence("Ctrl+4"), zones, [&] {
            if (tabTo(zones, zones->channelChecks[0][1])) {
                key(zones, Qt::Key_Space);
                trail << "zone";
            }
            if (tabTo(zones, Part<QPushButton>(*zones, "okButton")))
                key(zones, Qt::Key_Space);
        }));

        // A voice message built in the word dialog: Clear, then a word picked from the list.
        Voice* voice = e.app->voice();
        WordDialog* words = e.app->wordDialog();
        QVERIFY(open(QKeySequence("Ctrl+6"), voice, [&] {
            if (tabTo(voice, Parts<ClickableLabel>(*voice, "messageCells")[1])) {
                auto dialog =
                    WhenModal([words] { return words; },
                              [&] {
                                  QTest::qWait(600); // the dialog arms as the keypad does
                                  if (tabTo(words, Part<QPushButton>(*words, "clearButton")))
                                      key(words, Qt::Key_Space);
                                  if (tabTo(words, Part<PickList>(*words, "allWordsList"))) {
                                      key(words, Qt::Key_Down);
                                      key(words, Qt::Key_Return); // picks the word, nothing else
                                  }
                                  trail << "words " + words->Words();
                                  if (tabTo(words, Part<QPushButton>(*words, "okButton")))
                                      key(words, Qt::Key_Space);
                              },
                              20000);
                key(voice, Qt::Key_Space);
                if (!dialog->ran)
                    trail << "no word dialog";
            }
            if (tabTo(voice, Part<QPushButton>(*voice, "okButton")))
                key(voice, Qt::Key_Space);
        }));

        QVERIFY(m.isActiveWindow() || (m.activateWindow(), QTest::qWaitForWindowActive(&m)));
        key(&m, Qt::Key_S, Qt::ControlModifier); // saved
        QVERIFY(e.app->config.DataUnchanged());

        // The CW message, left unsaved for Exit's question.
        CwWindow* cw = e.app->cw();
        QVERIFY(open(QKeySequence("Ctrl+5"), cw, [&] {
            if (tabTo(cw, Part<QPushButton>(*cw, "clearButton")))
                key(cw, Qt::Key_Space);
            if (tabTo(cw, Part<PickList>(*cw, "characterList"))) {
                key(cw, Qt::Key_Home);
                key(cw, Qt::Key_Return); // "0"
                trail << "cw " + Part<QLabel>(*cw, "messageDisplay")->text();
            }
            if (tabTo(cw, Part<QPushButton>(*cw, "okButton")))
                key(cw, Qt::Key_Space);
        }));

        // Upload by its shortcut, to the simulator.
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keySequence(m.windowHandle(), QKeySequence("Ctrl+U"));
        e.waitForLine();
        QVERIFY2(!e.ui.messages.isEmpty() &&
                     e.ui.messages.last().text.startsWith("Serial Data Upload Completed"),
                 qPrintable(e.messageTexts().join(" | ")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);

        // Ctrl+Q, and Yes to the question: the CW message is saved too.
        e.ui.answers << MsgAnswer::Yes;
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keySequence(m.windowHandle(), QKeySequence("Ctrl+Q"));
        QTRY_VERIFY(!m.isVisible());
        QVERIFY(
            e.messageTexts().contains(" Do you want to save any changes? \r\n\r\nThe changes to "
                                      "Default.410 are not saved yet."));

        QCOMPARE(trail, (QStringList{"defaults", "keypad 999", "code", "keypad 240", "timer",
                                     "zone", "words " + words->Words(), "cw 0"}));
        Entries saved;
        QVERIFY(ReadConfigFile(e.dir.filePath("Default.410"), saved).ok);
        QCOMPARE(saved[10], QStringLiteral("999"));
        QCOMPARE(saved[20], QStringLiteral("240"));
        QCOMPARE(saved[1].at(1), QLatin1Char('1')); // channel 2 of zone 1 switched on
        QCOMPARE(saved[35], QStringLiteral("0"));
        QVERIFY(!words->Words().isEmpty());
        QCOMPARE(WordCount(saved[37]), 1);
    }

    void portThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("no such device") << "/nonexistent/ttyUSB0";
        QTest::newRow("not a serial device") << "/dev/null";
    }

    void portThatCannotBeOpened()
    {
        // The user is told which port, which device and why, instead of nothing.
        QFETCH(QString, device);
        RealEditor e;
        e.start({{1, device}});
        e.app->mainWindow->LoadDefaults();
        e.upload();
        QCOMPARE(e.ui.messages.size(), 1);
        const auto& m = e.ui.messages[0];
        QVERIFY2(m.text.startsWith("Serial Port 1 could not be opened.\r\n" + device + ": "),
                 qPrintable(m.text));
        QVERIFY(m.text.size() >
                QString("Serial Port 1 could not be opened.\r\n" + device + ": ").size());
        QCOMPARE(m.title, QStringLiteral(" RPX-410 Serial Upload"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(e.app->mainWindow->CurrentFileName(),
                 QDir::toNativeSeparators(QDir::currentPath() + "/Default.410"));
    }

    void secondCopyEndsItself()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", home.path()); // private to this user, as the system's is
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(Tool("rpx410-editor"));
        QVERIFY(first.waitForStarted(5000));
        // The first copy holds the lock once its file is there.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath("rpx410-editor.lock")), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(Tool("rpx410-editor"));
        QVERIFY2(second.waitForFinished(10000), "the second copy kept running");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(5000))
            first.kill();
    }

    void setupFindsSimulator()
    {
        RealEditor e;
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        const QString gone = e.dir.filePath("gone");
        e.start({{1, gone + "1"}, {2, sim.device}, {3, gone + "3"}, {4, gone + "4"}});
        Setup& s = *e.app->setup();
        s.show();
        s.onFindPortClicked();
        e.waitForLine();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text, QStringLiteral("Serial port 2 found. Port set.  "));
        QVERIFY(Parts<QRadioButton>(s, "portOptions")[1]->isChecked());
        QCOMPARE(e.app->link->SerialPortNumber(), 2);
    }
};

RPX_TEST_MAIN(TestEditorE2E)
#include "tst_editor_e2e.moc"
