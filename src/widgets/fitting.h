#pragma once

#include <QScrollArea>

namespace rpx {

// A window's contents that scroll when the window is smaller than they are: as large as its
// contents when there is room (a plain scroll area stops at about 24 lines), and as small as a
// few lines of text when there is not. Frameless: nothing shows of it while it does not scroll.
class ContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // scrolls: the directions in which the contents may be larger than the area (in the
    // others the area is as large as the contents' least size).
    explicit ContentScrollArea(QWidget* contents,
                               Qt::Orientations scrolls = Qt::Horizontal | Qt::Vertical,
                               QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    Qt::Orientations scrolls_;
    // The contents' layout changed: so does this area's size hint.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Fits a window that is being shown into the available area of its screen (the screen less
// the desktop's panels, with room for the window's frame and title bar): a window larger than
// that area opens at the area's size, inside it; a window that fits is left as it is.
void FitIntoScreen(QWidget* window);

} // namespace rpx
