#include "settingsstore.h"

#include "base/diskfile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

// Why a settings file (or the folder it is in) could be changed by someone else: it belongs to
// another user, or others may write it. Such a file could point the serial port at another
// user's terminal or give the defaults another user's unlock number.
QString NotTheUsersAlone(const QString& path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            return QStringLiteral("is in the folder %1, which belongs to another user").arg(folder);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return QStringLiteral("is in the folder %1, which other users may write").arg(folder);
    }
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            return QStringLiteral("belongs to another user");
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return QStringLiteral("may be written by other users (mode %1)")
                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
#else
    Q_UNUSED(path)
#endif
    return {};
}

// Why the settings file at path may not be read or written, or empty when it may: a pipe would
// block the program for ever (QSettings reads its file as it is made), a folder would silently
// keep nothing, and another user's link would be written through.
QString Unusable(const QString& path)
{
    QString why = NotARegularFile(path);
    if (why.isEmpty())
        why = RefusedLink(path);
    if (why.isEmpty())
        why = NotTheUsersAlone(path);
    if (why.isEmpty())
        return {};
    return QStringLiteral("%1 %2").arg(path,
                                       why.startsWith(QLatin1String("it ")) ? why.mid(3) : why);
}

// Where the user's INI file of an application is kept (where QSettings keeps it too).
QString UserIniFile(const QString& application)
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(base + QLatin1Char('/') + application + QLatin1Char('/') + application +
                           QStringLiteral(".ini"));
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseInsensitive; // as QSettings reads INI files there
#else
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseSensitive;
#endif

// What QSettings passes over before a line: a vertical tab or a form feed begins one (a
// header after it is no header).
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsHexDigit(char c);

// A key's or a section's name as QSettings reads it from a line: "%XX" and "%UXXXX" are the
// characters of those codes, a backslash is "/"; anything else stays (as UTF-8).
QString UnescapedName(QByteArrayView text)
{
    QString name;
    QByteArray run; // bytes as they are, decoded together
    auto flush = [&] {
        name += QString::fromUtf8(run);
        run.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char c = text[i];
        if (c == '\\') {
            run += '/';
            ++i;
            continue;
        }
        if (c != '%' || i + 1 >= n) {
            run += c;
            ++i;
            continue;
        }
        const bool wide = text[i + 1] == 'U';
        const qsizetype first = i + 1 + (wide ? 1 : 0);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = first + digits <= n;
        for (qsizetype k = first; ok && k < first + digits; ++k)
            ok = IsHexDigit(text[k]);
        if (!ok) {
            run += '%';
            ++i;
            continue;
        }
        flush();
        name += QChar(
            char16_t(QByteArray(text.sliced(first, digits).data(), digits).toUInt(nullptr, 16)));
        i = first + digits;
    }
    flush();
    return name;
}

