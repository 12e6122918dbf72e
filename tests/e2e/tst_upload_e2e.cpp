// Whole uploads and port searches: rpx410 through the QSerialPort control over a
// pseudo-terminal to the controller simulator.
#include "config/configuration.h"
#include "config/settingsstore.h"
#include "support/files.h"
#include "support/testmain.h"
#include "support/tools.h"

#include <csignal>
#include <grp.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace rpx;
using namespace rpx::test;

namespace {

// Runs the rpx410 command line as a child process against a simulated controller and judges it
// from outside: exit status, printed lines, standard error, the simulator's log and the files left
// behind. A test that talks to a simulator starts it first, because its device path goes into the
// command line or the settings. Rpx410 blocks until the program ends, so tests that must act in
// mid-transfer drive a QProcess of their own. The settings and the upload history outlive a single
// run, so tests that change the settings put them back, and later tests that count history entries
// point XDG_DATA_HOME at a temporary folder.
struct Result {
    // Stays -1 when the program did not finish in time; -2 stands for a crash. Neither equals an
    // exit code the tests expect (0, 1 or 2), so both fail the status checks.
    int status = -1;
    QStringList lines;
    // Standard error as raw bytes, or the text "did not finish" when the run was cut off, so that
    // a failed check printing it shows why.
    QByteArray err;
};

// Runs rpx410 once to its end and returns what it said; it checks nothing itself. A program that
// cannot be started takes the same path as a time-out, since waitForFinished returns false for
// both. Pass env to give the run its own data folder; several runs that should share a history
// need the same env.
Result Rpx410(const QStringList& args, int timeoutMs = 60000,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Tool("rpx410"), args);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        // kill() merely asks for the end; the wait after it lets the process be gone before
        // QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        r.err = "did not finish";
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash gets its own value.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Output ending in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and "".
    // Dropping that last piece makes lines.last() the last line printed, and makes no output at
    // all an empty list, which the "nothing was tried" checks rely on. Trailing spaces within a
    // line are kept.
    r.lines = out.split(QLatin1Char('\n'));
    if (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    r.err = p.readAllStandardError();
    return r;
}

// Writes a configuration that differs from the defaults in two entries, so an upload of it can be
// told from one of plain defaults; entry 35 comes back as the CW message in the history. The file
// lives as long as dir does.
QString DefaultsFile(const QTemporaryDir& dir)
{
    return WriteConfig(dir.filePath(QStringLiteral("site.410")),
                       Defaults({{35, QStringLiteral("N0CALL/R")}, {20, QStringLiteral("1800")}}));
}

// The last line of standard error: the one line that names the failure (after the details of
// what the link saw, where there are any).
QByteArray LastLine(const QByteArray& err)
{
    // Trimmed first, as the closing newline would otherwise make the last piece empty. Empty input
    // gives an empty result, because split() returns at least one piece.
    return err.trimmed().split('\n').last();
}

// The permission bits of a file or folder.
int UnixMode(const QString& path)
{
    // The word struct is needed here: the function stat hides the type of the same name.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type and keeps the set-id and sticky bits: a regular file with
    // st_mode 0100600 gives 0600, while an extra special bit would still make a comparison fail.
    // The -1 for a failed stat matches no mode.
    return int(st.st_mode & 07777);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot named with _data fills the
// rows for the slot of the same name. The order matters for completeUpload, which expects a
// history with no records in it when it starts.
class TestUploadE2E : public QObject {
    Q_OBJECT

private slots:
    // Follows one upload through to its traces: the bytes the simulator wrote down must equal both
    // what the image command prints for the same file and what the history recorded. The image
    // comparison catches a fault on the line, the record comparison a fault in keeping the
    // history.
    void completeUpload()
    {
        QTemporaryDir dir;
        const QString file = DefaultsFile(dir);
        const QString received = dir.filePath(QStringLiteral("received.hex"));
        Simulator sim({QStringLiteral("--out"), received});
        QVERIFY(!sim.device.isEmpty());

        const Result r =
            Rpx410({QStringLiteral("upload"), file, QStringLiteral("--device"), sim.device});
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(r.lines.contains(QStringLiteral("Uploading Packet 17")));
        QVERIFY(r.lines.contains(QStringLiteral("Upload Checksum Compare OK")));
        QCOMPARE(r.lines.last(), QStringLiteral("then recycle power to the controller."));

        // The simulator is a process of its own and may write its file a little after rpx410 has
        // ended, so its appearance is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);
        QFile f(received);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Result image = Rpx410({QStringLiteral("image"), file});
        QCOMPARE(image.status, 0);
        // Rpx410 took off the final newline and split the rest, so the text is put together again
        // before it is compared with the file byte for byte.
        QCOMPARE(QString::fromLatin1(f.readAll()),
                 image.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(sim.log().contains("upload complete"));

        // The upload is recorded with exactly the bytes the controller received, for its
        // owner's eyes only.
        const QString folder =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/RPX410/uploads");
        const QStringList records = QDir(folder).entryList({"*.json"}, QDir::Files);
        // Exactly one: the upload made one record, and the image command run in between made none.
        QCOMPARE(records.size(), 1);
        QFile record(folder + QLatin1Char('/') + records[0]);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(record.readAll()).object();
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QByteArray receivedBytes;
        // The simulator's file is hex in lines, the record one hex string. Both are decoded so
        // that line breaks and the case of the digits play no part; the empty piece after the last
        // newline adds no bytes.
        for (const QByteArray& line : got.readAll().split('\n'))
            receivedBytes += QByteArray::fromHex(line);
        QCOMPARE(QByteArray::fromHex(o.value("image").toString().toLatin1()), receivedBytes);
        QCOMPARE(o.value("device").toString(), sim.device);
        QCOMPARE(o.value("file").toString(), QFileInfo(file).absoluteFilePath());
        QCOMPARE(o.value("entries").toArray().at(35).toString(), QStringLiteral("N0CALL/R"));
        QCOMPARE(UnixMode(record.fileName()), 0600);
        QCOMPARE(UnixMode(folder), 0700);
        const Result list = Rpx410({QStringLiteral("history")});
        QCOMPARE(list.status, 0);
        QCOMPARE(list.lines.size(), 1);
        QVERIFY(list.lines[0].startsWith("1  ") && list.lines[0].contains(sim.device));
        // The number given to --show is the one the list prints at the start of the line, here 1
        // for the single record.
        const Result shown = Rpx410({QStringLiteral("history"), QStringLiteral("--show"), "1"});
        QCOMPARE(shown.status, 0);
        QVERIFY(shown.lines.contains(QStringLiteral("  CW Message: N0CALL/R")));
        QFile::remove(record.fileName()); // the next test starts with an empty history
    }

    // Keeping the history is secondary to the upload: when it fails, the status stays 0 and the
    // closing instruction is still printed, with a single warning line on standard error.
    void uploadCompletesWhenItsRecordCannotBeKept()
    {
        QTemporaryDir dir;
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        // A regular file in the place of the data folder makes creating anything beneath it fail
        // even for root, which a folder without write permission would not.
        QFile blocker(dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", blocker.fileName()); // a file where the folder should be
        const Result r = Rpx410(
            {QStringLiteral("upload"), DefaultsFile(dir), QStringLiteral("--device"), sim.device},
            60000, env);
        QCOMPARE(r.status, 0); // the upload itself completed
        QCOMPARE(r.lines.last(), QStringLiteral("then recycle power to the controller."));
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains("record could not be kept"), r.err.constData());
    }

    // One simulator serves both runs. The first must leave it untouched, shown by no SOH in its
    // log; the second, with --force, must then go through on the same device.
    void checkStopsAnUploadBeforeThePortOpens()
    {
        QTemporaryDir dir;
        // This value in entry 27 is what the check objects to, as the timer named in the expected
        // error shows.
        const QString bad = WriteConfig(dir.filePath("bad.410"), Defaults({{27, "150"}}));
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        const Result refused =
            Rpx410({QStringLiteral("upload"), bad, QStringLiteral("--device"), sim.device});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.lines.isEmpty()); // nothing was tried
        QVERIFY(refused.err.contains(": error: COR Drop To Courtesy Beep Timer: "));
        QVERIFY(refused.err.contains("--force"));
        QVERIFY(!sim.log().contains("SOH"));
        const Result forced = Rpx410({QStringLiteral("upload"), bad, QStringLiteral("--device"),
                                      sim.device, QStringLiteral("--force")});
        QCOMPARE(forced.status, 0);
        // Forcing lifts the refusal but does not silence the check: the same error is still
        // reported.
        QVERIFY(forced.err.contains(": error: COR Drop To Courtesy Beep Timer: "));
    }

    void failures_data()
    {
        // What the line does, against what the upload says: the window's texts, the one line
        // naming the failure, and the details of what the link saw with the likely cause.
        QTest::addColumn<QStringList>("simArgs");
        // The next to last line of standard output, which is compared whole.
        QTest::addColumn<QString>("lastStatus");
        // The last line of standard output. It is compared whole as well, so the trailing spaces
        // in the expected texts count: one after "No ACK received.", two after "Fail.".
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");   // the last line on standard error holds this
        QTest::addColumn<QStringList>("saw"); // the details hold these
        const QString noAck = "Serial Data Upload Fail. No ACK received. ";
        const QString soh = "did not answer the start (SOH)";
        // The controller answers, but with NAK (hex 15) where ACK (06) is due, so the cause
        // offered first is damaged bytes, not a missing controller.
        QTest::newRow("packet 5 refused")
            << QStringList{"--nak-packet", "5"} << "Upload Checksum Does Not Compare"
            << "Serial Data Upload Fail.  "
            << "packet 5 of 17 was not acknowledged"
            << QStringList{"Step: packet 5 of 17 (refused with NAK",
                           "came back instead of ACK (06): 15",
                           "1. The controller is there, but the bytes arrived damaged"};
        // Unlike the silent row below, the controller has already answered the start, so the
        // advice must differ: it fell quiet in mid-upload and may still be in programming mode.
        QTest::newRow("packet 7 unanswered")
            << QStringList{"--no-answer-packet", "7"} << "Upload Checksum Does Not Compare"
            << "Serial Data Upload Fail.  "
            << "packet 7 of 17 was not acknowledged"
            << QStringList{"Step: packet 7 of 17.", "nothing came back",
                           "1. The controller answered the start of the upload and then went "
                           "quiet",
                           "still in programming mode"};
        QTest::newRow("silent controller")
            << QStringList{"--silent"} << "ACK not received" << noAck << soh
            << QStringList{"Step: the start of the upload (SOH).", "sent 01; nothing came back",
                           "1. The controller is not in programming mode: set DIP switch 8 on",
                           "The wrong serial port", "no power"};
        // Packet 0 stands for the start of the upload here: the row expects the SOH failure, not
        // one that names a packet.
        QTest::newRow("garbage instead of ACK")
            << QStringList{"--garbage-packet", "0"} << "ACK not received" << noAck << soh
            << QStringList{"came back instead of ACK (06): 3f", "1. Another device"};
        // Bytes do come back, but they are the 01 just sent. The link must take this for an echo
        // and not for an answer.
        QTest::newRow("a loopback") << QStringList{"--echo"} << "ACK not received" << noAck << soh
                                    << QStringList{"sent 01; the same bytes came back: 01",
                                                   "1. The line echoes", "TX is joined to RX"};
        QTest::newRow("another device")
            << QStringList{"--wrong-bytes"} << "ACK not received" << noAck << soh
            << QStringList{"came back instead of ACK (06): 3f", "1. Another device answers"};
        QTest::newRow("another speed")
            << QStringList{"--wrong-speed"} << "ACK not received" << noAck << soh
            << QStringList{"came back instead of ACK (06): f8", "The wrong speed",
                           "4800 bit/s, 8 data bits, no parity, 1 stop bit"};
    }

    // Checks the same failure at three depths: the two closing lines on standard output, the
    // one-line error, and the details. The error line must name the device as well as the step, so
    // that it can be understood alone.
    void failures()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, lastStatus);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QStringList, saw);
        QTemporaryDir dir;
        Simulator sim(simArgs);
        QVERIFY(!sim.device.isEmpty());
        const Result r = Rpx410(
            {QStringLiteral("upload"), DefaultsFile(dir), QStringLiteral("--device"), sim.device});
        QCOMPARE(r.status, 1);
        // Guards the index below, which would run off the front of a shorter list.
        QVERIFY(r.lines.size() >= 2);
        QCOMPARE(r.lines[r.lines.size() - 2], lastStatus);
        QCOMPARE(r.lines.last(), message);
        const QByteArray last = LastLine(r.err);
        QVERIFY2(last.startsWith("rpx410: ") && last.contains(error.toLatin1()) &&
                     last.contains(sim.device.toLatin1()),
                 r.err.constData());
        // A --device given without a number counts as port 1.
        QVERIFY2(r.err.contains("Serial port 1: " + sim.device.toLatin1()), r.err.constData());
        for (const QString& s : saw)
            QVERIFY2(r.err.contains(s.toLatin1()), r.err.constData());
    }

    void findPortSays_data()
    {
        // The port search: each port tried, what it did, and the likely cause of the whole.
        QTest::addColumn<QStringList>("simArgs");
        // The search sends 55 as its probe where an upload starts with 01, so the expected details
        // differ from those in failures_data even for the same line fault.
        QTest::addColumn<QStringList>("saw");
        QTest::newRow("silent") << QStringList{"--silent"}
                                << QStringList{"sent 55; nothing came back",
                                               "1. The controller is not in programming mode"};
        QTest::newRow("a loopback")
            << QStringList{"--echo"}
            << QStringList{"sent 55; the same bytes came back: 55", "1. The line echoes"};
        QTest::newRow("another device")
            << QStringList{"--wrong-bytes"}
            << QStringList{"came back instead of ACK (06): 3f", "1. Another device answers"};
        QTest::newRow("another speed")
            << QStringList{"--wrong-speed"}
            << QStringList{"came back instead of ACK (06): f8", "The wrong speed"};
    }

    // Just port 4 leads to a simulator and the other three cannot be opened. None gives a proper
    // answer, so the search ends with status 1. The details must cover both kinds of failure: a
    // port that opened without ACK and ports that did not open.
    void findPortSays()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, saw);
        Simulator sim(simArgs);
        QVERIFY(!sim.device.isEmpty());
        const Result r = Rpx410({"find-port", "--device", "4=" + sim.device, "--device",
                                 "3=/nonexistent/ttyUSB3", "--device", "2=/nonexistent/ttyUSB2",
                                 "--device", "1=/nonexistent/ttyUSB1"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines.last(),
                 QStringLiteral("Error...No serial handshake found.  Check all connections."));
        QVERIFY2(r.err.contains("Serial port 4: " + sim.device.toLatin1()), r.err.constData());
        QVERIFY2(r.err.contains("Serial port 3: /nonexistent/ttyUSB3") &&
                     r.err.contains("could not be opened"),
                 r.err.constData());
        for (const QString& s : saw)
            QVERIFY2(r.err.contains(s.toLatin1()), r.err.constData());
    }

    void cableTest_data()
    {
        // The cable test against what the line does, over a pseudo-terminal.
        QTest::addColumn<QStringList>("simArgs");
        // An echo, which is a failure for an upload, is the one good result here; a working
        // controller gives status 1, because then the bytes are answered and not returned.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("a loopback")
            << QStringList{"--echo"} << 0 << "The adapter and the cable pass bytes";
        QTest::newRow("nothing comes back") << QStringList{"--silent"} << 1 << "Nothing came back";
        QTest::newRow("bytes changed")
            << QStringList{"--wrong-bytes"} << 1 << "Bytes came back changed or missing";
        QTest::newRow("the controller itself, not a loopback")
            << QStringList{} << 1 << "seems to be attached, not a loopback";
    }

    // The bytes sent are looked for on the failing rows only, where the details are expected on
    // standard error. On the row with a working controller a port search follows, to show that the
    // test left it able to answer a probe.
    void cableTest()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, status);
        QFETCH(QString, says);
        Simulator sim(simArgs);
        QVERIFY(!sim.device.isEmpty());
        const Result r = Rpx410({"test-cable", "--device", sim.device});
        QCOMPARE(r.status, status);
        QVERIFY2(r.lines.join('\n').contains(says), qPrintable(r.lines.join('\n')));
        if (status != 0)
            QVERIFY2(r.err.contains("Sent: 55 7a") && r.err.contains(sim.device.toLatin1()),
                     r.err.constData());
        if (simArgs.isEmpty()) {
            // The test started no upload there: the port is found right afterwards.
            const Result found = Rpx410({"find-port", "--device", "1=" + sim.device});
            QVERIFY2(found.status == 0, qPrintable(found.lines.join('\n') + found.err));
        }
    }

    void interruptedUploadStops_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    // Uses its own QProcess, since Rpx410 would return only after the end, too late to send a
    // signal.
    void interruptedUploadStops()
    {
        // Ctrl+C in the middle of the packets stops the upload as the editor's Stop does: the
        // controller sees the transfer end, the owner reads why, the history keeps the attempt
        // as stopped, and the status is the shell's for an interrupt (130).
        QFETCH(int, signal);
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        QProcess up;
        up.setProcessEnvironment(env);
        up.start(Tool("rpx410"), {"upload", DefaultsFile(dir), "--device", sim.device});
        QVERIFY(up.waitForStarted(5000));
        QByteArray seen;
        // The condition is evaluated again at each poll, and seen gathers the log across polls, so
        // text read earlier still counts in the checks further down. Waiting for packet 2 puts the
        // signal in the middle of the packets and not at the start.
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("packet 2 OK"), 30000);
        QCOMPARE(::kill(pid_t(up.processId()), signal), 0);
        QVERIFY(up.waitForFinished(10000));
        // A normal exit shows that the program handled the signal and closed down by itself; dying
        // from it would be reported as a crash.
        QCOMPARE(up.exitStatus(), QProcess::NormalExit);
        // 130 is 128 + 2, SIGINT's number, and it is expected for all three signals: SIGTERM does
        // not give 143, nor SIGHUP 129.
        QCOMPARE(up.exitCode(), 130);
        const QByteArray err = up.readAllStandardError();
        QVERIFY2(
            err.contains("rpx410: upload stopped on serial port 1 (" + sim.device.toUtf8() + ")\n"),
            err.constData());
        // The simulator notices the end on its own side, possibly after rpx410 has exited, hence
        // another wait.
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.log()).contains("transfer ended at packet "), 10000);
        QVERIFY2(!seen.contains("upload complete"), seen.constData());
        // The same env as the upload, or the list would be read from another history. The fresh
        // folder is why exactly one entry is expected.
        const Result list = Rpx410({"history"}, 60000, env);
        QCOMPARE(list.status, 0);
        QCOMPARE(list.lines.size(), 1);
        QVERIFY2(list.lines[0].contains(sim.device) && list.lines[0].contains("STOPPED"),
                 qPrintable(list.lines[0]));
    }

    // The echoing line fails the upload at its first byte, so the record must say that the
    // controller holds nothing of it. What the link saw must be readable from the history later,
    // not just on standard error at the time.
    void failedUploadIsRemembered()
    {
        // A failed attempt is in the history, marked, with what the link saw.
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        Simulator sim({"--echo"});
        QVERIFY(!sim.device.isEmpty());
        const Result up = Rpx410({"upload", DefaultsFile(dir), "--device", sim.device}, 60000, env);
        QCOMPARE(up.status, 1);
        const Result list = Rpx410({"history"}, 60000, env);
        QCOMPARE(list.status, 0);
        QCOMPARE(list.lines.size(), 1);
        QVERIFY2(list.lines[0].contains(sim.device) &&
                     list.lines[0].contains("FAILED at the start of the upload (SOH)"),
                 qPrintable(list.lines[0]));
        const Result show = Rpx410({"history", "--show", "1"}, 60000, env);
        QCOMPARE(show.status, 0);
        const QString text = show.lines.join('\n');
        QVERIFY2(text.contains("The controller holds nothing of it.") &&
                     text.contains("the same bytes came back: 01") &&
                     text.contains("1. The line echoes"),
                 qPrintable(text));
    }

    void portNotOpened_data()
    {
        // The two rows fail at different points: the first path does not exist, while /dev/null
        // does exist and can be opened but is not a terminal, so it cannot be set up as a serial
        // port.
        QTest::addColumn<QString>("device");
        QTemporaryDir dir;
        QTest::newRow("no such device") << "/nonexistent/ttyUSB0";
        QTest::newRow("not a serial device") << "/dev/null";
    }

    // The fixed sentence goes to standard output and the reason to standard error. The check stops
    // at the colon after the device, as the system's own wording follows there.
    void portNotOpened()
    {
        QFETCH(QString, device);
        QTemporaryDir dir;
        const Result r = Rpx410(
            {QStringLiteral("upload"), DefaultsFile(dir), QStringLiteral("--device"), device});
        QCOMPARE(r.status, 1);
        QVERIFY(r.lines.contains(QStringLiteral("Serial Port 1 could not be opened.")));
        QVERIFY2(LastLine(r.err).startsWith("rpx410: serial port 1 (" + device.toLatin1() +
                                            ") could not be "
                                            "opened: " +
                                            device.toLatin1() + ": "),
                 r.err.constData());
    }

    void portRefusedForPermission_data()
    {
        QTest::addColumn<QString>("group"); // the device's group; empty: as it comes
        QTest::addColumn<int>("mode");      // its mode; 0: as it comes
        QTest::addColumn<QStringList>("says");
        // Advice that would be wrong or harmful for the row. Its absence is tested because the
        // right text could be printed with the wrong advice beside it.
        QTest::addColumn<QStringList>("neverSays");
        // A group that may read and write the device: joining it helps.
        QTest::newRow("group dialout, 0660")
            << "dialout" << 0660
            << QStringList{"belongs to the group \"dialout\"", "usermod -aG dialout"}
            << QStringList{"administrator"};
        // Joining root's group would hand out the administrators' rights, and would not help.
        QTest::newRow("root:root 0600")
            << "root" << 0600
            << QStringList{"no group access", "owner \"root\"", "group \"root\"", "mode 0600",
                           "administrator must grant access"}
            << QStringList{"usermod", "-aG root"};
        // A pseudo-terminal's group (tty) may write but not read it.
        QTest::newRow("a pseudo-terminal as it comes")
            << "" << 0 << QStringList{"no group access"} << QStringList{"usermod"};
    }

    // Gives the pseudo-terminal the row's owner, group and mode, then runs rpx410 as a user who is
    // neither the owner nor in the group. Just the bits for others apply to that user, so 0660 and
    // 0600 both refuse the open, and the explanation must follow from the device's group and mode.
    void portRefusedForPermission()
    {
        QFETCH(QString, group);
        QFETCH(int, mode);
        QFETCH(QStringList, says);
        QFETCH(QStringList, neverSays);
        // Both chown to another group and changing the user of the child need root; without it the
        // test is skipped, not failed.
        if (::getuid() != 0)
            QSKIP("runs rpx410 as another user, which needs root");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("needs setpriv (Debian package util-linux)");
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        const QByteArray device = QFile::encodeName(sim.device);
        if (!group.isEmpty()) {
            // The word struct is needed, since the QString group fetched above hides the type
            // name.
            const struct group* g = ::getgrnam(group.toLatin1().constData());
            if (!g)
                QSKIP("this system has no group of that name");
            QVERIFY(::chown(device.constData(), 0, g->gr_gid) == 0);
        }
        // Mode 0 in a row means leave the device as it came, just as an empty group does.
        if (mode != 0)
            QVERIFY(::chmod(device.constData(), mode_t(mode)) == 0);
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for the owner alone. The other user must be able to enter
        // it to read the configuration and to write there, because it also serves as that user's
        // home.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::WriteOther |
                                              QFile::ExeOther);
        const QString file = DefaultsFile(dir);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            env.insert(v, dir.path()); // a home the other user may use
        QProcess p;
        p.setProcessEnvironment(env);
        // setpriv replaces itself with rpx410, so the exit code and the output are rpx410's.
        // Clearing the groups matters: the child would otherwise keep root's supplementary groups,
        // and one of them might open the device.
        p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", Tool("rpx410"),
                          "upload", file, "--device", sim.device});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains("could not be opened: " + sim.device), qPrintable(err));
        QVERIFY2(err.contains("This account may not use this serial port"), qPrintable(err));
        for (const QString& s : says)
            QVERIFY2(err.contains(s), qPrintable(err));
        for (const QString& s : neverSays)
            QVERIFY2(!err.contains(s), qPrintable(err));
    }

    void portsListsWhatSetupShows()
    {
        // Port 2 names the simulator's pseudo-terminal through the editor's settings.
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        {
            // The store is synced and closed before rpx410 starts, because a separate process sees
            // just what has reached the settings file.
            SettingsStore settings;
            settings.setValue("EDITOR", "SerialPortDevice2", sim.device);
            settings.sync();
        }
        const Result r = Rpx410({QStringLiteral("ports")});
        {
            // Put back before the checks: a failing check leaves the function at once, and the
            // device of an ended simulator would stay in the settings for later tests.
            SettingsStore settings;
            settings.setValue("EDITOR", "SerialPortDevice2", QString());
        }
        QCOMPARE(r.status, 0);
        const QStringList& lines = r.lines;
        // value() gives an empty string beyond the end of the list, so output that is too short
        // fails the check instead of crashing the test.
        for (int n = 1; n <= 4; ++n)
            QVERIFY(lines.value(n - 1).startsWith(QStringLiteral("Serial Port %1  ").arg(n)));
        QCOMPARE(lines.value(1), QStringLiteral("Serial Port 2  ") + sim.device);
        // Which of the two appears depends on the serial devices of the machine running the test.
        QVERIFY(lines.contains(QStringLiteral("Serial devices:")) ||
                lines.contains(QStringLiteral("Serial devices: none")));
    }

    // An empty path is a mistake in the command line and gives status 2, set apart from the 1 of
    // an upload that was tried and failed.
    void emptyDeviceRefused()
    {
        QTemporaryDir dir;
        const Result r = Rpx410(
            {QStringLiteral("upload"), DefaultsFile(dir), QStringLiteral("--device"), QString()});
        QCOMPARE(r.status, 2);
        QVERIFY(r.lines.isEmpty()); // nothing was tried
        QVERIFY(r.err.contains("--device needs a device path"));
    }

    void portNumberThroughSettings()
    {
        // Port 3 names the simulator through the settings store; the simulator refuses the
        // first packet, which shows the upload reached it.
        QTemporaryDir dir;
        // Refusing packet 1 ends the upload early, which is enough here: the point is which device
        // was reached, not that the data arrived.
        Simulator sim({QStringLiteral("--nak-packet"), QStringLiteral("1")});
        QVERIFY(!sim.device.isEmpty());
        {
            SettingsStore settings;
            settings.setValue(QStringLiteral("EDITOR"), QStringLiteral("SerialPortDevice3"),
                              sim.device);
            settings.sync();
        }
        const Result r = Rpx410({QStringLiteral("upload"), DefaultsFile(dir),
                                 QStringLiteral("--port"), QStringLiteral("3")});
        {
            // Cleared before the checks, for the same reason as in portsListsWhatSetupShows.
            SettingsStore settings;
            settings.setValue(QStringLiteral("EDITOR"), QStringLiteral("SerialPortDevice3"),
                              QString());
        }
        QCOMPARE(r.status, 1);
        QVERIFY(r.lines.contains(QStringLiteral("Attempting to open Serial Port 3")));
        QCOMPARE(r.lines.last(), QStringLiteral("Serial Data Upload Fail.  "));
        QVERIFY(sim.log().contains("packet 1 NAK"));
    }

    // Killing the simulator closes its end of the pseudo-terminal, which to rpx410 looks like an
    // adapter pulled out. The upload must end within a bounded time and blame the port.
    void deviceGoneMidTransfer()
    {
        QTemporaryDir dir;
        auto sim = std::make_unique<Simulator>(QStringList{});
        QVERIFY(!sim->device.isEmpty());
        QProcess upload;
        upload.start(Tool("rpx410"), {QStringLiteral("upload"), DefaultsFile(dir),
                                      QStringLiteral("--device"), sim->device});
        // Wait until packets are flowing, then take the device away.
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        // Output is read in short waits of 100 ms, with 20 s as the limit for the whole. The loop
        // can also end by that limit, so the text is checked once more after it.
        while (!seen.contains("Uploading Packet 2") && t.elapsed() < 20000) {
            upload.waitForReadyRead(100);
            seen += upload.readAllStandardOutput();
        }
        QVERIFY(seen.contains("Uploading Packet 2"));
        sim->process.kill();
        // Waits until the process is really gone, so that the 10 s allowed below are counted from
        // the loss of the device.
        sim->process.waitForFinished(3000);
        // It ends on the reply time-out, as with a controller that stops answering.
        QVERIFY2(upload.waitForFinished(10000), "the upload hung after the device went away");
        QCOMPARE(upload.exitCode(), 1);
        seen += upload.readAllStandardOutput();
        // Trimming removes the newline and the two spaces that end this message, so the expected
        // text is written without them.
        QVERIFY(seen.trimmed().endsWith("Serial Data Upload Fail."));
        const QByteArray err = upload.readAllStandardError();
        QVERIFY2(LastLine(err).contains("packet ") &&
                     LastLine(err).contains("was not acknowledged"),
                 err.constData());
        // The details keep the system's reason, and the adapter comes first among the causes.
        QVERIFY2(err.contains("then the port failed: " + sim->device.toLocal8Bit() + ": "),
                 err.constData());
        QVERIFY2(err.contains("Likely causes, most likely first:\n1. The adapter was unplugged "
                              "or failed"),
                 err.constData());
        // Silence and a lost port must not be mixed up: the first would send the owner to the
        // controller, the second points to the adapter.
        QVERIFY2(!err.contains("nothing came back"), err.constData());
    }

    // Ports that cannot be opened must not end the search. The last line is the bare number, which
    // a script can take as it is; the probe in the simulator's log shows that the port was found
    // by asking and not merely by opening it.
    void findPort()
    {
        QTemporaryDir dir;
        Simulator sim({});
        QVERIFY(!sim.device.isEmpty());
        const QString gone = dir.filePath(QStringLiteral("gone"));
        const Result r =
            Rpx410({QStringLiteral("find-port"), QStringLiteral("--device"), "1=" + gone,
                    QStringLiteral("--device"), "2=" + sim.device, QStringLiteral("--device"),
                    "3=" + gone + "3", QStringLiteral("--device"), "4=" + gone + "4"});
        QVERIFY2(r.status == 0, r.err.constData());
        QCOMPARE(r.lines.last(), QStringLiteral("2"));
        QVERIFY(r.lines.contains(QStringLiteral("Serial port 2 found. Port set.  ")));
        QVERIFY(sim.log().contains("probe"));
    }

    // The port opens and does answer, but 600 ms after the probe, which is longer than the search
    // waits. A late answer must count as none, so the result is the same as with nothing attached.
    void findPortNothing()
    {
        QTemporaryDir dir;
        Simulator sim({QStringLiteral("--probe-delay"), QStringLiteral("600")}); // answers too late
        QVERIFY(!sim.device.isEmpty());
        const QString gone = dir.filePath(QStringLiteral("gone"));
        const Result r =
            Rpx410({QStringLiteral("find-port"), QStringLiteral("--device"), "1=" + sim.device,
                    QStringLiteral("--device"), "2=" + gone, QStringLiteral("--device"),
                    "3=" + gone, QStringLiteral("--device"), "4=" + gone});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines.last(),
                 QStringLiteral("Error...No serial handshake found.  Check all connections."));
    }
};

// These tests make no windows. The moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
RPX_TEST_GUILESS_MAIN(TestUploadE2E)
#include "tst_upload_e2e.moc"
