/*
 * Lets the user edit the serial port, start-up and sound preview settings, and starts the port
 * search and the cable test. Showing the dialog loads the controls from the settings and the
 * store, and OK writes the options back; the device behind each port number is stored as soon as
 * it is chosen or typed. The search and the test each hand the wire two functions, one that does
 * the work and one that shows the outcome, joined by a shared result. While the wire is busy, the
 * buttons are disabled and the window refuses to close.
 */
#include "setup.h"

#include "base/threadcall.h"
#include "base/uiservices.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"
#include "upload/wire.h"
#include "voice/speech.h"
#include "widgets/accessibility.h"
#include "widgets/fitting.h"
#include "widgets/parts.h"
#include "widgets/pictures.h"
#include "widgets/plaintext.h"
#include "widgets/windowtitle.h"

#include <memory>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rpx {

// The settings and services are kept by reference and must outlive the dialog. The constructor
// builds the controls without their values; showEvent fills them in.
Setup::Setup(EditorSettings& settings, UploadLink& link, Wire& wire, SettingsStore& store,
             UiServices& ui, std::function<void()> loadDefaults, const PortLister& ports,
             SpeechEngine& speech, QWidget* parent)
    : QDialog(parent), settings_(settings), link_(link), wire_(wire), ui_(ui), store_(store),
      ports_(ports), loadDefaults_(std::move(loadDefaults)), speech_(speech),
      fromLine_(new CallTarget(this))
{
    TakeWindowEntry(this, WindowKind::Setup);
    setModal(true);

    auto* editorFrame = new QGroupBox(QStringLiteral("RPX-410 Editor Setup"));
    picture = new QLabel;
    picture->setAlignment(Qt::AlignTop);
    helpText = new QTextEdit;
    helpText->setReadOnly(true);
    helpText->setFont(QFont(QStringLiteral("Arial")));
    helpText->setAccessibleName(QStringLiteral("Help"));
    helpText->setPlainText(HelpText(WindowKind::Setup));
    helpText->setMinimumWidth(360);
    // Room for six lines of text, the frame at top and bottom, and 8 pixels to spare: with a line
    // spacing of 15 and a frame of 1 that is 90 + 2 + 8 = 100.
    helpText->setMinimumHeight(helpText->fontMetrics().lineSpacing() * 6 +
                               2 * helpText->frameWidth() + 8);
    auto* editorLayout = new QHBoxLayout(editorFrame);
    editorLayout->addWidget(picture);
    editorLayout->addWidget(helpText, 1);

    auto* portFrame = new QGroupBox(QStringLiteral("Serial Port Number"));
    auto* portLayout = new QGridLayout(portFrame);
    // Index k stands for port number k + 1 throughout this class. The four ports take grid rows 0
    // to 3, so the two buttons follow in rows 4 and 5.
    for (int k = 0; k < 4; ++k) {
        portOptions[size_t(k)] = new QRadioButton(QStringLiteral("Serial Port %1").arg(k + 1));
        auto* combo = new LabelledComboBox(QStringLiteral("Serial port %1 device").arg(k + 1));
        combo->setEditable(true);
        // Enter must not add the typed text as an item: such an item would have no data, and
        // storeDevice would find it and store an empty device, which means automatic.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Room for a device path; an adapter's longer name shows whole in the list.
        combo->setMinimumContentsLength(16);
        combo->setToolTip(QStringLiteral("The serial device of port %1: choose one, or type "
                                         "its path")
                              .arg(k + 1));
        combo->lineEdit()->setAccessibleName(combo->accessibleName());
        // It takes typing as well as a choice: said, and shown where nothing is chosen.
        combo->lineEdit()->setAccessibleDescription(
            QStringLiteral("Choose a device with Down, or type its path."));
        combo->lineEdit()->setPlaceholderText(QStringLiteral("Type a device path"));
        portDevices[size_t(k)] = combo;
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // filling the list in RefreshDevices stores nothing. Typed text arrives through
        // editingFinished, on Enter or when the field loses the keyboard.
        connect(combo, &QComboBox::activated, this, [this, k] { storeDevice(k); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, k] { storeDevice(k); });
        portLayout->addWidget(portOptions[size_t(k)], k, 0);
        portLayout->addWidget(combo, k, 1);
    }
    findPortButton = new QPushButton(QStringLiteral("Find Serial Port"));
    connect(findPortButton, &QPushButton::clicked, this, &Setup::onFindPortClicked);
    portLayout->addWidget(findPortButton, 4, 0, 1, 2);
    testCableButton = new QPushButton(QStringLiteral("Test Cable..."));
    connect(testCableButton, &QPushButton::clicked, this, &Setup::onTestCableClicked);
    portLayout->addWidget(testCableButton, 5, 0, 1, 2);

    auto* defaultsFrame = new QGroupBox(QStringLiteral("Default Settings"));
    loadDefaultsButton = new QPushButton(QStringLiteral("Load Editor With Default Values"));
    connect(loadDefaultsButton, &QPushButton::clicked, this, &Setup::onLoadDefaultsClicked);
    (new QVBoxLayout(defaultsFrame))->addWidget(loadDefaultsButton);

    auto* soundFrame = new QGroupBox(QStringLiteral("Sound Preview"));
    auto* soundGrid = new QGridLayout(soundFrame);
    auto spin = [](int low, int high, int step, const QString& suffix) {
        auto* box = new QSpinBox;
        box->setRange(low, high);
        box->setSingleStep(step);
        box->setSuffix(suffix);
        return box;
    };
    cwSpeedBox = spin(5, 40, 1, QStringLiteral(" WPM"));
    cwToneBox = spin(400, 1000, 50, QStringLiteral(" Hz"));
    beepLengthBox = spin(20, 2000, 10, QStringLiteral(" ms"));
    // Each box named by its label (its buddy), as a screen reader should say it.
    auto labelled = [soundGrid](const QString& text, QSpinBox* box, int row, int column) {
        auto* label = new QLabel(text);
        label->setBuddy(box);
        box->setAccessibleName(text);
        soundGrid->addWidget(label, row, column);
        soundGrid->addWidget(box, row, column + 1);
    };
    // One setting a row, so that the window stays narrow enough for large text.
    labelled(QStringLiteral("CW speed"), cwSpeedBox, 0, 0);
    labelled(QStringLiteral("CW tone"), cwToneBox, 1, 0);
    labelled(QStringLiteral("Beep tone length"), beepLengthBox, 2, 0);
    speechRateBox = spin(kMinSpeechRate, kMaxSpeechRate, 10, QStringLiteral(" words/min"));
    labelled(QStringLiteral("Speech rate"), speechRateBox, 3, 0);
    speechVoiceBox = new LabelledComboBox(QStringLiteral("Speech voice"));
    auto* voiceLabel = new QLabel(QStringLiteral("Voice"));
    voiceLabel->setBuddy(speechVoiceBox);
    // As wide as 16 characters; its list as wide as its longest voice.
    speechVoiceBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    speechVoiceBox->setMinimumContentsLength(16);
    soundGrid->addWidget(voiceLabel, 4, 0);
    soundGrid->addWidget(speechVoiceBox, 4, 1);
    soundGrid->setColumnStretch(1, 1);

    showTipsCheck = new QCheckBox(QStringLiteral("At Program Start, Show StartupTips"));
    showButtonHelpCheck =
        new QCheckBox(QStringLiteral("At Program Start, Show Toolbar Button Help."));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &Setup::onOkClicked);
    // While the line is in use the window waits for it: nothing here may start more work on
    // it, change the port under it or load other values. The keyboard comes back where it was
    // (a button disabled sends it elsewhere).
    connect(&wire_, &Wire::busyChanged, this, [this](bool busy) {
        // Read before the loop disables the buttons, since by then the focus may have moved on.
        // When the work ends there is nothing to remember, hence the null.
        QWidget* focus = busy ? focusWidget() : nullptr;
        for (QPushButton* b : {findPortButton, testCableButton, loadDefaultsButton, okButton})
            b->setEnabled(!busy);
        // The guarded pointer turns null if the widget is deleted meanwhile, and a widget that is
        // disabled by then is passed over because it cannot take the focus.
        if (busy)
            focusBeforeWire_ = focus;
        else if (QWidget* before = focusBeforeWire_.data(); before && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
    });

    auto* right = new QVBoxLayout;
    right->addWidget(portFrame);
    right->addWidget(defaultsFrame);
    right->addWidget(showTipsCheck);
    right->addWidget(showButtonHelpCheck);
    right->addStretch();
    // The sound preview sits under the help text, so the right column keeps its place.
    auto* left = new QVBoxLayout;
    left->addWidget(editorFrame, 1);
    left->addWidget(soundFrame);
    // Both columns scroll when the screen is too small for them (large text on a small
    // screen); OK stays in view below them, at the right.
    auto* columns = new QWidget;
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->addLayout(left, 1);
    columnsLayout->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ContentScrollArea(columns), 1);
    layout->addWidget(okButton, 0, Qt::AlignRight);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{picture, "picture"},
               {helpText, "helpText"},
               {findPortButton, "findPortButton"},
               {testCableButton, "testCableButton"},
               {loadDefaultsButton, "loadDefaultsButton"},
               {showTipsCheck, "showTipsCheck"},
               {showButtonHelpCheck, "showButtonHelpCheck"},
               {cwSpeedBox, "cwSpeedBox"},
               {cwToneBox, "cwToneBox"},
               {beepLengthBox, "beepLengthBox"},
               {speechRateBox, "speechRateBox"},
               {speechVoiceBox, "speechVoiceBox"},
               {okButton, "okButton"}});
    NameParts(portOptions, "portOptions");
    NameParts(portDevices, "portDevices");
}

