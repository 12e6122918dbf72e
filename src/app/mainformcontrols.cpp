/*
 * Builds the main window's menus, toolbar, button help panel and status bar, then switches their
 * states as editing, uploading and printing allow. BuildControls must run first, since the other
 * methods use the pointers it stores. User commands leave through one callback, run, as a string:
 * a bare key such as "Codes" from the toolbar and the Controller menu, or a "menu:" name from the
 * other menus; only File, Exit closes the window directly. The toolbar buttons hold the master
 * enabled state for Save and the Controller menu, whose items follow them by signal.
 */
#include "mainformcontrols.h"

#include "config/editorsettings.h"
#include "widgets/fitting.h"
#include "widgets/pictures.h"
#include "widgets/plaintext.h"

#include <array>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace rpx {

namespace {

// One toolbar button. The key is at once the text under the icon, the action's object name that
// Button() searches for, and the string passed to run, so changing it affects all three.
struct ToolbarButton {
    const char* key;
    const char* tooltip;
    const char* help;
};

// The order matters: entry k, counted from 1, takes picture k, toolbar position 2k and help row k
// - 1. EnableEditing and DisableEditing address buttons by position, so moving an entry also
// changes which commands they switch.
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

// Each key must also stand in kButtons: BuildControls looks the button up with Button() and uses
// the result without a null check.
constexpr std::array<ControllerCommand, 7> kControllerCommands = {{
    {"Setup", "&Setup...", "Ctrl+1"},
    {"Codes", "C&ontrol Codes...", "Ctrl+2"},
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

} // namespace

// Searches the ten even positions, where the buttons sit, by object name: k = 3 reads index 5,
// which is position 6, "Save". An unknown key gives null. It works only once BuildControls has
// filled the toolbar.
QAction* MainFormControls::Button(const QString& key) const
{
    for (int k = 1; k <= 10; ++k) {
        QAction* a = toolbarPositions[size_t(2 * k - 1)];
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

void MainFormControls::EnableEditing()
{
    // Positions 7 to 19 hold the buttons at 8, 10, 12, 14, 16 and 18: Codes, Timers, Zones,
    // CWMess, Voice and Upload. Setup, File, Save and Exit lie outside the range and keep their
    // state. The Controller menu items follow through enabledChanged.
    for (int p = 7; p <= 19; ++p)
        toolbarPositions[size_t(p - 1)]->setEnabled(true);
    for (QAction* a : {checkAction, compareAction, exportAction})
        a->setEnabled(true);
    printAction->setEnabled(printingMissing_.isEmpty()); // otherwise its tip says why
    saveAsAction->setEnabled(true);
}

// Switches off the same positions as EnableEditing, and printing whatever the reason held in
// printingMissing_. Save is not touched here, so its state has to be set through its own button.
void MainFormControls::DisableEditing()
{
    for (int p = 7; p <= 19; ++p)
        toolbarPositions[size_t(p - 1)]->setEnabled(false);
    for (QAction* a : {checkAction, compareAction, printAction, exportAction})
        a->setEnabled(false);
    saveAsAction->setEnabled(false);
    hiddenSeparator->setVisible(false);
}

void MainFormControls::ShowMainHelp(bool active)
{
    for (int i = 0; i < 10; ++i) {
        // Pictures are numbered from 1 while the label arrays start at 0. The pixmap is set only
        // when the panel is shown; until the first such call the labels built by BuildControls
        // have no picture.
        if (active)
            helpPictures[size_t(i)]->setPixmap(ButtonPicture(i + 1).pixmap(32, 32));
        helpPictures[size_t(i)]->setVisible(active);
        helpLabels[size_t(i)]->setVisible(active);
    }
}

// Takes the reason printing is not possible; an empty string means it is. The reason is kept
// because EnableEditing consults it each time it runs.
void MainFormControls::setPrintingMissing(const QString& why)
{
    printingMissing_ = why;
    printAction->setToolTip(PlainToolTip(why));
    printAction->setStatusTip(why);
    // This can only switch printing off. Clearing the reason while the action is disabled leaves
    // it disabled until the next EnableEditing, so printing does not become available while
    // editing is off.
    printAction->setEnabled(printAction->isEnabled() && why.isEmpty());
}

void MainFormControls::showProgress(int value)
{
    // QProgressBar ignores a value outside its range, here 0 to 17. A value of 3 is described as
    // "Packet 3 of 17"; 0 clears the description.
    uploadProgress->setValue(value);
    // What a screen reader says of the bar; the bar itself shows no text.
    uploadProgress->setAccessibleDescription(
        value > 0 ? QStringLiteral("Packet %1 of %2").arg(value).arg(uploadProgress->maximum())
                  : QString());
}

// False is the state during an upload: menus and toolbar are locked and both ways to stop appear.
// True reverses it. The two stop controls take the opposite value, so they are usable exactly
// while the rest is not.
void MainFormControls::enableMenus(bool enabled)
{
    fileMenu->menuAction()->setEnabled(enabled);
    editMenu->menuAction()->setEnabled(enabled);
    controllerMenu->menuAction()->setEnabled(enabled);
    helpMenu->menuAction()->setEnabled(enabled);
    aboutMenu->setEnabled(enabled);
    // The buttons keep their own state (Save with changes), shown again afterwards.
    toolbar->setEnabled(enabled);
    stopUploadButton->setVisible(!enabled);
    stopUploadAction->setEnabled(!enabled);
}

// Fills the File menu's recent entries, which BuildControls leaves hidden and without text. An
// empty slot is skipped without renumbering: with paths in slots 1 and 3 only, the captions are
// made for 1 and 3.
void MainFormControls::showRecentFiles(const std::array<QString, 4>& files)
{
    bool shown = false;
    for (int k = 1; k <= 4; ++k) {
        const QString& path = files[size_t(k - 1)];
        if (path.isEmpty())
            continue;
        recentFileActions[size_t(k - 1)]->setText(RecentFileCaption(k, path));
        recentFileActions[size_t(k - 1)]->setVisible(true);
        shown = true;
    }
    if (shown)
        recentFilesSeparator->setVisible(true);
}

// Creates all the controls, once per window. The menus come first, which fixes their order in the
// menu bar, but the Controller menu is filled only after the toolbar, because its items copy the
// state of buttons that must already exist. The lambdas capture run by value, as the reference
// parameter may be gone by the time a command is used.
void MainFormControls::BuildControls(QMainWindow& window,
                                     const std::function<void(const QString&)>& run)
{
    // Menus.
    fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setToolTipsVisible(true); // a command that cannot be used says why
    openAction =
        fileMenu->addAction(QStringLiteral("&Open RPX-410 File..."), &window, [run] { run(QStringLiteral("menu:Open")); });
    openAction->setShortcut(QKeySequence::Open);
    fileMenu->addSeparator();
    saveAction = fileMenu->addAction(QStringLiteral("Sa&ve RPX-410 File"), &window, [run] { run(QStringLiteral("menu:Save")); });
    saveAction->setShortcut(QKeySequence::Save);
    saveAsAction =
        fileMenu->addAction(QStringLiteral("Save RPX-410 Fi&le As..."), &window, [run] { run(QStringLiteral("menu:SaveAs")); });
    saveAsAction->setShortcuts(StandardKeys(QKeySequence::SaveAs, QStringLiteral("Ctrl+Shift+S")));
    revertAction = fileMenu->addAction(QStringLiteral("&Revert to Saved"), &window,
                                       [run] { run(QStringLiteral("menu:Revert")); });
    fileMenu->addSeparator();
    checkAction = fileMenu->addAction(QStringLiteral("Check Co&nfiguration..."), &window,
                                      [run] { run(QStringLiteral("menu:Check")); });
    compareAction = fileMenu->addAction(QStringLiteral("Co&mpare With File..."), &window,
                                        [run] { run(QStringLiteral("menu:Compare")); });
    historyAction = fileMenu->addAction(QStringLiteral("Upload Hi&story..."), &window,
                                        [run] { run(QStringLiteral("menu:History")); });
    printAction = fileMenu->addAction(QStringLiteral("&Print Settings Sheet..."), &window,
                                      [run] { run(QStringLiteral("menu:Print")); });
    exportAction = fileMenu->addAction(QStringLiteral("Export Settings Sheet as P&DF..."), &window,
                                       [run] { run(QStringLiteral("menu:Export")); });
    fileMenu->addSeparator();
    hiddenSeparator = fileMenu->addSeparator();
    // The command counts from 0, "menu:Recent0" to "menu:Recent3", whereas showRecentFiles numbers
    // the captions from 1.
    for (int i = 0; i < 4; ++i) {
        recentFileActions[size_t(i)] =
            fileMenu->addAction(QString(), &window,
                                [run, i] { run(QStringLiteral("menu:Recent%1").arg(i)); });
        recentFileActions[size_t(i)]->setVisible(false);
    }
    recentFilesSeparator = fileMenu->addSeparator();
    recentFilesSeparator->setVisible(false);
    // Goes straight to the window's close(), and so through its closeEvent, without passing run.
    // The toolbar's Exit button sends the key "Exit" to run instead.
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    exitAction->setShortcuts(StandardKeys(QKeySequence::Quit, QStringLiteral("Ctrl+Q")));
    editMenu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = editMenu->addAction(QStringLiteral("&Undo"), &window, [run] { run(QStringLiteral("menu:Undo")); });
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = editMenu->addAction(QStringLiteral("&Redo"), &window, [run] { run(QStringLiteral("menu:Redo")); });
    {
        // The desktop's keys, and both of the usual ones wherever it has fewer.
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
        // Only missing keys are appended, so none is listed twice: a desktop that offers just
        // Ctrl+Shift+Z ends up with that and Ctrl+Y. The desktop's own keys stay first, and the
        // first is the one a menu shows.
        for (const QKeySequence& k : {QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                      QKeySequence(QStringLiteral("Ctrl+Y"))}) {
            if (!keys.contains(k))
                keys << k;
        }
        redoAction->setShortcuts(keys);
    }
    controllerMenu = window.menuBar()->addMenu(QStringLiteral("&Controller"));
    helpMenu = window.menuBar()->addMenu(QStringLiteral("&Help"));
    userGuideAction = helpMenu->addAction(QStringLiteral("&User Guide"), &window,
                                          [run] { run(QStringLiteral("menu:UserGuide")); });
    userGuideAction->setShortcut(QKeySequence::HelpContents);
        aboutMenu = window.menuBar()->addAction(QStringLiteral("&About"));
    QObject::connect(aboutMenu, &QAction::triggered, &window,
                     [run] { run(QStringLiteral("menu:About")); });

    // Toolbar: a separator at every odd position, a button at every even one.
    toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int k = 1; k <= 10; ++k) {
        // For k = 3 the separator goes to index 4 (position 5) and the Save button to index 5
        // (position 6).
        toolbarPositions[size_t(2 * k - 2)] = toolbar->addSeparator();
        const ToolbarButton& b = kButtons[size_t(k - 1)];
        const QString key = QString::fromLatin1(b.key);
        QAction* action = toolbar->addAction(ButtonPicture(k), key);
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        QObject::connect(action, &QAction::triggered, &window, [run, key] { run(key); });
        toolbarPositions[size_t(2 * k - 1)] = action;
        // Reached by Tab like any other button.
        toolbar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    }
    // The File menu's Save is enabled exactly when the button is.
    saveAction->setEnabled(Button(QStringLiteral("Save"))->isEnabled());
    QObject::connect(Button(QStringLiteral("Save")), &QAction::enabledChanged, saveAction,
                     &QAction::setEnabled);
    // The Controller menu: the toolbar's windows and Upload by keyboard, each enabled exactly
    // when its button is.
    for (const ControllerCommand& c : kControllerCommands) {
        const QString key = QString::fromLatin1(c.key);
        QAction* button = Button(key);
        QAction* item = controllerMenu->addAction(QString::fromLatin1(c.text), &window,
                                                  [run, key] { run(key); });
        // The "menu" prefix keeps the item's object name apart from its button's: "menuCodes"
        // beside "Codes".
        item->setObjectName(QStringLiteral("menu") + key);
        item->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        item->setEnabled(button->isEnabled());
        QObject::connect(button, &QAction::enabledChanged, item, &QAction::setEnabled);
        // The item is already in the menu, so the separator is inserted before it and sets Upload
        // off from the window commands.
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
    // Row 10 is the empty one below the ten help rows, 0 to 9. It takes the spare height, so the
    // rows stay together at the top.
    grid->setRowStretch(10, 1);
    // The button help scrolls up and down when the screen is too small for it (large text on a
    // small screen), so that the window fits it.
    window.setCentralWidget(new ContentScrollArea(central, Qt::Vertical));

    // Status bar: panel 1 and the progress bar.
    fileNamePanel = new ReadOutLabel(ReadOutLabel::Kind::Status, QStringLiteral("Status"));
    fileNamePanel->setObjectName(QStringLiteral("fileNamePanel"));
    fileNamePanel->setMinimumWidth(300);
    window.statusBar()->addWidget(fileNamePanel, 1);
    uploadProgress = new QProgressBar;
    uploadProgress->setRange(0, 17);
    uploadProgress->setValue(0);
    uploadProgress->setTextVisible(false);
    uploadProgress->setAccessibleName(QStringLiteral("Upload progress"));
    uploadProgress->setFormat(QStringLiteral("Packet %v of %m"));
    uploadProgress->setMaximumWidth(220);
    window.statusBar()->addPermanentWidget(uploadProgress);
    // Stop, while an upload runs: the button after the progress and Escape.
    stopUploadAction = new QAction(QStringLiteral("Stop Upload"), &window);
    stopUploadAction->setObjectName(QStringLiteral("stopUploadAction"));
    stopUploadAction->setShortcut(QKeySequence(Qt::Key_Escape));
    stopUploadAction->setShortcutContext(Qt::WindowShortcut);
    // Disabled outside an upload, so that Escape does not trigger a stop then; enableMenus(false)
    // turns it on.
    stopUploadAction->setEnabled(false);
    // The action is in no menu or toolbar, so it must be added to the window itself for its
    // shortcut to work.
    window.addAction(stopUploadAction);
    QObject::connect(stopUploadAction, &QAction::triggered, &window,
                     [run] { run(QStringLiteral("menu:StopUpload")); });
    stopUploadButton = new QPushButton(QStringLiteral("&Stop"));
    stopUploadButton->setObjectName(QStringLiteral("stopUploadButton"));
    stopUploadButton->setToolTip(QStringLiteral("Stop the upload (Esc)"));
    stopUploadButton->setAccessibleName(QStringLiteral("Stop Upload"));
    stopUploadButton->setAccessibleDescription(QStringLiteral("Escape stops it too."));
    stopUploadButton->setFocusPolicy(Qt::StrongFocus);
    stopUploadButton->setAutoDefault(false);
    stopUploadButton->setVisible(false);
    window.statusBar()->addPermanentWidget(stopUploadButton);
    QObject::connect(stopUploadButton, &QPushButton::clicked, &window,
                     [run] { run(QStringLiteral("menu:StopUpload")); });
    // A message in the status bar (a recovery copy that cannot be kept, Revert) is read whole:
    // the progress bar, empty outside an upload, makes room while it shows.
    QObject::connect(window.statusBar(), &QStatusBar::messageChanged, uploadProgress,
                     [bar = uploadProgress](const QString& message) {
                         // With the value at 0 a message hides the bar, and clearing the message
                         // brings it back. Once a packet has been counted, the bar stays visible
                         // beside any message.
                         bar->setVisible(message.isEmpty() || bar->value() > 0);
                     });

    // F6 and Shift+F6 move between the window's two parts, the toolbar and the status text, as
    // in other desktop programs.
    auto* nextPart = new QAction(&window);
    // With only two parts, forward and backward lead to the same place, so both keys share one
    // action.
    nextPart->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    nextPart->setShortcutContext(Qt::WindowShortcut);
    window.addAction(nextPart);
    QObject::connect(nextPart, &QAction::triggered, &window, [this] {
        QWidget* focus = QApplication::focusWidget();
        // From the status text, from another window or with no focus at all, the first usable
        // toolbar button is chosen. From anywhere else in this window the focus goes to the status
        // text.
        if (focus == fileNamePanel || !focus || focus->window() != fileNamePanel->window()) {
            for (QAction* a : toolbar->actions()) {
                QWidget* button = toolbar->widgetForAction(a);
                // Separators have widgets too and are passed over. When the whole toolbar is
                // disabled, as during an upload, no button qualifies and the focus falls through
                // to the status text.
                if (button && !a->isSeparator() && button->isEnabled() && button->isVisible()) {
                    button->setFocus(Qt::ShortcutFocusReason);
                    return;
                }
            }
        }
        fileNamePanel->setFocus(Qt::ShortcutFocusReason);
    });
}

} // namespace rpx
