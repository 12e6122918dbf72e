#pragma once

#include <QObject>
#include <QString>

namespace rpx {

// Says a short text to a screen reader at once, as a confirmation of what just happened
// ("Saved site.410", "Entry: 17", a step of an upload). Nothing is shown: the text is spoken
// as if the control with the keyboard focus had said it. A new announcement cuts short one
// still being spoken, as any new speech does; the same text twice in a row is spoken twice.
void Announce(const QString& text);

// Says a short text as the given item of a control says it (a menu's item, which a screen reader
// follows while the menu is open and no control has the keyboard): child is the item's place
// among the control's accessible children.
void AnnounceFrom(QObject* control, int child, const QString& text);

// Every announcement, as it is made: what the tests listen to, and where a platform without a
// screen reader connection lets it go.
class Announcements : public QObject {
    Q_OBJECT
public:
    static Announcements& instance();

signals:
    void announced(const QString& text);
};

// The platform's part: hands text to the screen reader, as said by the accessible object that
// has the focus. Does nothing where no screen reader listens.
void SendAnnouncement(const QString& text);
void SendAnnouncementFrom(QObject* control, int child, const QString& text);

} // namespace rpx
