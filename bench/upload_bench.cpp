// Uploads the factory defaults to the controller simulator through the real serial port
// control and pacer, on the serial line's own thread as the editor runs it, and prints how close
// the upload comes to the protocol's own timing and how long the window's event loop went
// unserviced meanwhile. Usage: upload_bench [path to rpx410-sim]
#include "base/pacer.h"
#include "base/uiservices.h"
#include "config/configuration.h"
#include "upload/serialport.h"
#include "upload/textscreen.h"
#include "upload/uploadlink.h"
#include "upload/wire.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <vector>

using namespace rpx;

namespace {

// Adds up the pauses the protocol asks for: the floor no upload can beat.
class MeasuringPacer : public Pacer {
public:
    void pause(int ms) override
    {
        floorMs += ms;
        inner.pause(ms);
    }
    void callAfter(int ms, QObject* context, std::function<void()> done) override
    {
        inner.callAfter(ms, context, std::move(done));
    }
    void cutPauseShort() override { inner.cutPauseShort(); }
    void clearCut() override { inner.clearCut(); }
    SystemPacer inner;
    qint64 floorMs = 0;
};

// Times every byte handed to the port.
class TimingPort : public SerialPortControl {
public:
    explicit TimingPort(SerialPortControl& inner) : inner_(inner) { clock.start(); }
    void setPortNumber(int n) override { inner_.setPortNumber(n); }
    void setSpeed(int s) override { inner_.setSpeed(s); }
    void setLineSetting(int s) override { inner_.setLineSetting(s); }
    int open() override { return inner_.open(); }
    int close() override { return inner_.close(); }
    void setControlLines(bool on) override { inner_.setControlLines(on); }
    void reset() override { inner_.reset(); }
    void write(int value) override
    {
        writes.push_back({clock.nsecsElapsed(), value & 0xFF});
        inner_.write(value);
    }
    int read() override { return inner_.read(); }
    int readWithin(int ms) override { return inner_.readWithin(ms); }
    QString device() const override { return inner_.device(); }
    QString lastError() const override { return inner_.lastError(); }
    struct Write {
        qint64 ns;
        int byte;
    };
    std::vector<Write> writes;
    QElapsedTimer clock;

private:
    SerialPortControl& inner_;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString simPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RPX410_SIM);
    QProcess sim;
    sim.start(simPath, {});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "upload_bench: the simulator did not start\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    Configuration config;
    config.LoadDefaults();
    SystemSerialPortControl real;
    TimingPort port(real);
    MeasuringPacer pacer;
    TextScreen screen;
    int portNumber = 1;
    UploadLink link(port, pacer, screen, portNumber);
    Wire wire;

    // A 1 ms timer: the longest time between its ticks is the longest the event loop (and
    // with it the window) went unserviced.
    QElapsedTimer loopClock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer watchdog;
    watchdog.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = loopClock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    loopClock.start();
    watchdog.start(1);

    QElapsedTimer total;
    total.start();
    UploadOutcome outcome = UploadOutcome::Busy;
    double totalMs = 0;
    wire.run(
        LineWork::Upload,
        [&] {
            outcome =
                link.UploadConfiguration(config.ControllerData, SameDeviceForEveryPort(device));
            totalMs = double(total.nsecsElapsed()) / 1e6;
        },
        [&] { app.quit(); });
    app.exec();
    watchdog.stop();

    // Gaps between bytes within packets, as sent: from STX to ETX of each packet.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < port.writes.size(); ++i) {
        const std::size_t inPacket = (i - 1) % 36; // write 0 is the SOH
        if (inPacket != 0)
            gaps.push_back(double(port.writes[i].ns - port.writes[i - 1].ns) / 1e6);
    }
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        for (std::size_t i = 0; i < gaps.size(); ++i)
            if (gaps[i] > 25)
                std::printf("long gap %.2f ms at byte %zu of the packets\n", gaps[i], i);
    }
    std::sort(gaps.begin(), gaps.end());

    sim.waitForReadyRead(1500);
    QByteArray simLog = sim.readAllStandardOutput();
    sim.terminate();
    sim.waitForFinished(3000);
    simLog += sim.readAllStandardOutput();
    QByteArray simGaps = "(no complete upload seen)";
    for (const QByteArray& line : simLog.split('\n')) {
        if (line.startsWith("upload complete"))
            simGaps = line.mid(line.indexOf("gaps"));
    }

    std::printf("outcome                         %s\n",
                outcome == UploadOutcome::Completed ? "completed" : "FAILED");
    std::printf("bytes written                   %zu\n", port.writes.size());
    std::printf("total time                      %.1f ms\n", totalMs);
    std::printf("protocol floor (sum of pauses)  %lld ms\n", static_cast<long long>(pacer.floorMs));
    std::printf("ratio total / floor             %.4f\n", totalMs / double(pacer.floorMs));
    if (!gaps.empty()) {
        std::printf("gap within packets, sent: min   %.2f ms\n", gaps.front());
        std::printf("gap within packets, sent: median %.2f ms\n", gaps[gaps.size() / 2]);
        std::printf("gap within packets, sent: max   %.2f ms\n", gaps.back());
    }
    std::printf("gap within packets, received    %s\n", simGaps.constData());
    std::printf("longest event-loop stall        %.2f ms\n", double(longestStall) / 1e6);

    // The port search over four ports on which nothing answers: every port opens, takes the
    // probe and stays silent, so the search waits out every pause.
    std::vector<std::unique_ptr<QProcess>> silent;
    QStringList devices;
    for (int p = 0; p < 4; ++p) {
        auto quiet = std::make_unique<QProcess>();
        quiet->start(simPath, {QStringLiteral("--silent")});
        if (!quiet->waitForReadyRead(5000)) {
            std::fprintf(stderr, "upload_bench: a silent simulator did not start\n");
            return 1;
        }
        devices << QString::fromLocal8Bit(quiet->readLine()).trimmed();
        silent.push_back(std::move(quiet));
    }
    SystemSerialPortControl searched;
    PortDevices searchedDevices;
    for (int n = 0; n < int(searchedDevices.size()); ++n)
        searchedDevices[size_t(n)] = devices.value(n);
    MeasuringPacer searchPacer;
    TextScreen searchScreen;
    int searchedPort = 1;
    UploadLink finder(searched, searchPacer, searchScreen, searchedPort);
    QElapsedTimer search;
    search.start();
    const int found = finder.FindSerialPort(searchedDevices, {});
    const double searchMs = double(search.nsecsElapsed()) / 1e6;
    for (auto& quiet : silent) {
        quiet->terminate();
        quiet->waitForFinished(3000);
    }
    std::printf("port search, 4 silent ports     %s\n",
                found < 0 ? "nothing found, as expected" : "FOUND A PORT");
    std::printf("port search time                %.1f ms\n", searchMs);
    std::printf("port search floor (pauses)      %lld ms\n",
                static_cast<long long>(searchPacer.floorMs));
    std::printf("ratio search / floor            %.4f\n", searchMs / double(searchPacer.floorMs));
    return outcome == UploadOutcome::Completed && found < 0 ? 0 : 1;
}
