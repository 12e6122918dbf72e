#include "pacer.h"

#include <chrono>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>

namespace rpx {

namespace {
// The event loop's timers wake up to a millisecond late; the last stretch of a pause is
// slept out precisely instead.
constexpr int kPreciseTailMs = 2;
} // namespace

void EventLoopPacer::pause(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (ms > kPreciseTailMs) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms - kPreciseTailMs);
        loop.exec();
        QCoreApplication::processEvents();
    }
    std::this_thread::sleep_until(deadline);
}

void EventLoopPacer::processEvents()
{
    QCoreApplication::processEvents();
}

void EventLoopPacer::callAfter(int ms, QObject* context, std::function<void()> done)
{
    QTimer::singleShot(ms, context, std::move(done));
}

} // namespace rpx
