#include "mainwindow.h"

#include "app/recoveryquestion.h"
#include "app/userguide.h"
#include "base/diskfile.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "upload/wire.h"
#include "widgets/announce.h"
#include "widgets/fitting.h"
#include "widgets/pictures.h"
#include "widgets/plaintext.h"
#include "widgets/spokenprogress.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <utility>

namespace rpx {

namespace {

const QString kTitle = QStringLiteral("RPX-410 Repeater Controller Editor");

} // namespace

MainWindow::MainWindow(Configuration& config, EditorSettings& settings, SettingsStore& store,
                       UiServices& ui, QWidget* parent)
    : QMainWindow(parent), settings_(settings), store_(store),
      ui_(ui), dialogFolder_{DialogFolder::Browsable(QDir::currentPath(), QDir::homePath())},
      document_(config), tools_(document_, settings, ui, this)
{
    // What the owner's tools ask of the window: a window opened as its command opens it (not
    // while the command is disabled).
    tools_.openWindow = [this](const QString& key) {
        if (QAction* command = Button(key))
            command->trigger();
    };
    tools_.chooseFile = [this](FileDialogRequest request) {
        if (request.startFolder.isEmpty()) // the tool's own folder (the sheet's) comes first
            request.startFolder = dialogFolder_.folder;
        std::optional<QString> chosen = ui_.fileDialog(request);
        if (chosen && !chosen->isEmpty())
            dialogFolder_.remember(*chosen);
        return chosen;
    };
    // Where the sheet went: in the status line, and said.
    tools_.tell = [this](const QString& text) {
        setStatusText(text);
        Announce(text);
    };
    tools_.openRecord = [this](const Entries& received, const QDateTime& time) {
        if (!SaveChangesFirst(Replacement::UploadRecord))
            return;
        // Like the defaults: loaded, not saved anywhere yet.
        document_.openRecord(received,
                             QDir::toNativeSeparators(dialogFolder_.folder +
                                                      QStringLiteral("/Uploaded-%1.410")
                                                          .arg(time.toLocalTime().toString(
                                                              QStringLiteral("yyyyMMdd-HHmmss")))));
        ShowFileName(false);
    };
    setWindowTitle(kTitle);
    setWindowIcon(Picture(kProgramPicture));
    setAcceptDrops(true);

    BuildCommands();
    BuildControls(*this);
    qApp->installEventFilter(this); // F1 in every window

    // What the window shows follows the document as each change arrives.
    connect(&document_, &Document::changed, this, &MainWindow::refreshState);
    // The title's mark as the stack reaches its clean step or leaves it (hasChanges says
    // where the entries must be compared all the same).
    connect(&document_.steps(), &QUndoStack::cleanChanged, this, &MainWindow::RefreshTitle);
    // The window's place is written once it has rested, not at every step of a drag.
    placeAtRest_ = new QTimer(this);
    placeAtRest_->setSingleShot(true);
    placeAtRest_->setInterval(500);
    connect(placeAtRest_, &QTimer::timeout, this, [this] { KeepSettings(); });
    // A file handed over while a dialog was open: opened once the keyboard is back here.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!pendingFiles_.isEmpty())
            QTimer::singleShot(0, this, &MainWindow::OpenPendingFiles);
    });

    ShowMainHelp(settings_.ShowButtonHelp);
    refreshState();
    RestorePlace();
    writtenSettings_ = EditorSettingsValues(settings_); // as read
}

void MainWindow::setUploadLink(UploadLink* link, Wire* wire, Pacer& pacer,
                               std::function<PortDevices()> devicesNow)
{
    link_ = link;
    wire_ = wire;
    pacer_ = &pacer;
    uploadSpeech_ = new SpokenProgress(pacer, this);
    tools_.setUploadLink(link, wire, std::move(devicesNow));
    connect(wire, &Wire::busyChanged, this, &MainWindow::onWireBusy);
    refreshState();
}

void MainWindow::setPrintingMissing(const QString& why)
{
    MainWindowControls::setPrintingMissing(why);
    refreshState();
}

void MainWindow::setWindowOpener(WindowKind kind, std::function<void()> open)
{
    windowOpeners_[kind] = std::move(open);
}

QString MainWindow::CurrentFileName() const
{
    return document_.fileName();
}

