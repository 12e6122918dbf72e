#pragma once
// Waiting in a test for what another thread does, without sleeping. QTest::qWaitFor and
// QTRY_* sleep 10 ms between their looks at the event queue, and the serial line's work hands
// every pause of its virtual clock to the test's thread with a blocking call: each pause of an
// upload then costs the test 10 ms of real time (17 packets of 36 bytes are seconds). Here the
// event loop sleeps only until the next event, so a blocking call from the line is answered at
// once, and the condition is looked at after every event and at least every 5 ms.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace rpx::test {

// Runs the event loop until condition() holds (true) or timeoutMs has passed (false).
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer tick; // a look at the condition now and then, however quiet the queue is
    tick.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace rpx::test
