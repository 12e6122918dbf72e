#pragma once

#include "base/uiservices.h"
#include "upload/uploadlink.h"

#include <array>
#include <functional>
#include <map>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;

namespace rpx {

class Configuration;
struct EditorSettings;
class SettingsStore;

// The main window: toolbar, File and About menus, the status bar whose first panel names the
// current file, the progress bar and the button help panel. It runs the file flows and the
// exit flow, and is the upload's view.
class MainForm : public QMainWindow, public UploadView {
    Q_OBJECT
public:
    MainForm(Configuration& config, EditorSettings& settings, SettingsStore& store, UiServices& ui,
             QWidget* parent = nullptr);

    // Wiring done once by the program at start-up.
    void setUploadLink(UploadLink* link) { link_ = link; }
    // What a toolbar key shows: the Setup dialog, the editor windows, the About box.
    void setWindowAction(const QString& key, std::function<void()> action);
    void setAboutAction(std::function<void()> action) { aboutAction_ = std::move(action); }

    // Controls, named as the window's controls.
    QToolBar* toolbar;
    std::array<QAction*, 20> toolbarPositions{}; // position p (1 to 20) at index p - 1
    QLabel* fileNamePanel;                             // status bar panel 1: the current file
    QProgressBar* uploadProgress;
    std::array<QLabel*, 10> helpPictures{};
    std::array<QLabel*, 10> helpLabels{};
    QTimer* saveRefreshTimer;
    QMenu* fileMenu;
    QAction* openAction;
    QAction* saveAction;
    QAction* saveAsAction;
    QAction* hiddenSeparator;
    std::array<QAction*, 4> recentFileActions{};
    QAction* recentFilesSeparator;
    QAction* exitAction;
    QAction* aboutMenu;

    // The toolbar button with key ("Setup", "File", "Save", ..., "Exit").
    [[nodiscard]] QAction* Button(const QString& key) const;
    // The current file's name: panel 1 without its surrounding blanks.
    [[nodiscard]] QString CurrentFileName() const;

    void EnableEditing();
    void DisableEditing();
    void ShowMainHelp(bool active);
    void DisplayFileList();
    void ProcessFileList(const QString& name);
    void onRecentFileChosen(int index);
    void onToolbarButton(const QString& key);
    void refreshSaveButton();

    void OpenFile();
    void OpenConfigFile(const QString& path);
    bool LoadConfigFile(const QString& path);
    // Writes the configuration to the current file; a failure is reported to the user.
    bool WriteConfigFile();
    bool CheckFileName(const QString& name);
    // Saves to the current file; asks first when the name came from the defaults and that
    // file exists. True when the configuration was saved.
    bool Save();
    // Asks for a new name and saves there. True when the configuration was saved.
    bool SaveAs();
    // " Do you want to save any changes? " with Yes, No and Cancel.
    MsgAnswer AskToSave();
    // Before the configuration is replaced: with unsaved changes, asks whether to save them.
    // True when the caller may go on (saved, or the changes discarded); false on Cancel or a
    // failed save.
    bool SaveChangesFirst();
    // The Setup dialog's "Load Editor With Default Values"; false when the user kept the
    // configuration being edited.
    bool LoadDefaults();

    // UploadView
    QString statusText() const override;
    void setStatusText(const QString& text) override;
    void setProgress(int value) override;
    void setMenusEnabled(bool enabled) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FileDialogRequest DialogRequest(FileDialogRequest::Kind kind) const;
    void RememberDialogFolder(const QString& chosen);

    Configuration& config_;
    EditorSettings& settings_;
    SettingsStore& store_;
    UiServices& ui_;
    UploadLink* link_ = nullptr;
    std::map<QString, std::function<void()>> windowActions_;
    QString browseFolder_;          // where the next file dialog opens and "Default.410" goes
    bool nameFromDefaults_ = false; // the current name was made up by the defaults
    std::function<void()> aboutAction_;
};

} // namespace rpx
