// The editor as the desktop starts it, run as a real program on a real X server (under
// xvfb-run): a file given on the command line, a file handed to the copy already running, and
// the session ending it.
#include "config/configfile.h"
#include "document/recovery.h"
#include "support/files.h"
#include "support/testmain.h"
#include "support/tools.h"
#include "upload/history.h"

#include <csignal>
#include <memory>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>
#include <vector>

using namespace rpx;
using namespace rpx::test;

namespace {

// An editor process with a home of its own and no start-up tip.
struct EditorProcess {
    QTemporaryDir home;
    QProcess process;
    bool runtimeFolder = true; // XDG_RUNTIME_DIR set to a private folder; false: unset
    QByteArray lastError;      // what the last other start printed on standard error
    QString settingsFile() const { return home.filePath("config/RPX410/RPX410.ini"); }
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home.path());
        e.insert("XDG_CONFIG_HOME", home.filePath("config"));
        e.insert("XDG_DATA_HOME", home.filePath("data"));
        e.insert("XDG_CACHE_HOME", home.filePath("cache"));
        if (runtimeFolder)
            e.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        else
            e.remove("XDG_RUNTIME_DIR");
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
    // Starts the editor; true once the X server shows its main window.
    bool startShown(const QStringList& args)
    {
        start(args);
        return process.waitForStarted(10000) &&
               QTest::qWaitFor([this] { return !mainWindow().isEmpty(); }, 20000);
    }
    // Serial port 1 names device in the settings.
    bool portOn(const QString& device)
    {
        QFile ini(settingsFile());
        return ini.open(QIODevice::Append) &&
               ini.write(("SerialPortDevice1=" + device + "\n").toUtf8()) > 0;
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
        lastError = other.readAllStandardError();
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
        // The program's title, alone or followed by the file's name (" - site.410").
        return tree.readAllStandardOutput().contains("\"RPX-410 Repeater Controller Editor");
    }
    // The editor's windows that the window system shows: each one's id and title.
    QList<QPair<QString, QString>> windows()
    {
        QProcess search;
        search.start("xdotool",
                     {"search", "--onlyvisible", "--pid", QString::number(process.processId())});
        search.waitForFinished(5000);
        QList<QPair<QString, QString>> found;
        for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
            if (id.isEmpty())
                continue;
            QProcess name;
            name.start("xdotool", {"getwindowname", QString::fromLatin1(id)});
            name.waitForFinished(5000);
            QString title = QString::fromUtf8(name.readAllStandardOutput());
            if (title.endsWith('\n'))
                title.chop(1);
            found << qMakePair(QString::fromLatin1(id), title);
        }
        return found;
    }
    // The editor's windows that the window system shows, other than the main window.
    QStringList dialogs()
    {
        QStringList ids;
        for (const auto& [id, title] : windows()) {
            if (!IsMainTitle(title))
                ids << id;
        }
        return ids;
    }
    // Whether title is the main window's: the program's, alone or with the file's name.
    static bool IsMainTitle(const QString& title)
    {
        return title == "RPX-410 Repeater Controller Editor" ||
               title.startsWith("RPX-410 Repeater Controller Editor - ");
    }
    // The main window, or empty.
    QString mainWindow()
    {
        for (const auto& [id, shown] : windows()) {
            if (IsMainTitle(shown))
                return id;
        }
        return {};
    }
    // The editor's visible window with exactly this title, or empty.
    QString windowNamed(const QString& title)
    {
        for (const auto& [id, shown] : windows()) {
            if (shown == title)
                return id;
        }
        return {};
    }
    // Keys pressed in a window, as a person at the keyboard would.
    static bool keys(const QString& window, const QStringList& keys)
    {
        return !window.isEmpty() &&
               QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0 &&
               QProcess::execute(
                   "xdotool", QStringList{"key", "--clearmodifiers", "--delay", "150"} + keys) == 0;
    }
    // Presses Return on one of the editor's dialogs, as a person at the keyboard would.
    bool answerADialog()
    {
        const QStringList ids = dialogs();
        if (ids.isEmpty())
            return false;
        return QProcess::execute("xdotool", {"windowfocus", "--sync", ids.first()}) == 0 &&
               QProcess::execute("xdotool", {"key", "--clearmodifiers", "Return"}) == 0;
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
        QCOMPARE(e.terminate(), 0);     // the session ends it as Exit does
        QCOMPARE(e.recentFile(), file); // opened as the File button opens a file
    }

    void soundAndPrintingAreNotLoadedAtStart()
    {
        // The first window needs none of these: sound and printing wait for the first preview
        // or print, and the hand-over uses a plain Unix socket. (Qt's menu bar itself asks the
        // image plugins for a standard icon, the SVG one among them.)
        EditorProcess e;
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(e.process.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        for (const char* library : {"libQt6Multimedia", "libQt6PrintSupport", "librpx410-devices",
                                    "libpulse", "libcups", "libQt6Network", "libgssapi_krb5"})
            QVERIFY2(!loaded.contains(library), library);
        QCOMPARE(e.terminate(), 0);
    }

    void secondStartHandsItsFileOver_data()
    {
        // Any name the file system allows arrives whole; a name that holds another path
        // never opens that other file.
        QTest::addColumn<QString>("name");
        QTest::newRow("a plain name") << "valley.410";
        QTest::newRow("a newline and another path") << "evil\nHOME/valley.410";
        QTest::newRow("non-ASCII and blanks") << "Relais S\u00fcd 2.410";
    }

    void secondStartHandsItsFileOver()
    {
        QFETCH(QString, name);
        EditorProcess e;
        // HOME: the editor's home, so that a path cut at its newline names another file that
        // is there.
        name.replace("HOME", e.home.path().mid(1));
        QVERIFY(QDir(e.home.path()).mkpath(QFileInfo(e.home.filePath(name)).path()));
        const QString file = WriteConfig(e.home.filePath(name));
        WriteConfig(e.home.filePath("valley.410"), Defaults({{20, "300"}}));
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        // The second start hands the file over, waits until the running copy has it, and ends.
        QCOMPARE(e.startAnother({file}), 0);
        QCOMPARE(e.process.state(), QProcess::Running);
        QCOMPARE(e.terminate(), 0);
        QCOMPARE(e.recentFile(), file); // the running copy opened it
    }

    void stoppedEditorOpensNothingItWasNotGiven()
    {
        // The running editor is stopped (Ctrl+Z in its terminal): twelve more starts with
        // files each give up within their time limit, say so and fail; once the editor goes
        // on, it opens none of the files they were told were not opened.
        EditorProcess e;
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QCOMPARE(::kill(pid_t(e.process.processId()), SIGSTOP), 0);
        auto resume = qScopeGuard([&] { ::kill(pid_t(e.process.processId()), SIGCONT); });
        std::vector<std::unique_ptr<QProcess>> starts;
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < 12; ++n) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(e.env());
            starts.back()->start(Tool("rpx410-editor"),
                                 {WriteConfig(e.home.filePath(QStringLiteral("f%1.410").arg(n)))});
        }
        for (auto& p : starts) {
            QVERIFY(p->waitForFinished(20000));
            QCOMPARE(p->exitCode(), 1);
            const QByteArray err = p->readAllStandardError();
            QVERIFY2(err.contains("was not opened: the running editor did not answer within 5 s"),
                     err.constData());
        }
        // Each waits 5 s at most (connecting, sending and the answer together); started at
        // once, they end together.
        QVERIFY2(timer.elapsed() < 12000, qPrintable(QString::number(timer.elapsed())));
        resume.dismiss();
        QCOMPARE(::kill(pid_t(e.process.processId()), SIGCONT), 0);
        QTest::qWait(2000);
        QCOMPARE(e.process.state(), QProcess::Running);
        QVERIFY(e.dialogs().isEmpty());
        QCOMPARE(e.terminate(), 0);
        QCOMPARE(e.recentFile(), QString()); // nothing was opened
    }

    void killedAndRecovered_data()
    {
        QTest::addColumn<QString>("answer"); // the key pressed at the question
        QTest::addColumn<bool>("recovered");
        QTest::newRow("Recover, the default: Enter") << "Return" << true;
        QTest::newRow("Discard: Alt+D") << "alt+d" << false;
    }

    void killedAndRecovered()
    {
        // A timer changed on the keypad, then the editor is killed (SIGKILL: no exit, no
        // question). The next start offers the change; recovered and saved, the file is byte
        // for byte what saving it before the kill would have written.
        QFETCH(QString, answer);
        QFETCH(bool, recovered);
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        EditorProcess e;
        const QString site = WriteConfig(e.home.filePath("site.410"));
        const QString expected =
            WriteConfig(e.home.filePath("expected.410"), Defaults({{20, "240"}}));
        auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray original = bytesOf(site);
        // The run's own copy, a name of its own in the recovery folder.
        const QDir recovery(e.home.filePath("data/RPX410/recovery"));
        auto copies = [&] { return recovery.entryList({"*.json"}, QDir::Files); };
        e.start({site});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!e.mainWindow().isEmpty(), 10000);
        // Timers (Ctrl+3), which opens on its first cell (Space opens the keypad), 240, Enter.
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed(" RPX-410 Timers").isEmpty(), 10000);
        QVERIFY(EditorProcess::keys(e.windowNamed(" RPX-410 Timers"), {"space"}));
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed("RPX-410").isEmpty(), 10000);
        QTest::qWait(1000); // keys count once the keypad is armed
        QVERIFY(EditorProcess::keys(e.windowNamed("RPX-410"), {"2", "4", "0", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(copies().size(), 1, 10000);
        QCOMPARE(::kill(pid_t(e.process.processId()), SIGKILL), 0);
        QVERIFY(e.process.waitForFinished(10000));
        QCOMPARE(bytesOf(site), original); // nothing saved

        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!e.dialogs().isEmpty(), 20000); // the question
        QVERIFY(EditorProcess::keys(e.dialogs().first(), {answer}));
        QTRY_VERIFY_WITH_TIMEOUT(e.dialogs().isEmpty(), 10000);
        if (recovered) {
            QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+s"}));
            QTRY_COMPARE_WITH_TIMEOUT(bytesOf(site), bytesOf(expected), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(copies().isEmpty(), 10000);
        QCOMPARE(e.terminate(), 0); // no question: nothing unsaved
        QCOMPARE(bytesOf(site), recovered ? bytesOf(expected) : original);
    }

    void sessionEndDuringTheRecoveryQuestion()
    {
        // The session ends (SIGTERM) while the recovery question is up: the program ends, the
        // copy stays, and the next start asks again (a process left without a window once took
        // every later start's hand-over, and nothing appeared).
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        EditorProcess e;
        const QString site = WriteConfig(e.home.filePath("site.410"));
        QString copy;
        {
            RecoveryCopy run(e.home.filePath("data/RPX410/recovery"));
            QString why;
            QVERIFY2(run.write(Defaults({{20, "240"}}), site, RecoveryCopy::Origin::File,
                               FileDigest(site), &why),
                     qPrintable(why));
            copy = run.path();
        }
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed("RPX-410 Recovery").isEmpty(), 20000);
        QCOMPARE(e.terminate(), 0); // ended, not left running without a window
        QVERIFY(QFileInfo::exists(copy));
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed("RPX-410 Recovery").isEmpty(), 20000);
        QVERIFY(EditorProcess::keys(e.windowNamed("RPX-410 Recovery"), {"alt+d"}));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 10000);
        QCOMPARE(e.terminate(), 0);
    }

    void valueTypedAtOnceOnTheKeypad()
    {
        // Space on a cell, then the value and Enter typed at once, as fast hands do: every
        // key arrives while the keypad arms, 9 included, and the value is stored.
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        EditorProcess e;
        const QString site = WriteConfig(e.home.filePath("site.410"));
        e.start({site});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!e.mainWindow().isEmpty(), 20000);
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed(" RPX-410 Timers").isEmpty(), 10000);
        const QString timers = e.windowNamed(" RPX-410 Timers");
        QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", timers}) == 0);
        QVERIFY(QProcess::execute("xdotool", {"key", "--clearmodifiers", "--delay", "60", "space",
                                              "1", "9", "0", "Return"}) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(e.windowNamed("RPX-410").isEmpty(), 10000); // the keypad closed
        QVERIFY(EditorProcess::keys(e.windowNamed(" RPX-410 Timers"), {"Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowNamed(" RPX-410 Timers").isEmpty(), 10000);
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+s"}));
        Entries saved;
        QTRY_VERIFY_WITH_TIMEOUT(ReadConfigFile(site, saved).ok && saved[20] == "190", 10000);
        QCOMPARE(e.terminate(), 0);
    }

    void uploadStoppedByEscape()
    {
        // A real upload to the simulator, stopped with Escape in the middle of the packets:
        // the controller sees the transfer end there, the owner is told, and the history
        // keeps the attempt as stopped.
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        EditorProcess e;
        QVERIFY(e.portOn(sim.device));
        const QString site = WriteConfig(e.home.filePath("site.410"));
        QVERIFY(e.startShown({site}));
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+u"}));
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("packet 3 OK"), 20000);
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"Escape"}));
        // The stop's message, over the main window.
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed(" RPX-410 Serial Upload").isEmpty(), 10000);
        seen += sim.log();
        QVERIFY2(!seen.contains("packet 17 OK"), seen.constData());
        // The simulated controller sees nothing more and ends the transfer where it stood.
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("transfer ended at packet "), 10000);
        QVERIFY2(!seen.contains("upload complete"), seen.constData());
        const qsizetype at = seen.indexOf("transfer ended at packet ") + 25;
        const int packet = seen.mid(at, seen.indexOf(' ', at) - at).toInt();
        QVERIFY2(packet >= 4 && packet <= 16, seen.constData());
        QVERIFY(e.answerADialog());
        QTRY_VERIFY_WITH_TIMEOUT(e.windowNamed(" RPX-410 Serial Upload").isEmpty(), 10000);

        const UploadHistory history = ReadUploadHistory(e.home.filePath("data/RPX410/uploads"));
        QCOMPARE(history.records.size(), 1);
        QVERIFY(history.records[0].failed);
        QVERIFY(history.records[0].stopped);
        QCOMPARE(history.records[0].step, QStringLiteral("packet %1 of 17").arg(packet));
        QCOMPARE(history.records[0].device, sim.device);
        QCOMPARE(e.terminate(), 0);
    }

    void sessionEndDuringAnUpload_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (log-out)") << int(SIGTERM);
        QTest::newRow("SIGHUP (the terminal gone)") << int(SIGHUP);
    }
    void sessionEndDuringAnUpload()
    {
        // The session ends in the middle of the packets: the upload stops as Stop stops it
        // (the controller sees the transfer end, the port is closed, the history keeps the
        // attempt as stopped), no message waits for anyone, and the program ends by itself,
        // long before the session would kill it.
        QFETCH(int, signal);
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        EditorProcess e;
        QVERIFY(e.portOn(sim.device));
        const QString site = WriteConfig(e.home.filePath("site.410"));
        QVERIFY(e.startShown({site}));
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+u"}));
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("packet 3 OK"), 20000);
        QCOMPARE(::kill(pid_t(e.process.processId()), signal), 0);
        QVERIFY2(e.process.waitForFinished(15000),
                 "the editor did not end after the upload stopped");
        QCOMPARE(e.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(e.process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("transfer ended at packet "), 10000);
        QVERIFY2(!seen.contains("upload complete"), seen.constData());
        const UploadHistory history = ReadUploadHistory(e.home.filePath("data/RPX410/uploads"));
        QCOMPARE(history.records.size(), 1);
        QVERIFY(history.records[0].failed);
        QVERIFY(history.records[0].stopped);
        QCOMPARE(history.records[0].file, site);
    }

    void recordKeptBeforeTheMessage_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("an upload stopped by Escape") << true;
        QTest::newRow("an upload completed") << false;
    }
    void recordKeptBeforeTheMessage()
    {
        // The editor killed (a dying battery) while the upload's message waits for the owner:
        // the record is in the history all the same, timed before the message showed.
        QFETCH(bool, stopped);
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to press keys");
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        EditorProcess e;
        QVERIFY(e.portOn(sim.device));
        const QString site = WriteConfig(e.home.filePath("site.410"));
        QVERIFY(e.startShown({site}));
        const QDateTime began = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(EditorProcess::keys(e.mainWindow(), {"ctrl+u"}));
        QByteArray seen;
        if (stopped) {
            QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("packet 3 OK"), 20000);
            QVERIFY(EditorProcess::keys(e.mainWindow(), {"Escape"}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!e.windowNamed(" RPX-410 Serial Upload").isEmpty(), 40000);
        const QDateTime shown = QDateTime::currentDateTime();
        e.process.kill(); // no clean-up of any kind
        QVERIFY(e.process.waitForFinished(5000));
        const UploadHistory history = ReadUploadHistory(e.home.filePath("data/RPX410/uploads"));
        QCOMPARE(history.records.size(), 1);
        QCOMPARE(history.records[0].failed, stopped);
        QCOMPARE(history.records[0].stopped, stopped);
        QCOMPARE(history.records[0].file, site);
        QVERIFY2(history.records[0].time >= began && history.records[0].time <= shown,
                 qPrintable(history.records[0].time.toString(Qt::ISODateWithMs) + " shown " +
                            shown.toString(Qt::ISODateWithMs)));
    }

    void handedFileAnsweredLate()
    {
        // The running copy takes the file's name at once; what its opening asks (a missing
        // file: two messages) is answered after the second start has long gone, and the
        // editor lives on and takes the next file.
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (Debian package xdotool) to answer a message");
        EditorProcess e;
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QElapsedTimer handing;
        handing.start();
        QCOMPARE(e.startAnother({e.home.filePath("missing.410")}), 0);
        QVERIFY(handing.elapsed() < 3000); // acknowledged before any message
        QTRY_VERIFY_WITH_TIMEOUT(!e.dialogs().isEmpty(), 10000);
        QTest::qWait(4000); // longer than any second start waits
        for (int answered = 0; answered < 2; ++answered) {
            QTRY_VERIFY_WITH_TIMEOUT(!e.dialogs().isEmpty(), 10000);
            const QStringList before = e.dialogs();
            QVERIFY(e.answerADialog());
            QTRY_VERIFY_WITH_TIMEOUT(e.dialogs() != before, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(e.dialogs().isEmpty(), 10000);
        QCOMPARE(e.process.state(), QProcess::Running);
        const QString file = WriteConfig(e.home.filePath("valley.410"));
        QCOMPARE(e.startAnother({file}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(e.process.state() == QProcess::Running, 5000);
        QCOMPARE(e.terminate(), 0);
        QCOMPARE(e.recentFile(), file);
    }

    void secondStartWhoseHandOverIsNotTaken_data()
    {
        // Something holds the lock and listens, but does not take the file: the second start
        // says so and fails; it never ends silently with the file not opened.
        QTest::addColumn<bool>("hangUp"); // the peer closes the connection; else says nothing
        QTest::newRow("a peer that never answers") << false;
        QTest::newRow("a peer that hangs up") << true;
    }

    void secondStartWhoseHandOverIsNotTaken()
    {
        QFETCH(bool, hangUp);
        EditorProcess e;
        QLockFile lock(e.home.filePath("runtime/rpx410-editor.lock"));
        QVERIFY(lock.tryLock(0));
        QLocalServer server;
        QVERIFY(server.listen(e.home.filePath("runtime/rpx410-editor.socket")));
        QList<QLocalSocket*> taken;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                taken << s;
                if (hangUp)
                    s->disconnectFromServer();
            }
        });
        QProcess other;
        other.setProcessEnvironment(e.env());
        other.start(Tool("rpx410-editor"), {WriteConfig(e.home.filePath("site.410"))});
        QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 20000);
        QCOMPARE(other.exitCode(), 1);
        const QByteArray err = other.readAllStandardError();
        QVERIFY2(err.contains("site.410 was not opened: the running editor"), err.constData());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(!taken.isEmpty());
    }

    void anotherUserCannotKeepTheEditorFromStarting()
    {
        // Without a runtime folder the lock lives in the user's own cache folder, not in the
        // shared /tmp where anyone could take it first.
        if (::geteuid() != 0)
            QSKIP("making files of another user needs root");
        const QString shared = QDir::tempPath() + "/rpx410-editor.lock";
        const bool made = !QFile::exists(shared);
        if (made) {
            QFile f(shared);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(qint64(::getpid())) + "\nrpx410-editor\n\n");
            f.close();
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }
        auto cleanUp = qScopeGuard([&] {
            if (made)
                QFile::remove(shared);
        });
        EditorProcess e;
        e.runtimeFolder = false;
        e.start({});
        QVERIFY(e.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(e.windowShown(), 20000);
        QVERIFY(QFileInfo::exists(e.home.filePath("cache/rpx410-editor/rpx410-editor.lock")));
        QCOMPARE(e.terminate(), 0);

        // And where even the cache folder is taken by another user, the editor starts all the
        // same, without the hand-over, and says why.
        EditorProcess taken;
        taken.runtimeFolder = false;
        QVERIFY(QDir().mkpath(taken.home.filePath("cache/rpx410-editor")));
        QCOMPARE(::chown(QFile::encodeName(taken.home.filePath("cache/rpx410-editor")).constData(),
                         65534, 65534),
                 0);
        taken.start({});
        QVERIFY(taken.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(taken.windowShown(), 20000);
        QCOMPARE(taken.terminate(), 0);
        const QByteArray err = taken.process.readAllStandardError();
        QVERIFY2(err.contains("starting without the single-copy check") &&
                     err.contains("belongs to another user"),
                 err.constData());
    }
};

RPX_TEST_GUI_MAIN(TestDesktopE2E)
#include "tst_desktop_e2e.moc"
