#pragma once
// Configuration files for tests, written here byte by byte (not by the program's writer), so
// that a test of the reader or of a program does not lean on the code it tests.

#include "config/configuration.h"

#include <initializer_list>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <utility>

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

} // namespace rpx::test
