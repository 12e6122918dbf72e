#pragma once

#include <QObject>
#include <QString>

namespace rpx {

class Pacer;

// What a screen reader hears of an operation's steps (an upload's): as a screen reader says a
// progress bar, not every step. The first step is said at once; after it, at most one step
// every interval: a step that comes sooner waits, and the latest one waiting is said when the
// interval is up. Nothing is said after the end: the outcome is said by the message that
// follows it. Every step still stands in the status line for whoever reads it. Timed by the
// program's clock (a test's runs on its own).
class SpokenProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    explicit SpokenProgress(Pacer& pacer, QObject* parent = nullptr, int intervalMs = kIntervalMs);

    void begin();                   // an operation starts: its next step is said at once
    void step(const QString& text); // a step has come
    void end();                     // the operation has ended: what waits is not said

private:
    void sayWaiting();
    Pacer& pacer_;
    int intervalMs_;
    bool running_ = false;
    QString waiting_;   // the latest step not said yet
    bool said_ = false; // a step of this operation has been said, at lastSaid_
    long long lastSaid_ = 0;
    bool due_ = false; // a call to say the waiting step is asked for
    int round_ = 0;    // a call asked for before the last say, begin or end says nothing
};

} // namespace rpx