// A key's or a section's name as QSettings writes it: letters, digits, "_", "-" and "." as
// they are, "/" as a backslash, any other character as "%XX" or "%UXXXX".
QByteArray EscapedName(const QString& name)
{
    QByteArray out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/')
            out += '\\';
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                 u == u'_' || u == u'-' || u == u'.')
            out += char(u);
        else if (u <= 0xFF)
            out += '%' + QByteArray::number(int(u), 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(int(u), 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

// One logical line of an INI file, as QSettings divides them: a line break inside quotes or
// after a backslash continues the line, and ";" outside quotes ends it (the rest is a comment).
struct IniLine {
    qsizetype start = 0;   // its first character (past leading blanks)
    qsizetype end = 0;     // past its last character, before the line break or comment
    qsizetype equals = -1; // the "=" between key and value, or -1
    qsizetype keyEnd = 0;  // past the key as it is spelled
    QString section;       // the section it is in (a header: the one it begins)
    QString key;           // the key, for a key line
    bool header = false;
    bool unreadable = false;
};

// The length of the UTF-8 byte-order mark data begins with (Notepad writes one), which
// QSettings skips; 0 when there is none.
qsizetype ByteOrderMark(const QByteArray& data)
{
    return data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QList<IniLine> IniLines(const QByteArray& data)
{
    QList<IniLine> lines;
    const qsizetype n = data.size();
    qsizetype pos = ByteOrderMark(data);
    QString section;
    while (pos < n) {
        while (pos < n && IsBlank(data[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (data[pos] == ';') { // a comment, to the end of its line
            while (pos < n && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
            continue;
        }
        IniLine line;
        line.start = pos;
        bool quoted = false;
        qsizetype i = pos;
        while (i < n) {
            const char c = data[i++];
            if (c == '=' && !quoted && line.equals < 0) {
                line.equals = i - 1;
            } else if ((c == '\n' || c == '\r' || c == ';') && !quoted) {
                --i; // the line's end, or a comment after its value
                break;
            } else if (c == '\\' && i < n) {
                const char next = data[i++];
                if (i < n &&
                    ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            } else if (c == '"') {
                quoted = !quoted;
            }
        }
        line.end = i;
        pos = i;
        if (data[line.start] == '[') {
            line.header = true;
            const qsizetype close = data.indexOf(']', line.start);
            line.unreadable = close < 0 || close >= line.end;
            const QByteArray raw =
                data.mid(line.start + 1, (line.unreadable ? line.end : close) - line.start - 1)
                    .trimmed();
            // "[General]" in any case is the keys of no section; "[]" gives QSettings keys it
            // cannot read back ("/Key"), which no key of the program's can be.
            const QString name = UnescapedName(raw);
            section = raw.compare("General", Qt::CaseInsensitive) == 0 ? QString()
                      : name.isEmpty()                                 ? QStringLiteral("/")
                                                                       : name;
            line.section = section;
        } else if (line.equals < 0) {
            line.section = section;
            line.unreadable = true;
        } else {
            line.section = section;
            const QByteArray spelled = data.mid(line.start, line.equals - line.start).trimmed();
            line.key = UnescapedName(spelled);
            line.keyEnd = line.start + spelled.size();
            line.unreadable = line.key.isEmpty();
        }
        lines.append(line);
    }
    return lines;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A value as QSettings reads it: blanks around it dropped, quotes and backslash escapes undone,
// "@@" for a leading "@"; a list (commas outside quotes) is read as its one item, or as nothing.
QString IniValue(QByteArrayView text)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                       {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                       {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString result;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QStringList items;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype keep = 0; // what an escape made is never dropped as a trailing blank
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    auto chopBlanks = [&] {
        while (result.size() > keep &&
               (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char('\t')))
            result.chop(1);
    };
    skipBlanks();
    while (i < n) {
        const char c = text[i];
        if (c == '\\') {
            if (++i >= n)
                break;
            const char e = text[i++];
            bool named = false;
            for (const auto& escape : kEscapes) {
                if (e == escape[0]) {
                    result += QLatin1Char(escape[1]);
                    named = true;
                    break;
                }
            }
            if (!named && e == 'x') {
                char16_t code = 0;
                bool any = false;
                while (i < n && IsHexDigit(text[i])) {
                    code = char16_t(code * 16 + QByteArray(1, text[i]).toUInt(nullptr, 16));
                    any = true;
                    ++i;
                }
                if (any)
                    result += QChar(code);
            } else if (!named && e >= '0' && e <= '7') {
                char16_t code = char16_t(e - '0');
                while (i < n && text[i] >= '0' && text[i] <= '7')
                    code = char16_t(code * 8 + (text[i++] - '0'));
                result += QChar(code);
            } else if (!named && (e == '\n' || e == '\r')) {
                if (i < n && (text[i] == '\n' || text[i] == '\r') && text[i] != e)
                    ++i;
            }
            keep = result.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks();
            items << result;
            result.clear();
            keep = 0;
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < n && text[j] != '\\' && text[j] != '"' && text[j] != ',')
                ++j;
            // One decoder for the whole value, as QSettings decodes it: a sequence cut by an
            // escape or a quote goes on after it, and one left unfinished at the end is dropped.
            result += utf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopBlanks();
    if (!items.isEmpty()) {
        items << result;
        return {}; // a list: no text of the program's
    }
    if (result.startsWith(QLatin1String("@@")))
        return result.mid(1);
    // Bytes as QSettings gives them: each character's Latin-1 byte ("?" beyond it).
    if (result.startsWith(QLatin1String("@ByteArray(")) && result.endsWith(QLatin1Char(')')))
        return QString::fromLatin1(result.mid(11).chopped(1).toLatin1());
    if (result.startsWith(QLatin1Char('@')) && result.endsWith(QLatin1Char(')')))
        return {}; // another type of Qt's, none of the program's
    return result;
}

// A value as a line of the file holds it: as it is where QSettings would read it back so, else
// in quotes with backslash escapes (a blank at either end, a quote, a backslash, a comma, a
// semicolon, a line break or another control character), "@@" for a leading "@".
QByteArray IniText(const QString& value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    const bool plain =
        !text.isEmpty() && text.front() != QLatin1Char(' ') && text.front() != QLatin1Char('\t') &&
        text.back() != QLatin1Char(' ') && text.back() != QLatin1Char('\t') &&
        std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"') ||
                   c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';');
        });
    if (plain || text.isEmpty())
        return text.toUtf8();
    QByteArray out = "\"";
    bool hexFollows = false; // a hex digit right after a \x escape would join it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (hexFollows && c < 0x80 && IsHexDigit(char(c))) {
            out += "\\x" + QByteArray::number(int(c), 16);
            continue;
        }
        hexFollows = false;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x" + QByteArray::number(int(c), 16);
                hexFollows = true;
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(QChar(c)).toUtf8();
            }
        }
    }
    return out + '"';
}

QString FullKey(const QString& section, const QString& key)
{
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

// A key as keys are told apart: as it is, or on Windows in one case.
QString Folded(const QString& key)
{
    return kKeyCase == Qt::CaseSensitive ? key : key.toCaseFolded();
}

} // namespace

QMap<QString, QString> ReadIniValues(const QByteArray& data, bool* formatError)
{
    QMap<QString, QString> values;
    QHash<QString, QString> spelled; // a key as told apart: its spelling in values
    bool unreadable = false;
    for (const IniLine& line : IniLines(data)) {
        unreadable = unreadable || line.unreadable;
        if (line.header || line.unreadable)
            continue;
        const QString key = FullKey(line.section, line.key);
        // QSettings keeps the last of a key written twice, and on Windows any case of it.
        QString& before = spelled[Folded(key)];
        if (!before.isNull())
            values.remove(before);
        before = key;
        values.insert(key, IniValue(QByteArrayView(data).sliced(line.equals + 1,
                                                                line.end - line.equals - 1)));
    }
    if (formatError)
        *formatError = unreadable;
    return values;
}

QByteArray WithIniValues(const QByteArray& data, const QMap<QString, QString>& values)
{
    // New lines end as the file's own do (a file edited on Windows may end them in CR LF).
    const QByteArray lineEnd =
        data.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    const QList<IniLine> lines = IniLines(data);
    struct Edit {
        qsizetype start;
        qsizetype end;
        QByteArray text;
    };
    QList<Edit> edits;                   // in the order of the file, none overlapping
    QMap<QString, QByteArray> added;     // section: the lines of keys it does not have yet
    QMap<QString, qsizetype> sectionEnd; // past the last line of each section's first part
    QMap<QString, QString> left = values;
    // A line removed takes its line break with it.
    auto lineBreakAfter = [&data](qsizetype end) {
        qsizetype e = end;
        while (e < data.size() && data[e] != '\n' && data[e] != '\r')
            ++e; // a comment after it
        if (e < data.size() && data[e] == '\r')
            ++e;
        if (e < data.size() && data[e] == '\n')
            ++e;
        return e;
    };
    QHash<QString, QString> wanted; // a key as told apart: its spelling in values
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        wanted.insert(Folded(it.key()), it.key());
    QString current;
    bool firstPart = true;
    QSet<QString> seen;
    for (const IniLine& line : lines) {
        if (line.header) {
            firstPart = !seen.contains(line.section);
            current = line.section;
        }
        if (firstPart) {
            seen.insert(current);
            sectionEnd[current] = lineBreakAfter(line.end);
        }
        if (line.unreadable) {
            edits.append({line.start, lineBreakAfter(line.end), {}});
            continue;
        }
        if (line.header)
            continue;
        const QString match = wanted.value(Folded(FullKey(line.section, line.key)));
        if (match.isEmpty())
            continue;
        const qsizetype keyEnd = line.keyEnd;
        if (left.contains(match)) {
            // The key as it was spelled, its new value; a comment after it goes.
            const QByteArray text =
                data.mid(line.start, keyEnd - line.start) + '=' + IniText(left.take(match));
            qsizetype end = line.end;
            while (end < data.size() && data[end] != '\n' && data[end] != '\r')
                ++end;
            edits.append({line.start, end, text});
        } else {
            edits.append({line.start, lineBreakAfter(line.end), {}}); // the same key again
        }
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        added[section] += EscapedName(key) + '=' + IniText(it.value()) + lineEnd;
    }
    QByteArray out = data;
    QByteArray appended;
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        if (sectionEnd.contains(it.key())) {
            qsizetype at = sectionEnd.value(it.key());
            QByteArray text = it.value();
            if (at > 0 && data[at - 1] != '\n' && data[at - 1] != '\r')
                text.prepend(lineEnd);
            edits.append({at, at, text});
        } else if (it.key().isEmpty()) {
            // Keys of no section come before the first one (after a byte-order mark).
            const qsizetype at = ByteOrderMark(data);
            edits.prepend({at, at, it.value()});
        } else {
            appended += '[' + EscapedName(it.key()) + ']' + lineEnd + it.value();
        }
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.start < b.start; });
    for (qsizetype k = edits.size() - 1; k >= 0; --k)
        out.replace(edits[k].start, edits[k].end - edits[k].start, edits[k].text);
    if (!appended.isEmpty()) {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += lineEnd;
        if (!out.isEmpty())
            out += lineEnd;
        out += appended;
    }
    return out;
}

SettingsStore::SettingsStore(const QString& application)
{
    fileName_ = UserIniFile(application);
    readNow();
}

SettingsStore::SettingsStore(FromFile, const QString& path) : fileName_(path)
{
    readNow();
}

std::optional<QByteArray> SettingsStore::fileBytes(QString* why) const
{
    if (!PathExists(fileName_))
        return QByteArray();
    QFile file;
    QString problem;
    if (!OpenRegularFile(file, fileName_, &problem)) {
        if (why)
            *why = QStringLiteral("%1 cannot be read: %2").arg(ShownPath(fileName_), problem);
        return std::nullopt;
    }
    if (file.size() > kLargestFile) {
        if (why)
            *why = QStringLiteral("%1 is %2 KiB, far larger than the editor's settings ever are; "
                                  "it is not read")
                       .arg(ShownPath(fileName_))
                       .arg(file.size() / 1024);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile) {
        if (why)
            *why = QStringLiteral("%1 is far larger than the editor's settings ever are; it is "
                                  "not read")
                       .arg(ShownPath(fileName_));
        return std::nullopt;
    }
    return bytes;
}

void SettingsStore::readNow()
{
    // Looked at before anything is read: a pipe would block the program for ever, a folder
    // would silently keep nothing, another user's link would be written through.
    if (fileName_.isEmpty())
        return; // no place for settings: they live in memory
    problem_ = Unusable(fileName_);
    if (!problem_.isEmpty())
        return;
    QString why;
    const std::optional<QByteArray> bytes = fileBytes(&why);
    if (!bytes) {
        problem_ = why;
        return;
    }
    usable_ = true;
    // What a write killed between writing and renaming left beside the file (the writer's own
    // temporary files, untouched for a minute) goes.
    RemoveWriteLeftovers(fileName_, 60);
    values_ = ReadIniValues(*bytes, &formatError_);
    known_ = values_;
}

std::unique_ptr<SettingsStore> SettingsStore::AtFile(const QString& path)
{
    return std::unique_ptr<SettingsStore>(new SettingsStore(FromFile{}, path));
}

SettingsStore::~SettingsStore()
{
    sync(); // what is still to be written, as the store ends (a failure was said at a sync)
}

void SettingsStore::onOwnThread() const
{
    Q_ASSERT_X(std::this_thread::get_id() == ownThread_, "SettingsStore",
               "the settings are read or changed on a thread that is not theirs");
}

QString SettingsStore::value(const QString& section, const QString& key,
                             const QString& fallback) const
{
    onOwnThread();
    return values_.value(FullKey(section, key), fallback);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    onOwnThread();
    return values_.contains(FullKey(section, key));
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    onOwnThread();
    const QString name = FullKey(section, key);
    values_.insert(name, value);
    const auto known = known_.constFind(name);
    if (known != known_.cend() && *known == value)
        return; // what this store knows already: a value another editor wrote stays
    known_.insert(name, value);
    pending_.insert(name);
}

void SettingsStore::setMergedValue(const QString& section, const QString& key, const QString& value)
{
    onOwnThread();
    const QString name = FullKey(section, key);
    values_.insert(name, value);
    known_.insert(name, value);
    pending_.insert(name);
}

bool SettingsStore::sync(QString* why)
{
    return update({}, why);
}

bool SettingsStore::update(const std::function<void(SettingsStore&)>& change, QString* why)
{
    onOwnThread();
    if (!usable_) {
        if (change)
            change(*this); // in memory, as every value of this run
        return true;
    }
    if (pending_.isEmpty() && !change)
        return true; // nothing of this editor's to write
    const QFileInfo info(fileName_);
    QDir().mkpath(info.absolutePath());
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The lock QSettings takes too, so that two editors (of this version or an earlier one)
    // write one after the other. What stands at its name is looked at before Qt opens it: a
    // named pipe would block the window for ever, and a folder or a link would have it wait
    // and then give up. Nothing is ever written without the lock: the values then stay to be
    // written at the next change, and the write says why.
    const QString lockName = fileName_ + QStringLiteral(".lock");
    if (const QString unusable = NotOwnFile(lockName); !unusable.isEmpty())
        return fail(
            QStringLiteral("%1 cannot be written: its lock %2 %3")
                .arg(ShownPath(fileName_), ShownPath(lockName),
                     unusable.startsWith(QLatin1String("it ")) ? unusable.mid(3) : unusable));
    QLockFile lock(lockName);
    // A lock that cannot be made at all (a full disk, a folder that cannot be written) means
    // the file cannot be written either: the write is tried, and its failure says the system's
    // reason.
    if (!lock.tryLock(kLockWaitMs) && lock.error() == QLockFile::LockFailedError)
        return fail(QStringLiteral("%1 was not written: another editor held its lock %2 for %3 s; "
                                   "the changes are written at the next one")
                        .arg(ShownPath(fileName_), ShownPath(lockName))
                        .arg(kLockWaitMs / 1000));
    if (const QString unusable = Unusable(fileName_); !unusable.isEmpty())
        return fail(unusable);
    QString problem;
    const std::optional<QByteArray> before = fileBytes(&problem);
    if (!before)
        return fail(problem);
    // The file's values now, with this store's own on top. A key of this run's that the file no
    // longer holds (the file removed or emptied by hand) is written again.
    QMap<QString, QString> values = ReadIniValues(*before);
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
        if (!values.contains(it.key()))
            pending_.insert(it.key());
    }
    for (const QString& name : std::as_const(pending_))
        values.insert(name, values_.value(name));
    values_ = values;
    if (change)
        change(*this);
    QMap<QString, QString> changes;
    for (const QString& name : std::as_const(pending_))
        changes.insert(name, values_.value(name));
    if (changes.isEmpty())
        return true;
    QByteArray after = WithIniValues(*before, changes);
    // What is written reads back as written: a line the owner left open (a quote never closed)
    // would take in the keys added after it. The file is then written anew from its values,
    // as QSettings writes it.
    auto readsBack = [&changes](const QByteArray& bytes) {
        QHash<QString, QString> back;
        const QMap<QString, QString> read = ReadIniValues(bytes);
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            back.insert(Folded(it.key()), it.value());
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const auto found = back.constFind(Folded(it.key()));
            if (found == back.cend() || *found != it.value())
                return false;
        }
        return true;
    };
    if (!readsBack(after)) {
        after = WithIniValues(ByteOrderMark(*before) ? QByteArray("\xEF\xBB\xBF") : QByteArray(),
                              values_);
        if (!readsBack(after))
            return fail(QStringLiteral("%1 was not written: the values would not read back as "
                                       "they were written")
                            .arg(ShownPath(fileName_)));
    }
    if (!WriteWholeFile(fileName_, after, &problem,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(ShownPath(fileName_), problem));
    pending_.clear();
    return true;
}

QString SettingsStore::fileName() const
{
    return fileName_;
}

bool SettingsStore::hasFormatError() const
{
    return formatError_;
}

QString SettingsStore::keepCopyAside() const
{
    if (!usable_)
        return {};
    const std::optional<QByteArray> bytes = fileBytes(nullptr);
    QString copy = fileName() + QStringLiteral(".bad");
    if (!bytes ||
        !WriteWholeFile(copy, *bytes, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    return copy;
}

} // namespace rpx
