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
class QTimer;
class QToolBar;

namespace rpx {

// The main window's controls, built once: the menus, the toolbar, the button help panel and
// the status bar. MainForm holds them and gives them their behaviour; each control asks for
// its command by name (a toolbar key such as "Timers", or "menu:" and a menu command such as
// "menu:Save").
struct MainFormControls {
    QToolBar* toolbar;                           // Setup, File, Save, ..., Exit
    std::array<QAction*, 20> toolbarPositions{}; // position p (1 to 20) at index p - 1:
                                                 // separators at odd positions
    ReadOutLabel* fileNamePanel;                      // status bar panel 1: the current file's name
    QProgressBar* uploadProgress;                // packets sent, 0 to 17
    QPushButton* stopUploadButton;               // "Stop", beside it while an upload runs
    QAction* stopUploadAction;                   // Escape while an upload runs
    std::array<QLabel*, 10> helpPictures{};      // button help: each button's picture...
    std::array<QLabel*, 10> helpLabels{};        // ... and what it does
    QTimer* saveRefreshTimer; // every 100 ms: Save is enabled only while there are changes
    QMenu* fileMenu;          // File
    QAction* openAction;      // "Open RPX-410 File..."
    QAction* saveAction;      // "Save RPX-410 File"
    QAction* saveAsAction;    // "Save RPX-410 File As..."
    QAction* revertAction;    // "Revert to Saved": enabled with a file and changes
    QAction* checkAction;     // "Check Configuration..."
    QAction* compareAction;   // "Compare With File..."
    QAction* historyAction;   // "Upload History..."
    QAction* printAction;     // "Print Settings Sheet..."
    QAction* exportAction;    // "Export Settings Sheet as PDF..."
    QAction* hiddenSeparator; // a separator the File menu keeps hidden
    std::array<QAction*, 4> recentFileActions{}; // the four most recent files
    QAction* recentFilesSeparator;               // shown once a recent file is listed
    QAction* exitAction;                         // "Exit"
    QMenu* editMenu;       // "Edit": Undo and Redo
    QAction* undoAction;   // "&Undo <what>"
    QAction* redoAction;   // "&Redo <what>"
    QMenu* controllerMenu; // "Controller": Setup, the editor windows and Upload by keyboard
    QList<QAction*> controllerActions; // its items, in order, each named "menu" + its key
    QMenu* helpMenu;                   // "Help": the user guide
    QAction* userGuideAction;          // "User Guide", F1
    QAction* aboutMenu;                // "About"

    // The toolbar button with key ("Setup", "File", "Save", ..., "Exit").
    [[nodiscard]] QAction* Button(const QString& key) const;

    // The editing commands (Codes to Upload, Save, Save As, the owner's tools) on or off.
    void EnableEditing();
    void DisableEditing();
    // Shows or hides the button help panel.
    void ShowMainHelp(bool active);
    // Why printing cannot be used (the module that prints is missing), or empty when it can;
    // Print Settings Sheet is enabled only when it can, and otherwise says why.
    void setPrintingMissing(const QString& why);
    // The recent files in the File menu, the most recent first (empty: none).
    void showRecentFiles(const std::array<QString, 4>& files);
    // The upload's packets sent (0 to 17), and the menus on or off while it runs: off, the
    // toolbar and every menu are shown disabled and Stop (its button, Escape) is offered.
    void showProgress(int value);
    void enableMenus(bool enabled);

    QString printingMissing_; // why printing cannot be used; empty when it can

    // Builds the controls onto window; run is given each command asked for.
    void BuildControls(QMainWindow& window, const std::function<void(const QString&)>& run);
};

} // namespace rpx
