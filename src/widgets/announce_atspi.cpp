// On Linux a screen reader listens on the accessibility bus (AT-SPI). Qt 6.4's bridge tells it
// that a name or description changed without the new text, so Orca drops the change; Orca does
// speak a description that changes on the object with the focus when the event carries the new
// text. The announcement is that event, sent on the bridge's own connection, from the object
// Qt's bridge exports for the focused control.
#include "announce.h"

#include "widgets/picklist.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace rpx {

namespace {

// The accessible object a screen reader follows: the control with the keyboard (in a pick
// list, its current item, which the list tells the screen reader has the focus as it takes the
// keyboard and at each move), else the active window.
QAccessibleInterface* FocusedAccessible()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = QApplication::activeWindow();
    QAccessibleInterface* iface =
        focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    if (const auto* list = qobject_cast<PickList*>(focused);
        iface && list && list->currentIndex().isValid()) {
        if (QAccessibleInterface* item = iface->focusChild())
            return item;
    }
    return iface;
}

void SendNow(const QString& text, QAccessibleInterface* iface)
{
    // The connection Qt's bridge opened to the accessibility bus.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    // Orca means to skip a description the same as the last it heard from that object (43.1
    // compares with the wrong one and never does): a blank that comes and goes makes each one
    // new without changing what is said, so that Delete twice says "Entry: empty" twice.
    static bool blank = false;
    blank = !blank;
    if (!iface)
        return;
    const QString path =
        QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface));
    QDBusMessage message = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    message << QStringLiteral("accessible-description") << 0 << 0
            << QVariant::fromValue(QDBusVariant(blank ? text + QLatin1Char(' ') : text))
            << QVariant::fromValue(QVariantMap());
    bus.send(message);
}

// Texts said while no window has the keyboard, or just after it moved (a dialog has just
// closed and the window under it is being given the keyboard back, or a list has just taken
// it): said once the keyboard has stayed put for a moment, so that the screen reader, which
// follows the keyboard and reads what it comes to first, takes them as said by the control
// that has it, after that.
class Pending : public QObject {
public:
    static Pending& instance()
    {
        static Pending* pending = new Pending(qApp);
        return *pending;
    }
    [[nodiscard]] bool waiting() const { return !texts_.isEmpty(); }
    // Whether the keyboard has just changed windows, or is in none.
    [[nodiscard]] bool unsettled() const
    {
        return !QApplication::focusWidget() || !QApplication::activeWindow() ||
               !QGuiApplication::focusWindow() || settling_.isActive();
    }
    void add(const QString& text)
    {
        texts_ << text;
        if (!timer_.isActive())
            timer_.start();
    }
    void flush()
    {
        timer_.stop();
        const QStringList texts = std::exchange(texts_, {});
        for (const QString& t : texts)
            SendNow(t, FocusedAccessible());
    }

private:
    explicit Pending(QObject* parent) : QObject(parent)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(10000); // at the latest
        connect(&timer_, &QTimer::timeout, this, &Pending::flush);
        settling_.setSingleShot(true);
        settling_.setInterval(kSettleMs);
        connect(&settling_, &QTimer::timeout, this, [this] {
            if (!texts_.isEmpty() && QApplication::focusWidget())
                flush();
        });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { settling_.start(); });
        // The keyboard moved to another control: the screen reader reads that one first.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now)
                settling_.start();
        });
    }
    // How long the keyboard stays in a window before what waits is said: the screen reader
    // has read the window and the control by then.
    static constexpr int kSettleMs = 400;
    QStringList texts_;
    QTimer timer_;
    QTimer settling_;
};

} // namespace

void SendAnnouncement(const QString& text)
{
    if (!QAccessible::isActive())
        return;
    // Looked at once the event that made it has been handled (the keyboard may be moving).
    QTimer::singleShot(0, &Pending::instance(), [text] {
        Pending& pending = Pending::instance();
        if (pending.unsettled() || pending.waiting())
            pending.add(text);
        else
            SendNow(text, FocusedAccessible());
    });
}

void SendAnnouncementFrom(QObject* control, int child, const QString& text)
{
    if (!QAccessible::isActive())
        return;
    // After the item's own news (it has just become current) has gone out.
    QTimer::singleShot(0, control, [control, child, text] {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        if (iface && child >= 0 && child < iface->childCount())
            SendNow(text, iface->child(child));
    });
}

} // namespace rpx
