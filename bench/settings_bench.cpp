// The settings store on the largest file it reads (256 KiB of short keys, as a hand-made or
// damaged file may be): the time to read it at start and to write one change into it, against
// the time QSettings takes for the same, and for a file a hundred times smaller, so that a
// reader that grows faster than the file shows at once.
#include "base/diskfile.h"
#include "config/settingsstore.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

using namespace rpx;

namespace {

QByteArray ShortKeys(qint64 size)
{
    QByteArray ini = "[EDITOR]\nSerialPort=3\n";
    for (int k = 0; ini.size() < size - 16; ++k)
        ini += "k" + QByteArray::number(k) + "=v\n";
    return ini;
}

// The median of runs of f, in milliseconds.
template <typename F> double MedianMs(int runs, F f)
{
    QList<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer clock;
        clock.start();
        f();
        times << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-10s %8s %12s %12s %14s\n", "file", "keys", "store read", "store write",
                "QSettings read");
    for (const qint64 size :
         {SettingsStore::kLargestFile / 100, SettingsStore::kLargestFile - 64}) {
        const QString ini = dir.filePath(QStringLiteral("RPX410-%1.ini").arg(size));
        const QByteArray bytes = ShortKeys(size);
        if (!WriteWholeFile(ini, bytes, nullptr))
            return 1;
        qsizetype keys = 0;
        const double read = MedianMs(5, [&] { (void)SettingsStore::AtFile(ini); });
        int port = 2;
        const double write = MedianMs(5, [&] {
            auto store = SettingsStore::AtFile(ini);
            store->setValue(kEditorSection, QStringLiteral("SerialPort"), QString::number(port++));
            store->sync();
        });
        const double qt = MedianMs(5, [&] {
            QSettings settings(ini, QSettings::IniFormat);
            keys = settings.allKeys().size();
        });
        std::printf("%7lld KiB %8lld %9.1f ms %9.1f ms %11.1f ms\n", size / 1024,
                    static_cast<long long>(keys), read, write, qt);
    }
    return 0;
}
