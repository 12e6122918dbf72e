/*
 * Waits by running a nested event loop that a single-shot timer ends, so other events, and the
 * code they call, run during a pause.
 */
#include "pacer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace rpx {

void EventLoopPacer::pause(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

void EventLoopPacer::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace rpx
