#include "keysforwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#if defined(RPX410_HAVE_XCB)
#include <cstdlib>
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <vector>
#include <xcb/xcb.h>
#endif

namespace rpx {

#if defined(RPX410_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// The Qt key and text of an X key symbol, for the keys a modal window of this program answers
// to by keyboard (digits, A to D, *, #, the comma, Backspace, Enter, Escape, Delete); 0 for any
// other.
std::pair<int, QString> QtKeyOf(xcb_keysym_t sym)
{
    if (sym >= 0x30 && sym <= 0x39) // 0 to 9
        return {Qt::Key_0 + int(sym - 0x30), QString(QChar(char16_t(sym)))};
    if (sym >= 0xffb0 && sym <= 0xffb9) // the keypad's 0 to 9
        return {Qt::Key_0 + int(sym - 0xffb0), QString(QChar(char16_t(u'0' + (sym - 0xffb0))))};
    if (sym >= 0x61 && sym <= 0x64) // a to d
        return {Qt::Key_A + int(sym - 0x61), QString(QChar(char16_t(sym - 0x20)))};
    if (sym >= 0x41 && sym <= 0x44) // A to D
        return {Qt::Key_A + int(sym - 0x41), QString(QChar(char16_t(sym)))};
    switch (sym) {
    case 0x2a:   // asterisk
    case 0xffaa: // the keypad's *
        return {Qt::Key_Asterisk, QStringLiteral("*")};
    case 0x23: // numbersign
        return {Qt::Key_NumberSign, QStringLiteral("#")};
    case 0x2c: // comma
        return {Qt::Key_Comma, QStringLiteral(",")};
    case 0xff08:
        return {Qt::Key_Backspace, QStringLiteral("\b")};
    case 0xff0d:
        return {Qt::Key_Return, QStringLiteral("\r")};
    case 0xff8d:
        return {Qt::Key_Enter, QStringLiteral("\r")};
    case 0xff1b:
        return {Qt::Key_Escape, QString(QChar(27))};
    case 0xffff:
        return {Qt::Key_Delete, QString(QChar(127))};
    default:
        return {0, {}};
    }
}

class KeysToWindow : public QAbstractNativeEventFilter {
public:
    KeysToWindow(QWidget* window, xcb_connection_t* connection) : window_(window)
    {
        // The keyboard's map, read once: the symbols of each key code.
        const xcb_setup_t* setup = xcb_get_setup(connection);
        first_ = setup->min_keycode;
        const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first_, count), nullptr);
        if (reply) {
            perCode_ = reply->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            symbols_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
            std::free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        // One look at the guarded pointer: the window may be gone.
        QWidget* window = window_.data();
        if (type != "xcb_generic_event_t" || !window || !window->isVisible() ||
            QApplication::activeModalWidget() != window)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Only keys aimed at another window of this program's own, which the modal one blocks.
        const QWidget* aimed = QWidget::find(static_cast<WId>(key->event));
        if (!aimed || aimed->window() == window)
            return false;
        const auto [qtKey, text] = QtKeyOf(Symbol(key->detail, key->state));
        if (qtKey == 0)
            return false;
        QKeyEvent typed(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(window, &typed);
        return true;
    }

private:
    xcb_keysym_t Symbol(xcb_keycode_t code, std::uint16_t state) const
    {
        if (perCode_ == 0 || code < first_)
            return 0;
        const std::size_t at = std::size_t(code - first_) * perCode_;
        if (at + 1 >= symbols_.size())
            return 0;
        const xcb_keysym_t plain = symbols_[at];
        const xcb_keysym_t shifted = perCode_ > 1 ? symbols_[at + 1] : plain;
        const bool shift = state & XCB_MOD_MASK_SHIFT;
        const bool numLock = state & XCB_MOD_MASK_2;
        // The keypad's keys give digits with Num Lock on.
        if (numLock && shifted >= 0xffaa && shifted <= 0xffb9)
            return shift ? plain : shifted;
        return shift && shifted != 0 ? shifted : plain;
    }

    QPointer<QWidget> window_;
    xcb_keycode_t first_ = 0;
    std::uint8_t perCode_ = 0;
    std::vector<xcb_keysym_t> symbols_;
};

} // namespace

std::shared_ptr<void> SendKeysTo(QWidget* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return nullptr;
    auto filter = std::make_shared<KeysToWindow>(window, x11->connection());
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return std::shared_ptr<void>(filter.get(), [keep = filter](void*) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(keep.get());
    });
}

#else

std::shared_ptr<void> SendKeysTo(QWidget*)
{
    return nullptr;
}

#endif

} // namespace rpx
