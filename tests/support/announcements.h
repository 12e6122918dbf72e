#pragma once

#include "widgets/announce.h"

#include <QObject>
#include <QStringList>

namespace rpx::test {

// What a screen reader is told to say while it lives, in order.
class HeardAnnouncements : public QObject {
public:
    HeardAnnouncements()
    {
        connect(&Announcements::instance(), &Announcements::announced, this,
                [this](const QString& text) { said << text; });
    }
    QStringList said;
    // The announcements so far, and none kept.
    QStringList take() { return std::exchange(said, {}); }
};

} // namespace rpx::test
