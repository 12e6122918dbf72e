#include "editorapp.h"

#include "app/aboutdialog.h"
#include "app/mainwindow.h"
#include "app/setup.h"
#include "app/starttipdialog.h"
#include "base/diskfile.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "report/spokenlength.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"
#include "upload/wire.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"
#include "voice/voice.h"
#include "voice/worddialog.h"
#include "widgets/accessibility.h"
#include "widgets/audiooutput.h"
#include "widgets/devicemodule.h"
#include "widgets/windowtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>

namespace rpx {

EditorApp::EditorApp(SettingsStore& store, UiServices& ui, SerialPortControl& port, Pacer& pacer,
                     AudioOutput* audio, const PortLister* ports, SpeechEngine* speechEngine)
    : store_(store), ui_(ui), pacer_(pacer), audio_(audio), ports_(ports),
      speechEngine_(speechEngine ? *speechEngine : SystemSpeechEngine())
{
    InstallAccessibility();
    MakeDisabledTextReadable();
    if (!audio_) {
        noAudio_ = std::make_unique<NoAudioOutput>();
        audio_ = noAudio_.get();
    }
    if (store.hasFormatError()) {
        // Keep the user's file as it is before anything is written over it.
        const QString copy = store.keepCopyAside();
        settingsProblem_ =
            QStringLiteral("The settings file %1 has lines the editor cannot read. The editor "
                           "goes on with the settings it could read.")
                .arg(ShownPath(store.fileName()));
        settingsProblem_ +=
            copy.isEmpty()
                ? QStringLiteral(" A copy of the file could not be kept.")
                : QStringLiteral("\r\nThe file as it was is kept as %1.").arg(ShownPath(copy));
    }
    if (!store.problem().isEmpty())
        settingsProblem_ = QStringLiteral("The editor's settings cannot be kept: %1. The editor "
                                          "goes on with its default settings, and settings "
                                          "changed now last only until it ends.")
                               .arg(store.problem());
    LoadEditorSettings(store, settings);
    if (settings.IgnoredSettings.contains(QStringLiteral("FactoryUnlockNumber"))) {
        // The setting is named, its value never shown: it may be most of a real unlock number.
        if (!settingsProblem_.isEmpty())
            settingsProblem_ += QStringLiteral("\r\n");
        settingsProblem_ +=
            QStringLiteral("The setting %1 in %2 is not seven keypad keys (0 to 9, "
                           "A, B, C, * and #) and is ignored: the defaults use "
                           "the unlock number %3 instead.")
                .arg(QStringLiteral("FactoryUnlockNumber"), ShownPath(store.fileName()),
                     QLatin1String(kFactoryUnlockNumber));
    }
    settings.WorkingDirectory = QDir::currentPath();
    speech = std::make_unique<MessageSpeech>(speechEngine_,
                                             [this] { return SpeechSettingsOf(settings); });

    mainWindow = std::make_unique<MainWindow>(config, settings, store, ui);
    // The link runs on the serial line's own thread; what it shows reaches the window in order.
    wire = std::make_unique<Wire>();
    linkView = std::make_unique<QueuedUploadView>(*mainWindow, mainWindow.get());
    link = std::make_unique<UploadLink>(port, pacer, *linkView, settings.SerialPortNumber);
    wire->setStopper([l = link.get()] { l->StopUpload(); });
    // A session's end that waited for the line goes on after the work's end has been shown.
    QObject::connect(wire.get(), &Wire::busyChanged, mainWindow.get(), [this](bool busy) {
        if (!busy && endAfterLine_)
            QTimer::singleShot(0, mainWindow.get(), [this] { EndSession(); });
    });
    mainWindow->setUploadLink(link.get(), wire.get(), pacer, [this] { return devicesNow(); });
    mainWindow->setPrintingMissing(DeviceModuleMissing()); // a look for its file, no loading
    mainWindow->setSpokenLengths([this](const Entries& data) {
        return MeasureSpokenLengths(data, *speech, settings.CwSpeedWpm);
    });

    for (const WindowEntry& w : Windows())
        mainWindow->setWindowOpener(w.kind, [this, kind = w.kind] { window(kind)->exec(); });
    mainWindow->DisplayFileList();
}

PortDevices EditorApp::devicesNow() const
{
    return SerialDevicesNow(&store_, ports_ ? *ports_ : SystemPorts());
}

EditorApp::~EditorApp()
{
    // The line's work ends first (an upload is stopped; a search ends within seconds): it
    // shows its progress in the windows.
    wire->shutDown();
    // The windows are children of the main window; release them first.
    voice_.reset();
    wordDialog_.reset();
    cw_.reset();
    zones_.reset();
    timers_.reset();
    codes_.reset();
    keypad_.reset();
    setup_.reset();
    about_.reset();
    tip_.reset();
}

QDialog* EditorApp::window(WindowKind kind)
{
    switch (kind) {
    case WindowKind::StartTip:
        return tip();
    case WindowKind::Setup:
        return setup();
    case WindowKind::Codes:
        return codes();
    case WindowKind::Timers:
        return timers();
    case WindowKind::Zones:
        return zones();
    case WindowKind::CwMessage:
        return cw();
    case WindowKind::Voice:
        return voice();
    case WindowKind::Keypad:
        return &keypad()->Dialog();
    case WindowKind::Words:
        return wordDialog();
    case WindowKind::About:
        return about();
    }
    Q_UNREACHABLE();
}

StartTipDialog* EditorApp::tip()
{
    if (!tip_) {
        tip_ = std::make_unique<StartTipDialog>(mainWindow.get());
    }
    return tip_.get();
}

AboutDialog* EditorApp::about()
{
    if (!about_) {
        about_ = std::make_unique<AboutDialog>(mainWindow.get());
        about_->setVersion(settings.EditorVersion);
    }
    return about_.get();
}

Setup* EditorApp::setup()
{
    if (!setup_) {
        setup_ = std::make_unique<Setup>(
            settings, *link, *wire, store_, ui_, [this] { mainWindow->LoadDefaults(); },
            ports_ ? *ports_ : SystemPorts(), speechEngine_, mainWindow.get());
        setup_->settingsChanged = [this] { mainWindow->KeepSettings(); };
    }
    return setup_.get();
}

DialogKeypad* EditorApp::keypad()
{
    if (!keypad_)
        keypad_ = std::make_unique<DialogKeypad>(ui_, pacer_, mainWindow.get());
    return keypad_.get();
}

Codes* EditorApp::codes()
{
    if (!codes_) {
        codes_ =
            std::make_unique<Codes>(config, mainWindow->document(), *keypad(), mainWindow.get());
    }
    return codes_.get();
}

Timers* EditorApp::timers()
{
    if (!timers_) {
        timers_ =
            std::make_unique<Timers>(config, mainWindow->document(), *keypad(), mainWindow.get());
    }
    return timers_.get();
}

Zones* EditorApp::zones()
{
    if (!zones_) {
        zones_ = std::make_unique<Zones>(config, mainWindow->document(), mainWindow.get());
    }
    return zones_.get();
}

CwWindow* EditorApp::cw()
{
    if (!cw_) {
        cw_ = std::make_unique<CwWindow>(config, mainWindow->document(), settings, *audio_,
                                         mainWindow.get());
        cw_->BuildCWCharacterList();
        cw_->BuildCourtesyBeepChoices();
    }
    return cw_.get();
}

WordDialog* EditorApp::wordDialog()
{
    if (!wordDialog_) {
        wordDialog_ = std::make_unique<WordDialog>(ui_, pacer_, *speech, *audio_, mainWindow.get());
        wordDialog_->FillLists(BuildVoiceVocabulary());
    }
    return wordDialog_.get();
}

Voice* EditorApp::voice()
{
    if (!voice_) {
        voice_ = std::make_unique<Voice>(
            config, mainWindow->document(),
            [this](int number, const QString& words) {
                WordDialog* dialog = wordDialog();
                dialog->setMessage(number, words);
                return dialog->exec() == QDialog::Accepted ? dialog->message() : words;
            },
            *speech, *audio_, mainWindow.get());
    }
    return voice_.get();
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
    mainWindow->show();
    // Unsaved changes of a run that ended without a clean exit come first; a file given at
    // start opens afterwards, asking about them as any other file would.
    mainWindow->OfferRecovery();
    if (ending_)
        return; // the session ended during the question
    if (!file.isEmpty())
        mainWindow->OpenHandedFile(file);
    if (!settingsProblem_.isEmpty())
        ui_.message(settingsProblem_, mainWindow->windowTitle(), MsgIcon::Exclamation);
    if (settings.ShowTipsAtStartup) {
        tip()->setModal(true);
        tip()->show();
    }
}

void EditorApp::EndSession()
{
    if (wire->busy()) {
        if (!endAfterLine_) {
            endAfterLine_ = true;
            mainWindow->sessionEnding(); // nothing more is said of the work that ends
            link->StopUpload();
        }
        return; // goes on once the line is free
    }
    endAfterLine_ = false;
    mainWindow->close();
    if (mainWindow->isVisible())
        return; // the owner chose to stay (Cancel at the save question)
    ending_ = true;
    // Every event loop ends, the ones of questions still open included; their dialogs answer
    // as if closed.
    if (endProgram_)
        endProgram_();
    else
        QCoreApplication::exit(0);
}

} // namespace rpx