void Setup::ShowSettings()
{
    const int port = link_.SerialPortNumber();
    // A number outside 1 to 4 checks no button here, which also protects the array index.
    if (port >= 1 && port <= 4)
        portOptions[size_t(port - 1)]->setChecked(true);
    showTipsCheck->setChecked(settings_.ShowTipsAtStartup);
    showButtonHelpCheck->setChecked(settings_.ShowButtonHelp);
    // The spin boxes clamp what they are given: a stored speed of 60 shows as 40, the top of the
    // range, and OK then stores 40.
    cwSpeedBox->setValue(settings_.CwSpeedWpm);
    cwToneBox->setValue(settings_.CwToneHz);
    beepLengthBox->setValue(settings_.BeepToneMs);
    speechRateBox->setValue(settings_.SpeechRate);
    ShowVoices();
}

void Setup::ShowVoices()
{
    // The list is rebuilt at each showing, so voices do not pile up. Each item shows description
    // and name but carries the bare name as its data, which is what the settings hold.
    speechVoiceBox->clear();
    for (const SpeechVoice& v : speech_.voices())
        speechVoiceBox->addItem(QStringLiteral("%1 (%2)").arg(v.description, v.name), v.name);
    int chosen = speechVoiceBox->findData(settings_.SpeechVoice);
    if (chosen < 0) {
        // Kept as it is: an engine without it speaks with its default.
        speechVoiceBox->addItem(settings_.SpeechVoice, settings_.SpeechVoice);
        // The added item is the last one: after three voices from the engine it is item 3, and the
        // count of 4 less 1 gives 3.
        chosen = speechVoiceBox->count() - 1;
    }
    speechVoiceBox->setCurrentIndex(chosen);
    // Without a working engine both speech controls are disabled, and their tooltip gives the
    // engine's reason.
    const bool speaks = speech_.available();
    speechVoiceBox->setEnabled(speaks);
    speechRateBox->setEnabled(speaks);
    speechVoiceBox->setToolTip(speaks ? QString() : PlainToolTip(speech_.reason()));
    speechRateBox->setToolTip(speechVoiceBox->toolTip());
}

