#include "fitting.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace rpx {

namespace {
// Room the window system takes that a window does not know of before it is shown: its
// frame's sides and its title bar.
constexpr int kFrameSides = 8;
constexpr int kTitleBar = 40;
} // namespace

ContentScrollArea::ContentScrollArea(QWidget* contents, Qt::Orientations scrolls, QWidget* parent)
    : QScrollArea(parent), scrolls_(scrolls)
{
    if (!(scrolls & Qt::Horizontal))
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!(scrolls & Qt::Vertical))
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(contents);
    setFocusPolicy(Qt::NoFocus); // Tab goes through the contents, which scroll to the focus
}

QSize ContentScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize hint = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    // Wrapped text may need more height at that width than the hint says.
    if (widget()->hasHeightForWidth())
        hint.setHeight(std::max(hint.height(), widget()->heightForWidth(hint.width())));
    return hint + QSize(frame, frame);
}

QSize ContentScrollArea::minimumSizeHint() const
{
    // Room for a few lines and the scroll bars.
    const int line = fontMetrics().lineSpacing();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize least = widget() ? widget()->minimumSizeHint() + QSize(bar, bar) : QSize();
    return {
        (scrolls_ & Qt::Horizontal) ? std::min(sizeHint().width(), 12 * line + bar) : least.width(),
        (scrolls_ & Qt::Vertical) ? std::min(sizeHint().height(), 4 * line + bar) : least.height()};
}

void ContentScrollArea::refreshSizeHint()
{
    if (widget() && widget()->layout())
        widget()->layout()->invalidate();
    updateGeometry();
    if (QWidget* window = this->window(); window && window->layout())
        window->layout()->invalidate();
}

bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

namespace {

// The room the window system's frame takes around a window, once it has framed it; nothing
// before.
std::optional<QMargins> KnownFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(),
                         frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // While the window manager is still framing the window, Qt's two rectangles can disagree
    // for a moment (a frame inside the window): not known yet then.
    const auto plausible = [](int side) { return side >= 0 && side <= 4 * kTitleBar; };
    if (window->isVisible() && frame != inner && plausible(known.left()) &&
        plausible(known.top()) && plausible(known.right()) && plausible(known.bottom()))
        return known;
    return std::nullopt;
}

void FitNow(QWidget* window, FitPlace place)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Contents filled in as the window opens (the devices of Setup, a window's values) count.
    for (ContentScrollArea* contents : window->findChildren<ContentScrollArea*>())
        contents->refreshSizeHint();
    const QRect area = screen->availableGeometry();
    const std::optional<QMargins> known = KnownFrame(window);
    const bool framed = known.has_value();
    const QMargins frame =
        known.value_or(QMargins(kFrameSides, kTitleBar, kFrameSides, kFrameSides));
    const int width = area.width() - frame.left() - frame.right();
    const int height = area.height() - frame.top() - frame.bottom();
    // As large as its contents (Qt opens a window at two thirds of the screen at most), and no
    // larger than the area; a larger size the owner gave it is kept when it fits.
    const QSize limit(width, height);
    const QSize natural = window->sizeHint().expandedTo(window->minimumSizeHint());
    const QSize size =
        window->size().expandedTo(natural).boundedTo(limit).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // Its frame's corner: where it is (a window not yet framed by where its inside goes, the
    // window manager putting the frame around it), or centred where it belongs.
    const QSize outer = size.grownBy(frame);
    QPoint corner =
        framed ? window->pos() : window->geometry().topLeft() - QPoint(frame.left(), frame.top());
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (place == FitPlace::OverParent && parent && parent->isVisible())
        corner = parent->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    else if (place != FitPlace::Kept)
        corner = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Its frame within the area, moved no further than it must be.
    const QPoint inside(std::clamp(corner.x(), area.left(),
                                   std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(corner.y(), area.top(),
                                   std::max(area.top(), area.bottom() + 1 - outer.height())));
    const QPoint to = framed ? inside : inside + QPoint(frame.left(), frame.top());
    if (to != (framed ? window->pos() : window->geometry().topLeft()))
        window->move(to);
}

// Fits the window once more when it is first on the screen: the window manager has framed
// and placed it then, and the frame's real size is known.
class FitWhenShown : public QObject {
public:
    FitWhenShown(QWidget* window, FitPlace place) : QObject(window), window_(window), place_(place)
    {
        setObjectName(QStringLiteral("fitWhenShown"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown, and again as the window manager moves it into its frame: a busy window
        // manager may frame it only after it is first exposed, and the place counts once the
        // frame's real size is known.
        if ((event->type() == QEvent::Expose || event->type() == QEvent::Move) &&
            window_->windowHandle() && window_->windowHandle()->isExposed()) {
            FitNow(window_, place_);
            if (KnownFrame(window_) || ++fits_ >= kMostFits) {
                watched->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    static constexpr int kMostFits = 4; // then the owner's moves are the owner's
    QWidget* window_;
    FitPlace place_;
    int fits_ = 0;
};

// Once a window placed over its parent is hidden, its place is no longer the program's own
// choice: the next opening centres it again over its parent where that is then, as Qt's
// dialogs do. One filter for every such window (installing it again changes nothing).
class PlaceAgainWhenHidden : public QObject {
public:
    static PlaceAgainWhenHidden* instance()
    {
        static QPointer<PlaceAgainWhenHidden> filter; // made again with a new application
        if (!filter)
            filter = new PlaceAgainWhenHidden(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType())
            static_cast<QWidget*>(watched)->setAttribute(Qt::WA_Moved, false);
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void FitIntoScreen(QWidget* window, FitPlace place)
{
    // A dialog the program placed itself keeps its place, as Qt's own placing does (a place
    // this fit chose counts only until the window is hidden).
    if (place == FitPlace::OverParent && window->testAttribute(Qt::WA_Moved))
        place = FitPlace::Kept;
    if (place == FitPlace::OverParent)
        window->installEventFilter(PlaceAgainWhenHidden::instance());
    FitNow(window, place);
    // Some controls take their size only as they are first shown (a combo box's list of
    // devices): the contents are measured again once the window is up, and placed again by
    // the frame the window manager gave it.
    QTimer::singleShot(0, window, [window, place] { FitNow(window, place); });
    if (QWindow* handle = window->windowHandle();
        handle && !handle->isExposed() &&
        !window->findChild<QObject*>(QStringLiteral("fitWhenShown"), Qt::FindDirectChildrenOnly)) {
        handle->installEventFilter(new FitWhenShown(window, place));
    }
}

} // namespace rpx
