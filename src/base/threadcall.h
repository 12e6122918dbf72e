#pragma once

#include <functional>
#include <QEvent>
#include <QObject>

namespace rpx {

// Runs calls on the thread a CallTarget belongs to, in the order they were posted, from any
// thread. Each call crosses in an event; the hand-over is also told to ThreadSanitizer, which
// cannot see Qt's own (Qt is not instrumented in the builds that check the threads), so that
// only what the program itself shares between threads is looked at.
class CallTarget : public QObject {
public:
    explicit CallTarget(QObject* parent = nullptr) : QObject(parent) {}
    // Queues call to run on this object's thread; it never runs after the object is gone.
    void post(std::function<void()> call);

protected:
    bool event(QEvent* event) override;
};

} // namespace rpx
