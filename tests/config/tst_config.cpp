// The configuration table, its snapshot, and the .410 reader and writer.
#include "base/diskfile.h"
#include "base/errors.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "support/files.h"
#ifdef Q_OS_LINUX
#include "support/smalldisk.h"
#endif
#include "support/testmain.h"

#include <csignal>
#include <memory>
#include <optional>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#endif

using namespace rpx;

namespace {

// An unreadable or missing file gives a marker text, not an empty array. A check such as the
// "nothing" row of wholeFileOfEverySize, which expects no bytes at all, therefore cannot pass
// because the file is gone, and a failed comparison says why.
QByteArray onDisk(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

// A device that delivers or accepts `limit` bytes and then fails, like a disk that goes away.
class FailingDevice : public QIODevice {
public:
    // The limit counts bytes from the start of the device, for reading and for writing alike. A
    // limit equal to the data's length never fails a read, since the end of the data is reached
    // first; fileSizeLimit uses the device that way.
    FailingDevice(QByteArray data, qint64 limit) : data_(std::move(data)), limit_(limit) {}
    // A sequential device has no length to ask for in advance, so code reading from it has to
    // count what arrives. A reader that trusted only a size check before the first read would let
    // too much through here.
    bool isSequential() const override { return true; }
    // Holds what was accepted and is also the write position: writeData compares its length with
    // the limit, so no second counter is needed.
    QByteArray written;

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // The end of the data is tested before the limit. With 32767 bytes and a limit of 32767
        // the read ends normally; the other order would turn that end into a simulated error.
        if (pos_ >= qint64(data_.size()))
            return 0;
        if (pos_ >= limit_) {
            setErrorString(QStringLiteral("simulated read error"));
            return -1;
        }
        // The smallest of three bounds: what the caller asked for, what the limit still allows and
        // what is left. With a limit of 100 and longer data, a request for 4096 bytes yields 100,
        // and only the next call fails, so the reader has already received real lines when the
        // error comes.
        const qint64 n = std::min({max, limit_ - pos_, qint64(data_.size()) - pos_});
        memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char* in, qint64 len) override
    {
        // The failure comes one call late, as on a real disk: with a limit of 50, a write of 60
        // bytes takes 50 and says so, and the following write returns -1. A writer must therefore
        // look at the count as well as at the error.
        if (qint64(written.size()) >= limit_) {
            setErrorString(QStringLiteral("simulated write error"));
            return -1;
        }
        const qint64 n = std::min(len, limit_ - qint64(written.size()));
        written.append(in, n);
        return n;
    }

private:
    QByteArray data_;
    qint64 limit_;
    qint64 pos_ = 0;
};

// Numbers start at 0, so the text of a line names the entry it belongs in: Lines(2) gives "line0"
// and "line1", each followed by the line end, and lineCounts expects "line1" in entry 1.
QByteArray Lines(int count, const char* prefix = "line", const char* eol = "\r\n")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(prefix) + QByteArray::number(i) + eol;
    return out;
}

// Fills every entry, the spare ones included, with a text that names its index. A read that should
// leave an entry alone can then be told from one that emptied it, which a blank table would hide.
Entries Marked()
{
    Entries e;
    for (std::size_t i = 0; i < e.size(); ++i)
        e[i] = QStringLiteral("old%1").arg(i);
    return e;
}

// The reference bytes for the default table: writeDefaultsByteExact holds the writer's output
// against them, and readErrorPartWayChangesNothing feeds them to the reader through a device that
// breaks off.
QByteArray DefaultsFile()
{
    return rpx::test::FileBytes(rpx::test::Defaults());
}

} // namespace

// Qt Test runs each private slot, and a slot with a partner ending in _data once for each row the
// partner adds. Tests that touch the disk make their own temporary folder, so they do not depend
// on each other's order. What a test changes for the whole process, such as the file-size limit,
// it must put back itself.
class TestConfig : public QObject {
    Q_OBJECT

private slots:
    // A byte that is not part of valid UTF-8 becomes the single code unit 0xDC00 plus the byte, so
    // 0xe9 is held as U+DCE9. Valid UTF-8 never decodes to that range, which is what makes the way
    // back unambiguous. For people the same byte is shown as a backslash, an x and two hex digits.
    void pathsAsTheSystemNamesThem_data()
    {
        // A name's bytes and the text the program holds: UTF-8 as it is, anything else kept
        // byte by byte, so that the same bytes come back.
        QTest::addColumn<QByteArray>("bytes");
        // The text the program keeps and passes around, and below it the form meant for display.
        // The two differ only in rows with a byte that is not UTF-8.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/srv/site.410") << "/srv/site.410"
                               << "/srv/site.410";
        // The literal is split before the "d" because a hex escape in C++ takes every hex digit
        // that follows: written in one piece, "\xbcd" would be one escape that does not fit a
        // char.
        QTest::newRow("UTF-8") << QByteArray("/srv/Relais S\xc3\xbc"
                                             "d.410")
                               << QString::fromUtf8("/srv/Relais S\u00fcd.410")
                               << QString::fromUtf8("/srv/Relais S\u00fcd.410");
        QTest::newRow("four bytes of UTF-8")
            << QByteArray("/srv/\xf0\x9f\x93\xbb.410") << QString::fromUtf8("/srv/\U0001F4FB.410")
            << QString::fromUtf8("/srv/\U0001F4FB.410");
        // A complete sequence that ends exactly with the name. A decoder whose bounds check is off
        // by one would take it for a cut one and escape both bytes; the next row tries the same
        // edge with four bytes.
        QTest::newRow("two bytes of UTF-8 at the very end")
            << QByteArray("/srv/S\xc3\xbc") << QString::fromUtf8("/srv/S\u00fc")
            << QString::fromUtf8("/srv/S\u00fc");
        QTest::newRow("four bytes of UTF-8 at the very end")
            << QByteArray("/srv/\xf0\x9f\x93\xbb") << QString::fromUtf8("/srv/\U0001F4FB")
            << QString::fromUtf8("/srv/\U0001F4FB");
        // The lead byte 0xc3 announces one more byte and there is none. It has to be kept as
        // U+DCC3 without looking past the end of the name.
        QTest::newRow("a sequence cut short at the very end")
            << QByteArray("/srv/S\xc3") << QString::fromUtf16(u"/srv/S\xdcc3") << "/srv/S\\xc3";
        QTest::newRow("Latin-1") << QByteArray("/srv/caf\xe9.410")
                                 << QString::fromUtf16(u"/srv/caf\xdce9.410")
                                 << "/srv/caf\\xe9.410";
        // 0xe2 announces three bytes, but a dot follows the second. Both bytes are escaped one by
        // one, and the dot, which belongs to the extension, must not be swallowed with them.
        QTest::newRow("a sequence cut short")
            << QByteArray("/srv/\xe2\x82.410") << QString::fromUtf16(u"/srv/\xdce2\xdc82.410")
            << "/srv/\\xe2\\x82.410";
        // Decoded carelessly, 0xc0 0xaf gives 0x2f, a slash, and one file name would turn into a
        // folder and a file. UTF-8 forbids such overlong forms, so both bytes stay as they are.
        QTest::newRow("an overlong slash")
            << QByteArray("/srv/\xc0\xaf.410") << QString::fromUtf16(u"/srv/\xdcc0\xdcaf.410")
            << "/srv/\\xc0\\xaf.410";
        // These three bytes would decode to U+D800. Accepting surrogates would also break the way
        // back: the bytes ed b3 a9 would give U+DCE9, the very text that stands for the single
        // byte e9, and two different names would share one text.
        QTest::newRow("a surrogate in UTF-8")
            << QByteArray("/srv/\xed\xa0\x80.410")
            << QString::fromUtf16(u"/srv/\xdced\xdca0\xdc80.410") << "/srv/\\xed\\xa0\\x80.410";
        QTest::newRow("0xff") << QByteArray("/srv/\xff.410")
                              << QString::fromUtf16(u"/srv/\xdcff.410") << "/srv/\\xff.410";
    }

    void pathsAsTheSystemNamesThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, shown);
#ifdef Q_OS_WIN
        // QSKIP returns from the test, so the checks below are still compiled on Windows but not
        // run there.
        QSKIP("Windows names are UTF-16: every one is a QString");
