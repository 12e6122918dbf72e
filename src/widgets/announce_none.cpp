// Where the program has no connection of its own to the screen reader, an announcement reaches
// only those who listen in the program (Announcements).
#include "announce.h"

namespace rpx {

void SendAnnouncement(const QString&) {}
void SendAnnouncementFrom(QObject*, int, const QString&) {}

} // namespace rpx
