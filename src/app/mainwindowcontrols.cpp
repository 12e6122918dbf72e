#include "mainwindowcontrols.h"

#include "config/editorsettings.h"
#include "widgets/announce.h"
#include "widgets/fitting.h"
#include "widgets/plaintext.h"
#include "widgets/windowtable.h"

#include <algorithm>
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

QAction* MainWindowControls::Button(const QString& key) const
{
    for (const Command& c : commands_) {
        if (c.action->objectName() == key)
            return c.action;
    }
    return nullptr;
}

void MainWindowControls::refreshCommands(const CommandState& state)
{
    for (const Command& c : commands_) {
        if (const bool on = c.enabled(state); c.action->isEnabled() != on)
            c.action->setEnabled(on);
    }
}

void MainWindowControls::ShowMainHelp(bool active)
{
    for (qsizetype i = 0; i < helpPictures.size(); ++i) {
        if (active)
            helpPictures[i]->setPixmap(toolbarButtons[i]->icon().pixmap(32, 32));
        helpPictures[i]->setVisible(active);
        helpLabels[i]->setVisible(active);
    }
}

void MainWindowControls::setPrintingMissing(const QString& why)
{
    printingMissing_ = why;
    printAction->setToolTip(PlainToolTip(why));
    printAction->setStatusTip(why);
}

void MainWindowControls::showProgress(int value)
{
    uploadProgress->setValue(value);
    // What a screen reader says of the bar; the bar itself shows no text.
    uploadProgress->setAccessibleDescription(
        value > 0 ? QStringLiteral("Packet %1 of %2").arg(value).arg(uploadProgress->maximum())
                  : QString());
}

void MainWindowControls::showRecentFiles(const std::array<QString, 4>& files)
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

