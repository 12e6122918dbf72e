// The rpx410 command-line tool, run as a real process on real files.
#include "config/configuration.h"
#include "cw/sound.h"
#include "support/files.h"
#include "support/records.h"
#include "support/testmain.h"
#include "support/tools.h"
#include "upload/history.h"
#include "upload/uploadimage.h"

#include <fcntl.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace rpx;
using namespace rpx::test;

namespace {

// One finished run of a command-line program. The two streams are kept apart because many tests
// need one of them to be empty while the other holds the message.
struct Run {
    // The program's own exit code when it ended normally. Two negative values belong to Rpx410: -1
    // when the process did not finish, -2 when it crashed. A test that accepts several exit codes
    // can therefore check status >= 0 and still catch a hang or a crash.
    int status;
    QByteArray out;
    QByteArray err;
};

// Runs rpx410 to its end and collects what it printed. An empty folder leaves the child in the
// test's own working directory, and a test that passes a folder can use relative file names. The
// default environment is read anew at each call, because C++ evaluates default arguments at the
// call, so the child sees the variables as they stand then.
Run Rpx410(const QStringList& args, const QString& folder = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(Tool("rpx410"), args);
    // waitForFinished also returns false when the program could not be started, so a missing
    // binary gives the same -1 as a run over 30 seconds. The QProcess destructor kills a child
    // that is still running, so a hung run does not outlive the test.
    if (!p.waitForFinished(30000))
        return {-1, {}, "did not finish"};
    // exitCode() has a meaning only after a normal exit, which is why exitStatus() is asked first
    // and a crash becomes -2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Writes the entries as a configuration file in the test's temporary folder and gives back its
// path, so that a call can stand directly inside an argument list.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const Entries& data)
{
    return WriteConfig(dir.filePath(name), data);
}

// The image of the factory defaults, derived by hand from the entry layout.
QByteArray DefaultImage()
{
    // 544 bytes are 17 rows of 32. All start as zero, so the lines below give only the bytes that
    // are set, and a gap between two offsets means zeros are expected there.
    QByteArray image(544, '\0');
    // Overwrites exactly as many bytes as the hex text holds, so the image keeps its size.
    // QByteArray::fromHex skips characters that are not hex digits, which lets some of the strings
    // below contain a blank without changing the bytes.
    auto put = [&](int offset, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        image.replace(offset, bytes.size(), bytes);
    };
    // The first channel is the lowest bit, so each pattern is read backwards: 10011101 reversed is
    // 10111001, or b9, and 11110000 reversed is 00001111, or 0f.
    put(0, "b9890f55");                   // zones 10011101 10010001 11110000 10101010
    // A number is stored as its count of digits and then one byte for each digit: 07 for seven
    // digits, then 04 08 02 06 01 09 03 for 4826193. The control codes below use the same form,
    // each starting 8 bytes after the one before.
    put(8, "0704080206010903");           // 7, unlock 4826193
    put(16, "03030602");                  // 362
    put(24, "03030803");                  // 383
    put(32, "03050407");                  // 547
    put(40, "03070209");                  // 729
    put(48, "0406030407");                // 6347
    put(56, "0406030506");                // 6356
    put(64, "0406030602");                // 6362
    put(72, "03090604");                  // 964
    // Long timers take two bytes each, high byte first: 01e0 is 1 * 256 + 224 = 480, and 0258 is 2
    // * 256 + 88 = 600.
    put(96, "00b400b401e0025800 3c0258"); // 180 180 480 600 60 600
    // Short timers have the same two-byte form but count tenths of a second, so 000a is 10 tenths,
    // or 1.0 s, and 0028 is 4.0 s.
    put(110, "000a0028");                 // 10 40
    // One byte for each of the four courtesy beeps, entries 31 to 34. A value over 255 has no
    // place here, which is the overflow that failures() provokes with 300 in entry 33.
    put(118, "05010204");                 // beeps
    // A voice message is its count of codes and then two bytes for each code, the hundreds and the
    // rest: 275 gives 02 4b, since 4b is 75, and 746 gives 07 2e, since 2e is 46. Message n starts
    // at 128 + (n - 1) * 32, so message 7 is at 320. Fifteen codes need 1 + 15 * 2 = 31 bytes,
    // which still fits the 32 of a message.
    put(128, "05024b000404380 00a072e");  // 275,004,456,010,746
    put(160, "04010b010c010d010e");       // 111,112,113,114
    put(192, "03032c065f0135");           // 344,695,153
    put(224, "030860021701 38");          // 896,223,156
    put(256, "030451021701 3b");          // 481,223,159
    put(288, "030432081801 3e");          // 450,824,162
    put(320, "05024b000404380 00a0236");  // 275,004,456,010,254
    put(352, "02053d0638");               // 561,656
    put(384, "02053d0636");               // 561,654
    put(416, "03053d08260640");           // 561,838,664
    put(448, "02055f000b");               // 595,011
    put(480, "02055f000c");               // 595,012
    // The CW text is a length and then one byte for each character. Digits stand for themselves
    // and letters count on from A = 10, so R is 27 (1b), P is 25 (19) and X is 33 (21). The slash
    // is 36 (24), one past Z.
    put(512, "081b19210401 00241b");      // RPX410/R
    return image;
}

// Reads the output of the image command strictly, 17 lines of 32 fields, and joins the fields into
// the 544 bytes. On bad input it describes the first problem found and returns an empty array. On
// success it leaves *problem alone, so the caller must pass in an empty string if it wants to test
// it afterwards.
QByteArray ParseHexLines(const QByteArray& text, QString* problem)
{
    const QList<QByteArray> lines = text.split('\n');
    // Splitting 17 lines that each end in a newline gives 18 pieces, the last one empty. This
    // checks the final newline as well as the count of lines.
    if (lines.size() != 18 || !lines.last().isEmpty()) {
        *problem = QStringLiteral("expected 17 lines, got %1").arg(lines.size() - 1);
        return {};
    }
    QByteArray bytes;
    for (int i = 0; i < 17; ++i) {
        // Splitting at single blanks makes the layout part of the test: a double or trailing blank
        // gives an extra, empty field, and a carriage return would stay on the last field and make
        // it three characters long.
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != 32) {
            *problem = QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(fields.size());
            return {};
        }
        for (const QByteArray& f : fields) {
            // Each byte must be two characters with a leading zero where needed, and in lower
            // case: "0a" passes, while "a" and "0A" do not.
            if (f.size() != 2 || f != f.toLower()) {
                *problem = QStringLiteral("bad field '%1'").arg(QString::fromLatin1(f));
                return {};
            }
            bytes += QByteArray::fromHex(f);
        }
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot without that ending then runs once for each row, taking the row's
// columns with QFETCH. The tests make their files in temporary folders, but the upload history is
// one folder shared by the whole program, so a test that writes a record there must also remove
// it.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    // Takes the factory defaults all the way through: configuration object, file on disk, image
    // command, parsed bytes. The expected bytes come from the hand-written DefaultImage and not
    // from the library, so a mistake that writer and reader share would still show. Both sides are
    // compared as spaced hex so that a failure prints a readable difference.
    void imageOfDefaults()
    {
        QTemporaryDir dir;
        Configuration c;
        c.LoadDefaults();
        const Run r =
            Rpx410({QStringLiteral("image"), WriteFile(dir, "Default.410", c.ControllerData)});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QString problem;
        const QByteArray bytes = ParseHexLines(r.out, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(bytes.toHex(' '), DefaultImage().toHex(' '));
    }

    void imageOfAToleratedFile()
    {
        // A hand-made file with key=value lines and LF line ends gives the same image.
        QTemporaryDir dir;
        QByteArray text;
        // Every entry gets the same key, so the entries can be told apart only by their order in
        // the file.
        for (const char* d : DefaultEntries())
            text += QByteArray("Entry=") + d + "\n";
        const QString path = dir.filePath(QStringLiteral("hand.410"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing flushes QFile's buffer. Without it the child process could read an empty or
        // incomplete file.
        f.close();
        const Run r = Rpx410({QStringLiteral("image"), path});
        QCOMPARE(r.status, 0);
        QString problem;
        QCOMPARE(ParseHexLines(r.out, &problem).toHex(' '), DefaultImage().toHex(' '));
    }

    // Each row spoils one thing and names a part of the message that must come out. The entry
    // numbers count from 0, the header being entry 0, and are the same numbers that the messages
    // print.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry"); // entry to spoil, -1 for none
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "none.410" << -1 << "" << false << "error 53";
        QTest::newRow("wrong extension") << "conf.txt" << -1 << "" << true << ".410";
        QTest::newRow("timer not a number")
            << "bad.410" << 20 << "3 min" << true << "error 13 (type mismatch) in entry 20";
        QTest::newRow("beep too large")
            << "bad.410" << 33 << "300" << true << "error 6 (overflow) in entry 33";
    }

    // An image that cannot be made ends with status 1, nothing on standard output and exactly one
    // line on standard error, so a caller that redirects the output never takes half an image for
    // a whole one.
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(int, entry);
        QFETCH(QString, value);
        QFETCH(bool, create);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Configuration c;
        c.LoadDefaults();
        // An entry of -1 leaves the defaults whole. The test must come before the cast, since
        // size_t(-1) would index far outside the array.
        if (entry >= 0)
            c.ControllerData[size_t(entry)] = value;
        // With create false only the path is made up. Its folder exists, so the missing file is
        // the one thing wrong.
        const QString path = create ? WriteFile(dir, name, c.ControllerData) : dir.filePath(name);
        const Run r = Rpx410({QStringLiteral("image"), path});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains(message.toLatin1()), r.err.constData());
    }

    // These rows have something at the path that is no configuration. The empty file, the random
    // bytes and the header with one blank too many all get the same words, so the header has to
    // match exactly.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind"); // what stands at the path
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder named .410") << "folder" << QByteArray() << "is a folder, not a file";
        QTest::newRow("empty file")
            << "file" << QByteArray() << "File Corrupted...Incorrect Header.";
        QTest::newRow("random bytes") << "file" << QByteArray::fromHex("8f00ff3d0a4b7ee1")
                                      << "File Corrupted...Incorrect Header.";
        QTest::newRow("header with a blank")
            << "file" << QByteArray("RPX-410 \r\n") << "File Corrupted...Incorrect Header.";
    }

    void refusals()
    {
        // What the upload refuses, image refuses too, with the same words.
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.410"));
        if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site.410")));
        } else {
            // The QFile lives only in this block. Its destructor flushes and closes the file
            // before the tool is started, and opening it for writing creates the file even when
            // the content is empty.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const Run r = Rpx410({QStringLiteral("image"), path});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains(message.toLatin1()), r.err.constData());
        // Something does stand at the path in each row, so a message that calls it missing would
        // mislead the user.
        QVERIFY(!r.err.contains("does not exist"));
    }

    void notRegularFilesRefused_data()
    {
        // What stands at a .410 name, and a command given it: refused at once, without being
        // read (a pipe would block for ever).
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("command"); // FILE stands for the path
        QTest::addColumn<QString>("message");
        QTest::newRow("pipe, check") << "pipe" << QStringList{"check", "FILE"} << "named pipe";
        QTest::newRow("pipe, show") << "pipe" << QStringList{"show", "FILE"} << "named pipe";
        QTest::newRow("pipe, diff")
            << "pipe" << QStringList{"diff", "FILE", "FILE"} << "named pipe";
        QTest::newRow("pipe, sheet")
            << "pipe" << QStringList{"sheet", "FILE", "-o", "OUT.pdf"} << "named pipe";
        QTest::newRow("a link to a device, check")
            << "device" << QStringList{"check", "FILE"} << "is a device, not a file";
        QTest::newRow("folder, show")
            << "folder" << QStringList{"show", "FILE"} << "is a folder, not a file";
    }

    // Puts a pipe, a link to a device or a folder at the .410 name and runs the row's command on
    // it. A tool that tried to read the pipe would wait for a writer that never comes, and Rpx410
    // would then return -1 after its time limit, which the status check below rejects.
    void notRegularFilesRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, command);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("pipe.410");
        // mkfifo makes a pipe that nobody writes to. The device, /dev/zero, gives bytes without
        // end, so reading it to its end would not finish either.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QDir(dir.path()).mkdir("pipe.410"));
        // The anchors make the pattern match a whole argument only, so a placeholder inside a
        // longer argument or inside a path already filled in is not touched.
        command.replaceInStrings(QRegularExpression("^FILE$"), path);
        command.replaceInStrings(QRegularExpression("^OUT.pdf$"), dir.filePath("out.pdf"));
        const Run r = Rpx410(command);
        QVERIFY2(r.status == 1 || r.status == 2, r.err.constData()); // diff's trouble is 2
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message.toLatin1()), r.err.constData());
        // For the sheet row this shows that the input is refused before an output file is created.
        // For the other rows it holds anyway.
        QVERIFY(!QFile::exists(dir.filePath("out.pdf")));
    }

    // The target column is the file whose bytes are compared, which is not always the one named on
    // the command line: the rows for a symbolic and a hard link name the link but watch IN. A
    // refused output name counts as wrong usage, status 2, while a device as output ends with
    // status 1.
    void outputsThatAreNotWritten_data()
    {
        // An output that is its own input, or another configuration, or not a file at all:
        // nothing is written, and the file there stays as it was.
        QTest::addColumn<QStringList>("command"); // IN: the configuration; OTHER: another one
        QTest::addColumn<QString>("target");      // the file that must stay as it was
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("sheet over its input")
            << QStringList{"sheet", "IN", "-o", "IN"} << "IN" << 2 << "is the input";
        QTest::newRow("sound over its input")
            << QStringList{"sound", "IN", "--cw", "IN"} << "IN" << 2 << "is the input";
        QTest::newRow("beep over its input")
            << QStringList{"sound", "IN", "--beep", "1", "IN"} << "IN" << 2 << "is the input";
        QTest::newRow("sound over another configuration")
            << QStringList{"sound", "IN", "--cw", "OTHER"} << "OTHER" << 2 << "(.410)";
        QTest::newRow("voice over its input")
            << QStringList{"sound", "IN", "--voice", "1", "IN"} << "IN" << 2 << "is the input";
        QTest::newRow("voice through a link to its input")
            << QStringList{"sound", "IN", "--voice", "1", "SYMLINK"} << "IN" << 2 << "is the input";
        QTest::newRow("voice over another configuration")
            << QStringList{"sound", "IN", "--voice", "7", "OTHER"} << "OTHER" << 2 << "(.410)";
        QTest::newRow("sheet over another configuration")
            << QStringList{"sheet", "IN", "-o", "OTHER"} << "OTHER" << 2 << "(.410)";
        QTest::newRow("sheet over a configuration named in upper case")
            << QStringList{"sheet", "IN", "-o", "UPPER"} << "UPPER" << 2 << "(.410)";
        QTest::newRow("sheet through a link to its input")
            << QStringList{"sheet", "IN", "-o", "SYMLINK"} << "IN" << 2 << "is the input";
        QTest::newRow("sheet through a hard link to its input")
            << QStringList{"sheet", "IN", "-o", "HARDLINK"} << "IN" << 2 << "is the input";
        QTest::newRow("sound to a device")
            << QStringList{"sound", "IN", "--cw", "/dev/null"} << "IN" << 1 << "is a device";
    }

    void outputsThatAreNotWritten()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        const QString other = WriteFile(dir, "other.410", Defaults({{20, "240"}}));
        const QString upper = WriteFile(dir, "SITE2.410", Defaults({{20, "300"}}));
        // Both links have names ending in .pdf, so looking at the output's name is not enough to
        // see that writing there would destroy the configuration. The hard link is the harder
        // case, because no link can be followed from it back to the other name: both are equal
        // names of one file.
        QVERIFY(QFile::link(in, dir.filePath("link.pdf")));
        QCOMPARE(::link(QFile::encodeName(in).constData(),
                        QFile::encodeName(dir.filePath("hard.pdf")).constData()),
                 0);
        const QMap<QString, QString> names{{"IN", in},
                                           {"OTHER", other},
                                           {"UPPER", upper},
                                           {"SYMLINK", dir.filePath("link.pdf")},
                                           {"HARDLINK", dir.filePath("hard.pdf")}};
        // value(arg, arg) returns the argument itself when it is no placeholder, so options and
        // numbers pass through unchanged.
        for (QString& arg : command)
            arg = names.value(arg, arg);
        const QString kept = names.value(target);
        QFile before(kept);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The bytes are read before the run and again by name afterwards, through a new QFile. A
        // file written over in place and a file replaced by another of the same name would both be
        // noticed.
        const QByteArray bytes = before.readAll();
        const Run r = Rpx410(command);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message.toLatin1()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QFile after(kept);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        // The five are site.410, other.410, SITE2.410, link.pdf and hard.pdf. Hidden files are
        // counted too, so a temporary file left behind under a dot name makes the test fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    // The two flags give the folder's mode and the link's owner, and followed is the answer
    // expected. Only a link of one's own in a folder not shared in the manner of /tmp may be
    // followed; either flag alone is enough for a refusal, and sheet and sound must agree on it.
    void outputThroughALink_data()
    {
        // An output name that is a link: followed only when it is the user's own (or the
        // administrator's) in a folder not shared with others; another user's link in a
        // shared folder such as /tmp would have the program replace the user's file.
        QTest::addColumn<QStringList>("command"); // OUT: the link
        QTest::addColumn<bool>("shared");         // the link's folder is 1777, as /tmp
        QTest::addColumn<bool>("othersLink");     // the link belongs to another user
        QTest::addColumn<bool>("followed");
        const QStringList sheet{"sheet", "IN", "-o", "OUT"};
        const QStringList sound{"sound", "IN", "--cw", "OUT"};
        QTest::newRow("my link in my folder: followed") << sheet << false << false << true;
        QTest::newRow("my link in a shared folder") << sheet << true << false << false;
        QTest::newRow("my link in a folder open to all without the sticky bit (0777): followed")
            << sheet << false << false << true;
        QTest::newRow("another user's link in a shared folder, sheet")
            << sheet << true << true << false;
        QTest::newRow("another user's link in a shared folder, sound")
            << sound << true << true << false;
        QTest::newRow("another user's link in my folder") << sound << false << true << false;
    }

    // The link points from a subfolder to a file outside it. After the run, that file shows
    // whether the tool wrote through the link.
    void outputThroughALink()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, shared);
        QFETCH(bool, othersLink);
        QFETCH(bool, followed);
        // Only root may give a link to another user, so the rows that need it are skipped for an
        // ordinary user and the others still run.
        if (othersLink && ::geteuid() != 0)
            QSKIP("a link of another user needs root to make");
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        const QString mine = dir.filePath("precious.txt");
        {
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own file\n");
        }
        QVERIFY(QDir(dir.path()).mkdir("shared"));
        const QString folder = dir.filePath("shared");
        // The mode 0777 has no column of its own and is chosen by the row's name. Renaming that
        // row without keeping "(0777)" would silently turn it into a second test of the private
        // folder.
        const bool openToAll = QByteArray(QTest::currentDataTag()).contains("(0777)");
        // Three modes are used: 0777 is open to all without the sticky bit, 01777 is open to all
        // with it, as /tmp is, and 0700 is the owner's alone.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), openToAll ? 0777
                                                                : shared  ? 01777
                                                                          : 0700),
                 0);
        const QString link = folder + "/out.pdf";
        QVERIFY(QFile::link(mine, link));
        // lchown changes the link itself, where chown would follow it and change the owner of
        // precious.txt. The test runs as root here, so the id 65534 is certainly another user.
        if (othersLink)
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        command.replaceInStrings(QRegularExpression("^IN$"), in);
        command.replaceInStrings(QRegularExpression("^OUT$"), link);
        const Run r = Rpx410(command);
        QFile f(mine);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (followed) {
            QVERIFY2(r.status == 0, r.err.constData());
            // The text written at the start is only 20 bytes long, so more than 1000 bytes can
            // only be the new output.
            QVERIFY(after.size() > 1000); // written through the link
            return;
        }
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("rpx410: the output " + link.toLocal8Bit() + " is a link"),
                 r.err.constData());
        QVERIFY2(r.err.contains("it is not followed"), r.err.constData());
        QCOMPARE(after, QByteArray("the user's own file\n"));
        // The refusal must also leave the link in place, neither removed nor replaced with an
        // ordinary file.
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // The outputs must fit the 512 KB disk of the test and yet be over 1000 bytes. The default CW
    // text takes 7.0 s at 20 WPM, so about 28 s at 5 WPM, which at 8000 samples of 2 bytes a
    // second is some 449,000 bytes. The beep of two 80 ms tones is 2 * 640 * 2 + 44 = 2604 bytes.
    // A longer sound here may need a larger disk in the test.
    void fullDiskKeepsTheOldOutput_data()
    {
        QTest::addColumn<QStringList>("command"); // OUT: the output
        QTest::addColumn<QString>("name");
        QTest::newRow("sheet") << QStringList{"sheet", "IN", "-o", "OUT"} << "sheet.pdf";
        QTest::newRow("sound") << QStringList{"sound", "IN", "--cw", "OUT", "--wpm", "5"}
                               << "cw.wav";
        QTest::newRow("voice") << QStringList{"sound", "IN", "--voice", "1", "OUT", "--rate", "80"}
                               << "voice.wav";
        // Smaller than the file's buffer: the flush, not a write, is what fails.
        QTest::newRow("a small beep")
            << QStringList{"sound", "IN", "--beep", "1", "OUT", "--ms", "80"} << "beep.wav";
    }

    void fullDiskKeepsTheOldOutput()
    {
        // A good output is there; the disk then fills up: the command fails, says so, and the
        // old file stays whole.
        QFETCH(QStringList, command);
        QFETCH(QString, name);
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs to fill up needs root");
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        const QString disk = dir.filePath("disk");
        QVERIFY(QDir(dir.path()).mkdir("disk"));
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=512k", "tmpfs", disk});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            QSKIP("this machine does not let a tmpfs be mounted");
        // The guard is declared after the temporary folder and so runs before that folder's
        // destructor. In the other order the folder could not be removed, since a file system
        // would still be mounted in it. It also runs when a check below fails and returns early.
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        const QString out = disk + "/" + name;
        QStringList args = command;
        args.replaceInStrings(QRegularExpression("^IN$"), in);
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        const Run first = Rpx410(args);
        QVERIFY2(first.status == 0, first.err.constData());
        QFile good(out);
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        good.close();
        // Makes sure there is a real output to lose. With an empty file the comparison at the end
        // would prove little.
        QVERIFY(bytes.size() > 1000);
        // Fill what is left.
        QFile filler(disk + "/filler");
        // Without Unbuffered, QFile would take blocks into its own memory and the loop could not
        // tell at once that the disk is full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Ends at the first write that is refused or only partly done. From then on there is no
        // room for another block of 4096 bytes.
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // The new output differs from the old, so a cut-short write would show.
        args.replaceInStrings(QRegularExpression("^5$"), "6");
        // Only the sounds have a number to change: 5 WPM becomes 6, and a rate or length of 80
        // becomes 90. The sheet has none, so its output changes through the new timer value in
        // entry 20.
        args.replaceInStrings(QRegularExpression("^80$"), "90");
        QFile::remove(in);
        // The configuration lies outside the small disk, so it can still be rewritten after that
        // disk is full.
        WriteFile(dir, "site.410", Defaults({{20, "240"}}));
        const Run second = Rpx410(args);
        // Status 1 and not 2: the command was given correctly and failed in its work.
        QCOMPARE(second.status, 1);
        QVERIFY(second.out.isEmpty());
        QCOMPARE(second.err.count('\n'), 1);
        QVERIFY2(second.err.startsWith("rpx410: " + out.toLocal8Bit()), second.err.constData());
        QVERIFY2(second.err.contains("No space left on device"), second.err.constData());
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        // The two are the old output and the filler. A temporary file that the failed run left
        // behind, hidden or not, would be a third.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers
    }

    void controlCharactersEscaped_data()
    {
        // A hand-edited file's text reaches a terminal without steering it.
        QTest::addColumn<QStringList>("command"); // FILE, OTHER
        QTest::addColumn<QString>("shows");       // the escaped form printed
        // Each control character appears as a backslash, an x and two hex digits, while the
        // printable characters around it stay as they are. The user can therefore still see what
        // the file holds.
        const QString whole = "\\x1b[2J\\x1b]0;title\\x07\\x9b31m\\x7f";
        QTest::newRow("show") << QStringList{"show", "FILE"} << whole;
        QTest::newRow("check") << QStringList{"check", "FILE"} << "\"\\x1b\" is not in the CW";
        QTest::newRow("diff") << QStringList{"diff", "OTHER", "FILE"} << whole;
    }

    // Puts a text with terminal sequences into the CW message, entry 35, and looks at everything
    // the command prints on both streams. The commands end with different statuses, so only a
    // crash or a hang is ruled out by status.
    void controlCharactersEscaped()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, shows);
        QTemporaryDir dir;
        // The character 0x9b is added on its own because a hex escape in a C++ string has no fixed
        // length: written as "\x9b31m", the 3 and the 1 would be taken as part of the number.
        const QString hostile = QString::fromLatin1("\x1b[2J\x1b]0;title\x07") + QChar(0x9b) +
                                QStringLiteral("31m") + QChar(0x7f);
        const QString file = WriteFile(dir, "site.410", Defaults({{35, hostile}}));
        const QString other = WriteFile(dir, "other.410", Defaults());
        command.replaceInStrings(QRegularExpression("^FILE$"), file);
        command.replaceInStrings(QRegularExpression("^OTHER$"), other);
        const Run r = Rpx410(command);
        QVERIFY2(r.status >= 0, r.err.constData());
        const QString out = QString::fromUtf8(r.out + r.err);
        for (const QChar c : out) {
            const ushort u = c.unicode();
            // Refuses the range below 0x20 apart from newline and tab, the delete character 0x7f,
            // and 0x80 to 0x9f. Some terminals obey that last range too: 0x9b alone can begin a
            // sequence just as ESC and a bracket do.
            QVERIFY2((u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)) || u == '\n' || u == '\t',
                     qPrintable(QStringLiteral("U+%1 in: %2").arg(u, 4, 16, QChar('0')).arg(out)));
        }
        QVERIFY2(out.contains(shows), qPrintable(out));
    }

    // A lines value of -1 means that the count is not checked. Where it is checked, a name that
    // broke its line in two would give one newline too many.
    void namesEscaped_data()
    {
        // A name the command line prints (a file's, a record's) cannot steer the terminal or
        // forge a line: escaped as file contents are, newlines included.
        QTest::addColumn<QStringList>("command"); // FILE: the oddly named configuration
        QTest::addColumn<int>("lines");           // lines printed on both streams together
        QTest::addColumn<QString>("shows");
        QTest::newRow("image of a file with a bad header")
            << QStringList{"image", "FILE"} << 1 << "\\x1b]0;evil\\x07\\x0aforged";
        QTest::newRow("upload of a file with a bad header")
            << QStringList{"upload", "FILE", "--device", "/dev/null", "--force"} << -1
            << "\\x1b]0;evil\\x07\\x0aforged";
        QTest::newRow("check") << QStringList{"check", "FILE"} << 1 << "\\x0aforged";
        QTest::newRow("sheet to an odd name")
            << QStringList{"sheet", "GOOD", "-o", "ODDPDF"} << 1 << "\\x0a2  2026";
        QTest::newRow("history of an upload of an odd name")
            << QStringList{"history"} << 1 << "\\x0a2  2026";
    }

    void namesEscaped()
    {
        QFETCH(QStringList, command);
        QFETCH(int, lines);
        QFETCH(QString, shows);
        QTemporaryDir dir;
        const QString odd = dir.filePath(QString::fromLatin1("\x1b]0;evil\x07\nforged.410"));
        // The wrong header makes image and upload report on the file, and the name in that report
        // is what the test is about.
        WriteConfig(odd, Defaults({{0, "RPX-999"}}));
        const QString good = WriteFile(dir, "site.410", Defaults());
        // The child inherits the test's environment, so both mean the same history folder.
        // XDG_DATA_HOME must be set and point to a place for tests, because the guard below
        // removes the folder with everything in it.
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/RPX410/uploads";
        // Set up for every row, though only the history row writes a record. The record has to go
        // even if a check fails, or historyStartsEmpty, which runs later, would find it.
        auto cleanUp = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        // The recorded file name holds a newline and then text shaped like a second line of the
        // list. Printed as it stands, it would look like another upload.
        if (command.first() == "history")
            QVERIFY(WriteUploadRecord(UploadedRecord(Defaults(), "/srv/a\n2  2026-01-01 "
                                                                 "00:00:00  /dev/ttyUSB0 (port "
                                                                 "1)  /srv/forged.410"),
                                      folder)
                        .ok);
        command.replaceInStrings(QRegularExpression("^FILE$"), odd);
        command.replaceInStrings(QRegularExpression("^GOOD$"), good);
        command.replaceInStrings(QRegularExpression("^ODDPDF$"), dir.filePath("a\n2  2026.pdf"));
        const Run r = Rpx410(command);
        QVERIFY2(r.status >= 0, r.err.constData());
        const QString all = QString::fromUtf8(r.out + r.err);
        // Stricter than the check on file contents above: a tab is not allowed either, and the
        // only character below 0x20 that may appear is the newline.
        for (const QChar c : all)
            QVERIFY2(
                c.unicode() >= 0x20 || c == '\n',
                qPrintable(
                    QStringLiteral("U+%1 in: %2").arg(c.unicode(), 4, 16, QChar('0')).arg(all)));
        QVERIFY2(all.contains(shows), qPrintable(all));
        if (lines >= 0)
            QCOMPARE(all.count('\n'), lines);
        // After a true newline the forged text would begin a line of its own. Escaped, it stays in
        // the middle of the line it belongs to.
        QVERIFY(!all.contains("\nforged") && !all.contains("\n2  2026"));
    }

    void sheetNamesTheFileAsTheTitleDoes_data()
    {
        // The sheet's "File:" line names a file whose name is not UTF-8 escaped, as the
        // window's title and the history show it, never with a replacement character.
        QTest::addColumn<bool>("relative"); // named from the folder it is in
        QTest::newRow("a relative name") << true;
        QTest::newRow("an absolute name") << false;
    }

    void sheetNamesTheFileAsTheTitleDoes()
    {
        QFETCH(bool, relative);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("needs pdftotext (Debian package poppler-utils) to read the sheet");
        QTemporaryDir dir;
        // The name is built from bytes and not from a QString: 0xe9 alone is not valid UTF-8, so
        // encoding a QString as UTF-8 could not produce it.
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.410";
        QVERIFY(WriteConfigNamed(raw));
        // The file is removed by the same raw bytes, since a name passed through a UTF-8 QString
        // would mean a different file. The guard runs before the destructor of the temporary
        // folder, which can then remove an ordinary tree.
        auto removeIt = qScopeGuard([&] { ::unlink(raw.constData()); });
        const QString pdf = dir.filePath("sheet.pdf");
        // The name's own bytes on the command line (QProcess would pass them as UTF-8).
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // After -c and the script, sh takes the next arguments as $0, $1 and $2: the tool, the
        // name as a printf format, and the PDF. printf turns the octal \351 into the byte 0xe9.
        // exec puts the tool in the shell's place, so the exit code read below is the tool's own.
        p.start("sh", {"-c", "exec \"$0\" sheet \"$(printf \"$1\")\" -o \"$2\"", Tool("rpx410"),
                       relative ? "caf\\351.410" : dir.path() + "/caf\\351.410", pdf});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
        // The full path is expected in both rows, so a relative name must first be completed with
        // the working folder.
        QVERIFY2(sheet.contains("File: " + dir.path() + "/caf\\xe9.410"), qPrintable(sheet));
        QVERIFY(!sheet.contains(QChar(0xFFFD)));
    }

    // JSON has its own way of escaping, and the text must come back unchanged for a program that
    // reads it. The raw output is checked first for bytes a terminal would obey, then parsed and
    // compared with the original.
    void controlCharactersInJson()
    {
        QTemporaryDir dir;
        const QString hostile =
            QString::fromLatin1("A\x1b[2J\x07") + QChar(0x9b) + QChar(0x7f) + QStringLiteral("Z");
        const QString file = WriteFile(dir, "site.410", Defaults({{35, hostile}}));
        const Run r = Rpx410({"show", file, "--format", "json"});
        QCOMPARE(r.status, 0);
        // A char may be signed, and bytes from 0x80 up would then be negative and fail the
        // comparison. The cast to quint8 keeps the UTF-8 bytes of ordinary text valid.
        for (const char c : r.out)
            QVERIFY(quint8(c) >= 0x20 || c == '\n');
        // In UTF-8 the character 0x9b is the two bytes c2 9b. Neither is below 0x20, and nor is
        // 0x7f, so the loop above cannot catch these two.
        QVERIFY2(!r.out.contains("\xc2\x9b") && !r.out.contains('\x7f'), r.out.constData());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object()["fields"].toObject()["cw.message"].toObject()["value"].toString(),
                 hostile); // the same text, escaped only in transit
    }

    void runtimeFolderUnsetIsQuiet_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("sheet") << QStringList{"sheet", "FILE", "-o", "OUT.pdf"};
        QTest::newRow("check") << QStringList{"check", "FILE"};
        QTest::newRow("history") << QStringList{"history"};
    }

    void runtimeFolderUnsetIsQuiet()
    {
        // A command that succeeds prints nothing on standard error, however odd the session.
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        command.replaceInStrings(QRegularExpression("^FILE$"),
                                 WriteFile(dir, "site.410", Defaults()));
        command.replaceInStrings(QRegularExpression("^OUT.pdf$"), dir.filePath("out.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt itself prints a warning when a program asks for the runtime folder and this variable
        // is not set. Removing it here shows that such a warning does not reach the user.
        env.remove("XDG_RUNTIME_DIR");
        p.setProcessEnvironment(env);
        p.start(Tool("rpx410"), command);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardError(), QByteArray());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("rpx410") << "rpx410";
        QTest::newRow("rpx410-sim") << "rpx410-sim";
        QTest::newRow("rpx410-editor") << "rpx410-editor";
    }

    // All three programs must print the same form, their name, a blank and the version.
    // RPX410_VERSION is a string literal, so the compiler joins it with the blank and the newline.
    void versions()
    {
        QFETCH(QString, program);
        QProcess p;
        p.start(Tool(qPrintable(program)), {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()),
                 program + QStringLiteral(" " RPX410_VERSION "\n"));
    }

    void showAndDiffAgainstExpectedOutput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected"); // file in fixtures/show
        QTest::addColumn<int>("status");
        QTest::newRow("show") << QStringList{"show", "site.410"} << "site.txt" << 0;
        QTest::newRow("diff") << QStringList{"diff", "site.410", "changed.410"} << "diff.txt" << 1;
    }

    void showAndDiffAgainstExpectedOutput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QFETCH(int, status);
        // The tool is run inside the fixture folder with relative names. The output then names the
        // files as site.410 and changed.410 wherever the source tree lies, which a fixed expected
        // text needs.
        const QString folder = QStringLiteral(RPX410_FIXTURES "/show");
        const Run r = Rpx410(args, folder);
        QCOMPARE(r.status, status);
        QVERIFY(r.err.isEmpty());
        QFile f(folder + QLatin1Char('/') + expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The spoken lengths come from the system's speech engine: their figures may move by a
        // tenth with its version, their places may not.
        static const QRegularExpression length("about [0-9]+\\.[0-9] s");
        // The same replacement is made on both sides, so "about 3.4 s" and "about 3.5 s" both
        // become "about N.N s". Everything else, the position of each length included, must match
        // exactly.
        QCOMPARE(QString::fromUtf8(r.out).replace(length, "about N.N s"),
                 QString::fromUtf8(f.readAll()).replace(length, "about N.N s"));
    }

    void aMessagesLengthDependsOnItsWordsAlone_data()
    {
        QTest::addColumn<int>("message"); // the message that gains a word
        QTest::addColumn<QString>("codes");
        QTest::newRow("the repeater ID gains a word") << 1 << "561,275,004,456,010,746";
        QTest::newRow("the beacon gains two") << 7 << "838,664,275,004,456,010,254";
        QTest::newRow("message 12 is emptied") << 12 << "";
    }

    // Shows two configurations that differ in one voice message, collects the length lines of the
    // first by message number, and compares them with those of the second. Voice message n is
    // entry 35 + n, so message 1 is entry 36 and message 12 is entry 47, the last one.
    void aMessagesLengthDependsOnItsWordsAlone()
    {
        // What show says of a message's length is the same whatever the other messages hold.
        QFETCH(int, message);
        QFETCH(QString, codes);
        QTemporaryDir dir;
        const QString before = WriteFile(dir, "before.410", Defaults());
        const QString after = WriteFile(dir, "after.410", Defaults({{35 + message, codes}}));
        const Run a = Rpx410({"show", before});
        const Run b = Rpx410({"show", after});
        QCOMPARE(a.status, 0);
        QCOMPARE(b.status, 0);
        // Matches one line of the message list that gives a length, such as "  7. ... (about 3.4
        // s)", and captures the message number. A message without a length does not match. The
        // whole line is kept, so its words are compared along with the figure.
        static const QRegularExpression line("^  ([0-9]+)\\. .*\\(about [0-9.]+ s.*\\)$",
                                             QRegularExpression::MultilineOption);
        QMap<int, QString> lengths;
        for (auto m = line.globalMatch(QString::fromUtf8(a.out)); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            lengths[found.captured(1).toInt()] = found.captured(0);
        }
        // If the pattern stopped matching the output, both loops would run over nothing. This
        // check and the count at the end keep such a run from passing.
        QVERIFY(lengths.size() >= 11);
        int same = 0;
        for (auto m = line.globalMatch(QString::fromUtf8(b.out)); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const int n = found.captured(1).toInt();
            if (n == message)
                continue;
            QCOMPARE(found.captured(0), lengths.value(n));
            ++same;
        }
        // Each message but the changed one must have been compared. Emptying message 12 leaves
        // messages 1 to 11, hence 11.
        QCOMPARE(same, message == 12 ? 11 : lengths.size() - 1);
    }

    // The statuses follow the diff program: 0 for no difference, 1 for differences, as in the
    // table above, and 2 for trouble. A script can thus tell a missing file from a changed one.
    void diffOfEqualFilesAndTrouble()
    {
        const QString folder = QStringLiteral(RPX410_FIXTURES "/show");
        const Run same = Rpx410({"diff", "site.410", "site.410"}, folder);
        QCOMPARE(same.status, 0);
        QVERIFY(same.out.isEmpty());
        const Run missing = Rpx410({"diff", "site.410", "none.410"}, folder);
        QCOMPARE(missing.status, 2);
        QCOMPARE(missing.err.count('\n'), 1);
    }

    void showAsJsonKeysOfEachKind_data()
    {
        // The whole key set of one field of each kind, so that a key left out shows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("group");
        // These four are in every field. Each row adds what its kind has besides, and an extra key
        // makes the test fail just as a missing one does.
        const QStringList common{"caption", "entry", "group", "value"};
        QTest::newRow("header") << "header" << common + QStringList{"shown"} << "";
        QTest::newRow("zone pattern")
            << "zone.2" << common + QStringList{"channels"} << "Zone Channels";
        QTest::newRow("unlock number")
            << "code.unlock" << common + QStringList{"shown"} << "Control Codes";
        QTest::newRow("control code")
            << "code.pad_test" << common + QStringList{"shown"} << "Control Codes";
        QTest::newRow("long timer")
            << "timer.repeater_timeout" << common + QStringList{"seconds", "shown"} << "Timers";
        QTest::newRow("short timer")
            << "timer.cor_drop_to_beep" << common + QStringList{"seconds", "shown"} << "Timers";
        QTest::newRow("courtesy beep")
            << "beep.repeater_not_linked" << common + QStringList{"shown"}
            << "CW Message and Courtesy Beep";
        QTest::newRow("cw message")
            << "cw.message" << common + QStringList{"seconds_at_20_wpm", "shown"}
            << "CW Message and Courtesy Beep";
        QTest::newRow("voice message")
            << "voice.1" << common + QStringList{"codes", "example_values", "seconds", "shown"}
            << "Voice Messages";
    }

    void showAsJsonKeysOfEachKind()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        QFETCH(QString, group);
        const Run r = Rpx410({"show", "changed.410", "--format", "json"},
                             QStringLiteral(RPX410_FIXTURES "/show"));
        QCOMPARE(r.status, 0);
        // Asking a QJsonObject for a name it lacks gives an undefined value, and toObject() makes
        // an empty object of it. Broken JSON or a missing field therefore ends as an empty key
        // list, which the comparison below rejects.
        const QJsonObject o =
            QJsonDocument::fromJson(r.out).object()["fields"].toObject()[field].toObject();
        QStringList actual = o.keys();
        actual.sort();
        keys.sort();
        QCOMPARE(actual, keys);
        QCOMPARE(o["group"].toString(), group);
        QVERIFY(o["value"].isString());
        QVERIFY(o["caption"].isString() && !o["caption"].toString().isEmpty());
    }

    // Checks the values where the test above checks the keys: the raw text of the entry, the form
    // shown to people, and the number for programs. The timer has all three: "240", "240 s" and
    // 240.0.
    void showAsJson()
    {
        const Run r = Rpx410({"show", "changed.410", "--format", "json"},
                             QStringLiteral(RPX410_FIXTURES "/show"));
        QCOMPARE(r.status, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject fields = doc.object().value("fields").toObject();
        // One field for each of the 48 entries of a configuration.
        QCOMPARE(fields.size(), 48);
        const QJsonObject timer = fields.value("timer.repeater_timeout").toObject();
        QCOMPARE(timer.value("value").toString(), QStringLiteral("240"));
        QCOMPARE(timer.value("shown").toString(), QStringLiteral("240 s"));
        QCOMPARE(timer.value("seconds").toDouble(), 240.0);
        QCOMPARE(fields.value("voice.1").toObject().value("shown").toString(),
                 QStringLiteral("Rpx 4 <999?>"));
        const QJsonArray channels = fields.value("zone.2").toObject().value("channels").toArray();
        // The array counts from 0 and the channel names from 1, so element 2 is the one called
        // "3.".
        QCOMPARE(channels.at(2).toObject().value("on").toBool(), true);
        QCOMPARE(channels.at(2).toObject().value("name").toString(),
                 QStringLiteral("3. Link Receive Only Enable"));
        QVERIFY(doc.object().value("file").toString().endsWith("changed.410"));
    }

    // Only errors make the status 1; warnings and notes leave it at 0. A fixture that begins with
    // WRITE: is no file but an order to make one, entry=value on top of the defaults. An expected
    // text that ends in a newline is compared with the whole output, and one without is only
    // looked for in it.
    void checkExitStatus_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("clean") << "defaults.410" << 0 << "no problems found";
        QTest::newRow("a warning") << "cw-empty.410" << 0 << ": warning: CW Message: ";
        QTest::newRow("an error") << "header.410" << 1 << ": error: Header: ";
        QTest::newRow("a short file")
            << "file-ends-early.410" << 1 << ": error: File: The file has only 30 of its 48 lines";
        QTest::newRow("48 lines: nothing to note")
            << "defaults.410" << 0 << "defaults.410: no problems found\n";
        QTest::newRow("49 lines: the one line past the configuration noted")
            << "lines49.410" << 0
            << "lines49.410: note: File: The file has 49 lines: line 49 is not part of the "
               "configuration and is ignored.\nlines49.410: no problems found\n";
        QTest::newRow("101 lines: a note, and no problem")
            << "lines101.410" << 0
            << "lines101.410: note: File: The file has 101 lines: lines 49 to 101 are not part "
               "of the configuration and are ignored.\nlines101.410: no problems found\n";
        QTest::newRow("a short timer of 25.0 s is sent as 0.0 s")
            << "WRITE:30=250" << 1
            << "250 tenths of a second is 100 or more: the controller receives 0.0 s";
        QTest::newRow("an empty courtesy beep")
            << "WRITE:31=" << 1 << ": error: Repeater when not Linked: Empty: a courtesy beep";
    }

    void checkExitStatus()
    {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, output);
        QTemporaryDir dir;
        // mid(6) drops the prefix "WRITE:", so "WRITE:30=250" gives entry 30 and the value "250".
        // split keeps empty parts, and so "WRITE:31=" gives entry 31 and an empty value. The path
        // that comes back replaces the fixture name and is absolute, so the working folder below
        // does not matter to it.
        if (fixture.startsWith("WRITE:")) { // the defaults with one entry changed
            const QStringList change = fixture.mid(6).split('=');
            fixture = WriteFile(dir, "site.410", Defaults({{change[0].toInt(), change[1]}}));
        }
        const Run r = Rpx410({"check", fixture}, QStringLiteral(RPX410_FIXTURES "/check"));
        QCOMPARE(r.status, status);
        if (output.endsWith('\n')) // the whole output
            QCOMPARE(QString::fromUtf8(r.out), output);
        else
            QVERIFY2(QString::fromUtf8(r.out).contains(output), r.out.constData());
    }

    // Reads the finished PDF back as text, so the test covers what a reader of the sheet sees. The
    // later patterns allow any figure for a spoken length, since that depends on the speech
    // engine, but they fix the words, the column and the marks beside it.
    void settingsSheetPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("needs pdftotext (Debian package poppler-utils)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("sheet.pdf");
        const Run r =
            Rpx410({"sheet", "changed.410", "-o", pdf}, QStringLiteral(RPX410_FIXTURES "/show"));
        QVERIFY2(r.status == 0, r.err.constData());
        QProcess text;
        // -layout keeps the columns side by side on one line. The patterns below need this, as
        // they look for a message and its length in the same line.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected :
             {"RPX-410 Settings Sheet", "changed.410", "Repeater Time-Out Timer", "240 s",
              "COR Drop To Courtesy Beep Timer", "1.5 s", "Controller Unlock Code", "4826193",
              "Link Transmit Enable: on", "Link Receive Only", "1000 - 800", "Rpx 4 <999?>",
              "Notes"})
            QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
        // The spoken lengths in a column of their own, the examples marked ("fi" may come out
        // of the PDF as one ligature).
        for (const char* expected :
             {"Rpx 4 <999\\?> +~[0-9]+\\.[0-9] s\\n",
              "Identi\\S+ +voice ID and CW ID \\(7\\.0 s "
              "at 20 WPM\\) +~[0-9]+\\.[0-9] s\\n",
              "Weather Report Message +\\[Outdoor_Temp\\][^\\n]*~[0-9]+\\.[0-9] s\\*\\n",
              "~ as the speech preview says it, \\* with example values\\."})
            QVERIFY2(page.contains(QRegularExpression(QString::fromUtf8(expected))), expected);
        QProcess info;
        // pdfinfo comes from the same package as pdftotext, so the check at the top covers it too.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(info.readAllStandardOutput().contains("Pages:           1"));
    }

    // The expected lengths are counts of samples at 8000 a second. A beep is two tones of 1200
    // samples by default, 150 ms each, and --ms 300 doubles that to 2400. For CW the library's own
    // unit count and dot length are used, so the rows test that the options reach the sound and
    // that the file is complete.
    void soundFiles_data()
    {
        QTest::addColumn<QStringList>("args"); // after FILE
        QTest::addColumn<int>("samples");
        QTest::newRow("cw at 25 WPM") << QStringList{"--cw", "OUT", "--wpm", "25", "--tone", "600"}
                                      << MorseUnits("RPX410/R") * SamplesPerDot(25, 8000);
        QTest::newRow("cw at the default speed")
            << QStringList{"--cw", "OUT"} << MorseUnits("RPX410/R") * SamplesPerDot(20, 8000);
        QTest::newRow("beep 1, two tones") << QStringList{"--beep", "1", "OUT"} << 2 * 1200;
        QTest::newRow("beep 4, 300 ms")
            << QStringList{"--beep", "4", "OUT", "--ms", "300"} << 2 * 2400;
    }

    void soundFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(int, samples);
        QTemporaryDir dir;
        const QString wav = dir.filePath("out.wav");
        args.replaceInStrings(QRegularExpression("^OUT$"), wav);
        const Run r = Rpx410(QStringList{"sound", "site.410"} + args,
                             QStringLiteral(RPX410_FIXTURES "/show"));
        QVERIFY2(r.status == 0, r.err.constData());
        QFile f(wav);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Numbers in a WAV file have their low byte first. Each byte is made unsigned before the
        // shift, since a negative char would otherwise fill the higher bits with ones.
        auto u32 = [&](int at) {
            return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
                   quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
        };
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(u32(24), quint32(8000));
        // Offset 24 holds the sample rate and offset 40 the length of the data in bytes, two for
        // each sample. With the 44 bytes of header this must be the whole file, so a cut-off or
        // padded sound shows.
        QCOMPARE(u32(40), quint32(samples * 2));
        QCOMPARE(bytes.size(), 44 + samples * 2);
    }

    // Most numbers here lie just outside a range whose end other tests use: beep 4, voice messages
    // 1 to 12 and rate 300 are accepted. The last row asks for two sounds in one command.
    void soundUsage_data()
    {
        QTest::addColumn<QStringList>("args"); // after "sound site.410"
        QTest::newRow("no output") << QStringList{};
        QTest::newRow("beep 5") << QStringList{"--beep", "5", "x.wav"};
        QTest::newRow("41 WPM") << QStringList{"--cw", "x.wav", "--wpm", "41"};
        QTest::newRow("voice 0") << QStringList{"--voice", "0", "x.wav"};
        QTest::newRow("voice 13") << QStringList{"--voice", "13", "x.wav"};
        QTest::newRow("voice without a number") << QStringList{"--voice", "x.wav"};
        QTest::newRow("rate 301") << QStringList{"--voice", "1", "x.wav", "--rate", "301"};
        QTest::newRow("voice and cw") << QStringList{"--voice", "1", "x.wav", "--cw", "y.wav"};
    }

    void soundUsage()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const Run r =
            Rpx410(QStringList{"sound", QStringLiteral(RPX410_FIXTURES "/show/site.410")} + args,
                   dir.path());
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        // The relative names x.wav and y.wav would land in the working folder, which is the empty
        // temporary one. It must still be empty, so the options are checked before an output is
        // opened.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void voiceSoundFiles()
    {
        // Each message as a WAV whose header and length read back, and whose length is the one
        // show gives; a message of pauses alone takes exactly the pauses' length; a slower rate
        // takes longer.
        QTemporaryDir dir;
        // Entry 46 is voice message 11. Its two codes are pauses, which have a fixed length, so
        // this message can be checked to the sample.
        const QString in = WriteFile(dir, "site.410", Defaults({{46, "960,150"}}));
        // Makes the WAV of one message and returns its bytes, or an empty array when there is no
        // file. The arguments are the message number and any options that follow it.
        auto wav = [&](const QStringList& args) -> QByteArray {
            const QString out = dir.filePath("voice.wav");
            // Each call writes to the same name. Without this removal, a run that wrote nothing
            // would hand back the sound of the call before it.
            QFile::remove(out);
            const Run r = Rpx410(QStringList{"sound", in, "--voice"} + args + QStringList{out});
            // On success the tool prints the path of the file it wrote and nothing else. A
            // deviation is only logged here; the checks on the returned bytes decide the test.
            if (r.status != 0 || r.out.trimmed() != out.toLocal8Bit())
                qWarning() << r.status << r.err;
            QFile f(out);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto u32 = [](const QByteArray& b, int at) {
            return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                   quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
        };
        const Run show = Rpx410({"show", in, "--format", "json"});
        QCOMPARE(show.status, 0);
        const QJsonObject fields = QJsonDocument::fromJson(show.out).object()["fields"].toObject();
        for (int n : {1, 2, 7}) {
            const QByteArray bytes = wav({QString::number(n)});
            QVERIFY2(bytes.size() > 44, qPrintable(QString::number(n)));
            QCOMPARE(bytes.left(4), QByteArray("RIFF"));
            QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
            QCOMPARE(u32(bytes, 24), quint32(22050));
            const quint32 data = u32(bytes, 40);
            QCOMPARE(qsizetype(data) + 44, bytes.size());
            const double seconds = fields[QStringLiteral("voice.%1").arg(n)]["seconds"].toDouble();
            // show rounds to a tenth; the engine's voice varies by a few milliseconds a word
            // from one run to the next.
            QVERIFY2(std::abs(data / 2 / 22050.0 - seconds) <= 0.1,
                     qPrintable(QStringLiteral("message %1: %2 samples, show says %3 s")
                                    .arg(n)
                                    .arg(data / 2)
                                    .arg(seconds)));
        }
        // The two pauses are 200 and 500 ms. At 22050 samples a second, 700 ms are 15435 samples,
        // and at 2 bytes each 30870 bytes.
        QCOMPARE(u32(wav({"11"}), 40), quint32((200 + 500) * 22050 / 1000 * 2));
        // Both calls use the same file name, but each returns its own copy of the bytes, so the
        // order in which they run does not matter.
        QVERIFY(u32(wav({"1", "--rate", "80"}), 40) > u32(wav({"1", "--rate", "300"}), 40));
    }

    void withoutTheSpeechData()
    {
        // The engine's data is not where it should be: sound --voice says what is missing and
        // writes nothing; show and check still work and say the lengths are not known.
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        // The folder exists and is empty, so the engine finds the place it is told to use but none
        // of its files. ESPEAK_DATA_PATH names the parent folder of espeak-ng-data.
        QVERIFY(QDir(dir.path()).mkpath("empty/espeak-ng-data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ESPEAK_DATA_PATH", dir.filePath("empty"));
        const Run r = Rpx410({"sound", in, "--voice", "1", dir.filePath("v.wav")}, {}, env);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("espeak-ng-data"), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(dir.filePath("v.wav")));
        const Run show = Rpx410({"show", in}, {}, env);
        QCOMPARE(show.status, 0);
        QVERIFY2(show.out.contains("Lengths not known: The speech engine's data"),
                 show.out.constData());
        // Known lengths are printed as "about N.N s". The word must not occur at all, so no
        // made-up length stands beside the explanation.
        QVERIFY(!show.out.contains("about"));
        QCOMPARE(Rpx410({"check", in}, {}, env).status, 0);
    }

    void speechNeedsNoSoundServer_data()
    {
        // Timing a message or writing a WAV opens no audio device and no sound server: the
        // runtime folder stays untouched and a command that succeeds says nothing on standard
        // error, also with a stored voice the engine cannot speak without more data.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("voice"); // the stored SpeechVoice setting
        QTest::newRow("show") << QStringList{"show", "FILE"} << "en-us";
        QTest::newRow("check") << QStringList{"check", "FILE"} << "en-us";
        QTest::newRow("sheet") << QStringList{"sheet", "FILE", "-o", "OUT.pdf"} << "en-us";
        QTest::newRow("sound --voice")
            << QStringList{"sound", "FILE", "--voice", "1", "OUT.wav"} << "en-us";
        QTest::newRow("an MBROLA voice stored")
            << QStringList{"sound", "FILE", "--voice", "1", "OUT.wav"} << "mb-en1";
    }

    // Gives the tool a settings folder and a runtime folder of its own, then looks into the
    // runtime folder after the run. The settings are a real RPX410.ini, so the stored voice is
    // read in the way a user's would be.
    void speechNeedsNoSoundServer()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, voice);
        QTemporaryDir dir;
        command.replaceInStrings(QRegularExpression("^FILE$"),
                                 WriteFile(dir, "site.410", Defaults()));
        // There is no end anchor here, so that only the letters OUT are replaced and the extension
        // stays: OUT.pdf and OUT.wav become out.pdf and out.wav in the temporary folder.
        command.replaceInStrings(QRegularExpression("^OUT"), dir.filePath("out"));
        QVERIFY(QDir(dir.path()).mkpath("config/RPX410"));
        QVERIFY(QDir(dir.path()).mkdir("run"));
        // The runtime folder must belong to the user alone. Qt warns on standard error about other
        // permissions, and that would break the check for silence below.
        QFile::setPermissions(dir.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            // The inner block closes the file before the tool starts, so the settings are on disk
            // when they are read.
            QFile ini(dir.filePath("config/RPX410/RPX410.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[EDITOR]\nSpeechVoice=" + voice.toLatin1() + "\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        // This variable can name a sound server elsewhere. Left in place, a connection could be
        // made without touching the runtime folder, and the test would not notice.
        env.remove("PULSE_SERVER");
        const Run r = Rpx410(command, {}, env);
        QVERIFY2(r.status == 0, r.err.constData());
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(QDir(dir.filePath("run"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    // The same text takes half the time at twice the speed: 7.0 s at 20 WPM, 14.0 s at 10 and 3.5
    // s at 40. The first row writes no setting at all and so tests the default.
    void identificationAtTheSettingsSpeed_data()
    {
        // The CW identification is timed at the CW preview's speed of the editor's settings.
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("shows");
        QTest::newRow("the default, 20 WPM") << QByteArray() << "CW ID 7.0 s at 20 WPM";
        QTest::newRow("10 WPM") << QByteArray("CwSpeedWpm=10\n") << "CW ID 14.0 s at 10 WPM";
        QTest::newRow("40 WPM") << QByteArray("CwSpeedWpm=40\n") << "CW ID 3.5 s at 40 WPM";
    }

    void identificationAtTheSettingsSpeed()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, shows);
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        QVERIFY(QDir(dir.path()).mkpath("config/RPX410"));
        {
            QFile ini(dir.filePath("config/RPX410/RPX410.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // With an empty setting the file holds only the section's heading, which must count as
            // a setting that is not there.
            ini.write("[EDITOR]\n" + setting);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        const Run r = Rpx410({"show", in}, {}, env);
        QCOMPARE(r.status, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(shows), r.out.constData());
    }

    void partOfTheSpeechData()
    {
        // The engine starts with only part of its data and gives no sound for the words: it
        // cannot speak, as without its data; never lengths of 0.0 s or a silent WAV.
        QTemporaryDir dir;
        const QString in = WriteFile(dir, "site.410", Defaults());
        // The path is the one Debian uses on 64-bit x86. On another system or processor the test
        // is skipped.
        const QString data = QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data");
        if (!QFileInfo::exists(data + "/phontab"))
            QSKIP("needs the engine's data (Debian package espeak-ng-data) where Debian puts it");
        // Everything the engine needs to start, but no dictionary and no voices.
        QVERIFY(QDir(dir.path()).mkpath("part/espeak-ng-data"));
        // The copies go into a folder of their own, and the dictionary and the voices are left
        // out. The installed data is only read.
        for (const char* name : {"phontab", "phonindex", "phondata", "intonations"})
            QVERIFY(QFile::copy(data + "/" + name, dir.filePath("part/espeak-ng-data/") + name));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ESPEAK_DATA_PATH", dir.filePath("part"));
        const Run r = Rpx410({"sound", in, "--voice", "1", dir.filePath("v.wav")}, {}, env);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains("cannot speak"), r.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("v.wav")));
        const Run show = Rpx410({"show", in}, {}, env);
        QCOMPARE(show.status, 0);
        // An engine that starts but stays silent would give a length of zero. The user must be
        // told that the length is not known, because 0.0 s would look like a measured value.
        QVERIFY2(!show.out.contains("about 0.0 s"), show.out.constData());
        QVERIFY2(show.out.contains("Lengths not known"), show.out.constData());
    }

    void messageLongerThanAMessageCanBe()
    {
        // A hand-edited list of thousands of codes: the check's words, nothing written, and
        // memory stays that of one message.
        QTemporaryDir dir;
        QStringList codes;
        // The code itself is a valid one, used in the default messages, so the number of codes is
        // the only thing wrong. Both sound and check must give the count and the limit of 15 in
        // the same words.
        for (int i = 0; i < 8086; ++i)
            codes << "561";
        const QString in = WriteFile(dir, "huge.410", Defaults({{36, codes.join(',')}}));
        const Run r = Rpx410({"sound", in, "--voice", "1", dir.filePath("o.wav")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("voice message 1: 8086 words: a voice message holds at most 15."),
                 r.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("o.wav")));
        const Run check = Rpx410({"check", in});
        QCOMPARE(check.status, 1);
        QVERIFY2(check.out.contains("8086 words: a voice message holds at most 15."),
                 check.out.constData());
    }

    void lengthChecks()
    {
        // Fifteen long items in the identification: over 30 s with the CW ID; a beacon message
        // longer than a 2 s beacon timer.
        QTemporaryDir dir;
        // Fifteen is the most a message can hold, so the check finds nothing wrong with the count,
        // and what it reports is about length alone.
        QStringList fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen << "117"; // [Baro_Pressure], said with its example value
        // Entry 36 is the identification, voice message 1, and entry 24 the beacon timer in
        // seconds. The beacon message keeps its default words, which take longer than the 2 s set
        // here.
        const QString in =
            WriteFile(dir, "long.410", Defaults({{36, fifteen.join(',')}, {24, "2"}}));
        const Run r = Rpx410({"check", in});
        QCOMPARE(r.status, 0); // warnings only
        const QString out = QString::fromUtf8(r.out);
        QVERIFY2(out.contains(QRegularExpression(
                     "warning: Repeater ID Message: The identification takes about [0-9.]+ s "
                     "\\(voice ID about [0-9.]+ s, CW ID [0-9.]+ s at 20 WPM\\): longer than "
                     "30 s is almost never meant.")),
                 r.out.constData());
        QVERIFY2(out.contains(QRegularExpression("warning: Beacon Message: The beacon message "
                                                 "takes about [0-9.]+ s, longer than the Beacon "
                                                 "Timer of 2 s")),
                 r.out.constData());
    }

    // Relies on every earlier test having removed the records it wrote. The number 1 is a valid
    // number, only there is no such upload, and so the status is 1; for "x" or 0 the command
    // itself is wrong and gives 2.
    void historyStartsEmpty()
    {
        const Run list = Rpx410({"history"});
        QCOMPARE(list.status, 0);
        QVERIFY(list.out.startsWith("No uploads recorded"));
        const Run show = Rpx410({"history", "--show", "1"});
        QCOMPARE(show.status, 1);
        QCOMPARE(show.err.count('\n'), 1);
    }

    // Starts from one good record and makes damaged copies of it, each with a single fault, so
    // that each way of being unreadable is tested by itself. The list must go on past all of them
    // and still end with status 0.
    void historyListsWhatItCannotRead()
    {
        // Records cut short or edited by hand are listed as unreadable, by name; a record
        // whose entries are numbers is one of them, not a record of empty fields.
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/RPX410/uploads";
        auto cleanUp = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        // The image must be complete at 544 bytes here, since each damaged copy takes everything
        // but its one fault from this record.
        const UploadRecord record = UploadedRecord(Defaults(), "/home/owner/site.410");
        QCOMPARE(record.image.size(), 544);
        const HistoryWrite good = WriteUploadRecord(record, folder);
        QVERIFY(good.ok);
        QFile f(good.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject whole = QJsonDocument::fromJson(f.readAll()).object();
        auto put = [&](const QString& name, const QByteArray& bytes) {
            QFile out(folder + "/" + name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
        // The first 200 bytes only, so the text ends in the middle and is no longer JSON.
        put("cut-short.json", QJsonDocument(whole).toJson().left(200));
        QJsonObject numbers = whole;
        QJsonArray numeric;
        for (int i = 0; i < 48; ++i)
            numeric.append(i);
        numbers["entries"] = numeric;
        put("numbers.json", QJsonDocument(numbers).toJson());
        // 47 entries in place of 48. A record read with one entry short would have an empty or
        // shifted field, so it is refused as a whole.
        QJsonObject short47 = whole;
        QJsonArray entries = whole["entries"].toArray();
        entries.removeLast();
        short47["entries"] = entries;
        put("forty-seven.json", QJsonDocument(short47).toJson());
        QJsonObject noImage = whole;
        noImage.remove("image");
        put("no-image.json", QJsonDocument(noImage).toJson());
        // Reading this pipe would wait for a writer and hang the whole list. It has to be
        // recognised by its kind before it is opened.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.json").constData(), 0600), 0);
        // An attempt stopped in the editor, and one whose mark is not true or false.
        UploadRecord stopped = record;
        stopped.failed = true;
        stopped.stopped = true;
        stopped.step = "packet 6 of 17";
        stopped.seen = "Step: packet 6 of 17.";
        // One minute older than the good record, so the two differ in time and the list has a
        // clear order for them.
        stopped.time = record.time.addSecs(-60);
        QVERIFY(WriteUploadRecord(stopped, folder).ok);
        // A record of a failed attempt that has the text "yes" where true or false belongs. It
        // must not be taken for a stopped or a failed upload, so it is listed as unreadable.
        QJsonObject markedOddly{{"time", whole["time"]},
                                {"device", "/dev/ttyUSB0"},
                                {"port", 1},
                                {"file", "/home/owner/site.410"},
                                {"failed", true},
                                {"step", "packet 2 of 17"},
                                {"seen", "Step: packet 2 of 17."},
                                {"stopped", "yes"}};
        put("stopped-yes.json", QJsonDocument(markedOddly).toJson());

        const Run list = Rpx410({"history"});
        QCOMPARE(list.status, 0);
        const QString text = QString::fromUtf8(list.out);
        QVERIFY2(text.startsWith("1  "), qPrintable(text));
        // The good and the stopped record name this file and are listed with it. The unreadable
        // ones show only the name of their own file, even where the path could still be found
        // inside.
        QCOMPARE(text.count("/home/owner/site.410"), 2);
        QVERIFY2(text.contains("STOPPED at packet 6 of 17"), qPrintable(text));
        // The stopped record is marked as failed too, yet only STOPPED may be printed. The word
        // FAILED would also appear if the record with the odd mark were accepted.
        QVERIFY2(!text.contains("FAILED"), qPrintable(text));
        for (const char* name : {"cut-short.json", "numbers.json", "forty-seven.json",
                                 "no-image.json", "pipe.json", "stopped-yes.json"})
            QVERIFY2(text.contains(QStringLiteral("unreadable  %1").arg(QLatin1String(name))),
                     qPrintable(text));
        // Two records that can be read and six that cannot, one line for each.
        QCOMPARE(text.count('\n'), 8);
        // Unreadable records get no number, so after 1 and 2 there is no upload 3.
        QCOMPARE(Rpx410({"history", "--show", "3"}).status, 1); // two records can be shown
    }

    void historyShowsWhatTheControllerReceived_data()
    {
        // Uploaded anyway: where the bytes could not carry the file's value, the record shows
        // what the controller received, with the file's value beside it.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // A long timer reaches the controller as 11 bits, 0 to 2047, and what lies above is lost:
        // 4000 - 2048 = 1952.
        QTest::newRow("a long timer past 11 bits") << 24 << "4000"
                                                   << "Beacon Timer: 1952 s (the file: 4000 s)";
        // The first value that no longer fits: 2048 - 2048 leaves 0, so the timer arrives as zero.
        QTest::newRow("a long timer at 2048 s")
            << 20 << "2048"
            << "Repeater Time-Out Timer: 0 s (the file: 2048 s)";
        // 150 tenths are 15.0 s. From 100 tenths on, a short timer is not cut down like a long one
        // but arrives as 0.0 s.
        QTest::newRow("a short timer of 100 tenths or more, not sent")
            << 27 << "150"
            << "COR Drop To Courtesy Beep Timer: 0.0 s (the file: 15.0 s)";
        // 1900 is below 2048 and arrives unchanged. The newline straight after the value is part
        // of the expected text, so a remark about the file would make this row fail.
        QTest::newRow("a value that the bytes carry as it is") << 22 << "1900"
                                                               << "Repeater I.D. Timer: 1900 s\n";
    }

    void historyShowsWhatTheControllerReceived()
    {
        QFETCH(int, entry);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/RPX410/uploads";
        auto cleanUp = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        // The record is written by the library as after an upload and is then read by the tool, so
        // no device is needed. The image in it is what the tool's answer must come from, while the
        // entries hold the file's value.
        const UploadRecord record = UploadedRecord(Defaults({{entry, value}}));
        QCOMPARE(record.image.size(), 544);
        QVERIFY(WriteUploadRecord(record, folder).ok);
        const Run r = Rpx410({"history", "--show", "1"});
        QCOMPARE(r.status, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(shown), r.out.constData());
    }

    void fileWhoseNameIsNotUtf8_data()
    {
        // "caf\xe9.410" from a Latin-1 system: every command reaches it by the bytes the
        // system gave, and names it escaped.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("says");
        QTest::newRow("show") << "show"
                              << "RPX-410 configuration caf\\xe9.410";
        QTest::newRow("check") << "check"
                               << "caf\\xe9.410: no problems found";
    }

    void fileWhoseNameIsNotUtf8()
    {
        QFETCH(QString, command);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.410";
        QVERIFY(WriteConfigNamed(raw));
        auto removeIt = qScopeGuard([&] { ::unlink(raw.constData()); });
        // Through the shell: QProcess would pass the name as UTF-8.
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Here sh takes the tool as $0 and the command as $1, and the file name is made inside the
        // script: printf turns \351 into the byte 0xe9. Since exec replaces the shell, the exit
        // code is the tool's.
        p.start("/bin/sh",
                {"-c", "exec \"$0\" \"$1\" \"$(printf 'caf\\351.410')\"", Tool("rpx410"), command});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY2(out.contains(says), qPrintable(out));
    }

    // Packets are numbered from 1 to 17, and only garbage may also be asked for at 0, which stands
    // for the SOH that comes before them. 17 is also the number of 32-byte rows in the 544-byte
    // image. The numbers just outside these ranges are in wrongInvocations_data.
    void simulatorTakesEveryPacketNumber_data()
    {
        // The bounds of each number option are numbers it takes (a later --version ends the
        // simulator before it starts a line).
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no answer to packet 1") << QStringList{"--no-answer-packet", "1"};
        QTest::newRow("no answer to packet 17") << QStringList{"--no-answer-packet", "17"};
        QTest::newRow("NAK for packet 1") << QStringList{"--nak-packet", "1"};
        QTest::newRow("NAK for packet 17") << QStringList{"--nak-packet", "17"};
        QTest::newRow("garbage for the SOH") << QStringList{"--garbage-packet", "0"};
        QTest::newRow("garbage for packet 17") << QStringList{"--garbage-packet", "17"};
        // A fault of the whole line may be combined with one of a single packet. Two faults of the
        // line may not, as the rows for wrong invocations show.
        QTest::newRow("one fault of the line, and packets")
            << QStringList{"--echo", "--nak-packet", "3"};
        QTest::newRow("the probe answered at once") << QStringList{"--probe-delay", "0"};
        QTest::newRow("the probe answered after 1000 s") << QStringList{"--probe-delay", "1000000"};
    }

    void simulatorTakesEveryPacketNumber()
    {
        QFETCH(QStringList, args);
        QProcess p;
        // The option is added at the end, so the ones before it have been read and accepted by the
        // time the version is printed. A refused number would give status 2 and a message instead.
        p.start(Tool("rpx410-sim"), args << "--version");
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QCOMPARE(p.readAllStandardOutput(), QByteArray("rpx410-sim " RPX410_VERSION "\n"));
    }

    void wrongInvocations_data()
    {
        // A usage error: status 2, one line saying what is wrong and where the help is, not
        // the whole help, nothing on standard output, and nothing started.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("sim: packet 0") << "rpx410-sim" << QStringList{"--no-answer-packet", "0"}
                                       << "--no-answer-packet needs a number from 1 to 17";
        QTest::newRow("sim: packet 18") << "rpx410-sim" << QStringList{"--no-answer-packet", "18"}
                                        << "--no-answer-packet needs a number from 1 to 17";
        QTest::newRow("sim: NAK for packet 0") << "rpx410-sim" << QStringList{"--nak-packet", "0"}
                                               << "--nak-packet needs a number from 1 to 17";
        QTest::newRow("sim: garbage for packet 18")
            << "rpx410-sim" << QStringList{"--garbage-packet", "18"}
            << "--garbage-packet needs a number from 0 to 17";
        QTest::newRow("sim: a packet that is no number")
            << "rpx410-sim" << QStringList{"--no-answer-packet", "x"}
            << "--no-answer-packet needs a number from 1 to 17";
        QTest::newRow("sim: silent and echo") << "rpx410-sim" << QStringList{"--silent", "--echo"}
                                              << "--silent and --echo cannot be given together";
        QTest::newRow("sim: two faults of the line")
            << "rpx410-sim" << QStringList{"--wrong-speed", "--wrong-bytes"}
            << "--wrong-speed and --wrong-bytes cannot be given together";
        QTest::newRow("sim: --out without a file")
            << "rpx410-sim" << QStringList{"--out"} << "--out needs a file name";
        QTest::newRow("sim: --out with an empty name")
            << "rpx410-sim" << QStringList{"--out", ""} << "--out needs a file name";
        QTest::newRow("sim: an unknown option")
            << "rpx410-sim" << QStringList{"--frobnicate"} << "unknown option --frobnicate";
        QTest::newRow("sim: a probe delay over 1000 s")
            << "rpx410-sim" << QStringList{"--probe-delay", "1000001"}
            << "--probe-delay needs a number from 0 to 1000000";
        QTest::newRow("rpx410: history --show x")
            << "rpx410" << QStringList{"history", "--show", "x"}
            << "history --show takes the number of an upload";
        QTest::newRow("rpx410: history --show 0")
            << "rpx410" << QStringList{"history", "--show", "0"}
            << "history --show takes the number of an upload";
        QTest::newRow("rpx410: --version extra")
            << "rpx410" << QStringList{"--version", "extra"} << "--version takes nothing after it";
        QTest::newRow("rpx410: --help extra")
            << "rpx410" << QStringList{"--help", "extra"} << "--help takes nothing after it";
        QTest::newRow("rpx410: --force twice")
            << "rpx410" << QStringList{"upload", "a.410", "--port", "1", "--force", "--force"}
            << "--force is given twice";
        // The option may be given several times for different ports. It is a repeat only when the
        // number before the equals sign is the same, and the message therefore names "--device
        // 2=".
        QTest::newRow("rpx410: one port's device twice")
            << "rpx410" << QStringList{"find-port", "--device", "2=/dev/a", "--device", "2=/dev/b"}
            << "--device 2= is given twice";
        // The simulator calls a stray word an unknown option, while rpx410 above says that nothing
        // may follow. Both end with status 2.
        QTest::newRow("sim: --version extra")
            << "rpx410-sim" << QStringList{"--version", "extra"} << "unknown option extra";
        QTest::newRow("sim: --help extra")
            << "rpx410-sim" << QStringList{"--help", "extra"} << "unknown option extra";
        QTest::newRow("sim: an option twice")
            << "rpx410-sim" << QStringList{"--silent", "--silent"} << "--silent is given twice";
        QTest::newRow("sim: --out into a folder that is not there")
            << "rpx410-sim" << QStringList{"--out", "/nonexistent/x.json"}
            << "--out /nonexistent/x.json: its folder /nonexistent is not a folder that can be "
               "written";
    }

    void wrongInvocations()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QProcess p;
        p.start(Tool(qPrintable(program)), args);
        QVERIFY(p.waitForFinished(30000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The message must begin with the program's name and the reason. At most two newlines
        // leave room for the reason and a pointer to the help, but not for the help text itself.
        QVERIFY2(err.startsWith(program + ": " + says) && err.count('\n') <= 2 &&
                     err.contains("help"),
                 qPrintable(err));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }

    // Asking for help is a success and prints to standard output. No command, an unknown command
    // and a missing file name are wrong usage with status 2, where only standard error is used.
    void usage()
    {
        const Run help = Rpx410({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("image FILE"));
        QCOMPARE(Rpx410({}).status, 2);
        QCOMPARE(Rpx410({QStringLiteral("frobnicate")}).status, 2);
        const Run wrong = Rpx410({QStringLiteral("image")});
        QCOMPARE(wrong.status, 2);
        // The reason and where help is, not the whole help.
        QCOMPARE(wrong.err, QByteArray("rpx410: image takes exactly one FILE\nTry 'rpx410 "
                                       "--help'.\n"));
        QVERIFY(wrong.out.isEmpty());
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its generated moc code included in that same
// file, after the class, which is why the include stands below this line.
RPX_TEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
