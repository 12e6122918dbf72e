// On Linux a screen reader listens on the accessibility bus (AT-SPI). Qt 6.4's bridge tells it
// that a name or description changed without the new text, so Orca drops the change; Orca does
// speak a description that changes on the object with the focus when the event carries the new
// text. The announcement is that event, sent on the bridge's own connection, from the object
// Qt's bridge exports for the focused control.
#include "announce.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <QWidget>

namespace rpx {

namespace {

// The accessible object a screen reader treats as focused: the focused control, or the item
// inside it that has the focus (a list's current row), else the active window.
QAccessibleInterface* FocusedAccessible()
{
    QObject* focused = QApplication::focusWidget();
    if (!focused)
        focused = QApplication::activeWindow();
    if (!focused)
        return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focused);
    for (int depth = 0; iface && depth < 4; ++depth) {
        QAccessibleInterface* inner = iface->focusChild();
        if (!inner || inner == iface)
            break;
        iface = inner;
    }
    return iface;
}

} // namespace

void SendAnnouncement(const QString& text)
{
    if (!QAccessible::isActive())
        return;
    // The connection Qt's bridge opened to the accessibility bus.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QAccessibleInterface* iface = FocusedAccessible();
    if (!iface)
        return;
    // A screen reader skips a description the same as the last it heard from that object: a
    // blank that comes and goes makes each one new without changing what is said.
    static bool blank = false;
    blank = !blank;
    const QString path =
        QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface));
    QDBusMessage message = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    message << QStringLiteral("accessible-description") << 0 << 0
            << QVariant::fromValue(QDBusVariant(blank ? text + QLatin1Char(' ') : text))
            << QVariant::fromValue(QVariantMap());
    bus.send(message);
}

} // namespace rpx