#endif
        // This check and the next are the two halves of one promise: the text comes from the
        // bytes, and the same bytes come from the text. If either half fails, a file would be
        // opened or saved under another name.
        QCOMPARE(PathFromNative(bytes), text);
        QCOMPARE(NativePath(text), bytes);
        QCOMPARE(ShownPath(text), shown);
        QCOMPARE(TerminalName(text), shown);
        // Qt's own file classes can open a name only when no byte had to be escaped. In these rows
        // that is the same as having no "\x" in the shown form, because none of the names holds a
        // real backslash.
        QCOMPARE(QtReaches(text), !shown.contains("\\x"));
    }

    void fileWhoseNameIsNotUtf8_data()
    {
        // The mode it had stays: not the system's default for a new file (0644 with the usual
        // umask), nor that default's trimming of what the owner gave it.
        QTest::addColumn<uint>("mode");
        // With a umask of 022 a new file usually gets 0644, so this row alone could not tell a
        // kept mode from a fresh one. The others can: 0600 would become wider, and 0660 would lose
        // the group's write permission and end as 0640.
        QTest::newRow("0644") << 0644u;
        QTest::newRow("0600, the owner's alone") << 0600u;
        QTest::newRow("0660, shared with the group") << 0660u;
    }

    void fileWhoseNameIsNotUtf8()
    {
        // "caf\xe9.410" from a Latin-1 system: read, digested, written back under its own
        // name (no "caf\xef\xbf\xbd.410" beside it), whole and atomically.
#ifdef Q_OS_WIN
        QSKIP("Windows names are UTF-16");
#else
        QFETCH(uint, mode);
        QTemporaryDir dir;
        // The name is put together as bytes. Going through a QString would replace or re-encode
        // the 0xe9 before the system ever saw it.
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.410";
        QVERIFY(test::WriteConfigNamed(raw, test::Defaults({{20, "240"}}), mode_t(mode)));
        const QString path = PathFromNative(raw);
        QVERIFY(PathExists(path));
        QVERIFY(!PathExists(QFile::decodeName(raw))); // what Qt alone would look for
        Entries data{};
        const FileResult read = ReadConfigFile(path, data);
        QVERIFY2(read.ok, qPrintable(read.reason));
        QCOMPARE(data[20], QStringLiteral("240"));
        // The digest that comes with a read must equal one taken of the file separately, otherwise
        // comparing the two later would report a change where there was none.
        QCOMPARE(FileDigest(path), read.digest);
        data[20] = QStringLiteral("300");
        const FileResult written = WriteConfigFile(path, data);
        QVERIFY2(written.ok, qPrintable(written.reason));
        // Qt's own listing does not give such a name back: the system's is asked.
        auto names = [&] {
            // The listing is made of raw bytes, so that a second file whose name has a replacement
            // character in place of 0xe9 would be seen as a different name.
            QList<QByteArray> found;
            DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
            // If the folder could not be opened the loop ends at once and the list stays empty, so
            // the comparison below fails instead of readdir being handed a null pointer.
            while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    found << QByteArray(entry->d_name);
            }
            if (folder)
                ::closedir(folder);
            return found;
        };
        // The temporary folder is cleared by Qt, which cannot name this file, so it is removed
        // here by its bytes. The guard is declared after the folder and is therefore destroyed
        // before it, which leaves the folder empty when its own removal starts.
        auto removeIt = qScopeGuard([&] { ::unlink(raw.constData()); });
        // Exactly one name: the save has replaced the file itself and left neither a twin under a
        // changed name nor a temporary file.
        QCOMPARE(names(), QList<QByteArray>{"caf\xe9.410"});
        Entries again{};
        QVERIFY(ReadConfigFile(path, again).ok);
        QCOMPARE(again[20], QStringLiteral("300"));
        struct stat st {};
        QCOMPARE(::stat(raw.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode); // its mode kept
        // Both functions return an empty text when they have nothing to object to. They have to
        // reach the file by its real bytes too, or they would complain about a name that does not
        // exist.
        QCOMPARE(NotARegularFile(path), QString());
        QCOMPARE(NotOwnFile(path), QString());
#endif
    }

    void defaults()
    {
        Configuration c;
        QVERIFY(c.DataUnchanged()); // both tables empty at start
        // Entry 60 lies above the 48 entries of the configuration. It is set before the defaults
        // are loaded so that the check further down can show that loading them does not clear the
        // whole table.
        c.ControllerData[60] = QStringLiteral("extra");
        c.LoadDefaults();
        QCOMPARE(c.ControllerData[0], QStringLiteral("RPX-410"));
        QCOMPARE(c.ControllerData[1], QStringLiteral("10011101"));
        QCOMPARE(c.ControllerData[9], QStringLiteral("4826193"));
        QCOMPARE(c.ControllerData[35], QStringLiteral("RPX410/R"));
        QCOMPARE(c.ControllerData[47], QStringLiteral("595,012"));
        for (int i : {18, 19, 26, 29, 30})
            QVERIFY2(c.ControllerData[size_t(i)].isEmpty(), qPrintable(QString::number(i)));
        for (int i : {5, 6, 7, 8})
            QCOMPARE(c.ControllerData[size_t(i)], QStringLiteral("00000000"));
        QCOMPARE(c.ControllerData[60], QStringLiteral("extra")); // spare entries untouched
        // Loading the defaults fills only the working table. The saved one is still empty, so the
        // defaults count as unsaved changes until MarkSaved is called.
        QVERIFY(!c.DataUnchanged());
        c.MarkSaved();
        QVERIFY(c.DataUnchanged());
    }

    void factoryUnlockNumberComesFromItsSetting()
    {
        Configuration c;
        // The argument takes the place of the built-in number in entry 9, which the test above
        // shows to be 4826193 when nothing is passed.
        c.LoadDefaults(QStringLiteral("1234567"));
        QCOMPARE(c.ControllerData[9], QStringLiteral("1234567"));
    }

    // A change is found by comparing the working table with the saved one; there is no flag that
    // an edit sets. Every step here puts its value back before the next one, so each check has a
    // single possible cause.
    void changeDetection()
    {
        Configuration c;
        c.LoadDefaults();
        c.MarkSaved();
        c.ControllerData[20] = QStringLiteral("181");
        QVERIFY(!c.DataUnchanged());
        c.ControllerData[20] = QStringLiteral("180");
        QVERIFY(c.DataUnchanged()); // putting the saved value back counts as unchanged
        c.ControllerData[35] = QStringLiteral("rpx410/r");
        QVERIFY(!c.DataUnchanged()); // case counts
        c.ControllerData[35] = QStringLiteral("RPX410/R");
        c.ControllerData[48] = QStringLiteral("x");
        c.ControllerData[100] = QStringLiteral("y");
        QVERIFY(c.DataUnchanged()); // entries 48 to 100 are no part of the configuration
    }

    // One row for each of the 101 entries, spare ones included, so that a failure names the entry
    // that is wrongly compared or wrongly ignored.
    void everyEntryCounts_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < int(kEntryCount); ++i)
            QTest::addRow("entry %d", i) << i;
    }

    void everyEntryCounts()
    {
        // An edit of any one of the 48 entries is a change (and would be asked about at exit);
        // entries 48 to 100 never are.
        QFETCH(int, entry);
        Configuration c;
        c.LoadDefaults();
        c.MarkSaved();
        // Something is appended, not assigned, so the entry differs from its default whatever that
        // is, including the entries whose default is empty.
        c.ControllerData[size_t(entry)] += QStringLiteral("x");
        // The border lies between two neighbours: an edit of entry 47 must be noticed and one of
        // entry 48 must not.
        QCOMPARE(c.DataUnchanged(), entry >= int(kConfigEntries));
        c.MarkSaved();
        QVERIFY(c.DataUnchanged());
    }

    // The reader drops everything up to the first "=" of a line, so a value that contains one is
    // written with an extra "=" in front. "b=c" goes out as "=b=c" and comes back whole; written
    // bare it would come back as "c". A value without "=" gets no prefix.
    void valuesWithEquals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line"); // as written to the file
        QTest::newRow("two parts") << "b=c" << QByteArray("=b=c");
        QTest::newRow("just =") << "=" << QByteArray("==");
        QTest::newRow("leading =") << "=x" << QByteArray("==x");
        QTest::newRow("trailing =") << "x=" << QByteArray("=x=");
        QTest::newRow("no =") << "RPX410/R" << QByteArray("RPX410/R");
    }

    void valuesWithEquals()
    {
        // A hand-edited "a=b=c" loads as "b=c"; saving and loading again must keep "b=c".
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        Configuration c;
        c.LoadDefaults();
        c.ControllerData[35] = value;
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(WriteConfigFile(buffer, c.ControllerData).ok);
        // Each entry is one line, starting with entry 0, so entry 35 is found at index 35.
        // Splitting at the line feed leaves the carriage return on the piece, which is why the
        // comparison adds one.
        const QList<QByteArray> lines = buffer.data().split('\n');
        QCOMPARE(lines[35], line + "\r");
        // Closing and opening again puts the buffer back at its start, so the reader sees the
        // bytes just written from the first one on.
        buffer.close();
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Entries back;
        QVERIFY(ReadConfigFile(buffer, back).ok);
        for (size_t i = 0; i < kConfigEntries; ++i)
            QCOMPARE(back[i], c.ControllerData[i]);
    }

    // TerminalSafe is for text of several lines and lets line feeds and tabs through. TerminalName
    // is for a single name, where a line break could pass for a new line of output, and escapes
    // those as well. In the other rows the two agree.
    void terminalEscapes_data()
    {
        // Each edge of the control ranges, in text from a file and in a name.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("text"); // TerminalSafe
        QTest::addColumn<QString>("name"); // TerminalName
        // Builds the character from its number. A byte such as 0x80 in a plain literal would be
        // read as broken UTF-8, and a NUL would end the literal early.
        auto c = [](char16_t u) { return QString(QChar(u)); };
        QTest::newRow("U+0000") << "a" + c(0x00) + "b"
                                << "a\\x00b"
                                << "a\\x00b";
        QTest::newRow("U+001B escape") << c(0x1B) + "[2J"
                                       << "\\x1b[2J"
                                       << "\\x1b[2J";
        // The last of the low control characters. The rows that follow pair each border with its
        // neighbour: 1F is escaped and 20 kept, 7E is kept and 7F escaped, 9F is escaped and A0
        // kept.
        QTest::newRow("U+001F") << c(0x1F) << "\\x1f"
                                << "\\x1f";
        QTest::newRow("U+0020 blank, kept") << " "
                                            << " "
                                            << " ";
        QTest::newRow("U+007E kept") << "~"
                                     << "~"
                                     << "~";
        QTest::newRow("U+007F delete") << c(0x7F) << "\\x7f"
                                       << "\\x7f";
        QTest::newRow("U+0080, the first C1") << c(0x80) << "\\x80"
                                              << "\\x80";
        // U+009B is the one-character form of ESC followed by "[". A terminal that honours it
        // starts a control sequence without any ESC in the text, so escaping only the range below
        // the blank would not be enough.
        QTest::newRow("U+009B, the CSI") << c(0x9B) << "\\x9b"
                                         << "\\x9b";
        QTest::newRow("U+009F, the last C1") << c(0x9F) << "\\x9f"
                                             << "\\x9f";
        QTest::newRow("U+00A0 kept") << c(0xA0) << c(0xA0) << c(0xA0);
        QTest::newRow("U+00FC kept") << c(0xFC) << c(0xFC) << c(0xFC);
        QTest::newRow("line feed: kept in text, escaped in a name") << "a\nb"
                                                                    << "a\nb"
                                                                    << "a\\x0ab";
        QTest::newRow("tab: kept in text, escaped in a name") << "a\tb"
                                                              << "a\tb"
                                                              << "a\\x09b";
        // Escaped even in running text, unlike the line feed: a lone carriage return sends the
        // cursor back to the start of the line, and what follows would overwrite what was already
        // printed.
        QTest::newRow("carriage return") << "a\rb"
                                         << "a\\x0db"
                                         << "a\\x0db";
    }

    void terminalEscapes()
    {
        QFETCH(QString, in);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(TerminalSafe(in), text);
        QCOMPARE(TerminalName(in), name);
    }

    void folderIsNotAFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site.410")));
        // The table is marked first, so that the last check proves the refused read touched no
        // entry at all.
        Entries data = Marked();
        const FileResult r = ReadConfigFile(dir.filePath(QStringLiteral("site.410")), data);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorNumber, 0); // not reported as a missing file
        QVERIFY(r.reason.contains(QStringLiteral("folder")));
        QCOMPARE(data, Marked());
    }

    // In each row the number of expected entries equals the first untouched index. A file shorter
    // than the table is not an error: the entries it does not reach keep what they held before.
    void readTolerance_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expectFirst"); // entries 0.. as expected after the read
        QTest::addColumn<int>("untouchedFrom");       // first entry that keeps its old value

        QTest::newRow("crlf") << QByteArray("A\r\nB\r\nC\r\n") << QStringList{"A", "B", "C"} << 3;
        QTest::newRow("lf") << QByteArray("A\nB\nC\n") << QStringList{"A", "B", "C"} << 3;
        // The last line counts although nothing ends it, so C lands in entry 2 and is not lost.
        QTest::newRow("no end on last line")
            << QByteArray("A\r\nB\r\nC") << QStringList{"A", "B", "C"} << 3;
        QTest::newRow("empty lines kept")
            << QByteArray("A\r\n\r\n\r\nD\r\n") << QStringList{"A", "", "", "D"} << 4;
        // Only the position of a line decides where its value goes. The key in front of the "=" is
        // dropped unread: "Zone1=101" is the second line and so becomes "101" in entry 1.
        QTest::newRow("key=value")
            << QByteArray("Header=RPX-410\r\nZone1=101\r\n") << QStringList{"RPX-410", "101"} << 2;
        QTest::newRow("two equals") << QByteArray("a=b=c\r\n") << QStringList{"b=c"} << 1;
        // Nothing follows the "=", so the entry becomes empty. That differs from an entry left
        // alone, which would still hold its old text.
        QTest::newRow("just equals") << QByteArray("=\r\n") << QStringList{""} << 1;
        // Only the carriage return directly before the line feed belongs to the line end. The one
        // between a and b is part of the value.
        QTest::newRow("cr inside a line") << QByteArray("a\rb\r\n") << QStringList{"a\rb"} << 1;
        // No lines at all is still a successful read, and the whole table stays as it was.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << 0;
        // Each byte becomes the character with the same number, so 0xe9 is U+00E9. Read as UTF-8,
        // these bytes would be invalid and could not be written back unchanged.
        QTest::newRow("latin-1 bytes") << QByteArray("\xe9\xff\x01\r\n")
                                       << QStringList{QString::fromLatin1("\xe9\xff\x01")} << 1;
    }

    void readTolerance()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expectFirst);
        QFETCH(int, untouchedFrom);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Entries data = Marked();
        const FileResult r = ReadConfigFile(buffer, data);
        QVERIFY2(r.ok, qPrintable(r.reason));
        for (int i = 0; i < expectFirst.size(); ++i)
            QCOMPARE(data[size_t(i)], expectFirst[i]);
        for (size_t i = size_t(untouchedFrom); i < kEntryCount; ++i)
            QCOMPARE(data[i], QStringLiteral("old%1").arg(i));
    }

    // The table has room for 101 entries, of which 48 are the configuration. Files with 49 to 101
    // lines are accepted and fill spare entries too; the 102nd line has no place, and the whole
    // file is refused.
    void lineCounts_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("ok");
        QTest::newRow("10 lines") << 10 << true;
        QTest::newRow("48 lines") << 48 << true;
        QTest::newRow("49 lines") << 49 << true;
        QTest::newRow("101 lines") << 101 << true;
        QTest::newRow("102 lines") << 102 << false;
        QTest::newRow("500 lines") << 500 << false;
    }

    void lineCounts()
    {
        QFETCH(int, lines);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.410"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Lines(lines));
        f.close();
        Entries data = Marked();
        const FileResult r = ReadConfigFile(path, data);
        QCOMPARE(r.ok, ok);
        if (!ok) {
            QCOMPARE(r.errorNumber, 0); // reported only as the open error
            QCOMPARE(data, Marked());   // nothing changed, not even the first lines
            return;
        }
        // For the longer files this reaches past entry 47: with 101 lines every entry comes from
        // the file, and the loop that follows has nothing left to check.
        for (int i = 0; i < lines; ++i)
            QCOMPARE(data[size_t(i)], QStringLiteral("line%1").arg(i));
        for (size_t i = size_t(lines); i < kEntryCount; ++i)
            QCOMPARE(data[i], QStringLiteral("old%1").arg(i));
    }

    // The largest accepted size and the smallest refused one stand side by side, so a limit that
    // is off by one byte shows in one of the first two rows.
    void fileSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("32767 bytes") << 32767 << true;
        QTest::newRow("32768 bytes") << 32768 << false;
        QTest::newRow("70000 bytes") << 70000 << false;
    }

    void fileSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, ok);
        // The header line takes 9 bytes and the rest is one long line without an end, so 32767
        // bytes give a second entry of 32758 characters. With only two lines the line limit cannot
        // interfere: a refusal can only come from the size.
        QByteArray content = "RPX-410\r\n";
        content += QByteArray(size - content.size(), 'x');
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.410"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        Entries data = Marked();
        const FileResult r = ReadConfigFile(path, data);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QCOMPARE(data[1].size(), size - 9);
        } else {
            QCOMPARE(r.errorNumber, err::Overflow);
            QCOMPARE(data, Marked());
        }
        // The same limit holds on a device whose size is not known in advance.
        FailingDevice seq(content, content.size());
        // The device would deliver all of its content without an error, because its limit equals
        // the content's length. The refusal of 32768 bytes has to come from the reader's own
        // count, and with the same error number as for a file.
        QVERIFY(seq.open(QIODevice::ReadOnly));
        Entries fromDevice = Marked();
        const FileResult rs = ReadConfigFile(seq, fromDevice);
        QCOMPARE(rs.ok, ok);
        if (!ok)
            QCOMPARE(rs.errorNumber, err::Overflow);
    }

    void missingFile()
    {
        QTemporaryDir dir;
        Entries data = Marked();
        const FileResult r = ReadConfigFile(dir.filePath(QStringLiteral("none.410")), data);
        QVERIFY(!r.ok);
        // A missing file has an error number of its own, while a folder or too many lines give 0
        // and leave the explanation to the reason text. Code that treats a missing file
        // differently depends on this.
        QCOMPARE(r.errorNumber, err::FileNotFound);
        QCOMPARE(data, Marked());
    }

    void readErrorPartWayChangesNothing()
    {
        FailingDevice device(DefaultsFile(), 100); // fails after about a dozen lines
        QVERIFY(device.open(QIODevice::ReadOnly));
        Entries data = Marked();
        const FileResult r = ReadConfigFile(device, data);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorNumber, 0);
        // Whole lines had already arrived before the device failed. None of them may show in the
        // caller's table, or it would hold a mixture of two configurations.
        QCOMPARE(data, Marked());
    }

    // Only the end of the name counts. The extension consists of a dot and digits, so upper and
    // lower case make no difference to it, and a name that is nothing but the extension passes.
    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "/tmp/a.410" << true;
        QTest::newRow("just extension") << ".410" << true;
        QTest::newRow("upper-case letters elsewhere") << "/X/REPEATER.410" << true;
        QTest::newRow("other extension") << "/tmp/a.txt" << false;
        QTest::newRow("no extension") << "/tmp/a" << false;
        QTest::newRow("more after .410") << "/tmp/a.4100" << false;
        QTest::newRow("410 without dot") << "/tmp/a410" << false;
        QTest::newRow("empty") << "" << false;
    }

    void extension()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(HasConfigExtension(name), ok);
    }

    void writeDefaultsByteExact()
    {
        Configuration c;
        c.LoadDefaults();
        // A value in a spare entry, to show that the writer stops after entry 47. It plays a part
        // again at the end of the test.
        c.ControllerData[70] = QStringLiteral("never written");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Default.410"));
        QVERIFY(WriteConfigFile(path, c.ControllerData).ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, DefaultsFile());
        // The start and the end are spelled out here, so the format is pinned by literal bytes as
        // well as by the helper that builds the reference.
        QVERIFY(bytes.startsWith("RPX-410\r\n10011101\r\n10010001\r\n11110000\r\n10101010\r\n"));
        QVERIFY(bytes.endsWith("\r\n595,012\r\n"));

        Configuration back;
        QVERIFY(ReadConfigFile(path, back.ControllerData).ok);
        // The saved table now has a text in entry 70 that the table read from the file lacks. The
        // two still count as equal, because only the first 48 entries are compared.
        back.SavedData = c.ControllerData;
        QVERIFY(back.DataUnchanged());
    }

    void roundTripEveryByte()
    {
        // Every byte value but the line end and "=" survives a write and a read.
        Entries data;
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            // Leaves 253 byte values. "=" has a test of its own in valuesWithEquals, and a
            // carriage return away from the line end is tried in entry 2.
            if (b != '\n' && b != '\r' && b != '=')
                all += char(b);
        }
        data[0] = QStringLiteral("RPX-410");
        data[1] = QString::fromLatin1(all);
        data[2] = QString::fromLatin1("a\rb"); // a CR inside an entry, not at its end
        // An entry without a value is written as an empty line and read back as an empty one.
        // Skipping the line instead would move every later entry up by one.
        data[3] = QString();
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("one.410"));
        const QString second = dir.filePath(QStringLiteral("two.410"));
        QVERIFY(WriteConfigFile(first, data).ok);
        Entries back;
        QVERIFY(ReadConfigFile(first, back).ok);
        for (size_t i = 0; i < kConfigEntries; ++i)
            QCOMPARE(back[i], data[i]);
        // What was read is written to a second file, and both must have the same bytes: opening
        // and saving a file without an edit does not alter it.
        QVERIFY(WriteConfigFile(second, back).ok);
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }

    void writeFailureReportedOnDevice()
    {
        Configuration c;
        c.LoadDefaults();
        // Fifty bytes end in the middle of the table, so the failure comes after part of the
        // output was accepted. The writer has to report it although its first writes succeeded.
        FailingDevice device({}, 50);
        QVERIFY(device.open(QIODevice::WriteOnly));
        const FileResult r = WriteConfigFile(device, c.ControllerData);
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
    }

    // What a file is besides its contents survives a save: its owner and group (root saving
    // a user's file), its access control list and attributes, and its other names (a hard
    // link), also when the disk is full.
    void saveKeepsWhatTheFileIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user's file, saved by root") << QStringLiteral("owner");
        QTest::newRow("an access control list and a user attribute") << QStringLiteral("acl");
        QTest::newRow("a second name (hard link)") << QStringLiteral("link");
        QTest::newRow("a second name on a full disk") << QStringLiteral("link, full");
    }
    // The kind selects what is done to the file before it is saved. "link, full" shares the hard
    // link setup with "link", but expects the save to fail and leaves the test early, before the
    // checks meant for a successful save.
    void saveKeepsWhatTheFileIs()
    {
#ifndef Q_OS_UNIX
        QSKIP("owners, access control lists and hard links as POSIX systems have them");
#else
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString folder = dir.path();
        // Declared after the temporary folder and therefore destroyed before it: the small disk
        // sits inside that folder and has to be gone when the folder is removed.
        std::unique_ptr<rpx::test::SmallDisk> disk;
        if (kind == "link, full") {
            disk =
                std::make_unique<rpx::test::SmallDisk>(dir.filePath("disk"), QStringLiteral("64k"));
            // A text here says why no small disk could be set up. That concerns the machine and
            // not the code under test, so the case is skipped and not failed.
            if (!disk->whyNot().isEmpty())
                QSKIP(qPrintable(disk->whyNot()));
            folder = dir.filePath("disk");
        }
        const QString path = folder + "/site.410";
        const QString other = folder + "/hilltop.410";
        const QByteArray old = "RPX-410\r\nold\r\n";
        {
            // The inner block closes the file, so its bytes are on the disk before its mode is
            // changed and its state is recorded.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QByteArray path8 = QFile::encodeName(path);
        // Not the mode a new file usually gets, so a save that created the file afresh with
        // default permissions would be noticed.
        QVERIFY(::chmod(path8.constData(), 0640) == 0);
        // Tells failure from silence: no value means that the program did not run or reported an
        // error, while an empty text is a success without output. setfacl prints nothing when it
        // works, so its caller tests for the value and not for the text.
        auto run = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(10000);
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       ? std::optional<QString>(QString::fromLocal8Bit(p.readAllStandardOutput()))
                       : std::nullopt;
        };
        if (kind == "owner") {
            if (::geteuid() != 0)
                QSKIP("giving a file to another user needs root");
            QVERIFY(::chown(path8.constData(), 65534, 65534) == 0);
            // With 0600 the owner alone may read the file. If root's save left it owned by root
            // with the same mode, the user would be shut out of their own file.
            QVERIFY(::chmod(path8.constData(), 0600) == 0);
        } else if (kind == "acl") {
            if (QStandardPaths::findExecutable("setfacl").isEmpty())
                QSKIP("needs setfacl (Debian package acl)");
            if (!run("setfacl", {"-m", "u:65534:rw-", path}))
                QSKIP("this file system keeps no access control lists");
            // The 7 is the length of "hilltop" without its closing NUL. When it is read back, the
            // zeroed buffer of 16 bytes supplies the end of the string.
            QVERIFY(::setxattr(path8.constData(), "user.site", "hilltop", 7, 0) == 0);
        } else {
            QVERIFY(::link(path8.constData(), QFile::encodeName(other).constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(path8.constData(), &before) == 0);
        // The options leave out the header with file name and owner, so only the entries of the
        // list are compared. A failed call gives "?" here and "none" after the save, so two
        // failures cannot pass for equal lists.
        const QString aclBefore =
            kind == "acl" ? run("getfacl", {"-cp", path}).value_or("?") : QString();

        QByteArray bytes = "RPX-410\r\nnew\r\n";
        if (kind == "link, full") {
            // The disk is filled only now, after the original file has been written to it.
            disk->fill();
            bytes = QByteArray(200 * 1024, '1'); // more than the disk holds
        }
        QString why;
        const bool written = WriteWholeFile(path, bytes, &why);
        struct stat after {};
        QVERIFY(::stat(path8.constData(), &after) == 0);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // The mask 07777 takes in the set-user, set-group and sticky bits besides the usual nine,
        // so losing one of those would show too.
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        if (kind == "link, full") {
            QVERIFY(!written);
            QVERIFY2(why.contains("No space left on device"), qPrintable(why));
            // The old bytes must still be there under both names. A save that emptied the file
            // first and then ran out of room would have destroyed the only copy, since both names
            // lead to the same file.
            QCOMPARE(onDisk(path), old);
            QCOMPARE(onDisk(other), old);
            QCOMPARE(after.st_ino, before.st_ino);
            return;
        }
        QVERIFY2(written, qPrintable(why));
        QCOMPARE(onDisk(path), bytes);
        if (kind == "acl") {
            QCOMPARE(run("getfacl", {"-cp", path}).value_or("none"), aclBefore);
            // Makes sure the list being compared really had the extra entry. getfacl prints a
            // user's name where the system knows one, so number 65534 may appear as "nobody".
            QVERIFY(aclBefore.contains("user:65534:rw-") || aclBefore.contains("user:nobody:rw-"));
            char value[16] = {};
            QCOMPARE(::getxattr(path8.constData(), "user.site", value, sizeof value), ssize_t(7));
            QCOMPARE(QByteArray(value), QByteArray("hilltop"));
        }
        if (kind == "link") {
            QCOMPARE(onDisk(other), bytes); // one file under two names still
            // The same inode means that the bytes went into the existing file. Putting a new file
            // in its place by a rename would give this name a new inode and leave hilltop.410 with
            // the old contents.
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_nlink, nlink_t(2));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
#endif
    }

    void writeFailureKeepsOldFile()
    {
        // A file-size limit makes the disk refuse the new file part-way, like a full disk.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.410"));
        const QByteArray old = "RPX-410\r\nold contents\r\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        Entries data;
        data[0] = QStringLiteral("RPX-410");
        // 20000 characters are well beyond the limit of 4096 bytes set below, so the disk takes
        // the beginning of the new file and refuses the rest.
        data[1] = QString(20000, QLatin1Char('1'));

#ifndef Q_OS_UNIX
        QSKIP("a file-size limit that stands in for a full disk needs POSIX");
#else
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write crosses the limit. Ignored, it lets
        // the write fail with an ordinary error, which is what the writer is meant to handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again afterwards without special rights.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const FileResult r = WriteConfigFile(path, data);
        // The limit and the signal handler are put back before the first check, because a failing
        // check returns at once and the limit would then hold for every later test in this
        // process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.410"}); // no leftovers
#endif
    }

    void fileHeldOpenByAnotherProgram()
    {
#ifndef Q_OS_WIN
        QSKIP("only Windows keeps a file that another program holds open from being replaced");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held.410"));
        const QByteArray old = "RPX-410\r\nold contents\r\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // Another program's handle that lets others read, but neither write nor replace it.
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        HANDLE held = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        Configuration c;
        c.LoadDefaults();
        const FileResult r = WriteConfigFile(path, c.ControllerData);
        // Closed before the checks, so that a failing one cannot leave the file locked, which
        // would also keep the temporary folder from being removed.
        CloseHandle(held);
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.contains(QLatin1String("Another program (a PDF reader, say) may have "
                                                 "the file open")),
                 qPrintable(r.reason));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"held.410"}); // no leftovers