void MainWindow::ShowFileName(bool leadingBlank)
{
    const QString shown = ShownPath(document_.fileName());
    fileNamePanel->setReadOut(leadingBlank ? QLatin1Char(' ') + shown : shown);
    RefreshTitle();
}

void MainWindow::RefreshTitle()
{
    // The program's title, then the file's name and whether it holds unsaved changes: what
    // every desktop shows, and what a screen reader says when asked where the keyboard is.
    const QString path = CurrentFileName();
    if (windowFilePath() != path)
        setWindowFilePath(path);
    QString name = ShownName(path);
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); // a name's own "[*]" stays
    const QString title = path.isEmpty() ? kTitle : QStringLiteral("%1 - %2[*]").arg(kTitle, name);
    if (windowTitle() != title)
        setWindowTitle(title);
    // Set only when it changes: each setting sends the title to the window system again.
    if (const bool modified = !path.isEmpty() && document_.hasChanges();
        isWindowModified() != modified)
        setWindowModified(modified);
}

void MainWindow::DisplayFileList()
{
    showRecentFiles(settings_.recentFiles);
}

void MainWindow::ProcessFileList(const QString& name)
{
    AddRecentFile(settings_, name);
    DisplayFileList();
    KeepSettings();
}

void MainWindow::onRecentFileChosen(int index)
{
    if (index < 0 || index > 3)
        return;
    const QString path = settings_.recentFiles[size_t(index)];
    if (!path.isEmpty() && SaveChangesFirst(Replacement::File, path))
        OpenConfigFile(path);
}

void MainWindow::OpenFile()
{
    if (!SaveChangesFirst(Replacement::AnotherFile))
        return;
    const std::optional<QString> chosen =
        ui_.fileDialog(dialogFolder_.request(FileDialogRequest::Kind::Open));
    if (!chosen)
        return;
    dialogFolder_.remember(*chosen);
    OpenConfigFile(*chosen);
}

bool MainWindow::LoadConfigFile(const QString& path)
{
    if (!HasConfigExtension(path)) {
        ui_.setWaitCursor(false);
        return false;
    }
    ui_.setWaitCursor(true);
    const FileResult result = document_.open(path);
    ui_.setWaitCursor(false);
    if (!result.ok && result.errorNumber != 0)
        TellOwner(ui_, InternalErrorMessage(result.errorNumber));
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

void MainWindow::OpenConfigFile(const QString& path)
{
    if (LoadConfigFile(path)) {
        ShowFileName(true);
        ProcessFileList(path);
        Announce(QStringLiteral("Opened %1").arg(ShownName(path)));
        return;
    }
    ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + WhyNotOpened(path),
                QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
}

bool MainWindow::WriteConfigFile()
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

bool MainWindow::CheckFileName(const QString& name)
{
    if (HasConfigExtension(name))
        return true;
    ui_.message(QStringLiteral("Error, Filename must contain the extension .410."),
                QStringLiteral("File Save Error"), MsgIcon::Critical);
    return false;
}

bool MainWindow::Save()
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
    return WriteConfigFile();
}

bool MainWindow::SaveAs()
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
    return true;
}

