#pragma once

#include "widgets/accessibility.h"

#include <array>
#include <functional>
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;

namespace rpx {

// What the commands' availability follows: the document's state and the serial line's.
struct CommandState {
    bool loaded = false;         // a configuration is being edited (a file, the defaults, a record)
    bool changes = false;        // ... and differs from what was opened or last saved
    bool recordNotSaved = false; // an upload record opened and not saved as a file yet
    bool nameMadeUp = false;     // its name was made up (the defaults, a record)
    bool canUndo = false;
    bool canRedo = false;
    bool printing = true;   // the module that prints is there
    bool wireBusy = false;  // the serial line is in use (an upload, the port search, the cable
                            // test): nothing may change the configuration or the port
    bool uploading = false; // ... by an upload, which Stop ends
};

// The main window's controls, built once: every command as one QAction (its text, keys, what
// it runs and when it is enabled, from one table in mainwindowcommands.cpp), which the menus and
// the toolbar share, the button help panel and the status bar.
struct MainWindowControls {
    QToolBar* toolbar;              // Setup, File, Save, ..., Exit
    QList<QAction*> toolbarButtons; // its buttons' actions, from the left
    ReadOutLabel* fileNamePanel;    // status bar panel 1: the current file's name
    QLabel* statusNotice;           // beside it: why a command was refused
    QProgressBar* uploadProgress;   // packets sent, 0 to 17, while an upload runs
    QPushButton* stopUploadButton;  // "Stop", beside it while an upload runs
    QAction* stopUploadAction;      // Escape while an upload runs
    QList<QLabel*> helpPictures;    // button help: each button's picture...
    QList<QLabel*> helpLabels;      // ... and what it does
    QMenu* fileMenu;                // File
    QAction* openAction;            // "Open RPX-410 File...", the toolbar's File
    QAction* saveAction;            // "Save RPX-410 File", the toolbar's Save
    QAction* saveAsAction;          // "Save RPX-410 File As..."
    QAction* revertAction;          // "Revert to Saved": enabled with a file and changes
    QAction* checkAction;           // "Check Configuration..."
    QAction* compareAction;         // "Compare With File..."
    QAction* historyAction;         // "Upload History..."
    QAction* printAction;           // "Print Settings Sheet..."
    QAction* exportAction;          // "Export Settings Sheet as PDF..."
    std::array<QAction*, 4> recentFileActions{}; // the four most recent files
    QAction* recentFilesSeparator;               // shown once a recent file is listed
    QAction* exitAction;                         // "Exit", the toolbar's Exit
    QMenu* editMenu;                             // "Edit": Undo and Redo
    QAction* undoAction;                         // "&Undo <what>"
    QAction* redoAction;                         // "&Redo <what>"
    QMenu* controllerMenu;             // "Controller": the windows' commands and Upload by keyboard
    QList<QAction*> controllerActions; // its items, in order: the toolbar's own actions
    QMenu* helpMenu;                   // "Help": the user guide
    QAction* userGuideAction;          // "User Guide", F1
    QAction* aboutMenu;                // "About"

    // The command with key: a toolbar button's ("Setup", "File", "Save", ..., "Exit"), the
    // same action as its menu item.
    [[nodiscard]] QAction* Button(const QString& key) const;

    // Every command enabled as state allows (Undo and Redo take their names from the stack).
    void refreshCommands(const CommandState& state);
    // Shows or hides the button help panel.
    void ShowMainHelp(bool active);
    // Why printing cannot be used (the module that prints is missing), or empty when it can;
    // Print Settings Sheet is enabled only when it can, and otherwise says why.
    void setPrintingMissing(const QString& why);
    // The recent files in the File menu, the most recent first (empty: none).
    void showRecentFiles(const std::array<QString, 4>& files);
    // The upload's packets sent (0 to 17).
    void showProgress(int value);

    QString printingMissing_; // why printing cannot be used; empty when it can

    // One command: its action, when it is enabled, and its toolbar button if it has one.
    struct Command {
        QAction* action;
        std::function<bool(const CommandState&)> enabled;
        int toolbarPlace;   // 1 (the left) to 10; 0: not on the toolbar
        QString buttonHelp; // the button help's line for it
    };
    QList<Command> commands_;

    // Builds the controls onto window from the commands (each action named, with its text,
    // keys and handler); the toolbar's buttons and the menus show them.
    void BuildControls(QMainWindow& window);
};

} // namespace rpx