void MainWindowControls::BuildControls(QMainWindow& window)
{
    // Menus: the commands' own actions.
    const auto command = [this](const char* name) { return Button(QString::fromLatin1(name)); };
    openAction = command("File");
    saveAction = command("Save");
    saveAsAction = command("SaveAs");
    revertAction = command("Revert");
    checkAction = command("Check");
    compareAction = command("Compare");
    historyAction = command("History");
    printAction = command("Print");
    exportAction = command("Export");
    exitAction = command("Exit");
    undoAction = command("Undo");
    redoAction = command("Redo");
    userGuideAction = command("UserGuide");
    aboutMenu = command("About");
    stopUploadAction = command("stopUploadAction");
    int number = 0;
    for (QAction*& action : recentFileActions)
        action = Button(QStringLiteral("Recent%1").arg(++number));

    fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->setToolTipsVisible(true); // a command that cannot be used says why
    fileMenu->addAction(openAction);
    fileMenu->addSeparator();
    fileMenu->addActions({saveAction, saveAsAction, revertAction});
    fileMenu->addSeparator();
    fileMenu->addActions({checkAction, compareAction, historyAction, printAction, exportAction});
    fileMenu->addSeparator();
    for (QAction* recent : recentFileActions) {
        recent->setVisible(false);
        fileMenu->addAction(recent);
    }
    recentFilesSeparator = fileMenu->addSeparator();
    recentFilesSeparator->setObjectName(QStringLiteral("recentFilesSeparator"));
    recentFilesSeparator->setVisible(false);
    fileMenu->addAction(exitAction);
    // Alt+E is Save As in the File menu ("Sav&e RPX-410 File As..."): Edit takes Alt+I.
    editMenu = window.menuBar()->addMenu(QStringLiteral("Ed&it"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->addActions({undoAction, redoAction});
    controllerMenu = window.menuBar()->addMenu(QStringLiteral("&Controller"));
    controllerMenu->setObjectName(QStringLiteral("controllerMenu"));
    for (const WindowEntry& w : Windows()) {
        if (w.key && w.menuText)
            controllerActions << command(w.key);
    }
    controllerActions << command("Upload");
    for (QAction* action : controllerActions) {
        if (action->objectName() == QLatin1String("Upload"))
            controllerMenu->addSeparator();
        controllerMenu->addAction(action);
    }
    helpMenu = window.menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(userGuideAction);
    window.menuBar()->addAction(aboutMenu);
    // A screen reader reads a menu item by its name (Qt hands the item's key over in a form
    // Orca takes for none): the key is said after it.
    for (QMenu* menu : {fileMenu, editMenu, controllerMenu, helpMenu})
        QObject::connect(menu, &QMenu::hovered, menu, [menu](QAction* action) {
            // An item without a key says nothing more (nothing is announced for no text).
            AnnounceFrom(menu, int(menu->actions().indexOf(action)),
                         action->shortcut().toString(QKeySequence::NativeText));
        });

    // Toolbar: the commands that have a button, in the order of their places, a separator
    // before each; each the command's own action with the button's picture, word and tip.
    toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QList<const Command*> buttons;
    for (const Command& c : commands_) {
        if (c.toolbarPlace > 0)
            buttons << &c;
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](const Command* a, const Command* b) {
        return a->toolbarPlace < b->toolbarPlace;
    });
    for (const Command* c : buttons) {
        toolbar->addSeparator();
        toolbar->addAction(c->action);
        toolbarButtons << c->action;
        // Reached by Tab like any other button.
        toolbar->widgetForAction(c->action)->setFocusPolicy(Qt::TabFocus);
    }
    // Stop and F6 work from anywhere in the window.
    stopUploadAction->setShortcutContext(Qt::WindowShortcut);
    window.addAction(stopUploadAction);

    // Button help panel.
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    for (const Command* c : buttons) {
        const int row = int(helpPictures.size());
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("buttonPicture") + c->action->objectName());
        picture->setFixedSize(32, 32);
        auto* help = new QLabel(c->buttonHelp);
        help->setObjectName(QStringLiteral("buttonHelp") + c->action->objectName());
        helpPictures << picture;
        helpLabels << help;
        grid->addWidget(picture, row, 0);
        grid->addWidget(help, row, 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(int(buttons.size()), 1);
    // The button help scrolls up and down when the screen is too small for it (large text on a
    // small screen), so that the window fits it.
    window.setCentralWidget(new ContentScrollArea(central, Qt::Vertical));

    // Status bar: panel 1 and the progress bar.
    fileNamePanel = new ReadOutLabel(ReadOutLabel::Kind::Status, QStringLiteral("Status"));
    fileNamePanel->setObjectName(QStringLiteral("fileNamePanel"));
    fileNamePanel->setMinimumWidth(300);
    window.statusBar()->addWidget(fileNamePanel, 1);
    // A refusal while an upload runs is shown beside the upload's status text, which stays in
    // view (and keeps the keyboard, where it stands on it).
    statusNotice = new QLabel;
    statusNotice->setObjectName(QStringLiteral("statusNotice"));
    statusNotice->setTextFormat(Qt::PlainText);
    statusNotice->setWordWrap(true);
    statusNotice->setVisible(false);
    window.statusBar()->addWidget(statusNotice, 1);
    uploadProgress = new QProgressBar;
    uploadProgress->setObjectName(QStringLiteral("uploadProgress"));
    uploadProgress->setRange(0, 17);
    uploadProgress->setValue(0);
    uploadProgress->setTextVisible(false);
    uploadProgress->setAccessibleName(QStringLiteral("Upload progress"));
    uploadProgress->setFormat(QStringLiteral("Packet %v of %m"));
    uploadProgress->setMaximumWidth(220);
    uploadProgress->setVisible(false); // shown while an upload runs
    window.statusBar()->addPermanentWidget(uploadProgress);
    // Stop, while an upload runs: the button after the progress, and Escape.
    stopUploadButton = new QPushButton(QStringLiteral("&Stop"));
    stopUploadButton->setObjectName(QStringLiteral("stopUploadButton"));
    stopUploadButton->setToolTip(QStringLiteral("Stop the upload (Esc)"));
    stopUploadButton->setAccessibleName(QStringLiteral("Stop Upload"));
    stopUploadButton->setAccessibleDescription(QStringLiteral("Escape stops it too."));
    stopUploadButton->setFocusPolicy(Qt::StrongFocus);
    stopUploadButton->setAutoDefault(false);
    stopUploadButton->setVisible(false);
    window.statusBar()->addPermanentWidget(stopUploadButton);
    QObject::connect(stopUploadButton, &QPushButton::clicked, stopUploadAction, &QAction::trigger);

    // F6 and Shift+F6 move between the window's two parts, the toolbar and the status text, as
    // in other desktop programs.
    auto* nextPart = new QAction(&window);
    nextPart->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    nextPart->setShortcutContext(Qt::WindowShortcut);
    window.addAction(nextPart);
    QObject::connect(nextPart, &QAction::triggered, &window, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (focus == fileNamePanel || !focus || focus->window() != fileNamePanel->window()) {
            for (QAction* a : toolbar->actions()) {
                QWidget* button = toolbar->widgetForAction(a);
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
