#include "mainform.h"

#include "widgets/announce.h"
#include "widgets/fitting.h"

#include "app/recoveryquestion.h"
#include "app/userguide.h"
#include "base/diskfile.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "widgets/announce.h"
#include "widgets/pictures.h"
#include "widgets/plaintext.h"

#include <optional>
#include <utility>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace rpx {

namespace {

const QString kTitle = QStringLiteral("RPX-410 Repeater Controller Editor");

} // namespace

MainForm::MainForm(Configuration& config, EditorSettings& settings, SettingsStore& store,
                   UiServices& ui, QWidget* parent)
    : QMainWindow(parent), config_(config), settings_(settings), store_(store), ui_(ui),
      dialogFolder_{DialogFolder::Browsable(QDir::currentPath(), QDir::homePath())}, document_(config),
      tools_(document_, settings, ui, this)
{
    // What the owner's tools ask of the window.
    tools_.openWindow = [this](const QString& key) { OpenWindow(key); };
    tools_.chooseFile = [this](FileDialogRequest request) {
        if (request.startFolder.isEmpty()) // the tool's own folder (the sheet's) comes first
            request.startFolder = dialogFolder_.folder;
        const std::optional<QString> chosen = ui_.fileDialog(request);
        if (chosen && !chosen->isEmpty())
            dialogFolder_.remember(*chosen);
        return chosen;
    };
    tools_.openRecord = [this](const Entries& received, const QDateTime& time) {
        if (!SaveChangesFirst())
            return;
        // Like the defaults: loaded, not saved anywhere yet.
        document_.openRecord(received,
                             QDir::toNativeSeparators(
                                 dialogFolder_.folder + QStringLiteral("/Uploaded-%1.410")
                                                     .arg(time.toLocalTime().toString(
                                                         QStringLiteral("yyyyMMdd-HHmmss")))));
        EnableEditing();
        refreshEditActions();
        KeepRecoveryCopy();
        ShowFileName(false);
    };
    setWindowTitle(kTitle);
    setWindowIcon(ButtonPicture(9));
    setAcceptDrops(true);

    // The controls; each command they give comes back to RunCommand.
    BuildControls(*this, [this](const QString& command) { RunCommand(command); });
    qApp->installEventFilter(this); // F1 in every window

    saveRefreshTimer = new QTimer(this);
    saveRefreshTimer->setInterval(100);
    connect(saveRefreshTimer, &QTimer::timeout, this, [this] {
        refreshSaveButton();
        KeepSettings();
    });
    saveRefreshTimer->start();

    DisableEditing();
    ShowMainHelp(settings_.ShowButtonHelp);
    refreshEditActions();
    refreshSaveButton();
    RestorePlace();
    writtenSettings_ = EditorSettingsValues(settings_); // as read
}

void MainForm::RunCommand(const QString& command)
{
    static const QString menu = QStringLiteral("menu:");
    if (!command.startsWith(menu)) {
        onToolbarButton(command); // a toolbar button, or its Controller menu item
        return;
    }
    const QString name = command.mid(menu.size());
    if (name == QLatin1String("StopUpload")) {
        if (link_)
            link_->StopUpload();
        return;
    }
    // A command's keys still reach it while its menu is disabled: none runs in the middle of
    // an upload or a port search, where its dialog would hold the transfer up.
    if (link_ && (link_->UploadBusy() || link_->SearchBusy()))
        return;
    if (name == QLatin1String("Open"))
        OpenFile();
    else if (name == QLatin1String("Save"))
        Save();
    else if (name == QLatin1String("SaveAs"))
        SaveAs();
    else if (name == QLatin1String("Revert"))
        RevertToSaved();
    else if (name == QLatin1String("Check"))
        CheckConfigurationNow();
    else if (name == QLatin1String("Compare"))
        CompareWithFile();
    else if (name == QLatin1String("History"))
        ShowUploadHistory();
    else if (name == QLatin1String("Print"))
        PrintSheet();
    else if (name == QLatin1String("Export"))
        ExportSheetPdf();
    else if (name.startsWith(QLatin1String("Recent")))
        onRecentFileChosen(name.mid(6).toInt());
    else if (name == QLatin1String("Undo"))
        Undo();
    else if (name == QLatin1String("Redo"))
        Redo();
    else if (name == QLatin1String("UserGuide"))
        ShowUserGuide(QApplication::activeWindow());
    else if (name == QLatin1String("About") && aboutAction_)
        aboutAction_();
}