void Setup::StorePort()
{
    // The radio buttons share one parent and so exclude each other; the first one checked is the
    // choice, k = 2 meaning port 3. With none checked the link keeps its port.
    for (int k = 0; k < 4; ++k) {
        if (portOptions[size_t(k)]->isChecked()) {
            link_.SetSerialPortNumber(k + 1);
            return;
        }
    }
}

void Setup::StoreOptionsAndPreviewSound()
{
    settings_.ShowTipsAtStartup = showTipsCheck->checkState() != Qt::Unchecked;
    settings_.ShowButtonHelp = showButtonHelpCheck->checkState() != Qt::Unchecked;
    settings_.CwSpeedWpm = cwSpeedBox->value();
    settings_.CwToneHz = cwToneBox->value();
    settings_.BeepToneMs = beepLengthBox->value();
    settings_.SpeechRate = speechRateBox->value();
    // The name is taken from the item data, not from the visible text. A name that IsVoiceName
    // refuses leaves the stored voice as it was.
    if (const QString voice = speechVoiceBox->currentData().toString(); IsVoiceName(voice))
        settings_.SpeechVoice = voice;
}

void Setup::onOkClicked()
{
    // Everything is stored before settingsChanged is called, so whoever is told reads the new
    // values. The callback may be unset, and calling an empty std::function would throw, hence the
    // test.
    StorePort();
    StoreOptionsAndPreviewSound();
    accept();
    if (settingsChanged)
        settingsChanged();
}

