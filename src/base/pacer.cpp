#include "pacer.h"

#include <chrono>
#include <QTimer>
#include <utility>
#ifdef _WIN32
#include <windows.h>

#include <timeapi.h>
#endif

namespace rpx {

long long Pacer::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SystemPacer::SystemPacer()
{
#ifdef _WIN32
    // Windows wakes a waiting thread at its timer's tick, 15.6 ms by default: a 20 ms pause
    // would last 31 ms. A 1 ms tick while the program runs keeps the pauses whole.
    timeBeginPeriod(1);
#endif
}

SystemPacer::~SystemPacer()
{
#ifdef _WIN32
    timeEndPeriod(1);
#endif
}

void SystemPacer::pause(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, deadline, [this] { return cut_; });
}

void SystemPacer::cutPauseShort()
{
    {
        const std::lock_guard lock(mutex_);
        cut_ = true;
    }
    wake_.notify_all();
}

void SystemPacer::clearCut()
{
    const std::lock_guard lock(mutex_);
    cut_ = false;
}

void SystemPacer::callAfter(int ms, QObject* context, std::function<void()> done)
{
    QTimer::singleShot(ms, context, std::move(done));
}

} // namespace rpx