void MainForm::setWindowAction(const QString& key, std::function<void()> action)
{
    windowActions_[key] = std::move(action);
}


QString MainForm::CurrentFileName() const
{
    return document_.fileName();
}

void MainForm::ShowFileName(bool leadingBlank)
{
    const QString shown = ShownPath(document_.fileName());
    fileNamePanel->setReadOut(leadingBlank ? QLatin1Char(' ') + shown : shown);
    RefreshTitle();
}

void MainForm::RefreshTitle()
{
    // The program's title, then the file's name and whether it holds unsaved changes: what
    // every desktop shows, and what a screen reader says when asked where the keyboard is.
    const QString path = CurrentFileName();
    setWindowFilePath(path);
    QString name = ShownName(path);
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); // a name's own "[*]" stays
    const QString title =
        path.isEmpty() ? kTitle : QStringLiteral("%1 - %2[*]").arg(kTitle, name);
    if (windowTitle() != title)
        setWindowTitle(title);
    setWindowModified(!path.isEmpty() && document_.hasChanges());
}




void MainForm::DisplayFileList()
{
    showRecentFiles(settings_.HoldFile);
}

void MainForm::ProcessFileList(const QString& name)
{
    AddRecentFile(settings_, name);
    DisplayFileList();
}

void MainForm::onRecentFileChosen(int index)
{
    if (index < 0 || index > 3)
        return;
    const QString path = settings_.HoldFile[size_t(index)];
    if (!path.isEmpty() && SaveChangesFirst())
        OpenConfigFile(path);
}

void MainForm::onToolbarButton(const QString& key)
{
    QCoreApplication::processEvents();
    if (link_ && (link_->UploadBusy() || link_->SearchBusy()))
        return;
    if (key == QLatin1String("File")) {
        OpenFile();
    } else if (key == QLatin1String("Save")) {
        Save();
    } else if (key == QLatin1String("Upload")) {
        Upload();
    } else if (key == QLatin1String("Exit")) {
        close();
    } else if (auto it = windowActions_.find(key); it != windowActions_.end() && it->second) {
        it->second();
    }
}

void MainForm::refreshSaveButton()
{
    if (document_.noteChanges()) {
        refreshEditActions();
        KeepRecoveryCopy();
    }
    RefreshTitle();
    revertAction->setEnabled(saveAsAction->isEnabled() && !document_.nameMadeUp() &&
                             !CurrentFileName().isEmpty() && document_.hasChanges());
    // The File menu's Save follows the button (one state, so Ctrl+S never rewrites an
    // unchanged file); a record opened as a new configuration is there to be kept.
    Button(QStringLiteral("Save"))
        ->setEnabled(document_.hasChanges() || document_.recordNotSaved());
}

void MainForm::refreshEditActions()
{
    EditHistory& history = document_.history();
    const QString undo = history.undoName();
    const QString redo = history.redoName();
    undoAction->setText(undo.isEmpty() ? QStringLiteral("&Undo")
                                       : QStringLiteral("&Undo %1").arg(undo));
    redoAction->setText(redo.isEmpty() ? QStringLiteral("&Redo")
                                       : QStringLiteral("&Redo %1").arg(redo));
    undoAction->setEnabled(history.canUndo());
    redoAction->setEnabled(history.canRedo());
}

void MainForm::Undo()
{
    if (QApplication::activeModalWidget() || (link_ && (link_->UploadBusy() || link_->SearchBusy())))
        return;
    const QString undone = document_.history().undoName();
    document_.undo();
    if (!undone.isEmpty())
        Announce(QStringLiteral("Undone: %1").arg(undone));
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
}

void MainForm::Redo()
{
    if (QApplication::activeModalWidget() || (link_ && (link_->UploadBusy() || link_->SearchBusy())))
        return;
    const QString redone = document_.history().redoName();
    document_.redo();
    if (!redone.isEmpty())
        Announce(QStringLiteral("Redone: %1").arg(redone));
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
}




void MainForm::OpenFile()
{
    if (!SaveChangesFirst())
        return;
    const std::optional<QString> chosen =
        ui_.fileDialog(dialogFolder_.request(FileDialogRequest::Kind::Open));
    if (!chosen)
        return;
    dialogFolder_.remember(*chosen);
    OpenConfigFile(*chosen);
}

bool MainForm::LoadConfigFile(const QString& path)
{
    if (!HasConfigExtension(path)) {
        ui_.setWaitCursor(false);
        return false;
    }
    ui_.setWaitCursor(true);
    const FileResult result = document_.open(path);
    ui_.setWaitCursor(false);
    if (!result.ok && result.errorNumber != 0 && link_)
        link_->ReportInternalError(result.errorNumber);
    return result.ok;
}

