#include "cwlists.h"

#include <array>

namespace rpx {

QList<PickItem> BuildCWCharacterList()
{
    static const QString kCharacters =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/+ .;,:?-(#");
    QList<PickItem> items;
    for (qsizetype i = 0; i < kCharacters.size(); ++i)
        items << PickItem{QString(kCharacters.at(i)), static_cast<int>(i)};
    return items;
}

QList<PickItem> BuildCourtesyBeepChoices()
{
    static constexpr std::array<const char*, 7> kChoices = {
        "None - None ", "1000 - None ", " 800 - None ", "1000 - 1000 ",
        " 800 -  800 ", " 800 - 1000 ", "1000 -  800 "};
    QList<PickItem> items;
    for (int i = 0; i < 7; ++i)
        items << PickItem{QString::fromLatin1(kChoices[size_t(i)]), i};
    return items;
}

} // namespace rpx
