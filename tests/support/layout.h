#pragma once
// What is not whole in a window as it stands on the screen: text a control cannot show, a
// control shown outside the part of its window that shows it, two controls over each other,
// the window outside the screen's available area.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

namespace rpx::test {

namespace detail {
inline QString Named(const QWidget* w)
{
    QString name = w->accessibleName();
    if (name.isEmpty()) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            name = b->text().remove(QLatin1Char('&'));
        else if (const auto* l = qobject_cast<const QLabel*>(w))
            name = l->text().left(30);
    }
    if (name.isEmpty())
        name = w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

inline bool Shown(const QWidget* w)
{
    return w->isVisible() && !w->isWindow();
}

// Parts of a scroll area that lie outside it by design: what it scrolls.
inline bool ScrolledContents(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    const auto* area =
        parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}
} // namespace detail

// Text a control is too small to show: a label or button narrower or lower than its text, a
// field lower than a line, a word list that needs a sideways scroll bar.
inline QStringList CutControls(QWidget* window)
{
    QStringList cut;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!detail::Shown(child))
            continue;
        const QFontMetrics fm = child->fontMetrics();
        const int textHeight = fm.height();
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect();
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            if (label->height() + 1 < needed)
                cut << QStringLiteral("label \"%1\": %2 px high, needs %3")
                           .arg(label->text().left(30))
                           .arg(label->height())
                           .arg(needed);
            if (!label->wordWrap() && label->textFormat() != Qt::RichText &&
                room.width() + 1 < fm.horizontalAdvance(label->text().split('\n').first()))
                cut << QStringLiteral("label \"%1\": %2 px wide, needs %3")
                           .arg(label->text().left(30))
                           .arg(room.width())
                           .arg(fm.horizontalAdvance(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            QString text = button->text();
            text.remove('&');
            const auto* tool = qobject_cast<QToolButton*>(button);
            const bool beside = !button->icon().isNull() &&
                                (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon);
            const int iconWidth = beside ? button->iconSize().width() + 4 : 0;
            const int needed = text.isEmpty() ? 0 : fm.horizontalAdvance(text) + iconWidth + 6;
            if (button->width() < needed || button->height() < textHeight + 4)
                cut << QStringLiteral("button \"%1\": %2 x %3 px, needs %4 x %5")
                           .arg(text)
                           .arg(button->width())
                           .arg(button->height())
                           .arg(needed)
                           .arg(textHeight + 4);
        } else if ((qobject_cast<QLineEdit*>(child) &&
                    // the text field of a spin or combo box: the box itself is measured
                    !qobject_cast<QAbstractSpinBox*>(child->parentWidget()) &&
                    !qobject_cast<QComboBox*>(child->parentWidget())) ||
                   qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child)) {
            if (child->height() < textHeight + 4)
                cut << QStringLiteral("%1: %2 px high for text %3 px")
                           .arg(QString::fromLatin1(child->metaObject()->className()))
                           .arg(child->height())
                           .arg(textHeight);
        } else if (auto* list = qobject_cast<QListWidget*>(child)) {
            if (list->horizontalScrollBar()->isVisible())
                cut << list->accessibleName() + ": a horizontal scroll bar";
        }
    }
    return cut;
}

// Controls of the same box that lie over each other (a word-wrapped message under the next
// one, say), except the pages of a stack, which take turns.
inline QStringList OverlappingControls(QWidget* window)
{
    QStringList over;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!detail::Shown(child) || !child->parentWidget()->layout() ||
            qobject_cast<QStackedLayout*>(child->parentWidget()->layout()))
            continue;
        for (QObject* o : child->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other <= child || !detail::Shown(other))
                continue;
            const QRect both = child->geometry().intersected(other->geometry());
            if (both.width() > 1 && both.height() > 1)
                over << QStringLiteral("%1 and %2 overlap by %3 x %4 px")
                            .arg(detail::Named(child), detail::Named(other))
                            .arg(both.width())
                            .arg(both.height());
        }
    }
    return over;
}

// Controls shown past the edge of what holds them (its window, its box), where part of them
// cannot be seen: a button cut to "Cance", a list whose last rows lie below the window.
inline QStringList ControlsOutside(QWidget* window)
{
    QStringList outside;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!detail::Shown(child) || detail::ScrolledContents(child))
            continue;
        const QRect room = child->parentWidget()->rect();
        if (!room.contains(child->geometry()))
            outside << QStringLiteral("%1 at %2,%3 %4 x %5 reaches past %6 (%7 x %8)")
                           .arg(detail::Named(child))
                           .arg(child->x())
                           .arg(child->y())
                           .arg(child->width())
                           .arg(child->height())
                           .arg(child->parentWidget() == window
                                    ? QStringLiteral("its window")
                                    : detail::Named(child->parentWidget()))
                           .arg(room.width())
                           .arg(room.height());
    }
    return outside;
}

// A window (its frame and title bar included) that does not lie within its screen's available
// area, the desktop's panels left out.
inline QStringList WindowOutsideScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return {};
    return {QStringLiteral("the window at %1,%2 %3 x %4 is not within the screen's %5,%6 %7 x %8")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height())};
}

} // namespace rpx::test
