#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace rpx {

// While it lives, Ctrl+C (SIGINT), SIGTERM and SIGHUP (on Windows the console's Ctrl+C,
// Ctrl+Break and close) do not kill the program: stop is called on a thread of its own, and
// again every 20 ms until this object ends (a signal that came just before the work began is
// not lost), and interrupted() says so. The old handlers come back afterwards.
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::function<void()> stop);
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

    [[nodiscard]] bool interrupted() const { return interrupted_; }

private:
    void watch();

    std::function<void()> stop_;
    std::atomic<bool> interrupted_ = false;
    std::atomic<bool> ending_ = false;
    std::thread watcher_;
};

// The exit status of a program ended by Ctrl+C, as shells give it (128 + SIGINT).
inline constexpr int kInterruptedStatus = 130;

} // namespace rpx
