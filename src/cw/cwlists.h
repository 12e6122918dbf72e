#pragma once

#include "base/pickitem.h"

#include <QList>

namespace rpx {

// The 47 CW characters in code order; each item's value is its code.
QList<PickItem> BuildCWCharacterList();
// The seven courtesy beep choices (first and second tone in hertz); value = position.
QList<PickItem> BuildCourtesyBeepChoices();

} // namespace rpx
