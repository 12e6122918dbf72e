/*
 * Builds the pick lists for CW characters and courtesy beeps, numbering items from 0 so each value
 * is the item's position in its source set.
 */
#include "cwlists.h"

#include "config/values.h"

namespace rpx {

QList<PickItem> BuildCWCharacterList()
{
    QList<PickItem> items;
    for (qsizetype i = 0; i < kCwCharacters.size(); ++i)
        items << PickItem{QString(kCwCharacters.at(i)), static_cast<int>(i)};
    return items;
}

QList<PickItem> BuildCourtesyBeepChoices()
{
    QList<PickItem> items;
    for (int i = 0; i < kCourtesyBeepChoices; ++i)
        items << PickItem{CourtesyBeepChoiceText(i), i};
    return items;
}

} // namespace rpx
