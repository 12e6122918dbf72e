#pragma once

#include "app/dialogfolder.h"
#include "app/mainwindowcontrols.h"
#include "app/ownertools.h"
#include "base/uiservices.h"
#include "document/document.h"
#include "report/check.h"
#include "upload/history.h"
#include "upload/uploadlink.h"
#include "widgets/windowtable.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QDragEnterEvent;
class QDropEvent;

namespace rpx {

class Configuration;
struct EditorSettings;
class SettingsStore;
class Pacer;
class SpokenProgress;
class Wire;

// The main window: toolbar, File, Edit, Controller and Help menus, the status bar whose first
// panel names the current file, the progress bar and the button help panel. It runs the file
// flows and the exit flow over the document, and is the upload's view. It does nothing while
// nothing happens: what it shows follows the document's and the serial line's signals.
// Its controls are its own (MainWindowControls, inherited privately): a command is reached by
// its name (Button), a control by its object name.
class MainWindow : public QMainWindow, public UploadView, private MainWindowControls {
    Q_OBJECT
public:
    using MainWindowControls::Button;
    MainWindow(Configuration& config, EditorSettings& settings, SettingsStore& store,
               UiServices& ui, QWidget* parent = nullptr);

    // Wiring done once by the program at start-up: the link and the serial line's thread.
    // devicesNow: the devices the port numbers name, asked as each upload starts.
    // pacer: the clock that paces what a screen reader hears of the upload's steps.
    void setUploadLink(UploadLink* link, Wire* wire, Pacer& pacer,
                       std::function<PortDevices()> devicesNow);
    // The session is ending: the line's work that ends meanwhile tells the owner nothing
    // (its record is kept all the same).
    void sessionEnding() { tools_.tellNothingMore(); }
    // How a window of the table is shown (its command opens it): made when first asked for.
    void setWindowOpener(WindowKind kind, std::function<void()> open);
    // Why printing cannot be used, or empty when it can (Print follows it).
    void setPrintingMissing(const QString& why);

    // The current file's name: panel 1 without its surrounding blanks.
    [[nodiscard]] QString CurrentFileName() const;

    // Lists the recent files in the File menu.
    void DisplayFileList();
    // Puts an opened file at the head of the recent files and lists them again.
    void ProcessFileList(const QString& name);
    // A recent file chosen in the File menu (index 0 to 3).
    void onRecentFileChosen(int index);
    // Edit menu: takes back the last change, or makes it again (saying which), as the stack's
    // own actions do when enabled; the windows show the entries as they are when next shown.
    void Undo();
    void Redo();
    // The configuration's life: its file, snapshot, undo stack and recovery copy.
    [[nodiscard]] Document& document() { return document_; }
    // The state the commands follow, as it is now.
    [[nodiscard]] CommandState commandState() const;

    // The Open dialog, then OpenConfigFile.
    void OpenFile();
    // Opens a file with its message on failure; on success it becomes the current file.
    void OpenConfigFile(const QString& path);
    // Reads the file (only a name ending in ".410") under the wait cursor; reports the
    // failures that have an error number.
    bool LoadConfigFile(const QString& path);
    // Writes the configuration to the current file; a failure is reported to the user.
    bool WriteConfigFile();
    // True when name ends in ".410"; otherwise says so.
    bool CheckFileName(const QString& name);
    // Saves to the current file; asks first when the name came from the defaults and that
    // file exists. True when the configuration was saved.
    bool Save();
    // Asks for a new name and saves there. True when the configuration was saved.
    bool SaveAs();
    // "Revert to Saved": after a question, the file as it is on disk again, a new history.
    // True when the file was read back.
    bool RevertToSaved();
    // A file dropped on the window: a .410 file opens as File, Open does (its save question
    // first); anything else is refused with the open error's words.
    void OpenDroppedFile(const QString& path);
    // The window's size and place from the last run (kept in the settings), on a screen it
    // fits; the default size when there is none.
    void RestorePlace();
    // The user guide, at the section of the window from which it was asked for (F1 in any
    // window of the program, or Help, User Guide).
    void ShowUserGuide(QWidget* from);
    // Shows text beside the status text for 10 s (empty: takes the notice away at once); the
    // status text, the progress and the keyboard stay as they are.
    void ShowNotice(const QString& text);
    // The exit question: " Do you want to save any changes? " with Yes, No and Cancel.
    MsgAnswer AskToSave();
    // What replaces the configuration being edited, for the question asked before it.
    enum class Replacement { AnotherFile, File, Defaults, UploadRecord };
    // Before the configuration is replaced: with unsaved changes, asks whether to save them,
    // saying what is about to happen (Save, Discard, Cancel); the file being edited opened
    // again says that the changes will be lost (Discard, Cancel). True when the caller may go
    // on (saved, or the changes discarded); false on Cancel or a failed save.
    bool SaveChangesFirst(Replacement by, const QString& path = {});
    // The Setup dialog's "Load Editor With Default Values"; false when the user kept the
    // configuration being edited.
    bool LoadDefaults();