namespace {

// What the open error adds after its first line: why the file could not be opened at all (a
// pipe, socket, device or folder under a .410 name, refused unread; "Permission denied"; a name
// no file can have), or nothing where it opens (what went wrong in reading it was said first,
// or is said by the message alone).
QString WhyNotOpened(const QString& path)
{
    QString why = NotARegularFile(path);
    QFile file;
    if (why.isEmpty() && PathExists(path))
        OpenRegularFile(file, path, &why); // why stays empty when it opens
    return why;
}

} // namespace

void MainForm::OpenConfigFile(const QString& path)
{
    if (LoadConfigFile(path)) {
        ShowFileName(true);
        EnableEditing();
        ProcessFileList(path);
        refreshEditActions();
        KeepRecoveryCopy();
        Announce(QStringLiteral("Opened %1").arg(ShownName(path)));
        return;
    }
    ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + WhyNotOpened(path),
                QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
}

bool MainForm::WriteConfigFile()
{
    const QString path = CurrentFileName();
    if (path.isEmpty())
        return false;
    const FileResult result = document_.save(path);
    if (!result.ok) {
        ui_.message(QStringLiteral("The file %1 could not be saved.\r\n%2\r\n"
                                   "Your changes are still in the editor; save them to another "
                                   "file with Save As.")
                        .arg(ShownPath(path), result.reason),
                    QStringLiteral("File Save Error"), MsgIcon::Critical);
    } else {
        Announce(QStringLiteral("Saved %1").arg(ShownName(path)));
    }
    return result.ok;
}

bool MainForm::CheckFileName(const QString& name)
{
    if (HasConfigExtension(name))
        return true;
    ui_.message(QStringLiteral("Error, Filename must contain the extension .410."),
                QStringLiteral("File Save Error"), MsgIcon::Critical);
    return false;
}

bool MainForm::Save()
{
    if (CurrentFileName().isEmpty())
        return false;
    if (document_.recordNotSaved())
        return SaveAs(); // its made-up name is offered in the dialog
    // Before a file that is not the editor's to replace: Yes replaces it, No saves under
    // another name, Cancel keeps it.
    if (const std::optional<QString> question = document_.saveQuestion()) {
        const MsgAnswer answer = ui_.message(*question, QStringLiteral("RPX-410 File Save"),
                                             MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::No)
            return SaveAs();
        if (answer != MsgAnswer::Yes)
            return false;
    }
    if (!WriteConfigFile())
        return false;
    KeepRecoveryCopy();
    return true;
}

bool MainForm::SaveAs()
{
    if (CurrentFileName().isEmpty())
        return false;
    FileDialogRequest request = dialogFolder_.request(FileDialogRequest::Kind::Save);
    request.suggestedName = QFileInfo(CurrentFileName()).fileName();
    const std::optional<QString> chosen = ui_.fileDialog(request);
    if (!chosen || chosen->isEmpty())
        return false;
    dialogFolder_.remember(*chosen);
    if (!CheckFileName(*chosen))
        return false;
    const QString previous = CurrentFileName();
    document_.setFileName(*chosen);
    if (!WriteConfigFile()) {
        document_.setFileName(previous); // the new name holds nothing of ours
        return false;
    }
    ShowFileName(false);
    KeepRecoveryCopy();
    return true;
}

