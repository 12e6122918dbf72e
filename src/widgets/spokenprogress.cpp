/*
 * Limits how often steps are announced: step() speaks at once or leaves its text for the due_
 * timer, and both ways go through sayWaiting(), which restarts the interval.
 */
#include "spokenprogress.h"

#include "widgets/announce.h"

#include <algorithm>
#include <utility>

namespace rpx {

SpokenProgress::SpokenProgress(QObject* parent, int intervalMs)
    : QObject(parent), intervalMs_(intervalMs)
{
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &SpokenProgress::sayWaiting);
}

void SpokenProgress::begin()
{
    running_ = true;
    waiting_.clear();
    lastSaid_.invalidate();
    due_.stop();
}

void SpokenProgress::step(const QString& text)
{
    if (!running_)
        return;
    waiting_ = text;
    if (!lastSaid_.isValid() || lastSaid_.elapsed() >= intervalMs_) {
        sayWaiting();
        return;
    }
    // With 5000 ms, a step at 2000 waits 3000; another at 4000 replaces it and waits 1000, still
    // due at 5000.
    due_.start(int(std::max<qint64>(0, intervalMs_ - lastSaid_.elapsed())));
}

void SpokenProgress::end()
{
    running_ = false;
    waiting_.clear();
    due_.stop();
}

void SpokenProgress::sayWaiting()
{
    due_.stop();
    lastSaid_.start();
    Announce(std::exchange(waiting_, {}));
}

} // namespace rpx