    // The owner's tools (ownertools.h), as the File menu and the toolbar reach them.
    [[nodiscard]] QList<Finding> CheckCurrent() const { return tools_.CheckCurrent(); }
    void CheckConfigurationNow() { tools_.CheckConfigurationNow(); }
    bool ConfirmUpload() { return tools_.ConfirmUpload(); }
    // The check, then the upload on the serial line's thread: the keyboard on the status
    // text, Stop offered, the commands that would change the configuration or the port
    // disabled until it ends.
    void Upload();
    // Stop, while an upload runs.
    void StopUpload();
    void CompareWithFile() { tools_.CompareWithFile(); }
    void ShowUploadHistory() { tools_.ShowUploadHistory(); }
    void PrintSheet() { tools_.PrintSheet(); }
    void ExportSheetPdf() { tools_.ExportSheetPdf(); }
    // How long a configuration's messages take to say (the previews' lengths), for the checks
    // and the settings sheet; unset, both leave the lengths out.
    void setSpokenLengths(std::function<SpokenLengths(const Entries&)> lengths)
    {
        tools_.setSpokenLengths(std::move(lengths));
    }
    // A file to open from outside the window (the command line, a second start, the file
    // manager): opened as the File button opens a file, once no dialog and no work on the
    // serial line is in the way.
    void OpenHandedFile(const QString& path);
    // Where upload records are kept (the program's data folder unless a test says otherwise).
    void setHistoryFolder(const QString& folder) { tools_.setHistoryFolder(folder); }
    // Where the recovery copy is kept (the program's data folder unless a test says otherwise).
    void setRecoveryFolder(const QString& folder) { document_.setRecoveryFolder(folder); }
    [[nodiscard]] const RecoveryCopy& recoveryCopy() const { return document_.recovery(); }
    // At start: when the last run ended with unsaved changes, offers them ("Recover" or
    // "Discard"); a copy that cannot be used is named once.
    void OfferRecovery();
    // The folder a file dialog may start in: folder itself, the user's documents folder in
    // place of a system folder (/proc, /sys, /dev), or otherwise when folder is none.
    static QString BrowsableFolder(const QString& folder, const QString& otherwise)
    {
        return DialogFolder::Browsable(folder, otherwise);
    }
    // Writes the settings that changed since they were last written (the port Find chose, the
    // recent files, Setup's choices, the window's place once it has rested), so that a crash
    // loses none; a store that cannot write them is said once. everything: the place too, at
    // once (exit).
    void KeepSettings(bool everything = false);

    // UploadView
    void setStatusText(const QString& text) override;
    void setProgress(int value) override;
    void announceStep(const QString& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // F1 in a window open over this one (its shortcut reaches only this window).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Builds every command's action from the one table (mainwindowcommands.cpp).
    void BuildCommands();
    void OpenWindow(WindowKind kind);
    void OpenPendingFiles();
    // What the window shows of the document's and the line's state, looked at again when
    // either changes: the commands, the title's mark, the recovery copy's trouble.
    void refreshState();
    // The serial line took up work or is free again.
    void onWireBusy(bool busy);

    EditorSettings& settings_;
    SettingsStore& store_;
    UiServices& ui_;
    UploadLink* link_ = nullptr;
    Wire* wire_ = nullptr;
    QString statusBeforeUpload_; // the status text when the upload began, shown again after
    SpokenProgress* uploadSpeech_ = nullptr; // what a screen reader hears of the upload's steps
    std::map<WindowKind, std::function<void()>> windowOpeners_;
    DialogFolder dialogFolder_; // where the next file dialog opens and "Default.410" goes
    QStringList pendingFiles_;  // files handed over while a dialog or the line was busy
    Document document_;
    OwnerTools tools_;
    // The status bar's file name panel: the document's file (leading: with the blank the
    // panel has for a file opened).
    void ShowFileName(bool leadingBlank);
    // The window's title: the program's, with the file's name and a mark while it is changed.
    void RefreshTitle();
    // Where the keyboard stood when the running upload began.
    QPointer<QWidget> focusBeforeUpload_;

    // Puts the window wholly on the available area of the screen it is on.
    void FitOnScreen();
    QList<QPair<QString, QString>> writtenSettings_;
    bool placeChanged_ = false; // moved or resized since the place was last written
    QTimer* placeAtRest_;       // the place is written once the window has rested
    Pacer* pacer_ = nullptr;    // the program's clock (the upload's, given with the link)
    int noticeRound_ = 0;       // which notice beside the status text is shown
    QString settingsProblem_;   // the store could not write: to be said once
    bool settingsProblemSaid_ = false;
};

} // namespace rpx
