#include "editorapp.h"

#include "app/frmabout.h"
#include "app/frmtip.h"
#include "app/helptext.h"
#include "app/mainform.h"
#include "app/setup.h"
#include "config/settingsstore.h"
#include "cw/audiooutput.h"
#include "cw/cwform.h"
#include "editors/codes.h"
#include "editors/frmkeypad.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"
#include "voice/frmvoice.h"
#include "voice/vocabulary.h"
#include "voice/voice.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTextEdit>

namespace rpx {

EditorApp::EditorApp(SettingsStore& store, UiServices& ui, SerialPortControl& port, Pacer& pacer,
                     AudioOutput* audio, const PortLister* ports)
    : ui_(ui)
{
    if (!audio) {
        noAudio_ = std::make_unique<NoAudioOutput>();
        audio = noAudio_.get();
    }
    if (store.hasFormatError()) {
        // Keep the user's file as it is before anything is written over it.
        const QString copy = store.keepCopyAside();
        settingsProblem_ =
            QStringLiteral("The settings file %1 has lines the editor cannot read. The editor "
                           "goes on with the settings it could read.")
                .arg(store.fileName());
        settingsProblem_ += copy.isEmpty()
                                ? QStringLiteral(" A copy of the file could not be kept.")
                                : QStringLiteral("\r\nThe file as it was is kept as %1.").arg(copy);
    }
    LoadEditorSettings(store, settings);
    if (settings.IgnoredSettings.contains(QStringLiteral("FactoryUnlockNumber"))) {
        // The setting is named, its value never shown: it may be most of a real unlock number.
        if (!settingsProblem_.isEmpty())
            settingsProblem_ += QStringLiteral("\r\n");
        settingsProblem_ += QStringLiteral("The setting %1 in %2 is not seven keypad keys (0 to 9, "
                                           "A, B, C, * and #) and is ignored: the defaults use "
                                           "the unlock number %3 instead.")
                                .arg(QStringLiteral("FactoryUnlockNumber"), store.fileName(),
                                     QLatin1String(kFactoryUnlockNumber));
    }
    settings.WorkingDirectory = QDir::currentPath();

    mainForm = std::make_unique<MainForm>(config, settings, store, ui);
    link =
        std::make_unique<UploadLink>(config, port, pacer, ui, *mainForm, settings.SerialPortNumber);
    mainForm->setUploadLink(link.get());

    tip = std::make_unique<frmTip>(mainForm.get());
    tip->tipText->setText(BuildHelpText(0));
    about = std::make_unique<frmAbout>(mainForm.get());
    about->versionLabel->setText(settings.EditorVersion);
    setup = std::make_unique<Setup>(
        settings, *link, store, [this] { mainForm->LoadDefaults(); },
        ports ? *ports : SystemPorts(), mainForm.get());
    setup->helpText->setPlainText(BuildHelpText(1));
    keypad = std::make_unique<DialogKeypad>(ui, pacer, mainForm.get());
    codes = std::make_unique<Codes>(config, *keypad, mainForm.get());
    codes->helpText->setPlainText(BuildHelpText(3));
    timers = std::make_unique<Timers>(config, *keypad, mainForm.get());
    timers->helpText->setPlainText(BuildHelpText(4));
    zones = std::make_unique<Zones>(config, mainForm.get());
    zones->helpText->setPlainText(BuildHelpText(5));
    cw = std::make_unique<CWForm>(config, settings, *audio, mainForm.get());
    cw->helpText->setPlainText(BuildHelpText(6));
    wordDialog = std::make_unique<frmVoice>(voiceHandOver, ui, pacer, mainForm.get());
    voice = std::make_unique<Voice>(
        config, voiceHandOver, [this] { wordDialog->exec(); }, mainForm.get());
    voice->helpText->setPlainText(BuildHelpText(7));

    // The pick lists: the vocabulary, then the CW characters and the courtesy beeps.
    wordDialog->FillLists(BuildVoiceVocabulary());
    cw->BuildCWCharacterList();
    cw->BuildCourtesyBeepChoices();

    mainForm->setWindowAction(QStringLiteral("Setup"), [this] { setup->exec(); });
    mainForm->setWindowAction(QStringLiteral("Codes"), [this] { codes->exec(); });
    mainForm->setWindowAction(QStringLiteral("Timers"), [this] { timers->exec(); });
    mainForm->setWindowAction(QStringLiteral("Zones"), [this] { zones->exec(); });
    mainForm->setWindowAction(QStringLiteral("CWMess"), [this] { cw->exec(); });
    mainForm->setWindowAction(QStringLiteral("Voice"), [this] { voice->exec(); });
    mainForm->setAboutAction([this] { about->exec(); });
    mainForm->DisplayFileList();
}

EditorApp::~EditorApp()
{
    // The dialogs are children of the main window; release them first.
    voice.reset();
    wordDialog.reset();
    cw.reset();
    zones.reset();
    timers.reset();
    codes.reset();
    keypad.reset();
    setup.reset();
    about.reset();
    tip.reset();
}

void EditorApp::SetUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("RPX410"));
    QCoreApplication::setApplicationVersion(kEditorVersion);
    // No display name: Qt would add it to the window system's title of every window, and the
    // titles must reach the screen exactly as the windows have them.
}

void EditorApp::Start(const QString& file)
{
    mainForm->show();
    if (!file.isEmpty())
        mainForm->OpenHandedFile(file);
    if (!settingsProblem_.isEmpty())
        ui_.message(settingsProblem_, mainForm->windowTitle(), MsgIcon::Exclamation);
    if (settings.ShowTipsAtStartup) {
        tip->setModal(true);
        tip->show();
    }
}

} // namespace rpx
