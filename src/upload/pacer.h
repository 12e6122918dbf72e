#pragma once

namespace rpx {

// Paces long straight-line operations (the upload, the port search): pauses of the calling
// code and passes over pending window events.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Waits ms milliseconds from now while the event loop keeps running.
    virtual void pause(int ms) = 0;
    // Lets pending events run once.
    virtual void processEvents() = 0;
};

// Waits in a nested event loop on a precise timer, so windows keep painting and the serial
// port keeps reading. Every pause is the full time from the moment it is asked for: a pause
// that starts late is never shortened to catch up.
class EventLoopPacer : public Pacer {
public:
    void pause(int ms) override;
    void processEvents() override;
};

} // namespace rpx
