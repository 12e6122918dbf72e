#include "pacer.h"

#include <chrono>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>
#include <utility>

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
    cut_ = false;
    if (ms > kPreciseTailMs) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms - kPreciseTailMs);
        QEventLoop* outer = std::exchange(pauseLoop_, &loop);
        loop.exec();
        pauseLoop_ = outer;
        QCoreApplication::processEvents();
    }
    if (!std::exchange(cut_, false))
        std::this_thread::sleep_until(deadline);
}

void EventLoopPacer::cutPauseShort()
{
    if (pauseLoop_) {
        cut_ = true;
        pauseLoop_->quit();
    }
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
