// The editor as the desktop starts it, run as a real program on a real X server (under
// xvfb-run): a file given on the command line, a file handed to the copy already running, and
// the session ending it.
#include "support/files.h"
#include "support/testmain.h"
#include "support/tools.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

// An editor process with a home of its own and no start-up tip.
struct EditorProcess {
    QTemporaryDir home;
    QProcess process;
    QString settingsFile() const { return home.filePath("config/RPX410/RPX410.ini"); }
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home.path());
        e.insert("XDG_CONFIG_HOME", home.filePath("config"));
        e.insert("XDG_DATA_HOME", home.filePath("data"));
        e.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        return e;
    }
    EditorProcess()
    {
        QDir(home.path()).mkpath("config/RPX410");
        QDir(home.path()).mkpath("runtime");
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(settingsFile());
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[EDITOR]\nShowTipsAtStartup=False\n");
    }
    void start(const QStringList& args)
    {
        process.setProcessEnvironment(env());
        process.start(Tool("rpx410-editor"), args);
    }
    // Another start of the editor by the same user; its exit status.
    int startAnother(const QStringList& args)
    {
        QProcess other;
        other.setProcessEnvironment(env());
        other.start(Tool("rpx410-editor"), args);
        if (!other.waitForFinished(15000)) {
            other.kill();
            other.waitForFinished();
            return -1;
        }
        return other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -2;
    }
    // Ends the editor as the session does at log-out; its exit status.
    int terminate()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    // True once the X server shows the editor's main window (so the program runs its event
    // loop, with any file given at start opened).
    bool windowShown()
    {
        QProcess tree;
        tree.start("xwininfo", {"-root", "-tree"});
        tree.waitForFinished(5000);
        return tree.readAllStandardOutput().contains("\"RPX-410 Repeater Controller Editor\"");
    }
    QString recentFile()
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.value("EDITOR/HoldFile1").toString();
    }
    ~EditorProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestDesktopE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    }

    void fileGivenAtStartIsOpened()
    {
        EditorProcess e;
        const QString file = WriteConfig(e.home.filePath("hilltop.410"));
        e.start({file});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QCOMPARE(e.terminate(), 0); // the session ends it as Exit does
        QCOMPARE(e.recentFile(), file); // opened as the File button opens a file
    }

    void secondStartHandsItsFileOver()
    {
        EditorProcess e;
        const QString file = WriteConfig(e.home.filePath("valley.410"));
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        // The second start hands the file over, waits until the running copy has it, and ends.
        QCOMPARE(e.startAnother({file}), 0);
        QCOMPARE(e.process.state(), QProcess::Running);
        QCOMPARE(e.terminate(), 0);
        QCOMPARE(e.recentFile(), file); // the running copy opened it
    }
};

RPX_TEST_GUI_MAIN(TestDesktopE2E)
#include "tst_desktop_e2e.moc"
