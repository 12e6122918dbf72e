// The main window's commands: each one QAction, built here from one table (its name, text,
// keys, when it is enabled and what it runs), and the state they follow.
#include "base/pacer.h"
#include "mainwindow.h"
#include "upload/wire.h"
#include "widgets/announce.h"
#include "widgets/pictures.h"
#include "widgets/spokenprogress.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace rpx {

namespace {

// The desktop's keys for a standard command, or these where the desktop has none (Windows
// has no key for Save As or Quit).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QString& otherwise = {})
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() && !otherwise.isEmpty())
        keys << QKeySequence(otherwise);
    return keys;
}

// The desktop's keys for Redo, and both of the usual ones wherever it has fewer.
QList<QKeySequence> RedoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& k :
         {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}) {
        if (!keys.contains(k))
            keys << k;
    }
    return keys;
}

bool Always(const CommandState&)
{
    return true;
}
// Nothing that changes the configuration, its file or the port while the line is in use.
bool LineFree(const CommandState& s)
{
    return !s.wireBusy;
}
bool Editing(const CommandState& s)
{
    return s.loaded && !s.wireBusy;
}
bool Loaded(const CommandState& s)
{
    return s.loaded;
}

} // namespace

void MainWindow::BuildCommands()
{
    // A command with a toolbar button: its place (1 is the left), picture, tip and help line.
    struct Button {
        int place = 0; // 0: none
        const char* picture = nullptr;
        const char* tooltip = nullptr;
        const char* help = nullptr;
    };
    struct Row {
        const char* name; // the object's name; a toolbar button's word where it has one
        const char* text; // in its menu
        QList<QKeySequence> keys;
        bool (*enabled)(const CommandState&);
        std::function<void(MainWindow&)> run;
        Button button;
    };
    QList<Row> table{
        {"File",
         "&Open RPX-410 File...",
         StandardKeys(QKeySequence::Open),
         LineFree,
         [](MainWindow& m) { m.OpenFile(); },
         {2, "file", "File Open", "File Open."}},
        {"Save",
         "Sa&ve RPX-410 File",
         StandardKeys(QKeySequence::Save),
         // A record opened as a new configuration is there to be kept.
         [](const CommandState& s) {
             return s.loaded && (s.changes || s.recordNotSaved) && !s.wireBusy;
         },
         [](MainWindow& m) { m.Save(); },
         {3, "save", "Save Active File", "When enabled, save file to hard drive."}},
        {"SaveAs",
         "Sav&e RPX-410 File As...",
         StandardKeys(QKeySequence::SaveAs, QStringLiteral("Ctrl+Shift+S")),
         Editing,
         [](MainWindow& m) { m.SaveAs(); },
         {}},
        {"Revert",
         "&Revert to Saved",
         {},
         [](const CommandState& s) { return Editing(s) && !s.nameMadeUp && s.changes; },
         [](MainWindow& m) { m.RevertToSaved(); },
         {}},
        // The owner's tools only read the configuration: there during an upload too.
        {"Check",
         "Check Co&nfiguration...",
         {QKeySequence(QStringLiteral("Ctrl+K"))},
         Loaded,
         [](MainWindow& m) { m.CheckConfigurationNow(); },
         {}},
        {"Compare",
         "Co&mpare With File...",
         {QKeySequence(QStringLiteral("Ctrl+M"))},
         Loaded,
         [](MainWindow& m) { m.CompareWithFile(); },
         {}},
        {"History",
         "Upload Hi&story...",
         {QKeySequence(QStringLiteral("Ctrl+H"))},
         Always,
         [](MainWindow& m) { m.ShowUploadHistory(); },
         {}},
        {"Print",
         "&Print Settings Sheet...",
         StandardKeys(QKeySequence::Print),
         [](const CommandState& s) { return s.loaded && s.printing; },
         [](MainWindow& m) { m.PrintSheet(); },
         {}},
        {"Export",
         "Export Settings Sheet as P&DF...",
         {},
         Loaded,
         [](MainWindow& m) { m.ExportSheetPdf(); },
         {}},
        {"Recent1", "", {}, LineFree, [](MainWindow& m) { m.onRecentFileChosen(0); }, {}},
        {"Recent2", "", {}, LineFree, [](MainWindow& m) { m.onRecentFileChosen(1); }, {}},
        {"Recent3", "", {}, LineFree, [](MainWindow& m) { m.onRecentFileChosen(2); }, {}},
        {"Recent4", "", {}, LineFree, [](MainWindow& m) { m.onRecentFileChosen(3); }, {}},
        {"Exit",
         "E&xit",
         StandardKeys(QKeySequence::Quit, QStringLiteral("Ctrl+Q")),
         LineFree,
         [](MainWindow& m) { m.close(); },
         {10, "exit", "Close Program", "Exit Program"}},
        {"Upload",
         "&Upload to RPX-410",
         {QKeySequence(QStringLiteral("Ctrl+U"))},
         Editing,
         [](MainWindow& m) { m.Upload(); },
         {9, "upload", "Upload Data To RPX-410",
          "Click to begin data upload into the RPX-410 repeater controller."}},
        {"stopUploadAction",
         "Stop Upload",
         {QKeySequence(Qt::Key_Escape)},
         [](const CommandState& s) { return s.uploading; },
         [](MainWindow& m) { m.StopUpload(); },
         {}},
        {"UserGuide",
         "&User Guide",
         StandardKeys(QKeySequence::HelpContents),
         Always,
         [](MainWindow& m) { m.ShowUserGuide(QApplication::activeWindow()); },
         {}},
        {"About", "&About", {}, Always, [](MainWindow& m) { m.OpenWindow(WindowKind::About); }, {}},
    };
    // The windows' commands, each from its entry in the window table.
    for (const WindowEntry& w : Windows()) {
        if (!w.key)
            continue;
        table.append({w.key,
                      w.menuText,
                      {QKeySequence(QString::fromLatin1(w.keys))},
                      w.needsConfiguration ? Editing : LineFree,
                      [kind = w.kind](MainWindow& m) { m.OpenWindow(kind); },
                      {w.toolbarPlace, w.picture, w.tooltip, w.buttonHelp}});
    }
    for (const Row& row : table) {
        auto* action = new QAction(QString::fromLatin1(row.text), this);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcuts(row.keys);
        connect(action, &QAction::triggered, this, [this, run = row.run] { run(*this); });
        Command command{action, row.enabled, row.button.place, {}};
        if (row.button.place > 0) {
            action->setIcon(Picture(row.button.picture));
            action->setIconVisibleInMenu(false); // the menus stay as they were: words
            action->setIconText(QString::fromLatin1(row.name));
            action->setToolTip(QString::fromLatin1(row.button.tooltip));
            command.buttonHelp = QString::fromLatin1(row.button.help);
        }
        commands_ << command;
    }
    // Undo and Redo are the stack's own actions: their text ("&Undo Repeater Time-Out Timer")
    // and whether there is a step follow the stack; the line's use disables them too. What
    // was undone or redone is said once the stack has done it.
    QAction* undo = document_.steps().createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcuts(StandardKeys(QKeySequence::Undo));
    connect(undo, &QAction::triggered, this,
            [this] { Announce(QStringLiteral("Undone: %1").arg(document_.redoName())); });
    commands_ << Command{
        undo, [](const CommandState& s) { return s.canUndo && !s.wireBusy; }, 0, {}};
    QAction* redo = document_.steps().createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("Redo"));
    redo->setShortcuts(RedoKeys());
    connect(redo, &QAction::triggered, this,
            [this] { Announce(QStringLiteral("Redone: %1").arg(document_.undoName())); });
    commands_ << Command{
        redo, [](const CommandState& s) { return s.canRedo && !s.wireBusy; }, 0, {}};
}

