#pragma once
// Configuration files for tests, written here byte by byte (not by the program's writer), so
// that a test of the reader or of a program does not lean on the code it tests.

#include "config/configuration.h"

#include <initializer_list>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <utility>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx::test {

// The factory defaults with some entries changed.
inline Entries Defaults(std::initializer_list<std::pair<int, QString>> changes = {})
{
    Configuration c;
    c.LoadDefaults();
    for (const auto& [entry, value] : changes)
        c.ControllerData[std::size_t(entry)] = value;
    return c.ControllerData;
}

// The bytes of a .410 file holding entries 0 to 47: one line each, ending in CR LF.
inline QByteArray FileBytes(const Entries& data)
{
    QByteArray out;
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        out += data[i].toLatin1() + "\r\n";
    return out;
}

// Writes a .410 file of data at path and gives the path back.
inline QString WriteConfig(const QString& path, const Entries& data = Defaults())
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(FileBytes(data));
    return path;
}

#ifdef Q_OS_UNIX
// Writes a .410 file of data under a name given by its own bytes (one that is not UTF-8, which
// Qt's file classes cannot reach), with mode; true when it was written whole.
inline bool WriteConfigNamed(const QByteArray& name, const Entries& data = Defaults(),
                             mode_t mode = 0644)
{
    const QByteArray bytes = FileBytes(data);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const bool whole =
        ::fchmod(fd, mode) == 0 &&
        ::write(fd, bytes.constData(), std::size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && whole;
}
#endif

} // namespace rpx::test
