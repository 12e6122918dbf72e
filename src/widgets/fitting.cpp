#include "fitting.h"

#include <algorithm>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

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
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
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

bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FitIntoScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int width = area.width() - 2 * kFrameSides;
    const int height = area.height() - kTitleBar - kFrameSides;
    QSize size = window->size();
    if (!window->testAttribute(Qt::WA_Resized))
        size = window->sizeHint().expandedTo(window->minimumSizeHint());
    if (size.width() <= width && size.height() <= height)
        return;
    size = size.boundedTo(QSize(width, height)).expandedTo(window->minimumSize());
    window->resize(size);
    // A window's position is its frame's.
    const int right = area.right() + 1 - size.width() - 2 * kFrameSides;
    const int bottom = area.bottom() + 1 - size.height() - kTitleBar - kFrameSides;
    window->move(std::clamp(window->x(), area.left(), std::max(area.left(), right)),
                 std::clamp(window->y(), area.top(), std::max(area.top(), bottom)));
}

} // namespace rpx
