#include "fitting.h"

#include <algorithm>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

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
    return {(scrolls_ & Qt::Horizontal) ? std::min(sizeHint().width(), 12 * line + bar)
                                        : least.width(),
            (scrolls_ & Qt::Vertical) ? std::min(sizeHint().height(), 4 * line + bar)
                                      : least.height()};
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

void FitNow(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Contents filled in as the window opens (the devices of Setup, a window's values) count.
    for (ContentScrollArea* contents : window->findChildren<ContentScrollArea*>())
        contents->refreshSizeHint();
    const QRect area = screen->availableGeometry();
    const int width = area.width() - 2 * kFrameSides;
    const int height = area.height() - kTitleBar - kFrameSides;
    // As large as its contents (Qt opens a window at two thirds of the screen at most), and no
    // larger than the area; a larger size the owner gave it is kept when it fits.
    const QSize limit(width, height);
    const QSize natural = window->sizeHint().expandedTo(window->minimumSizeHint());
    const QSize size =
        window->size().expandedTo(natural).boundedTo(limit).expandedTo(window->minimumSize());
    if (size == window->size() && window->width() <= width && window->height() <= height)
        return;
    window->resize(size);
    // A window's position is its frame's.
    const int right = area.right() + 1 - size.width() - 2 * kFrameSides;
    const int bottom = area.bottom() + 1 - size.height() - kTitleBar - kFrameSides;
    window->move(std::clamp(window->x(), area.left(), std::max(area.left(), right)),
                 std::clamp(window->y(), area.top(), std::max(area.top(), bottom)));
}

} // namespace

void FitIntoScreen(QWidget* window)
{
    FitNow(window);
    // Some controls take their size only as they are first shown (a combo box's list of
    // devices): the contents are measured again once the window is up.
    QTimer::singleShot(0, window, [window] { FitNow(window); });
}

} // namespace rpx