#endif
    }

    void namesOfEveryKind_data()
    {
        // Where owners keep their files: a user folder with a non-ASCII name, blanks, other
        // scripts, and a path longer than Windows' old limit of 260 characters.
        QTest::addColumn<QString>("name");
        QTest::newRow("non-ASCII") << QStringLiteral("Jürgen/Documents/Relais Süd.410");
        QTest::newRow("blanks and brackets")
            << QStringLiteral("My Repeaters/Relais Nord (copy 2).410");
        QTest::newRow("Greek and Japanese") << QStringLiteral("Ελλάδα/中継器 Ω.410");
        QString deep;
        // Six folder names of 50 characters and a slash each make 306, and the file name brings
        // the total to 320. The length comes from the depth: each single name stays below the 255
        // that file systems commonly allow.
        for (int i = 0; i < 6; ++i)
            deep += QStringLiteral("Ein ziemlich langer Ordnername für Relais Nummer %1/").arg(i);
        QTest::newRow("longer than 260") << deep + QStringLiteral("Relais Süd.410");
    }

    void namesOfEveryKind()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Guards the test itself: the long row must really be past the old limit once the
        // temporary folder stands in front of it.
        if (name.size() > 260)
            QVERIFY(path.size() > 300);
        // The folders are made here because WriteConfigFile does not create them;
        // writeToMissingFolderFails relies on that.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        Configuration c;
        c.LoadDefaults();
        c.ControllerData[10] = QStringLiteral("1234");
        QVERIFY2(WriteConfigFile(path, c.ControllerData).ok, qPrintable(path));
        // The file has exactly its name, and reads back whole.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files),
                 QStringList{QFileInfo(path).fileName()});
        Entries back;
        const FileResult read = ReadConfigFile(path, back);
        QVERIFY2(read.ok, qPrintable(read.reason));
        // Compares all 101 entries. The spare ones agree because they are empty in both tables.
        QCOMPARE(back, c.ControllerData);
        QVERIFY(!FileDigest(path).isEmpty());
        // Written again over itself (the save of an open file): still whole.
        c.ControllerData[10] = QStringLiteral("4321");
        // The second write finds the file already there, so it has to replace it under the same
        // unusual name and not merely create it.
        QVERIFY(WriteConfigFile(path, c.ControllerData).ok);
        QVERIFY(ReadConfigFile(path, back).ok);
        QCOMPARE(back[10], QStringLiteral("4321"));
    }

    void wholeFileOfEverySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("nothing") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("a page") << 4096;
        QTest::newRow("a MiB and a byte") << (1 << 20) + 1;
    }

    void wholeFileOfEverySize()
    {
        // Every byte given, none more, over a file that was longer, and its mode kept.
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.pdf");
        // Two MiB, longer than the largest row. A write that did not shorten the file would leave
        // a tail of "o" behind the new bytes.
        QVERIFY(WriteWholeFile(path, QByteArray(2 << 20, 'o'), nullptr));
        QByteArray bytes(size, '\0');
        // The letters repeat every 26 bytes, which does not fit into blocks of a power of two: if
        // a block of 4096 bytes were lost, the letters after it would be off by 14 and the
        // comparison would fail.
        for (int i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        QString why;
        QVERIFY2(WriteWholeFile(path, bytes, &why), qPrintable(why));
        QCOMPARE(onDisk(path), bytes);
        // Hidden and system files are listed too, since a temporary file left behind might be
        // either.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"out.pdf"});
    }

    void nameWithANul()
    {
        // The system reads a name up to a NUL: "passwd\0.410" would reach "passwd". Neither
        // read nor written.
        QTemporaryDir dir;
        const QString reached = test::WriteConfig(dir.filePath("passwd"), test::Defaults());
        // The NUL is added as a character, since inside a literal it would end the text. The name
        // still ends in ".410", so a check of the extension alone would accept it.
        const QString named = reached + QChar(0) + QStringLiteral(".410");
        Entries data{};
        const FileResult read = ReadConfigFile(named, data);
        QVERIFY(!read.ok);
        QCOMPARE(read.reason, kNulInName);
        QFile file;
        QString why;
        QVERIFY(!OpenRegularFile(file, named, &why));
        QCOMPARE(why, kNulInName);
        // Taken before the two attempts to write. The file that a shortened name would reach must
        // come out of both with the same bytes.
        const QByteArray before = onDisk(reached);
        QVERIFY(!WriteWholeFile(named, "overwritten", &why));
        QCOMPARE(why, kNulInName);
        QCOMPARE(onDisk(reached), before);
        QVERIFY(!WriteConfigFile(named, data).ok);
        QCOMPARE(onDisk(reached), before);
    }

    void writeToMissingFolderFails()
    {
        QTemporaryDir dir;
        Entries data;
        // The missing folders are not created on the way: a mistyped path gives an error with a
        // reason instead of a new tree of folders.
        const FileResult r =
            WriteConfigFile(dir.filePath(QStringLiteral("no/such/folder/x.410")), data);
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
    }

    // The settings file: what the editor writes reads back the same with Qt's own reader (and so
    // with an earlier version), and a file Qt wrote reads the same in the editor.
    void settingsValuesAsQtReadsThem_data()
    {
        // The rows hold what the INI format treats specially. Unquoted, a comma makes a list, a
        // semicolon starts a comment and blanks at the ends are dropped; a backslash starts an
        // escape, and "@" at the start marks an encoded type.
        QTest::addColumn<QString>("value");
        QTest::newRow("a port") << QStringLiteral("3");
        QTest::newRow("a path") << QStringLiteral("/srv/repeater/site.410");
        QTest::newRow("empty") << QString();
        QTest::newRow("a comma") << QStringLiteral("/srv/a,b.410");
        QTest::newRow("a semicolon") << QStringLiteral("/srv/a;b.410");
        QTest::newRow("quotes and a backslash") << QStringLiteral("C:\\Relais \"Süd\".410");
        QTest::newRow("blanks at both ends") << QStringLiteral("  /srv/x.410 \t");
        QTest::newRow("an equals sign") << QStringLiteral("AdnQywADAAA=");
        QTest::newRow("a line break") << QStringLiteral("/srv/a\nb.410");
        QTest::newRow("CR LF") << QStringLiteral("/srv/a\r\nb.410");
        // A hex escape in such a file takes all hex digits that follow. U+0001 written as "\x1"
        // before "bc" would be read back as the one character U+01BC, so the writer has to keep
        // the following letters out of the escape.
        QTest::newRow("a control character before a hex digit")
            << QString(QStringLiteral("/srv/a") + QChar(0x01) + QStringLiteral("bc.410"));
        QTest::newRow("DEL then a digit") << QString(QStringLiteral("x") + QChar(0x7F) + "7");
        QTest::newRow("an @ at the start") << QStringLiteral("@ByteArray(x)");
        QTest::newRow("two @ at the start") << QStringLiteral("@@x");
        QTest::newRow("letters beyond ASCII") << QStringLiteral("/srv/Süd/Ærø €.410");
        QTest::newRow("beyond the first plane") << QStringLiteral("/srv/📡.410");
        QTest::newRow("markup") << QStringLiteral("<b>site</b>&amp;.410");
        // Looks like a section header. It must remain a value and must not open a new section for
        // the keys after it.
        QTest::newRow("a bracket line") << QStringLiteral("[EDITOR]");
    }

    void settingsValuesAsQtReadsThem()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        {
            auto store = SettingsStore::AtFile(ini);
            store->setValue("EDITOR", "HoldFile1", value);
            // A second key beside the value under test: if the value were not closed properly, it
            // would swallow this one or damage it.
            store->setValue("EDITOR", "SerialPort", "2");
            QString why;
            QVERIFY2(store->sync(&why), qPrintable(why));
        }
        {
            // The check by Qt's reader is the stricter one. A mistake that the editor's own writer
            // and reader share would cancel out in the check after it.
            QSettings qt(ini, QSettings::IniFormat);
            QCOMPARE(qt.value("EDITOR/HoldFile1").toString(), value);
            QCOMPARE(qt.value("EDITOR/SerialPort").toString(), QStringLiteral("2"));
            QCOMPARE(qt.status(), QSettings::NoError);
        }
        QCOMPARE(SettingsStore::AtFile(ini)->value("EDITOR", "HoldFile1"), value);
        // The other way: a file Qt wrote, as an earlier version of the editor did.
        const QString older = dir.filePath("older.ini");
        {
            // QSettings writes its changes when it is destroyed at the latest, so the block has to
            // end before the editor opens the file.
            QSettings qt(older, QSettings::IniFormat);
            qt.setValue("EDITOR/HoldFile1", value);
            qt.setValue("EDITOR/ShowTipsAtStartup", "False");
        }
        auto store = SettingsStore::AtFile(older);
        QVERIFY(!store->hasFormatError());
        QCOMPARE(store->value("EDITOR", "HoldFile1"), value);
        QCOMPARE(store->value("EDITOR", "ShowTipsAtStartup"), QStringLiteral("False"));
    }

    // Files as owners and other programs leave them: each is read as QSettings reads it, and
    // after a write every value reads back as written, the owner's other lines kept.
    void settingsFilesAsOthersLeaveThem_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("port");     // SerialPort as read
        QTest::addColumn<QByteArray>("after"); // the file once SerialPort=2 and Tip=False are set
        // The mark must not hide the section header behind it, and it stays at the front after the
        // write. The added line ends in CR LF like the lines around it.
        QTest::newRow("a byte-order mark (Notepad)")
            << QByteArray("\xEF\xBB\xBF[EDITOR]\r\nSerialPort=3\r\nFactoryUnlockNumber=7654321\r\n")
            << "3"
            << QByteArray("\xEF\xBB\xBF[EDITOR]\r\nSerialPort=2\r\nFactoryUnlockNumber=7654321\r\n"
                          "ShowTipsAtStartup=False\r\n");
        QTest::newRow("a byte-order mark, keys of no section")
            << QByteArray("\xEF\xBB\xBFx=1\n[EDITOR]\nSerialPort=3\n") << "3"
            << QByteArray("\xEF\xBB\xBFx=1\n[EDITOR]\nSerialPort=2\nShowTipsAtStartup=False\n");
        // The missing line end is supplied before the new key is added. Without it the key would
        // be glued to the value of SerialPort.
        QTest::newRow("the section's last line without a line break")
            << QByteArray("[EDITOR]\nSerialPort=3") << "3"
            << QByteArray("[EDITOR]\nSerialPort=2\nShowTipsAtStartup=False\n");
        // The value read comes from the second line. On writing, the first line takes the new
        // value and the second goes: had it stayed, its old 3 would win again at the next read.
        QTest::newRow("a key written twice: the second wins, the first takes the new value")
            << QByteArray("[EDITOR]\n; the van\nSerialPort=1\nSerialPort=3\n") << "3"
            << QByteArray("[EDITOR]\n; the van\nSerialPort=2\nShowTipsAtStartup=False\n");
        // The note runs to the end of the file, so a key added behind it would become part of the
        // note. The section is therefore written anew: Note gets its closing quote, its line
        // breaks become escapes, and SerialPort now stands after it.
        QTest::newRow("a quote left open swallows what follows, as QSettings reads it")
            << QByteArray("[EDITOR]\nSerialPort=3\nNote=\"the van\nOther=1\n") << "3"
            << QByteArray("[EDITOR]\nNote=\"the van\\nOther=1\\n\"\nSerialPort=2\n"
                          "ShowTipsAtStartup=False\n");
        // %44 is "D" and %50 is "P", so these are the section and the key being looked for. They
        // are recognised in that form and keep their spelling when the value changes; otherwise a
        // second section would appear.
        QTest::newRow("names escaped as QSettings writes them")
            << QByteArray("[E%44ITOR]\nSerial%50ort=3\n") << "3"
            << QByteArray("[E%44ITOR]\nSerial%50ort=2\nShowTipsAtStartup=False\n");
        // The line is not taken as a header, so SerialPort belongs to no section and the editor's
        // own key is empty. After the write the stray line is gone, the key without a section
        // keeps its 3, and a real section follows.
        QTest::newRow("a vertical tab before the header: no header")
            << QByteArray("\v[EDITOR]\nSerialPort=3\n") << ""
            << QByteArray("SerialPort=3\n\n[EDITOR]\nSerialPort=2\nShowTipsAtStartup=False\n");
        // The two bytes begin a three-byte character that never ends. They are dropped when the
        // value is read, and the write replaces the whole line, so they do not come back.
        QTest::newRow("a UTF-8 sequence cut short at the value's end")
            << QByteArray("[EDITOR]\nSerialPort=\"3\xE0\xA2\"\n") << "3"
            << QByteArray("[EDITOR]\nSerialPort=2\nShowTipsAtStartup=False\n");
        // The existing lines keep their lone CR. Only the added line ends in a line feed.
        QTest::newRow("line ends of CR alone")
            << QByteArray("[EDITOR]\rSerialPort=3\rX=1\r") << "3"
            << QByteArray("[EDITOR]\rSerialPort=2\rX=1\rShowTipsAtStartup=False\n");
    }
    void settingsFilesAsOthersLeaveThem()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, port);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        QVERIFY(WriteWholeFile(ini, before, nullptr));
        {
            // Qt reads the file first, untouched, so the expected value in the row is confirmed by
            // Qt itself before the editor's reader is held to it.
            QSettings qt(ini, QSettings::IniFormat);
            QCOMPARE(qt.value("EDITOR/SerialPort").toString(), port);
        }
        {
            auto store = SettingsStore::AtFile(ini);
            QCOMPARE(store->value("EDITOR", "SerialPort"), port);
            store->setValue("EDITOR", "SerialPort", "2");
            store->setValue("EDITOR", "ShowTipsAtStartup", "False");
            QString why;
            QVERIFY2(store->sync(&why), qPrintable(why));
        }
        QCOMPARE(onDisk(ini), after);
        QSettings qt(ini, QSettings::IniFormat);
        QCOMPARE(qt.value("EDITOR/SerialPort").toString(), QStringLiteral("2"));
        QCOMPARE(qt.value("EDITOR/ShowTipsAtStartup").toString(), QStringLiteral("False"));
        // Written again and again (an editor opened twenty times), the file stays as it is.
        for (int k = 0; k < 20; ++k) {
            auto store = SettingsStore::AtFile(ini);
            // The value alternates, so every round really writes. The last round has k = 19, which
            // is odd and sets 2 again, so the file must equal the first result byte for byte: no
            // blank lines or keys may pile up.
            store->setValue("EDITOR", "SerialPort", k % 2 ? "2" : "4");
            QVERIFY(store->sync());
        }
        QCOMPARE(onDisk(ini), after);
    }

    // What may stand at the settings' lock: the user's own lock file, or nothing. Anything else
    // is refused at once, saying so, and nothing is written without the lock.
    void settingsLockThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        // Opening a pipe can block until another program opens its other end, so the kind of file
        // has to be looked at before it is opened.
        QTest::newRow("a named pipe") << "fifo"
                                      << "named pipe";
        QTest::newRow("a folder") << "folder"
                                  << "folder";
        // Creating the lock through the link would make a file wherever the link points. The test
        // checks afterwards that "gone" was not created.
        QTest::newRow("a dangling link") << "link"
                                         << "link";
        QTest::newRow("another editor's lock, held") << "held"
                                                     << "another editor held its lock";
    }
    void settingsLockThatCannotBeUsed()
    {
#ifndef Q_OS_UNIX
        QSKIP("named pipes and links as POSIX systems have them");
#else
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        const QByteArray before = "[EDITOR]\nSerialPort=3\n";
        QVERIFY(WriteWholeFile(ini, before, nullptr));
        const QString lock = ini + ".lock";
        const QByteArray lock8 = QFile::encodeName(lock);
        std::unique_ptr<QLockFile> held;
        if (kind == "fifo")
            QVERIFY(::mkfifo(lock8.constData(), 0600) == 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(lock));
        else if (kind == "link")
            QVERIFY(::symlink(QFile::encodeName(dir.filePath("gone")).constData(),
                              lock8.constData()) == 0);
        else {
            held = std::make_unique<QLockFile>(lock);
            // Waits for nothing: the lock is free at this point, and the test must not go on
            // without holding it.
            QVERIFY(held->tryLock(0));
        }
        auto store = SettingsStore::AtFile(ini);
        // Reading works without the lock; only the write needs it.
        QCOMPARE(store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
        store->setValue("EDITOR", "SerialPort", "2");
        QString why;
        QVERIFY(!store->sync(&why));
        QVERIFY2(why.contains(said) && why.contains(lock), qPrintable(why));
        QCOMPARE(onDisk(ini), before); // never written without the lock
        QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
        if (held) { // once the other editor is done, the change is written
            // Destroying the lock object releases the lock. The store still holds the change from
            // the failed attempt, so syncing again writes it without the value being set a second
            // time.
            held.reset();
            QVERIFY2(store->sync(&why), qPrintable(why));
            QCOMPARE(onDisk(ini), QByteArray("[EDITOR]\nSerialPort=2\n"));
        }
#endif
    }

    // A write of the settings killed before its rename leaves the writer's temporary file: the
    // next start removes it once it is a minute old (a younger one may be another editor's
    // write going on), and nothing else beside the file.
    void settingsWriteLeftoversRemoved()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        QVERIFY(WriteWholeFile(ini, "[EDITOR]\nSerialPort=3\n", nullptr));
        // These two names differ only in their middle part, as two writers' temporary files would.
        // The third file is just as old as the first but is named differently, so only its name
        // can save it.
        const QString old = ini + ".rpx410-AbC123.tmp";
        const QString young = ini + ".rpx410-XyZ789.tmp";
        const QString owners = ini + ".backup";
        for (const QString& path : {old, young, owners}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[EDITOR]\n");
            // The bytes are flushed before the time is set. Written later, when the file is
            // closed, they would set the modification time to now and the old file would look
            // young.
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(path == young ? 0 : -120),
                                  QFileDevice::FileModificationTime));
        }
        // Opening the store and reading from it is enough to clear the leftovers; no write is
        // needed.
        auto store = SettingsStore::AtFile(ini);
        QCOMPARE(store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(young));
        QVERIFY(QFileInfo::exists(owners));
    }

    // The file removed or emptied while the editor runs: the next write (at the latest, at
    // Exit) puts back every setting of the run, not only the last one changed.
    void settingsFileGoneDuringTheRun_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("removed") << true;
        QTest::newRow("emptied") << false;
    }
    void settingsFileGoneDuringTheRun()
    {
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        QVERIFY(WriteWholeFile(ini, "[EDITOR]\nSerialPort=3\nShowTipsAtStartup=False\n", nullptr));
        auto store = SettingsStore::AtFile(ini);
        // Makes the first write an ordinary one, so the file is known to have been complete before
        // it disappears.
        store->setValue("EDITOR", "HoldFile1", "/srv/site.410");
        QVERIFY(store->sync());
        if (removed)
            QVERIFY(QFile::remove(ini));
        else
            QVERIFY(WriteWholeFile(ini, "", nullptr));
        // Only this one key changes, yet the file must come back with SerialPort and
        // ShowTipsAtStartup as well. The store therefore has to keep what it read at the start,
        // not just what it was given since.
        store->setValue("EDITOR", "HoldFile1", "/srv/other.410");
        QVERIFY(store->sync());
        QSettings qt(ini, QSettings::IniFormat);
        QCOMPARE(qt.value("EDITOR/SerialPort").toString(), QStringLiteral("3"));
        QCOMPARE(qt.value("EDITOR/ShowTipsAtStartup").toString(), QStringLiteral("False"));
        QCOMPARE(qt.value("EDITOR/HoldFile1").toString(), QStringLiteral("/srv/other.410"));
    }

    void settingsWriteTouchesOnlyItsOwnLines()
    {
        // The owner's comments, other sections and keys the editor does not know stay exactly
        // as they were; a key changed is changed where it stands; a new key joins its section.
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        // SerialPort appears in two sections with different values, and once with blanks and a
        // trailing comment, so that a search for the key alone or for exact text would hit the
        // wrong line or none.
        const QByteArray before = "; kept by hand\n"
                                  "[General]\nx=1\n\n"
                                  "[EDITOR]\n"
                                  "SerialPort = 3 ; the adapter in the van\n"
                                  "FactoryUnlockNumber=1234567\n"
                                  "Odd=\"a, b\"\n"
                                  "\n"
                                  "[Other]\nSerialPort=9\n";
        QVERIFY(WriteWholeFile(ini, before, nullptr));
        {
            auto store = SettingsStore::AtFile(ini);
            QCOMPARE(store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
            QCOMPARE(store->value("EDITOR", "Odd"), QStringLiteral("a, b"));
            QCOMPARE(store->value("Other", "SerialPort"), QStringLiteral("9"));
            store->setValue("EDITOR", "SerialPort", "2");
            store->setValue("EDITOR", "ShowTipsAtStartup", "False");
            store->setValue("EDITOR", "FactoryUnlockNumber", "1234567"); // as it was: untouched
            QVERIFY(store->sync());
        }
        // A changed line is replaced whole, so its blanks and its trailing comment go. The new key
        // is placed after the last key of its section, before the blank line, and not after the
        // blank where it would seem to belong to the next section.
        QCOMPARE(onDisk(ini), QByteArray("; kept by hand\n"
                                         "[General]\nx=1\n\n"
                                         "[EDITOR]\n"
                                         "SerialPort=2\n"
                                         "FactoryUnlockNumber=1234567\n"
                                         "Odd=\"a, b\"\n"
                                         "ShowTipsAtStartup=False\n"
                                         "\n"
                                         "[Other]\nSerialPort=9\n"));
        // Nothing but the file itself: no lock and no temporary file left.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"RPX410.ini"});
        // A file without the section, and a missing file, get it.
        const QString bare = dir.filePath("bare.ini");
        QVERIFY(WriteWholeFile(bare, "[Other]\na=1", nullptr));
        {
            auto store = SettingsStore::AtFile(bare);
            // There is no call to sync here: the store writes what is outstanding when it is
            // destroyed at the end of the block, and the check after it depends on that.
            store->setValue("EDITOR", "SerialPort", "4");
        }
        // The last line had no end, so it gets one, and a blank line separates the new section
        // from the old.
        QCOMPARE(onDisk(bare), QByteArray("[Other]\na=1\n\n[EDITOR]\nSerialPort=4\n"));
        const QString fresh = dir.filePath("sub/fresh.ini");
        {
            // The folder "sub" does not exist yet. The settings create it, unlike the writer of
            // configuration files, which refuses a missing folder.
            auto store = SettingsStore::AtFile(fresh);
            store->setValue("EDITOR", "SerialPort", "4");
            QVERIFY(store->sync());
        }
        QCOMPARE(onDisk(fresh), QByteArray("[EDITOR]\nSerialPort=4\n"));
    }

    // Editors opening files one after the other, each writing its settings as it opens one:
    // whatever the order, the file just opened is in the list each editor shows and the file
    // holds, and no file is listed twice.
    void recentFilesOfSeveralEditors_data()
    {
        QTest::addColumn<int>("editors");
        QTest::addColumn<QString>("opens"); // editor:file, in order
        QTest::newRow("two, one file opened in both") << 2 << "0:a 1:b 0:z 1:z 0:b 1:c 0:z";
        // While the other editor opens c, d and e, the first two files drop out of the list on
        // disk. Editor 0 still has its old list in memory when it opens them again.
        QTest::newRow("two, a file reopened after the others pushed it out")
            << 2 << "0:a 0:b 1:c 1:d 1:e 0:a 0:b";
        // Editor 0 saved m and never saw it pushed out, so opening it again leaves its own list as
        // it was. A save that only compared that list with the last one saved would find nothing
        // to write, and m would be missing from the file.
        QTest::newRow("two, the first pushed out and opened again at the same place")
            << 2 << "0:m 1:w 1:x 1:y 1:z 0:m";
        QTest::newRow("five, in turn") << 5 << "0:a 1:b 2:c 3:d 4:e 0:f 1:a 2:b 3:z 4:z 0:z";
        QTest::newRow("five, the same file everywhere") << 5 << "0:x 1:x 2:x 3:x 4:x 0:y 4:x";
    }
    void recentFilesOfSeveralEditors()
    {
        QFETCH(int, editors);
        QFETCH(QString, opens);
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        std::vector<std::unique_ptr<SettingsStore>> stores;
        // Each editor has its own store and its own settings, as separate processes would. All are
        // loaded before the first file is opened, so none knows what the others do later.
        std::vector<EditorSettings> settings(static_cast<size_t>(editors));
        for (int k = 0; k < editors; ++k) {
            stores.push_back(SettingsStore::AtFile(ini));
            LoadEditorSettings(*stores.back(), settings[size_t(k)]);
        }
        for (const QString& open : opens.split(' ')) {
            // A step such as "1:c" means that editor 1 opens /srv/c.410.
            const size_t k = size_t(open.section(':', 0, 0).toInt());
            const QString file = "/srv/" + open.section(':', 1) + ".410";
            AddRecentFile(settings[k], file);
            QVERIFY(SaveEditorSettings(*stores[k], settings[k]));
            // Read through a new store, so this is what the file holds and not what one of the
            // editors remembers.
            EditorSettings onFile;
            LoadEditorSettings(*SettingsStore::AtFile(ini), onFile);
            const QStringList listed(onFile.recentFiles.begin(), onFile.recentFiles.end());
            QVERIFY2(listed.contains(file), qPrintable(open + ": " + listed.join(' ')));
            QStringList named = listed;
            // Unused places in the list are empty texts. They are taken out first, since several
            // of them would otherwise count as duplicates.
            named.removeAll(QString());
            QCOMPARE(QSet<QString>(named.begin(), named.end()).size(), named.size());
            // Saving also brings the editor's own list up to date with the merged one, so its menu
            // and the file agree without a new load.
            QCOMPARE(QStringList(settings[k].recentFiles.begin(), settings[k].recentFiles.end()),
                     listed);
        }
    }

    // Files opened while the settings cannot be written (another editor held the lock): the
    // next write adds them to the file's list in the order they were opened, so that the list
    // is the one this editor shows (a file the list holds keeps its place).
    void recentFilesOpenedWhileTheWriteWaited()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        auto store = SettingsStore::AtFile(ini);
        EditorSettings s;
        LoadEditorSettings(*store, s);
        // Three files are opened with no save in between, which is the state of an editor whose
        // writes have been held up.
        for (const char* file : {"/srv/a.410", "/srv/b.410", "/srv/a.410"})
            AddRecentFile(s, QString::fromLatin1(file));
        const auto shown = s.recentFiles; // b, a: a kept its place when opened again
        QCOMPARE(shown[0], QStringLiteral("/srv/b.410"));
        // The file has no list yet. Adding a first and b second puts b in front, which is the
        // shown order; adding them in the order of the finished list would turn them round.
        QVERIFY(SaveEditorSettings(*store, s));
        QCOMPARE(s.recentFiles, shown);
        EditorSettings onFile;
        LoadEditorSettings(*SettingsStore::AtFile(ini), onFile);
        QCOMPARE(onFile.recentFiles, shown);
    }

    void settingsOfTwoEditorsAtOnce()
    {
        // Two editors on one settings file: each writes only what it changed, merged into what
        // the file holds then; the recent files of both are kept.
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        QVERIFY(WriteWholeFile(ini, "[EDITOR]\nSerialPort=1\nHoldFile1=/srv/old.410\n", nullptr));
        auto storeA = SettingsStore::AtFile(ini);
        auto storeB = SettingsStore::AtFile(ini);
        EditorSettings a;
        EditorSettings b;
        LoadEditorSettings(*storeA, a);
        LoadEditorSettings(*storeB, b);
        a.SerialPortNumber = 3; // A chooses its port, and opens a file
        AddRecentFile(a, "/srv/a.410");
        QVERIFY(SaveEditorSettings(*storeA, a));
        AddRecentFile(b, "/srv/b.410"); // B opens another
        // B still has port 1 from its own start. Because a save writes only what that editor
        // changed, the 3 that A has just written is not overwritten.
        QVERIFY(SaveEditorSettings(*storeB, b));
        QCOMPARE(b.recentFiles[0], QStringLiteral("/srv/b.410"));
        // When B saves, the file lists a and then old. B's new file goes in front of both, which
        // gives b, a, old.
        QCOMPARE(b.recentFiles[1], QStringLiteral("/srv/a.410")); // A's file, merged in
        QCOMPARE(b.recentFiles[2], QStringLiteral("/srv/old.410"));
        QCOMPARE(b.SerialPortNumber, 1); // B's own run keeps its port ...
        EditorSettings later;
        LoadEditorSettings(*SettingsStore::AtFile(ini), later);
        QCOMPARE(later.SerialPortNumber, 3); // ... and A's choice stays in the file
        QCOMPARE(later.recentFiles[0], QStringLiteral("/srv/b.410"));
        QCOMPARE(later.recentFiles[1], QStringLiteral("/srv/a.410"));
        QCOMPARE(later.recentFiles[2], QStringLiteral("/srv/old.410"));
        // A writes again (its window moved): B's file stays at the head.
        QVERIFY(SaveEditorSettings(*storeA, a, nullptr, {{"WindowGeometry", "AQID"}}));
        // A opened nothing new this time. Its own list still began with a, so writing that list
        // back would have pushed b from the head; A takes over the file's order instead.
        QCOMPARE(a.recentFiles[0], QStringLiteral("/srv/b.410"));
        LoadEditorSettings(*SettingsStore::AtFile(ini), later);
        QCOMPARE(later.recentFiles[0], QStringLiteral("/srv/b.410"));
        QCOMPARE(later.SerialPortNumber, 3);
    }

    void settingsFileFarTooLarge()
    {
        // A settings file far larger than the editor ever writes is not read (a slow start
        // and much memory for nothing), said, and left as it is; settings live in memory.
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        // The settings stand at the very beginning and the rest is one long comment, so the
        // content itself is in order. Only the size can be the reason for not reading the 3.
        QByteArray huge = "[EDITOR]\nSerialPort=3\n";
        huge += QByteArray(256 * 1024, ';') + '\n'; // far more than the editor ever writes
        QVERIFY(WriteWholeFile(ini, huge, nullptr));
        {
            auto store = SettingsStore::AtFile(ini);
            QVERIFY2(store->problem().contains("far larger than the editor's settings ever are"),
                     qPrintable(store->problem()));
            QCOMPARE(store->value("EDITOR", "SerialPort"), QString());
            store->setValue("EDITOR", "SerialPort", "2");
            // The store goes on working for the run: a value that was set can be read again
            // although it will not reach the file.
            QCOMPARE(store->value("EDITOR", "SerialPort"), QStringLiteral("2"));
            QVERIFY(store->sync()); // in memory: nothing to write, not a failure
        }
        QCOMPARE(onDisk(ini), huge);
        // The largest size that is read.
        QByteArray largest = "[EDITOR]\nSerialPort=3\n";
        // The first two lines take 22 bytes, so 262121 semicolons and a line end bring the file to
        // exactly 262144 bytes. That much is still read, so a comparison that refused the limit
        // itself would fail here.
        largest += QByteArray(256 * 1024 - largest.size() - 1, ';') + '\n';
        QCOMPARE(largest.size(), 256 * 1024);
        QVERIFY(WriteWholeFile(ini, largest, nullptr));
        auto store = SettingsStore::AtFile(ini);
        QCOMPARE(store->problem(), QString());
        QCOMPARE(store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
    }

#ifdef Q_OS_LINUX
    void settingsOnAFullDisk()
    {
        // A disk with no room left: the settings file stays whole as it was, the write says
        // why, and what was set is written once there is room again.
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        const test::SmallDisk small(disk, "1m");
        if (!small.whyNot().isEmpty())
            QSKIP(qPrintable(small.whyNot()));
        const QString ini = disk + "/RPX410.ini";
        const QByteArray before = "[EDITOR]\nSerialPort=3\nFactoryUnlockNumber=7654321\n"
                                  "ShowTipsAtStartup=False\n";
        // Written while there is still room; only then is the disk filled.
        QVERIFY(WriteWholeFile(ini, before, nullptr));
        small.fill();
        auto store = SettingsStore::AtFile(ini);
        QCOMPARE(store->problem(), QString());
        store->setValue("EDITOR", "HoldFile1", "/srv/site.410");
        QString why;
        QVERIFY(!store->sync(&why));
        QVERIFY2(why.contains("No space left on device") && why.contains(ini), qPrintable(why));
        QCOMPARE(onDisk(ini), before);
        // The whole disk is listed, hidden files too. Besides the settings there should be only
        // the file that takes up the space.
        QStringList left = QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"RPX410.ini", "filler"})); // no temporary file left behind
        QVERIFY(small.makeRoom());
        // Nothing is set again before this call: the failed write must have left the change
        // waiting in the store.
        QVERIFY(store->sync(&why));
        QCOMPARE(SettingsStore::AtFile(ini)->value("EDITOR", "HoldFile1"),
                 QStringLiteral("/srv/site.410"));
        // A value that was in the file from the beginning, to show that the late write added to
        // the old contents and did not replace them.
        QCOMPARE(SettingsStore::AtFile(ini)->value("EDITOR", "FactoryUnlockNumber"),
                 QStringLiteral("7654321"));
    }
#endif
};

RPX_TEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
