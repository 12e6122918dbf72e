#include "mainform.h"

#include "app/historydialog.h"
#include "app/reportdialog.h"
#include "app/userguide.h"
#include "base/diskfile.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "report/check.h"
#include "report/describe.h"
#include "report/sheet.h"
#include "upload/history.h"
#include "widgets/devicemodule.h"
#include "widgets/pictures.h"
#include "widgets/plaintext.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace rpx {

namespace {

struct ToolbarButton {
    const char* key;
    const char* tooltip;
    const char* help;
};

constexpr std::array<ToolbarButton, 10> kButtons = {{
    {"Setup", "Serial Port Setup",
     "Setup serial port and test serial communications. Load editor with default values."},
    {"File", "File Open", "File Open."},
    {"Save", "Save Active File", "When enabled, save file to hard drive."},
    {"Codes", "Unlock Number and Control Codes", "Edit codes, prefix, and unlock number."},
    {"Timers", "Timer Settings", "Edit long and short timer values."},
    {"Zones", "Configure Zone Channels", "Edit zone channels."},
    {"CWMess", "Setup CW Messages", "Edit CW message and select courtesy tone settings"},
    {"Voice", "Setup Voice Messages", "Modify voice synthesizer messages."},
    {"Upload", "Upload Data To RPX-410",
     "Click to begin data upload into the RPX-410 repeater controller."},
    {"Exit", "Close Program", "Exit Program"},
}};

// The Controller menu: the toolbar key it stands for, its text and its shortcut.
struct ControllerCommand {
    const char* key;
    const char* text;
    const char* shortcut;
};

constexpr std::array<ControllerCommand, 7> kControllerCommands = {{
    {"Setup", "&Setup...", "Ctrl+1"},
    {"Codes", "Control &Codes...", "Ctrl+2"},
    {"Timers", "&Timers...", "Ctrl+3"},
    {"Zones", "&Zone Channels...", "Ctrl+4"},
    {"CWMess", "C&W Message and Courtesy Beeps...", "Ctrl+5"},
    {"Voice", "&Voice Messages...", "Ctrl+6"},
    {"Upload", "&Upload to RPX-410", "Ctrl+U"},
}};

// The desktop's keys for a standard command, or these where the desktop has none (Windows
// has no key for Save As or Quit).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QString& otherwise)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    return keys.isEmpty() ? QList<QKeySequence>{QKeySequence(otherwise)} : keys;
}

const QString kFileFilter = QStringLiteral("RPX-410 File(s) *.410)|*.410");
const QString kTitle = QStringLiteral("RPX-410 Repeater Controller Editor");

} // namespace