void Setup::onLoadDefaultsClicked()
{
    if (loadDefaults_)
        loadDefaults_();
}

void Setup::onTestCableClicked()
{
    // The test uses the port checked in the dialog, even though OK has not stored it yet. The
    // link's own port serves when no button is checked.
    int port = link_.SerialPortNumber();
    for (int k = 0; k < 4; ++k) {
        if (portOptions[size_t(k)]->isChecked())
            port = k + 1;
    }
    if (ui_.message(kLoopbackHowTo + QStringLiteral("\r\n\r\nTest serial port %1 now?").arg(port),
                    kCableTestTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Both functions below hold the result through the shared pointer, so it outlives this method:
    // the first fills it, the second reads it.
    auto result = std::make_shared<CableTest>();
    // The devices are read here and copied into the work, so a choice changed in the lists while
    // the line is busy does not affect the running test.
    const PortDevices devices = SerialDevicesNow(&store_, ports_);
    wire_.run(
        LineWork::CableTest,
        [this, port, devices, result] { *result = link_.TestCable(port, devices); },
        [this, result] {
            ui_.messageWithDetails(result->text(), kCableTestTitle,
                                   result->outcome == CableTest::Outcome::Passed
                                       ? MsgIcon::Information
                                       : MsgIcon::Exclamation,
                                   result->details());
        });
}

void Setup::onFindPortClicked()
{
    // Stays -1 unless the search sets it; the check for 1 to 4 at the end then leaves the port in
    // use alone.
    auto found = std::make_shared<int>(-1);
    const PortDevices devices = SerialDevicesNow(&store_, ports_);
    // The search reports each port from the wire's thread, where widgets must not be touched, so
    // the call is posted to the window's thread. Port p is button p - 1: port 3 checks
    // portOptions[2].
    wire_.run(
        LineWork::PortSearch,
        [this, devices, found] {
            *found = link_.FindSerialPort(devices, [this](int p) {
                // Shown as it is tried, on the window's thread.
                fromLine_->post([this, p] { portOptions[size_t(p - 1)]->setChecked(true); });
            });
        },
        [this, found] {
            // The port found is the port in use once the owner has read that it was found.
            TellOwner(ui_, link_.OutcomeMessage());
            if (*found >= 1 && *found <= 4) {
                // Set at once, without waiting for OK, so the port found stays in use even if the
                // dialog is then closed with Escape.
                link_.SetSerialPortNumber(*found);
                portOptions[size_t(*found - 1)]->setChecked(true);
                if (settingsChanged)
                    settingsChanged();
            }
        });
}

void Setup::RefreshDevices()
{
    // Read anew at every showing: an adapter plugged in meanwhile appears.
    const QList<PortDescription> system = DefaultSerialPorts(ports_);
    for (int k = 0; k < 4; ++k) {
        QComboBox* combo = portDevices[size_t(k)];
        const QString chosen = store_.value(kEditorSection, SerialPortDeviceKey(k + 1));
        // Refilling changes the current item several times; the blocker keeps the box silent until
        // the end of this pass, including the early continue.
        QSignalBlocker block(combo);
        combo->clear();
        // Item 0 carries an empty name, the stored form of automatic. Port k + 1 then stands for
        // the system's device k: with two devices, ports 1 and 2 name theirs, and ports 3 and 4
        // say there is none.
        combo->addItem(k < system.size()
                           ? QStringLiteral("(automatic) %1").arg(PortLabel(system[k]))
                           : QStringLiteral("(automatic: no device)"),
                       QString());
        for (const PortDescription& port : system) {
            combo->addItem(PortLabel(port), RememberedName(port));
            combo->setItemData(combo->count() - 1, port.device, Qt::ToolTipRole);
        }
        if (chosen.isEmpty()) {
            combo->setCurrentIndex(0);
            continue;
        }
        // Looked up first by the stored name itself, then by the remembered name of the port that
        // FindPort resolves it to.
        int index = combo->findData(chosen);
        if (index < 0) {
            // Chosen by its path where a stable name exists now, or not connected.
            if (const auto port = FindPort(chosen, ports_))
                index = combo->findData(RememberedName(*port));
        }
        if (index < 0) {
            // A choice that matches no listed device gets its own entry at the end, so it stays
            // visible and selected instead of turning into automatic. With two devices listed, it
            // becomes item 3.
            combo->addItem(ChosenDeviceLabel(chosen, ports_), chosen);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    }
}

void Setup::storeDevice(int index)
{
    QComboBox* combo = portDevices[size_t(index)];
    const QString text = combo->currentText().trimmed();
    // Text equal to an entry's label gives that entry's data, so the automatic label stores an
    // empty name. An emptied field matches no entry and ends up as the same empty name.
    const int item = combo->findText(text);
    QString device = item >= 0 ? combo->itemData(item).toString() : text;
    // A path typed by hand is remembered by the device's stable name where it has one.
    if (item < 0 && !device.isEmpty()) {
        // A path that FindPort does not know is stored as typed, so a device can be named before
        // it is connected.
        if (const auto port = FindPort(device, ports_))
            device = RememberedName(*port);
    }
    store_.setValue(kEditorSection, SerialPortDeviceKey(index + 1), device);
    // Written out right away, as this choice does not wait for OK.
    store_.sync();
}

void Setup::showEvent(QShowEvent* event)
{
    // Loading the values again on a restore would throw away changes not yet confirmed with OK.
    if (!event->spontaneous()) { // not when restored from the minimized state
        ShowSettings();
        picture->setPixmap(Picture(WindowOf(WindowKind::Setup).picture).pixmap(48, 48));
        RefreshDevices();
        // Done after the controls are filled, because their contents can change the size the
        // window needs.
        FitIntoScreen(this);
    }
    QDialog::showEvent(event);
}

void Setup::closeEvent(QCloseEvent* event)
{
    // The running work and its final step use this window's controls, so the window stays until
    // the line is free.
    if (wire_.busy()) {
        event->ignore(); // the search ends by itself within a few seconds
        return;
    }
    QDialog::closeEvent(event);
}

void Setup::reject()
{
    // Escape arrives here without a close event, so closeEvent's check alone would not hold the
    // window open.
    if (!wire_.busy())
        QDialog::reject();
}

} // namespace rpx