bool MainWindow::SaveChangesFirst(Replacement by, const QString& path)
{
    const QString current = CurrentFileName();
    if (current.isEmpty() || !document_.hasChanges())
        return true;
    const QString name = ShownName(current);
    if (by == Replacement::File && !document_.nameMadeUp() &&
        QFileInfo(path) == QFileInfo(current)) {
        // Saving first would only read back what was saved.
        return ui_.message(QStringLiteral("Open %1 again from disk? Your changes to it will be "
                                          "lost.")
                               .arg(name),
                           kTitle, MsgIcon::Question, MsgButtons::DiscardCancel) == MsgAnswer::No;
    }
    const QString what = by == Replacement::Defaults ? QStringLiteral("Replace the configuration "
                                                                      "with the defaults?")
                         : by == Replacement::UploadRecord
                             ? QStringLiteral("Open the configuration of that upload?")
                         : by == Replacement::File ? QStringLiteral("Open %1?").arg(ShownName(path))
                                                   : QStringLiteral("Open another file?");
    switch (ui_.message(
        QStringLiteral("%1\r\n\r\nThe changes to %2 are not saved yet.").arg(what, name), kTitle,
        MsgIcon::Question, MsgButtons::SaveDiscardCancel)) {
    case MsgAnswer::Yes:
        return Save();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

MsgAnswer MainWindow::AskToSave()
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

bool MainWindow::LoadDefaults()
{
    if (!SaveChangesFirst(Replacement::Defaults))
        return false;
    document_.loadDefaults(
        settings_.FactoryUnlockNumber,
        QDir::toNativeSeparators(dialogFolder_.folder + QStringLiteral("/Default.410")));
    ShowFileName(false);
    return true;
}

void MainWindow::OpenWindow(WindowKind kind)
{
    if (auto it = windowOpeners_.find(kind); it != windowOpeners_.end() && it->second)
        it->second();
}

void MainWindow::OpenHandedFile(const QString& path)
{
    pendingFiles_ << path;
    OpenPendingFiles();
}

void MainWindow::OpenPendingFiles()
{
    // Once the way is clear: the line free (onWireBusy) and no dialog open (the keyboard
    // back in this window).
    if (pendingFiles_.isEmpty() || (wire_ && wire_->busy()) || QApplication::activeModalWidget())
        return;
    const QString path = pendingFiles_.takeFirst();
    raise();
    activateWindow();
    if (SaveChangesFirst(Replacement::File, path)) {
        dialogFolder_.remember(path);
        OpenConfigFile(path);
    }
    if (!pendingFiles_.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::OpenPendingFiles);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Never end the program in the middle of the line's work: the window's close button says
    // how it ends.
    if (wire_ && wire_->busy()) {
        const QString why = wire_->work() == LineWork::Upload
                                ? QStringLiteral("An upload is running: Stop (Esc) ends "
                                                 "it, then Exit.")
                                : QStringLiteral("The serial port is being tested: it "
                                                 "ends within a few seconds.");
        ShowNotice(why);
        Announce(why);
        event->ignore();
        return;
    }
    KeepSettings(true);
    if (!CurrentFileName().isEmpty() && document_.hasChanges()) {
        const MsgAnswer answer = AskToSave();
        if (answer == MsgAnswer::Cancel) {
            event->ignore(); // Escape or the question's close button: nothing is lost
            return;
        }
        if (answer == MsgAnswer::Yes) {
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

bool MainWindow::RevertToSaved()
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
                        title, MsgIcon::Question, MsgButtons::YesNoSafeNo) != MsgAnswer::Yes)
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
                           title, MsgIcon::Question, MsgButtons::YesNoSafeNo) != MsgAnswer::Yes) {
        return false;
    }
    if (!fromDisk) {
        document_.revert();
    } else if (!LoadConfigFile(path)) { // nothing lost when the file cannot be read
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + WhyNotOpened(path),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return false;
    }
    const QString done = fromDisk
                             ? QStringLiteral("Opened %1 as it is now.").arg(ShownName(path))
                             : QStringLiteral("Back to %1 as it was saved.").arg(ShownName(path));
    statusBar()->showMessage(done, 10000);
    Announce(done);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = PathFromUrl(urls.first());
    // Opened from the event loop: the drag's source is not kept waiting by the questions.
    QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

void MainWindow::OpenDroppedFile(const QString& path)
{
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
    if (wire_ && wire_->busy()) { // like any other file handed over: once the line is free
        OpenHandedFile(path);
        return;
    }
    if (!SaveChangesFirst(Replacement::File, path))
        return;
    dialogFolder_.remember(path);
    OpenConfigFile(path);
}

void MainWindow::ShowUserGuide(QWidget* from)
{
    UserGuide guide(from ? from->window() : this);
    guide.showSection(UserGuide::SectionFor(from ? from->window() : this));
    guide.exec();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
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

void MainWindow::OfferRecovery()
{
    if (!AskToRecover(document_, ui_, settings_.FactoryUnlockNumber))
        return;
    if (document_.origin() == RecoveryCopy::Origin::File)
        ProcessFileList(document_.fileName()); // a file like any other opened
    ShowFileName(true);
    const QString name = CurrentFileName().isEmpty() ? QString() : ShownName(CurrentFileName());
    Announce(name.isEmpty()
                 ? QStringLiteral("Recovered the unsaved changes. They are not saved yet.")
                 : QStringLiteral("Recovered the unsaved changes to %1. They are not "
                                  "saved yet.")
                       .arg(name));
}

} // namespace rpx
