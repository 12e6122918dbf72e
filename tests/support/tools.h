#pragma once
// The project's programs as real processes: rpx410 and the controller simulator.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace rpx::test {

// The path of one of the project's programs in the build folder.
inline QString Tool(const char* name)
{
    return QStringLiteral(RPX410_BIN_DIR) + QLatin1Char('/') + QLatin1String(name);
}

// A running rpx410-sim and the device it offers (empty when it did not start).
struct Simulator {
    QProcess process;
    QString device;
    explicit Simulator(const QStringList& args)
    {
        process.start(Tool("rpx410-sim"), args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            device = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Simulator()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
    // What the simulator printed since the last call.
    QByteArray log()
    {
        process.waitForReadyRead(100);
        return process.readAllStandardOutput();
    }
};

} // namespace rpx::test