bool MainForm::SaveChangesFirst()
{
    if (CurrentFileName().isEmpty() || !document_.hasChanges())
        return true;
    switch (AskToSave()) {
    case MsgAnswer::Yes:
        return Save();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

MsgAnswer MainForm::AskToSave()
{
    // The question names the file the changes belong to.
    const QString path = CurrentFileName();
    const QString question =
        path.isEmpty() ? QStringLiteral(" Do you want to save any changes? ")
                       : QStringLiteral(" Do you want to save any changes? \r\n\r\nThe changes "
                                        "to %1 are not saved yet.")
                             .arg(ShownName(path));
    return ui_.message(question, kTitle, MsgIcon::Question, MsgButtons::YesNoCancel);
}

bool MainForm::LoadDefaults()
{
    if (!SaveChangesFirst())
        return false;
    document_.loadDefaults(settings_.FactoryUnlockNumber,
                           QDir::toNativeSeparators(dialogFolder_.folder + QStringLiteral("/Default.410")));
    EnableEditing();
    refreshEditActions();
    KeepRecoveryCopy();
    ShowFileName(false);
    QCoreApplication::processEvents();
    return true;
}

void MainForm::OpenWindow(const QString& key)
{
    if (auto it = windowActions_.find(key);
        !key.isEmpty() && it != windowActions_.end() && it->second)
        it->second();
}

void MainForm::OpenHandedFile(const QString& path)
{
    pendingFiles_ << path;
    OpenPendingFiles();
}

void MainForm::OpenPendingFiles()
{
    if (pendingFiles_.isEmpty())
        return;
    const bool busy = link_ && (link_->UploadBusy() || link_->SearchBusy());
    if (busy || QApplication::activeModalWidget()) {
        QTimer::singleShot(300, this, &MainForm::OpenPendingFiles); // once the way is clear
        return;
    }
    const QString path = pendingFiles_.takeFirst();
    raise();
    activateWindow();
    if (SaveChangesFirst()) {
        dialogFolder_.remember(path);
        OpenConfigFile(path);
    }
    if (!pendingFiles_.isEmpty())
        QTimer::singleShot(0, this, &MainForm::OpenPendingFiles);
}


QString MainForm::statusText() const
{
    return fileNamePanel->text();
}

void MainForm::setStatusText(const QString& text)
{
    fileNamePanel->setReadOut(text);
}



void MainForm::announceStep(const QString& text)
{
    Announce(text);
}

void MainForm::setProgress(int value)
{
    showProgress(value);
}

void MainForm::setMenusEnabled(bool enabled)
{
    // While an upload runs the keyboard stands on the status text, so that a screen reader
    // says each step as it comes (Tab reaches Stop); afterwards it goes back where it was.
    // The keyboard moves before the toolbar it may be on is disabled, which would move it
    // elsewhere first.
    if (!enabled) {
        focusBeforeUpload_ = focusWidget();
        fileNamePanel->setFocus(Qt::OtherFocusReason);
    }
    enableMenus(enabled);
    if (QWidget* before = focusBeforeUpload_.data();
        enabled && focusWidget() == fileNamePanel && before && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // Never end the program in the middle of a transfer or a port search.
    if (link_ && (link_->UploadBusy() || link_->SearchBusy())) {
        event->ignore();
        return;
    }
    KeepSettings(true);
    if (CurrentFileName().isEmpty()) {
        if (link_)
            link_->ClosePort();
    } else if (document_.hasChanges()) {
        const MsgAnswer answer = AskToSave();
        if (answer == MsgAnswer::Cancel) {
            event->ignore(); // Escape or the question's close button: nothing is lost
            return;
        }
        if (answer == MsgAnswer::Yes) {
            if (link_)
                link_->ClosePort();
            if (!Save()) {
                event->ignore(); // stay open so the changes can be saved elsewhere
                return;
            }
        }
    }
    // A clean exit: saved, or the changes discarded at the question.
    document_.closed();
    KeepSettings(true);
    event->accept();
}

bool MainForm::RevertToSaved()
{
    const QString path = CurrentFileName();
    if (path.isEmpty() || document_.nameMadeUp() || !document_.hasChanges())
        return false;
    const QString title = QStringLiteral("RPX-410 Revert to Saved");
    bool fromDisk = false;
    if (const QString unreadable = document_.unreadableOnDisk(); !unreadable.isEmpty()) {
        // Whether another program changed it cannot be known: what the editor saved is offered.
        if (ui_.message(QStringLiteral("The file %1 cannot be read: %2.\r\nDiscard the unsaved "
                                       "changes and go back to the configuration as the editor "
                                       "opened or saved it?")
                            .arg(ShownPath(path), unreadable),
                        title, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
    } else if (document_.changedOnDisk()) {
        // What the editor saved is no longer what the file holds: the owner chooses which.
        switch (ui_.message(QStringLiteral("The file %1 was changed by another program since the "
                                           "editor opened or saved it.\r\nDo you want to open "
                                           "the file as it is now? Choose No to go back to the "
                                           "configuration as the editor opened or saved it.")
                                .arg(ShownPath(path)),
                            title, MsgIcon::Question, MsgButtons::YesNoCancel)) {
        case MsgAnswer::Yes:
            fromDisk = true;
            break;
        case MsgAnswer::No:
            break;
        default:
            return false;
        }
    } else if (ui_.message(QStringLiteral("Discard the unsaved changes and go back to %1 as it is "
                                          "saved?")
                               .arg(ShownPath(path)),
                           title, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    if (!fromDisk) {
        document_.revert();
    } else if (!LoadConfigFile(path)) { // nothing lost when the file cannot be read
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + WhyNotOpened(path),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return false;
    }
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
    const QString done = fromDisk ? QStringLiteral("Opened %1 as it is now.").arg(ShownName(path))
                                  : QStringLiteral("Back to %1 as it was saved.").arg(ShownName(path));
    statusBar()->showMessage(done, 10000);
    Announce(done);
    return true;
}

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = PathFromUrl(urls.first());
    // Opened from the event loop: the drag's source is not kept waiting by the questions.
    QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

void MainForm::OpenDroppedFile(const QString& path)
{
    if (link_ && (link_->UploadBusy() || link_->SearchBusy()))
        return;
    if (path.contains(QChar(0))) { // the system would read the name only up to it
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n %1: no file's name holds a "
                                   "NUL character")
                        .arg(ShownName(path)),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return;
    }
    if (!HasConfigExtension(path)) {
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n %1: the file name must end in "
                                   ".410")
                        .arg(QFileInfo(path).fileName()),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return;
    }
    if (!SaveChangesFirst())
        return;
    dialogFolder_.remember(path);
    OpenConfigFile(path);
}

void MainForm::ShowUserGuide(QWidget* from)
{
    UserGuide guide(from ? from->window() : this);
    guide.showSection(UserGuide::SectionFor(from ? from->window() : this));
    guide.exec();
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents)) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A window open over this one: this window's own F1 is its shortcut.
        if (widget && widget->window() != this && !qobject_cast<UserGuide*>(widget->window())) {
            ShowUserGuide(widget);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::RestorePlace()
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
        FitIntoScreen(this);
    } else
        FitOnScreen();
    placeChanged_ = false;
    placeMoving_ = false;
}

void MainForm::FitOnScreen()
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
    const QSize size = geometry().size().expandedTo(least).boundedTo(inside.size()).expandedTo(least);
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

void MainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    placeChanged_ = true;
    placeMoving_ = true;
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeChanged_ = true;
    placeMoving_ = true;
}

void MainForm::KeepSettings(bool everything)
{
    const QList<QPair<QString, QString>> values = EditorSettingsValues(settings_);
    // The place once the window has rested for a tick: not at every step of a drag.
    const bool place = placeChanged_ && (everything || !std::exchange(placeMoving_, false));
    if (values == writtenSettings_ && !place && !everything)
        return;
    QList<QPair<QString, QString>> more;
    if (place || everything) {
        more.append({QStringLiteral("WindowGeometry"),
                     QString::fromLatin1(saveGeometry().toBase64())});
        placeChanged_ = false;
    }
    const auto recent = settings_.HoldFile;
    QString why;
    const bool written = SaveEditorSettings(store_, settings_, &why, more);
    // Another editor's recent files, merged in, show at once.
    if (settings_.HoldFile != recent)
        DisplayFileList();
    writtenSettings_ = EditorSettingsValues(settings_);
    if (written) {
        settingsProblem_.clear();
        return;
    }
    if (settingsProblemSaid_)
        return;
    settingsProblem_ = why;
    // Said once, when no other window waits for an answer (the tick runs in their loops too).
    if (QApplication::activeModalWidget() && !everything)
        return;
    settingsProblemSaid_ = true;
    ui_.message(QStringLiteral("The editor's settings cannot be kept: %1. Settings changed now "
                               "last only until the editor ends.")
                    .arg(settingsProblem_),
                windowTitle(), MsgIcon::Exclamation);
}

void MainForm::KeepRecoveryCopy()
{
    document_.keepRecoveryCopy();
    // Said once, in the status bar; editing goes on.
    if (const QString why = document_.takeRecoveryProblem(); !why.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("The recovery copy of the unsaved changes cannot be kept: %1").arg(why),
            15000);
}

void MainForm::OfferRecovery()
{
    if (!AskToRecover(document_, ui_, settings_.FactoryUnlockNumber))
        return;
    if (document_.origin() == RecoveryCopy::Origin::File)
        ProcessFileList(document_.fileName()); // a file like any other opened
    ShowFileName(true);
    EnableEditing();
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
    const QString name = CurrentFileName().isEmpty() ? QString() : ShownName(CurrentFileName());
    Announce(name.isEmpty() ? QStringLiteral("Recovered the unsaved changes. They are not saved yet.")
                            : QStringLiteral("Recovered the unsaved changes to %1. They are not "
                                             "saved yet.")
                                  .arg(name));
}

} // namespace rpx
