/*
 * Fills in a window's title and guide section from its table entry, and on X11 overwrites the
 * title property of a top-level window whose own title is empty. The X11 part is built only with
 * XCB support and talks to the server over Qt's own connection.
 */
#include "windowtitle.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(RPX410_HAVE_XCB)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace rpx {

void TakeWindowEntry(QWidget* window, WindowKind kind)
{
    const WindowEntry& entry = WindowOf(kind);
    window->setWindowTitle(QString::fromLatin1(entry.title));
    window->setProperty(kGuideSection, QString::fromLatin1(entry.guideSection));
}

#if defined(RPX410_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// Waits for the server's reply; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 (only_if_exists) has the server create a name it does not know yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an xcb reply; free accepts the null of a failed one.
    std::free(reply);
    return atom;
}

} // namespace

void KeepEmptyTitleEmpty(QWidget* window)
{
    if (!window || !window->windowTitle().isEmpty() || !window->isWindow())
        return;
    // Null when Qt runs on another platform, such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t name = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    if (name == xcb_atom_t(XCB_ATOM_NONE) || utf8 == xcb_atom_t(XCB_ATOM_NONE))
        return;
    // WM_NAME already holds the empty title; _NET_WM_NAME, which window managers prefer,
    // holds Qt's substitute.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), name, utf8, 8, 0, "");
    // Requests are buffered, so without this the change could wait unsent.
    xcb_flush(connection);
}

#else

void KeepEmptyTitleEmpty(QWidget*) {}

#endif

} // namespace rpx
