#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

namespace rpx {

// The program's clock: the pauses of the wire's straight-line work (the upload, the port search,
// the cable test), which runs on a thread of its own, and every delay a window waits for (the
// arming of the keypad and the word dialog), which runs from the window's event loop. Tests put
// a virtual clock in its place.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Waits ms milliseconds from now on the calling thread (the wire's, never a window's).
    virtual void pause(int ms) = 0;
    // Runs done once, ms milliseconds from now, from the event loop of the calling thread;
    // never when context has been destroyed by then.
    virtual void callAfter(int ms, QObject* context, std::function<void()> done) = 0;
    // Ends the pause now running at once, and every later one, from any thread (an upload
    // stopped by its owner), until clearCut.
    virtual void cutPauseShort() {}
    // Pauses last their full time again (the start of the next transfer).
    virtual void clearCut() {}
    // The clock's time in milliseconds, from any moment before the first call (a steady clock:
    // only differences mean anything). Tests' clocks give their own time.
    [[nodiscard]] virtual long long nowMs() const;
};

// Sleeps on a condition variable until a precise deadline, so that nothing else the program
// does (a window painting, a dialog opening) can lengthen a pause; a cut wakes it at once. Every
// pause is the full time from the moment it is asked for: a pause that starts late is never
// shortened to catch up.
class SystemPacer : public Pacer {
public:
    SystemPacer();
    ~SystemPacer() override;
    SystemPacer(const SystemPacer&) = delete;
    SystemPacer& operator=(const SystemPacer&) = delete;
    void pause(int ms) override;
    void callAfter(int ms, QObject* context, std::function<void()> done) override;
    void cutPauseShort() override;
    void clearCut() override;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cut_ = false;
};

} // namespace rpx
