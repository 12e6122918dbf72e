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
    // Asks the contents' size again now: contents changed before the window takes its size
    // (the window's layout keeps the size it was last told until then).
    void refreshSizeHint();

protected:
    Qt::Orientations scrolls_;
    // The contents' layout changed: so does this area's size hint.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Where a window goes as it is fitted.
enum class FitPlace {
    // Where Qt opens a dialog: centred over the window it belongs to (on the screen when it
    // belongs to none), unless the program placed it itself.
    OverParent,
    // Centred on its screen (the word dialog).
    ScreenCentre,
    // Where it is (a window that restored its own place).
    Kept,
};

// Fits a window that is being shown into the available area of its screen (the screen less
// the desktop's panels, with room for the window's frame and title bar): it opens as large as
// its contents where there is room, and no larger than the area, at its place (moved only as
// far as it must be to be whole on the screen).
void FitIntoScreen(QWidget* window, FitPlace place = FitPlace::OverParent);

} // namespace rpx
