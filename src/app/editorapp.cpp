#include "editorapp.h"

#include "app/frmabout.h"
#include "app/frmtip.h"
#include "app/helptext.h"
#include "app/mainform.h"
#include "app/setup.h"
#include "config/settingsstore.h"
#include "upload/uploadlink.h"

#include <QDir>
#include <QLabel>
#include <QTextEdit>

namespace rpx {

EditorApp::EditorApp(SettingsStore& store, UiServices& ui, SerialPortControl& port, Pacer& pacer)
{
    LoadEditorSettings(store, settings);
    settings.EditorVersion = kEditorVersion;
    settings.WorkingDirectory = QDir::currentPath();

    mainForm = std::make_unique<MainForm>(config, settings, store, ui);
    link = std::make_unique<UploadLink>(config, port, pacer, ui, *mainForm);
    link->SerialPortNumber = settings.SerialPortNumber;
    mainForm->setUploadLink(link.get());

    tip = std::make_unique<frmTip>(mainForm.get());
    tip->lblTipText->setText(BuildHelpText(0));
    about = std::make_unique<frmAbout>(mainForm.get());
    about->lblVersion->setText(settings.EditorVersion);
    setup = std::make_unique<Setup>(settings, *link, store, [this] { mainForm->LoadDefaults(); },
                                    mainForm.get());
    setup->Text1->setPlainText(BuildHelpText(1));

    mainForm->setWindowAction(QStringLiteral("Setup"), [this] { setup->exec(); });
    mainForm->setAboutAction([this] { about->exec(); });
    mainForm->DisplayFileList();
}

EditorApp::~EditorApp()
{
    // The dialogs are children of the main window; release them first.
    setup.reset();
    about.reset();
    tip.reset();
}

void EditorApp::Start()
{
    mainForm->show();
    if (settings.ShowTipsAtStartup) {
        tip->setModal(true);
        tip->show();
    }
}

} // namespace rpx
