#pragma once

#include "base/threadcall.h"
#include "upload/uploadlink.h"

#include <functional>
#include <QObject>
#include <QThread>

namespace rpx {

// The serial line's own thread: the upload, the port search and the cable test run there as
// the straight-line work they are, paced by sleeps that nothing in the windows can lengthen,
// while the windows stay live. One piece of work at a time; while it runs busy() is true, and
// the windows disable by that state every command that would change the configuration or the
// port. What the work shows as it goes comes back to the window's thread through a
// QueuedUploadView, in order, and its end (done) comes after all of it.
class Wire : public QObject {
    Q_OBJECT
public:
    explicit Wire(QObject* parent = nullptr);
    // Asks the running work to stop (the stopper) and waits for it to end.
    ~Wire() override;
    // The same, for the program's end: the line's thread ends, and no work runs after it
    // (run refuses); what the work would have shown afterwards is dropped.
    void shutDown();
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Whether the line is in use, and by what: what the windows know of it, on their thread.
    [[nodiscard]] bool busy() const { return work_ != LineWork::None; }
    [[nodiscard]] LineWork work() const { return work_; }
    // Runs work (of the kind given) on the wire's thread, then done on this object's thread.
    // False (nothing runs) while other work runs.
    bool run(LineWork kind, std::function<void()> work, std::function<void()> done = {});
    // What asks running work to end at once (the upload's Stop), for the program's end.
    void setStopper(std::function<void()> stop) { stop_ = std::move(stop); }

signals:
    // The wire took up work (true) or is free again (false), before done runs.
    void busyChanged(bool busy);

private:
    QThread thread_;
    CallTarget* worker_; // lives on thread_
    CallTarget* home_;   // on this object's thread: where done runs
    LineWork work_ = LineWork::None;
    bool shutDown_ = false;
    std::function<void()> stop_;
};

// Hands each of the link's calls to view on the thread of context, in the order they came.
class QueuedUploadView : public UploadView {
public:
    QueuedUploadView(UploadView& view, QObject* context)
        : view_(view), target_(new CallTarget(context))
    {
    }
    void setStatusText(const QString& text) override;
    void setProgress(int value) override;
    void announceStep(const QString& text) override;

private:
    void post(std::function<void()> call);
    UploadView& view_;
    CallTarget* target_; // a child of context (which outlives the link's work, the main
                         // window): the calls run on its thread
};

} // namespace rpx