CommandState MainWindow::commandState() const
{
    CommandState s;
    s.loaded = !document_.fileName().isEmpty();
    s.changes = document_.hasChanges();
    s.recordNotSaved = document_.recordNotSaved();
    s.nameMadeUp = document_.nameMadeUp();
    s.canUndo = document_.canUndo();
    s.canRedo = document_.canRedo();
    s.printing = printingMissing_.isEmpty();
    s.wireBusy = wire_ && wire_->busy();
    s.uploading = wire_ && wire_->work() == LineWork::Upload;
    return s;
}

void MainWindow::refreshState()
{
    refreshCommands(commandState());
    RefreshTitle();
    // Said once, in the status bar; editing goes on.
    if (const QString why = document_.takeRecoveryProblem(); !why.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("The recovery copy of the unsaved changes cannot be kept: %1").arg(why),
            15000);
}

void MainWindow::Undo()
{
    undoAction->trigger();
}

void MainWindow::Redo()
{
    redoAction->trigger();
}

void MainWindow::Upload()
{
    if (!wire_ || wire_->busy() || !tools_.ConfirmUpload())
        return;
    statusBeforeUpload_ = fileNamePanel->text();
    // While an upload runs the keyboard stands on the status text, so that a screen reader
    // says each step as it comes (Tab reaches Stop); afterwards it goes back where it was.
    // The keyboard moves before the button it may be on is disabled, which would move it
    // elsewhere first.
    focusBeforeUpload_ = focusWidget();
    fileNamePanel->setFocus(Qt::OtherFocusReason);
    uploadSpeech_->begin();
    const bool started = tools_.StartUpload([this] {
        uploadSpeech_->end();
        stopUploadButton->setVisible(false);
        uploadProgress->setVisible(false);
        ShowNotice({});
        setStatusText(statusBeforeUpload_);
        refreshState();
        if (QWidget* before = focusBeforeUpload_.data();
            focusWidget() == fileNamePanel && before && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
    });
    if (!started) {
        uploadSpeech_->end();
        if (QWidget* before = focusBeforeUpload_.data(); before && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
        return;
    }
    stopUploadButton->setVisible(true);
    uploadProgress->setVisible(true);
    refreshState();
}

void MainWindow::ShowNotice(const QString& text)
{
    statusNotice->setText(text);
    statusNotice->setVisible(!text.isEmpty());
    // Gone after 10 s on the program's clock, unless another notice took its place.
    const int shown = ++noticeRound_;
    if (!text.isEmpty() && pacer_)
        pacer_->callAfter(10000, this, [this, shown] {
            if (shown == noticeRound_)
                ShowNotice({});
        });
}

void MainWindow::StopUpload()
{
    if (link_ && wire_ && wire_->work() == LineWork::Upload)
        link_->StopUpload();
}

void MainWindow::onWireBusy(bool busy)
{
    refreshState();
    if (!busy)
        OpenPendingFiles(); // a file handed over meanwhile
}

void MainWindow::setStatusText(const QString& text)
{
    if (fileNamePanel->text() != text)
        fileNamePanel->setReadOut(text);
}

void MainWindow::announceStep(const QString& text)
{
    if (uploadSpeech_)
        uploadSpeech_->step(text);
}

void MainWindow::setProgress(int value)
{
    showProgress(value);
}

} // namespace rpx