MainForm::MainForm(Configuration& config, EditorSettings& settings, SettingsStore& store,
                   UiServices& ui, QWidget* parent)
    : QMainWindow(parent), config_(config), settings_(settings), store_(store), ui_(ui),
      browseFolder_(BrowsableFolder(QDir::currentPath(), QDir::homePath())), document_(config)
{
    setWindowTitle(kTitle);
    setWindowIcon(ButtonPicture(9));
    setAcceptDrops(true);

    // Menus.
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setToolTipsVisible(true); // a command that cannot be used says why
    openAction =
        fileMenu->addAction(QStringLiteral("&Open RPX-410 File..."), this, &MainForm::OpenFile);
    openAction->setShortcut(QKeySequence::Open);
    fileMenu->addSeparator();
    saveAction = fileMenu->addAction(QStringLiteral("Sa&ve RPX-410 File"), this, &MainForm::Save);
    saveAction->setShortcut(QKeySequence::Save);
    saveAsAction =
        fileMenu->addAction(QStringLiteral("Sav&e RPX-410 File As..."), this, &MainForm::SaveAs);
    saveAsAction->setShortcuts(StandardKeys(QKeySequence::SaveAs, QStringLiteral("Ctrl+Shift+S")));
    revertAction = fileMenu->addAction(QStringLiteral("&Revert to Saved"), this,
                                       [this] { RevertToSaved(); });
    fileMenu->addSeparator();
    checkAction = fileMenu->addAction(QStringLiteral("&Check Configuration..."), this,
                                      &MainForm::CheckConfigurationNow);
    compareAction = fileMenu->addAction(QStringLiteral("Co&mpare With File..."), this,
                                        &MainForm::CompareWithFile);
    historyAction = fileMenu->addAction(QStringLiteral("Upload &History..."), this,
                                        &MainForm::ShowUploadHistory);
    printAction = fileMenu->addAction(QStringLiteral("&Print Settings Sheet..."), this,
                                      &MainForm::PrintSheet);
    exportAction = fileMenu->addAction(QStringLiteral("Export Settings Sheet as P&DF..."), this,
                                       &MainForm::ExportSheetPdf);
    fileMenu->addSeparator();
    hiddenSeparator = fileMenu->addSeparator();
    for (int i = 0; i < 4; ++i) {
        recentFileActions[size_t(i)] =
            fileMenu->addAction(QString(), this, [this, i] { onRecentFileChosen(i); });
        recentFileActions[size_t(i)]->setVisible(false);
    }
    recentFilesSeparator = fileMenu->addSeparator();
    recentFilesSeparator->setVisible(false);
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exitAction->setShortcuts(StandardKeys(QKeySequence::Quit, QStringLiteral("Ctrl+Q")));
    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = editMenu->addAction(QStringLiteral("&Undo"), this, &MainForm::Undo);
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = editMenu->addAction(QStringLiteral("&Redo"), this, &MainForm::Redo);
    {
        // The desktop's keys, and both of the usual ones wherever it has fewer.
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
        for (const QKeySequence& k : {QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                      QKeySequence(QStringLiteral("Ctrl+Y"))}) {
            if (!keys.contains(k))
                keys << k;
        }
        redoAction->setShortcuts(keys);
    }
    controllerMenu = menuBar()->addMenu(QStringLiteral("&Controller"));
    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    userGuideAction = helpMenu->addAction(QStringLiteral("&User Guide"), this,
                                          [this] { ShowUserGuide(QApplication::activeWindow()); });
    userGuideAction->setShortcut(QKeySequence::HelpContents);
    qApp->installEventFilter(this);
    aboutMenu = menuBar()->addAction(QStringLiteral("&About"));
    connect(aboutMenu, &QAction::triggered, this, [this] {
        if (aboutAction_)
            aboutAction_();
    });

    // Toolbar: a separator at every odd position, a button at every even one.
    toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int k = 1; k <= 10; ++k) {
        toolbarPositions[size_t(2 * k - 2)] = toolbar->addSeparator();
        const ToolbarButton& b = kButtons[size_t(k - 1)];
        const QString key = QString::fromLatin1(b.key);
        QAction* action = toolbar->addAction(ButtonPicture(k), key);
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { onToolbarButton(key); });
        toolbarPositions[size_t(2 * k - 1)] = action;
    }
    // The Controller menu: the toolbar's windows and Upload by keyboard, each enabled exactly
    // when its button is.
    for (const ControllerCommand& c : kControllerCommands) {
        const QString key = QString::fromLatin1(c.key);
        QAction* button = Button(key);
        QAction* item = controllerMenu->addAction(QString::fromLatin1(c.text), this,
                                                  [this, key] { onToolbarButton(key); });
        item->setObjectName(QStringLiteral("menu") + key);
        item->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        item->setEnabled(button->isEnabled());
        connect(button, &QAction::enabledChanged, item, &QAction::setEnabled);
        if (key == QLatin1String("Upload"))
            controllerMenu->insertSeparator(item);
        controllerActions << item;
    }

    // Button help panel.
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    for (int i = 0; i < 10; ++i) {
        helpPictures[size_t(i)] = new QLabel;
        helpPictures[size_t(i)]->setFixedSize(32, 32);
        helpLabels[size_t(i)] = new QLabel(QString::fromLatin1(kButtons[size_t(i)].help));
        grid->addWidget(helpPictures[size_t(i)], i, 0);
        grid->addWidget(helpLabels[size_t(i)], i, 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(10, 1);
    setCentralWidget(central);

    // Status bar: panel 1 and the progress bar.
    fileNamePanel = new QLabel;
    fileNamePanel->setObjectName(QStringLiteral("fileNamePanel"));
    fileNamePanel->setAccessibleName(QStringLiteral("Status"));
    fileNamePanel->setTextFormat(Qt::PlainText); // file names are shown as they are
    fileNamePanel->setMinimumWidth(300);
    statusBar()->addWidget(fileNamePanel, 1);
    uploadProgress = new QProgressBar;
    uploadProgress->setRange(0, 17);
    uploadProgress->setValue(0);
    uploadProgress->setTextVisible(false);
    uploadProgress->setAccessibleName(QStringLiteral("Upload progress"));
    uploadProgress->setFormat(QStringLiteral("Packet %v of %m"));
    uploadProgress->setMaximumWidth(220);
    statusBar()->addPermanentWidget(uploadProgress);

    saveRefreshTimer = new QTimer(this);
    saveRefreshTimer->setInterval(100);
    connect(saveRefreshTimer, &QTimer::timeout, this, &MainForm::refreshSaveButton);
    saveRefreshTimer->start();

    DisableEditing();
    ShowMainHelp(settings_.ShowButtonHelp);
    refreshEditActions();
    refreshSaveButton();
    RestorePlace();
}

void MainForm::setWindowAction(const QString& key, std::function<void()> action)
{
    windowActions_[key] = std::move(action);
}

QAction* MainForm::Button(const QString& key) const
{
    for (int k = 1; k <= 10; ++k) {
        QAction* a = toolbarPositions[size_t(2 * k - 1)];
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

QString MainForm::CurrentFileName() const
{
    return document_.fileName();
}

void MainForm::ShowFileName(bool leadingBlank)
{
    fileNamePanel->setText(leadingBlank ? QLatin1Char(' ') + document_.fileName()
                                        : document_.fileName());
}

void MainForm::EnableEditing()
{
    for (int p = 7; p <= 19; ++p)
        toolbarPositions[size_t(p - 1)]->setEnabled(true);
    for (QAction* a : {checkAction, compareAction, exportAction})
        a->setEnabled(true);
    printAction->setEnabled(printingMissing_.isEmpty()); // otherwise its tip says why
    saveAction->setEnabled(true);
    saveAsAction->setEnabled(true);
}

void MainForm::DisableEditing()
{
    for (int p = 7; p <= 19; ++p)
        toolbarPositions[size_t(p - 1)]->setEnabled(false);
    for (QAction* a : {checkAction, compareAction, printAction, exportAction})
        a->setEnabled(false);
    saveAction->setEnabled(false);
    saveAsAction->setEnabled(false);
    hiddenSeparator->setVisible(false);
}

void MainForm::ShowMainHelp(bool active)
{
    for (int i = 0; i < 10; ++i) {
        if (active)
            helpPictures[size_t(i)]->setPixmap(ButtonPicture(i + 1).pixmap(32, 32));
        helpPictures[size_t(i)]->setVisible(active);
        helpLabels[size_t(i)]->setVisible(active);
    }
}

void MainForm::DisplayFileList()
{
    bool shown = false;
    for (int k = 1; k <= 4; ++k) {
        const QString& path = settings_.HoldFile[size_t(k - 1)];
        if (path.isEmpty())
            continue;
        recentFileActions[size_t(k - 1)]->setText(RecentFileCaption(k, path));
        recentFileActions[size_t(k - 1)]->setVisible(true);
        shown = true;
    }
    if (shown)
        recentFilesSeparator->setVisible(true);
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
    revertAction->setEnabled(saveAction->isEnabled() && !document_.nameMadeUp() &&
                             !CurrentFileName().isEmpty() && document_.hasChanges());
    Button(QStringLiteral("Save"))->setEnabled(document_.hasChanges());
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
    document_.undo();
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
}

void MainForm::Redo()
{
    if (QApplication::activeModalWidget() || (link_ && (link_->UploadBusy() || link_->SearchBusy())))
        return;
    document_.redo();
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
}

FileDialogRequest MainForm::DialogRequest(FileDialogRequest::Kind kind) const
{
    FileDialogRequest request;
    request.kind = kind;
    request.filter = kFileFilter;
    request.startFolder = browseFolder_;
    request.confirmOverwrite = kind == FileDialogRequest::Kind::Save;
    return request;
}

void MainForm::RememberDialogFolder(const QString& chosen)
{
    // The folder last browsed becomes the starting folder of the next dialog and the folder
    // of the next "Default.410".
    browseFolder_ = BrowsableFolder(QFileInfo(chosen).absolutePath(), browseFolder_);
}

QString MainForm::BrowsableFolder(const QString& folder, const QString& otherwise)
{
    // The system's own folders hold no configurations, and a file dialog that looks into
    // them can hang (it reads /proc/kmsg to guess a file's type): the user's documents.
    const QString real = QFileInfo(folder).canonicalFilePath();
    for (const char* system : {"/proc", "/sys", "/dev"}) {
        const QString top = QString::fromLatin1(system);
        if (real == top || real.startsWith(top + QLatin1Char('/'))) {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            return QFileInfo(documents).isDir() ? documents : QDir::homePath();
        }
    }
    return QFileInfo(folder).isDir() ? folder : otherwise;
}

void MainForm::OpenFile()
{
    if (!SaveChangesFirst())
        return;
    const std::optional<QString> chosen =
        ui_.fileDialog(DialogRequest(FileDialogRequest::Kind::Open));
    if (!chosen)
        return;
    RememberDialogFolder(*chosen);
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

void MainForm::OpenConfigFile(const QString& path)
{
    if (LoadConfigFile(path)) {
        ShowFileName(true);
        EnableEditing();
        ProcessFileList(path);
        refreshEditActions();
        KeepRecoveryCopy();
        return;
    }
    // A pipe, socket, device or folder under a .410 name is refused unread; say what it is.
    ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + NotARegularFile(path),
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
                        .arg(path, result.reason),
                    QStringLiteral("File Save Error"), MsgIcon::Critical);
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
    const std::optional<QString> chosen =
        ui_.fileDialog(DialogRequest(FileDialogRequest::Kind::Save));
    if (!chosen || chosen->isEmpty())
        return false;
    RememberDialogFolder(*chosen);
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
    return ui_.message(QStringLiteral(" Do you want to save any changes? "), kTitle,
                       MsgIcon::Question, MsgButtons::YesNoCancel);
}

bool MainForm::LoadDefaults()
{
    if (!SaveChangesFirst())
        return false;
    document_.loadDefaults(settings_.FactoryUnlockNumber,
                           QDir::toNativeSeparators(browseFolder_ + QStringLiteral("/Default.410")));
    EnableEditing();
    refreshEditActions();
    KeepRecoveryCopy();
    ShowFileName(false);
    QCoreApplication::processEvents();
    return true;
}

QList<Finding> MainForm::CheckCurrent() const
{
    CheckOptions options;
    options.idTimerLimitSeconds = settings_.IdTimerLimitSeconds;
    options.fileLines = document_.fileLines();
    const std::optional<SpokenLengths> lengths = Lengths();
    options.lengths = lengths ? &*lengths : nullptr;
    return CheckConfiguration(config_.ControllerData, options);
}

std::optional<SpokenLengths> MainForm::Lengths() const
{
    if (!spokenLengths_)
        return std::nullopt;
    return spokenLengths_(config_.ControllerData);
}

void MainForm::setSpokenLengths(std::function<SpokenLengths(const Entries&)> lengths)
{
    spokenLengths_ = std::move(lengths);
}

void MainForm::OpenWindow(const QString& key)
{
    if (auto it = windowActions_.find(key);
        !key.isEmpty() && it != windowActions_.end() && it->second)
        it->second();
}

void MainForm::CheckConfigurationNow()
{
    ReportDialog report(QStringLiteral("RPX-410 Configuration Check"), this);
    report.showFindings(CheckCurrent());
    report.exec();
    OpenWindow(report.chosenWindow());
}

bool MainForm::ConfirmUpload()
{
    const QList<Finding> findings = CheckCurrent();
    if (findings.isEmpty())
        return true;
    ReportDialog report(QStringLiteral("RPX-410 Configuration Check"), this);
    report.showFindings(findings);
    report.askToUpload(HasError(findings));
    const bool go = report.exec() == QDialog::Accepted;
    OpenWindow(report.chosenWindow());
    return go;
}

void MainForm::Upload()
{
    if (!link_ || !ConfirmUpload())
        return;
    const UploadOutcome outcome = link_->UploadConfiguration();
    if (outcome == UploadOutcome::PortNotOpened || outcome == UploadOutcome::NoAck ||
        outcome == UploadOutcome::PacketRejected) {
        // What the link saw is kept, so that the owner can show what happened at the site. The
        // failure has been told already; a record that cannot be kept is not told again.
        UploadRecord failed = link_->FailedUpload();
        failed.file = document_.nameMadeUp() ? QString() : CurrentFileName();
        WriteUploadRecord(failed, historyFolder_);
        return;
    }
    if (outcome != UploadOutcome::Completed)
        return;
    UploadRecord record = link_->CompletedUpload();
    record.file = document_.nameMadeUp() ? QString() : CurrentFileName();
    const HistoryWrite kept = WriteUploadRecord(record, historyFolder_);
    if (!kept.ok)
        ui_.message(QStringLiteral("The upload completed, but its record could not be kept in the "
                                   "upload history:\r\n%1")
                        .arg(kept.error),
                    kTitle, MsgIcon::Exclamation);
}

void MainForm::ShowComparison(const Entries& before, const QString& heading)
{
    ReportDialog report(QStringLiteral("RPX-410 Compare"), this);
    report.showDifferences(CompareFields(before, config_.ControllerData),
                           QStringLiteral("The configurations are the same."));
    if (report.list->topLevelItemCount() > 0)
        report.heading->setText(heading + QLatin1Char('\n') + report.heading->text());
    report.exec();
}

void MainForm::CompareWithFile()
{
    const std::optional<QString> chosen =
        ui_.fileDialog(DialogRequest(FileDialogRequest::Kind::Open));
    if (!chosen)
        return;
    RememberDialogFolder(*chosen);
    Entries other;
    const FileResult result = ReadConfigFile(*chosen, other);
    if (!result.ok) {
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + result.reason,
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return;
    }
    ShowComparison(other,
                   QStringLiteral("From %1 to the configuration being edited:").arg(*chosen));
}

void MainForm::ShowUploadHistory()
{
    const UploadHistory history = ReadUploadHistory(historyFolder_);
    const QList<UploadRecord>& records = history.records;
    HistoryDialog dialog(this);
    dialog.showRecords(history);
    dialog.exec();
    const int n = dialog.chosenRecord();
    if (n < 0 || n >= records.size())
        return;
    const UploadRecord& r = records[n];
    if (r.failed)
        return; // never opened as if the controller held it
    // What the controller received, which is not always what the file said (a timer too long
    // for its bytes, uploaded anyway).
    const Entries received = ReceivedEntries(r.entries, r.image);
    if (dialog.choice() == HistoryDialog::Choice::Compare) {
        ShowComparison(received,
                       QStringLiteral("From the upload of %1 to the configuration being edited:")
                           .arg(r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    } else if (dialog.choice() == HistoryDialog::Choice::Open && SaveChangesFirst()) {
        // Like the defaults: loaded, not saved anywhere yet.
        document_.openRecord(
            received, QDir::toNativeSeparators(
                          browseFolder_ + QStringLiteral("/Uploaded-%1.410")
                                              .arg(r.time.toLocalTime().toString(
                                                  QStringLiteral("yyyyMMdd-HHmmss")))));
        EnableEditing();
        refreshEditActions();
        KeepRecoveryCopy();
        ShowFileName(false);
    }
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
        RememberDialogFolder(path);
        OpenConfigFile(path);
    }
    if (!pendingFiles_.isEmpty())
        QTimer::singleShot(0, this, &MainForm::OpenPendingFiles);
}

QString MainForm::SheetFileName() const
{
    return document_.nameMadeUp() ? QString() : CurrentFileName();
}

void MainForm::PrintSheet()
{
    // Printing comes from the sound and printing module, loaded now, at its first use.
    QString why;
    DeviceModule* module = LoadDeviceModule(&why);
    if (!module) {
        ui_.message(why, QStringLiteral("Print Settings Sheet"), MsgIcon::Critical);
        return;
    }
    QTextDocument document;
    const std::optional<SpokenLengths> lengths = Lengths();
    BuildSettingsSheet(document, config_.ControllerData, SheetFileName(),
                       lengths ? &*lengths : nullptr);
    module->printDocument(document, QStringLiteral("Print Settings Sheet"), this);
}

void MainForm::setPrintingMissing(const QString& why)
{
    printingMissing_ = why;
    printAction->setToolTip(PlainToolTip(why));
    printAction->setStatusTip(why);
    printAction->setEnabled(printAction->isEnabled() && why.isEmpty());
}

void MainForm::ExportSheetPdf()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filter = QStringLiteral("PDF Document|*.pdf");
    request.startFolder = browseFolder_;
    request.confirmOverwrite = true;
    std::optional<QString> chosen = ui_.fileDialog(request);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    RememberDialogFolder(path);
    QString problem;
    const std::optional<SpokenLengths> lengths = Lengths();
    if (!WriteSettingsSheetPdf(path, config_.ControllerData, SheetFileName(), &problem,
                               lengths ? &*lengths : nullptr))
        ui_.message(
            QStringLiteral("The settings sheet %1 could not be written.\r\n%2").arg(path, problem),
            QStringLiteral("RPX-410 Settings Sheet"), MsgIcon::Critical);
}

QString MainForm::statusText() const
{
    return fileNamePanel->text();
}

void MainForm::setStatusText(const QString& text)
{
    fileNamePanel->setText(text);
}

void MainForm::setProgress(int value)
{
    uploadProgress->setValue(value);
    // What a screen reader says of the bar; the bar itself shows no text.
    uploadProgress->setAccessibleDescription(
        value > 0 ? QStringLiteral("Packet %1 of %2").arg(value).arg(uploadProgress->maximum())
                  : QString());
}

void MainForm::setMenusEnabled(bool enabled)
{
    fileMenu->menuAction()->setEnabled(enabled);
    editMenu->menuAction()->setEnabled(enabled);
    controllerMenu->menuAction()->setEnabled(enabled);
    aboutMenu->setEnabled(enabled);
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // Never end the program in the middle of a transfer or a port search.
    if (link_ && (link_->UploadBusy() || link_->SearchBusy())) {
        event->ignore();
        return;
    }
    SaveEditorSettings(store_, settings_);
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
    store_.setValue(kEditorSection, QStringLiteral("WindowGeometry"),
                    QString::fromLatin1(saveGeometry().toBase64()));
    store_.sync();
    event->accept();
}

bool MainForm::RevertToSaved()
{
    const QString path = CurrentFileName();
    if (path.isEmpty() || document_.nameMadeUp() || !document_.hasChanges())
        return false;
    if (ui_.message(QStringLiteral("Discard the unsaved changes and go back to %1 as it is "
                                   "saved?")
                        .arg(path),
                    QStringLiteral("RPX-410 Revert to Saved"), MsgIcon::Question,
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    if (!LoadConfigFile(path)) { // nothing lost when the file cannot be read
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + NotARegularFile(path),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return false;
    }
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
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
    const QString path = urls.first().toLocalFile();
    // Opened from the event loop: the drag's source is not kept waiting by the questions.
    QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

void MainForm::OpenDroppedFile(const QString& path)
{
    if (link_ && (link_->UploadBusy() || link_->SearchBusy()))
        return;
    if (!HasConfigExtension(path)) {
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n %1: the file name must end in "
                                   ".410")
                        .arg(QFileInfo(path).fileName()),
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return;
    }
    if (!SaveChangesFirst())
        return;
    RememberDialogFolder(path);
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
    // Qt puts a window whose screen is gone back on one that is there.
    if (saved.isEmpty() || !restoreGeometry(saved))
        resize(640, 480);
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
    const RecoveryCopy::Found found = document_.recovery().read();
    if (!found.present)
        return;
    if (!found.usable) {
        const QString aside = document_.recovery().setAside();
        ui_.message(QStringLiteral("The recovery copy %1 is not used: %2.%3")
                        .arg(document_.recovery().path(), found.problem,
                             aside.isEmpty() ? QString()
                                             : QStringLiteral("\r\nIt is kept as %1.").arg(aside)),
                    QStringLiteral("RPX-410 Recovery"), MsgIcon::Exclamation);
        return;
    }
    const QString name = QFileInfo(found.file).fileName();
    QString what = found.origin == RecoveryCopy::Origin::File
                       ? name
                       : found.origin == RecoveryCopy::Origin::Defaults
                             ? QStringLiteral("a configuration from the defaults (%1)").arg(name)
                             : QStringLiteral("an upload record opened as %1").arg(name);
    QString text = QStringLiteral("The editor ended on %1 with unsaved changes to %2. Recover them?")
                       .arg(QLocale().toString(found.time.toLocalTime(), QLocale::ShortFormat),
                            what);
    if (found.origin == RecoveryCopy::Origin::File && !QFileInfo::exists(found.file))
        text += QStringLiteral("\r\n%1 is no longer where it was; Save writes it there again.")
                    .arg(found.file);
    switch (ui_.message(text, QStringLiteral("RPX-410 Recovery"), MsgIcon::Question,
                        MsgButtons::RecoverDiscard)) {
    case MsgAnswer::Yes:
        break;
    case MsgAnswer::No:
        document_.closed(); // nothing to recover any more
        return;
    default:
        return; // neither: the copy stays for the next start
    }
    // The changes come back as unsaved changes to what they belonged to.
    document_.recover(found, settings_.FactoryUnlockNumber);
    ShowFileName(true);
    EnableEditing();
    refreshEditActions();
    refreshSaveButton();
    KeepRecoveryCopy();
}

} // namespace rpx
