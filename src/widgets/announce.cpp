#include "announce.h"

namespace rpx {

Announcements& Announcements::instance()
{
    static Announcements announcements;
    return announcements;
}

void Announce(const QString& text)
{
    const QString said = text.simplified();
    if (said.isEmpty())
        return;
    emit Announcements::instance().announced(said);
    SendAnnouncement(said);
}

} // namespace rpx
