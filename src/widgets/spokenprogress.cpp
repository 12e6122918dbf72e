#include "spokenprogress.h"

#include "base/pacer.h"
#include "widgets/announce.h"

#include <algorithm>
#include <utility>

namespace rpx {

SpokenProgress::SpokenProgress(Pacer& pacer, QObject* parent, int intervalMs)
    : QObject(parent), pacer_(pacer), intervalMs_(intervalMs)
{
}

void SpokenProgress::begin()
{
    ++round_;
    running_ = true;
    waiting_.clear();
    said_ = false;
    due_ = false;
}

void SpokenProgress::step(const QString& text)
{
    if (!running_)
        return;
    waiting_ = text;
    const long long since = pacer_.nowMs() - lastSaid_;
    if (!said_ || since >= intervalMs_) {
        sayWaiting();
        return;
    }
    if (due_)
        return; // the call asked for says the latest step
    due_ = true;
    const int round = round_;
    pacer_.callAfter(int(std::max<long long>(0, intervalMs_ - since)), this, [this, round] {
        if (round == round_)
            sayWaiting();
    });
}

void SpokenProgress::end()
{
    ++round_;
    running_ = false;
    waiting_.clear();
    due_ = false;
}

void SpokenProgress::sayWaiting()
{
    ++round_; // a call asked for before this step was said is no longer due
    due_ = false;
    said_ = true;
    lastSaid_ = pacer_.nowMs();
    Announce(std::exchange(waiting_, {}));
}

} // namespace rpx
