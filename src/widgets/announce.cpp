/*
 * Collapses each text's whitespace, drops what is then empty, and emits the rest to in-process
 * listeners before the platform's sender gets it.
 */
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

void AnnounceFrom(QObject* control, int child, const QString& text)
{
    const QString said = text.simplified();
    // Checked before the signal, so a null control reaches neither listeners nor the sender.
    if (said.isEmpty() || !control)
        return;
    emit Announcements::instance().announced(said);
    SendAnnouncementFrom(control, child, said);
}

} // namespace rpx
