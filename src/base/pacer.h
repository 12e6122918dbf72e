#pragma once

#include <functional>

class QEventLoop;
class QObject;

namespace rpx {

// The program's clock: the pauses of long straight-line operations (the upload, the port
// search), passes over pending window events, and every delay a window waits for (the
// arming of the keypad and the word dialog). Tests put a virtual clock in its place.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Waits ms milliseconds from now while the event loop keeps running.
    virtual void pause(int ms) = 0;
    // Lets pending events run once.
    virtual void processEvents() = 0;
    // Runs done once, ms milliseconds from now, from the event loop; never when context has
    // been destroyed by then.
    virtual void callAfter(int ms, QObject* context, std::function<void()> done) = 0;
    // Ends the pause now running at once (an upload stopped by its owner); no later pause.
    virtual void cutPauseShort() {}
};

// Waits in a nested event loop on a precise timer, so windows keep painting and the serial
// port keeps reading. Every pause is the full time from the moment it is asked for: a pause
// that starts late is never shortened to catch up.
class EventLoopPacer : public Pacer {
public:
    void pause(int ms) override;
    void processEvents() override;
    void callAfter(int ms, QObject* context, std::function<void()> done) override;
    void cutPauseShort() override;

private:
    QEventLoop* pauseLoop_ = nullptr; // the loop of the pause running, innermost
    bool cut_ = false;                // ... which was asked to end at once
};

} // namespace rpx
