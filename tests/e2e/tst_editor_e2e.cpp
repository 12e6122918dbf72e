// The whole editor with its real serial port control and pacer, against the controller
// simulator on a pseudo-terminal.
#include "app/editorapp.h"
#include "app/mainform.h"
#include "app/setup.h"
#include "base/pacer.h"
#include "config/settingsstore.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/testmain.h"
#include "support/tools.h"
#include "upload/serialport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

// The editor as main() builds it, but with recorded message boxes and file dialogs.
struct RealEditor {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store = SettingsStore::AtFile(dir.filePath("settings.ini"));
    EventLog log;
    RecordingUi ui{log};
    EventLoopPacer pacer;
    QtSerialPortControl port{[this](int n) { return SerialDeviceForPort(n, store.get()); }};
    std::unique_ptr<EditorApp> app;
    void start(const QMap<int, QString>& devices)
    {
        for (auto it = devices.begin(); it != devices.end(); ++it)
            store->setValue("EDITOR", SerialPortDeviceKey(it.key()), it.value());
        app = std::make_unique<EditorApp>(*store, ui, port, pacer);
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
        e.app->mainForm->onToolbarButton("File");
        QCOMPARE(e.app->mainForm->CurrentFileName(), file);

        e.app->mainForm->onToolbarButton("Upload");
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."),
                 qPrintable(e.ui.messages[0].text));
        QCOMPARE(e.app->mainForm->fileNamePanel->text(), " " + file);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QProcess image;
        image.start(Tool("rpx410"), {QStringLiteral("image"), file});
        QVERIFY(image.waitForFinished(10000));
        QCOMPARE(got.readAll(), image.readAllStandardOutput());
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
        e.app->mainForm->LoadDefaults();
        e.app->mainForm->onToolbarButton("Upload");
        QCOMPARE(e.ui.messages.size(), 1);
        const auto& m = e.ui.messages[0];
        QVERIFY2(m.text.startsWith("Serial Port 1 could not be opened.\r\n" + device + ": "),
                 qPrintable(m.text));
        QVERIFY(m.text.size() >
                QString("Serial Port 1 could not be opened.\r\n" + device + ": ").size());
        QCOMPARE(m.title, QStringLiteral(" RPX-410 Serial Upload"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(e.app->mainForm->CurrentFileName(),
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
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text, QStringLiteral("Serial port 2 found. Port set.  "));
        QVERIFY(s.portOptions[1]->isChecked());
        QCOMPARE(e.app->link->SerialPortNumber(), 2);
    }
};

RPX_TEST_MAIN(TestEditorE2E)
#include "tst_editor_e2e.moc"
