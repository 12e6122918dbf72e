#include "configfile.h"

#include "base/diskfile.h"
#include "base/errors.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace rpx {

namespace {

FileResult Failure(int number, QString reason)
{
    return FileResult{false, number, std::move(reason), 0, {}};
}

FileResult TooLong()
{
    return Failure(err::Overflow, QStringLiteral("the file is longer than 32767 bytes"));
}

} // namespace

FileResult ReadConfigFile(QIODevice& device, Entries& data)
{
    if (!device.isReadable())
        return Failure(err::None, QStringLiteral("the file is not open for reading"));

    if (!device.isSequential() && device.size() > kMaxConfigFileSize)
        return TooLong();
    // Reading one byte more than the limit tells a file that is too long from one that fits.
    QByteArray bytes(kMaxConfigFileSize + 1, '\0');
    qint64 total = 0;
    while (total < bytes.size()) {
        const qint64 n = device.read(bytes.data() + total, bytes.size() - total);
        if (n < 0)
            return Failure(err::None, device.errorString().isEmpty()
                                          ? QStringLiteral("the file could not be read")
                                          : device.errorString());
        if (n == 0)
            break;
        total += n;
    }
    if (total > kMaxConfigFileSize)
        return TooLong();
    bytes.truncate(total);

    // Read into a copy; the caller's entries change only when every line was accepted.
    Entries result = data;
    qsizetype start = 0;
    int line = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        qsizetype len = end - start;
        if (end < bytes.size() && len > 0 && bytes.at(end - 1) == '\r')
            --len;
        if (line >= kMaxConfigLines)
            return Failure(err::None, QStringLiteral("the file has more than 101 lines"));
        QByteArray text = bytes.mid(start, len);
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0)
            text = text.mid(eq + 1);
        result[static_cast<std::size_t>(line)] = QString::fromLatin1(text);
        ++line;
        start = next;
    }
    data = std::move(result);
    return FileResult{
        true, err::None, {}, line, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

FileResult ReadConfigFile(const QString& path, Entries& data)
{
    if (path.contains(QChar(0)))
        return Failure(err::None, kNulInName); // it would name another file, or none
    if (!PathExists(path))
        return Failure(err::FileNotFound, QStringLiteral("the file does not exist"));
    // A pipe, socket, device or folder is refused before it is opened: a pipe would block.
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return Failure(err::None, kind);
    QFile file;
    QString why;
    if (!OpenRegularFile(file, path, &why))
        return Failure(err::None, why);
    if (file.size() > kMaxConfigFileSize)
        return TooLong();
    return ReadConfigFile(file, data);
}

QByteArray FileDigest(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path, nullptr))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

bool HasConfigExtension(const QString& name)
{
    return name.endsWith(QLatin1String(".410"), Qt::CaseSensitive);
}

FileResult WriteConfigFile(QIODevice& device, const Entries& data)
{
    if (!device.isWritable())
        return Failure(err::None, QStringLiteral("the file is not open for writing"));
    QByteArray bytes;
    for (std::size_t i = 0; i < kConfigEntries; ++i) {
        // The reader keeps the text after a line's first "="; a value that holds one is
        // written after a leading "=" so that it reads back unchanged.
        const QByteArray value = data[i].toLatin1();
        if (value.contains('='))
            bytes += '=';
        bytes += value;
        bytes += "\r\n";
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return Failure(err::None, device.errorString().isEmpty()
                                          ? QStringLiteral("the data could not be written")
                                          : device.errorString());
        written += n;
    }
    return FileResult{
        true, err::None, {}, 0, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

FileResult WriteConfigFile(const QString& path, const Entries& data)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    FileResult result = WriteConfigFile(bytes, data);
    if (!result.ok)
        return result;
    // Whole or not at all, never through a link another user planted.
    QString why;
    if (!WriteWholeFile(path, bytes.data(), &why))
        return Failure(err::None, why);
    return result;
}

} // namespace rpx
