/*
 * A piece of work makes a round trip: run posts it to the line's thread, and when it returns a
 * second post brings the end back to home_. The busy state therefore changes on the window side
 * only, without a lock. QueuedUploadView sends display calls back the same way.
 */
#include "wire.h"

#include <utility>

namespace rpx {

// worker_ gets no parent, since Qt refuses to move an object that has one; the destructor deletes
// it instead, after the thread has ended.
Wire::Wire(QObject* parent) : QObject(parent), worker_(new CallTarget), home_(new CallTarget(this))
{
    thread_.setObjectName(QStringLiteral("serial line"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

Wire::~Wire()
{
    shutDown();
    delete worker_;
}

void Wire::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    if (busy() && stop_)
        stop_();
    thread_.quit();
    thread_.wait();
}

bool Wire::run(LineWork kind, std::function<void()> work, std::function<void()> done)
{
    if (busy() || shutDown_ || kind == LineWork::None)
        return false;
    work_ = kind;
    emit busyChanged(true);
    worker_->post([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Posted after everything the work posted to this thread, so done comes last.
        home_->post([this, done = std::move(done)] {
            // Cleared before done runs, so that done can itself start the next run.
            work_ = LineWork::None;
            emit busyChanged(false);
            if (done)
                done();
        });
    });
    return true;
}

void QueuedUploadView::post(std::function<void()> call)
{
    target_->post(std::move(call));
}

void QueuedUploadView::setStatusText(const QString& text)
{
    post([this, text] { view_.setStatusText(text); });
}

void QueuedUploadView::setProgress(int value)
{
    post([this, value] { view_.setProgress(value); });
}

void QueuedUploadView::announceStep(const QString& text)
{
    post([this, text] { view_.announceStep(text); });
}

} // namespace rpx
