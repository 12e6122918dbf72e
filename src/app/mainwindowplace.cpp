// The main window's place on the screen and the editor's settings kept as they change.
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "mainwindow.h"
#include "widgets/fitting.h"

#include <algorithm>
#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace rpx {

void MainWindow::RestorePlace()
{
    const QByteArray saved = QByteArray::fromBase64(
        store_.value(kEditorSection, QStringLiteral("WindowGeometry")).toLatin1());
    // Qt puts a window whose screen is gone back on one that is there, but keeps its size and
    // a place partly off that screen.
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        // Placed by the window system; as tall as its button help, unless the screen is too
        // small for it (large text), where the help scrolls.
        if (auto* help = qobject_cast<ContentScrollArea*>(centralWidget()))
            help->refreshSizeHint(); // the help was just shown or hidden
        resize(QSize(640, 480).expandedTo(QSize(0, sizeHint().height())));
        FitIntoScreen(this, FitPlace::Kept);
        // In the middle of the screen, placed here rather than by the window manager, which
        // may put it below a window opened with it (the start tip) and partly off the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect room = screen->availableGeometry();
            // Where the inside goes, a usual frame around it (the frame is not known yet).
            const QMargins frame(8, 32, 8, 8);
            const QSize outer = size().grownBy(frame);
            move(room.left() + std::max(0, (room.width() - outer.width()) / 2) + frame.left(),
                 room.top() + std::max(0, (room.height() - outer.height()) / 2) + frame.top());
        }
    } else
        FitOnScreen();
    placeChanged_ = false;
}

void MainWindow::FitOnScreen()
{
    if (isMaximized() || isFullScreen())
        return;
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Never smaller than the layout allows (it would grow back once shown).
    const QSize least = minimumSize().expandedTo(minimumSizeHint());
    const QRect wanted(geometry().topLeft(), geometry().size().expandedTo(least));
    if (room.contains(wanted) && wanted.top() >= room.top() + 8)
        return; // on the screen as it is, room for its title bar included
    // The frame (title bar and borders) is known only once the window is shown: leave room
    // for a usual one until then.
    const QMargins frame = isVisible() && frameGeometry() != geometry()
                               ? QMargins(geometry().left() - frameGeometry().left(),
                                          geometry().top() - frameGeometry().top(),
                                          frameGeometry().right() - geometry().right(),
                                          frameGeometry().bottom() - geometry().bottom())
                               : QMargins(8, 32, 8, 8);
    const QRect inside = room.marginsRemoved(frame);
    const QSize size =
        geometry().size().expandedTo(least).boundedTo(inside.size()).expandedTo(least);
    QRect place(geometry().topLeft(), size);
    if (place.right() > inside.right())
        place.moveRight(inside.right());
    if (place.bottom() > inside.bottom())
        place.moveBottom(inside.bottom());
    if (place.left() < inside.left())
        place.moveLeft(inside.left());
    if (place.top() < inside.top())
        place.moveTop(inside.top());
    if (place != geometry())
        setGeometry(place);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    placeChanged_ = true;
    placeAtRest_->start(); // written once it has rested
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeChanged_ = true;
    placeAtRest_->start();
}

void MainWindow::KeepSettings(bool everything)
{
    const QList<QPair<QString, QString>> values = EditorSettingsValues(settings_);
    // The place once the window has rested (placeAtRest_): not at every step of a drag.
    const bool place = placeChanged_ && (everything || !placeAtRest_->isActive());
    // A file opened is written even when this editor's list already held it: the file's list,
    // which other editors change, may not.
    if (values == writtenSettings_ && !place && !everything && settings_.RecentAdded.isEmpty())
        return;
    QList<QPair<QString, QString>> more;
    if (place || everything) {
        more.append(
            {QStringLiteral("WindowGeometry"), QString::fromLatin1(saveGeometry().toBase64())});
        placeChanged_ = false;
    }
    const auto recent = settings_.recentFiles;
    QString why;
    const bool written = SaveEditorSettings(store_, settings_, &why, more);
    // Another editor's recent files, merged in, show at once.
    if (settings_.recentFiles != recent)
        DisplayFileList();
    writtenSettings_ = EditorSettingsValues(settings_);
    if (written) {
        settingsProblem_.clear();
        return;
    }
    if (settingsProblemSaid_)
        return;
    settingsProblem_ = why;
    settingsProblemSaid_ = true;
    ui_.message(QStringLiteral("The editor's settings cannot be kept: %1. Settings changed now "
                               "last only until the editor ends.")
                    .arg(settingsProblem_),
                windowTitle(), MsgIcon::Exclamation);
}

} // namespace rpx
