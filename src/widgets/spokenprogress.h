#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rpx {

// What a screen reader hears of an operation's steps (an upload's): as a screen reader says a
// progress bar, not every step. The first step is said at once; after it, at most one step
// every interval: a step that comes sooner waits, and the latest one waiting is said when the
// interval is up. Nothing is said after the end: the outcome is said by the message that
// follows it. Every step still stands in the status line for whoever reads it.
class SpokenProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    explicit SpokenProgress(QObject* parent = nullptr, int intervalMs = kIntervalMs);

    void begin();                      // an operation starts: its next step is said at once
    void step(const QString& text);    // a step has come
    void end();                        // the operation has ended: what waits is not said

private:
    void sayWaiting();
    int intervalMs_;
    bool running_ = false;
    QString waiting_;       // the latest step not said yet
    QElapsedTimer lastSaid_; // invalid until the operation's first step is said
    QTimer due_;
};

} // namespace rpx
