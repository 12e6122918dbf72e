#include "threadcall.h"

#include <QCoreApplication>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_acquire(void* address);
#endif

namespace rpx {

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct CallEvent : QEvent {
    explicit CallEvent(std::function<void()> c) : QEvent(kCallEvent), call(std::move(c)) {}
    std::function<void()> call;
};

} // namespace

void CallTarget::post(std::function<void()> call)
{
    auto* event = new CallEvent(std::move(call));
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event); // everything this thread did so far comes before the call
#endif
    QCoreApplication::postEvent(this, event);
}

bool CallTarget::event(QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event); // first: before anything of the event is read here
#endif
    if (event->type() != kCallEvent)
        return QObject::event(event);
    static_cast<CallEvent*>(event)->call();
    return true;
}

} // namespace rpx
