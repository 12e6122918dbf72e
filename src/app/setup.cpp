#include "setup.h"

#include "widgets/pictures.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"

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
#include <QTextEdit>
#include <QVBoxLayout>

namespace rpx {

Setup::Setup(EditorSettings& settings, UploadLink& link, SettingsStore& store,
             std::function<void()> loadDefaults, QWidget* parent)
    : QDialog(parent), settings_(settings), link_(link), store_(store),
      loadDefaults_(std::move(loadDefaults))
{
    setWindowTitle(QStringLiteral("RPX-410 Setup"));
    setModal(true);

    auto* editorFrame = new QGroupBox(QStringLiteral("RPX-410 Editor Setup"));
    Image1 = new QLabel;
    Image1->setAlignment(Qt::AlignTop);
    Text1 = new QTextEdit;
    Text1->setReadOnly(true);
    Text1->setFont(QFont(QStringLiteral("Arial")));
    Text1->setMinimumSize(360, 260);
    auto* editorLayout = new QHBoxLayout(editorFrame);
    editorLayout->addWidget(Image1);
    editorLayout->addWidget(Text1, 1);

    auto* portFrame = new QGroupBox(QStringLiteral("Serial Port Number"));
    auto* portLayout = new QGridLayout(portFrame);
    for (int k = 0; k < 4; ++k) {
        optPort[size_t(k)] = new QRadioButton(QStringLiteral("Serial Port %1").arg(k + 1));
        auto* combo = new QComboBox;
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumContentsLength(22);
        combo->setToolTip(QStringLiteral("The serial device of port %1").arg(k + 1));
        cboDevice[size_t(k)] = combo;
        connect(combo, &QComboBox::activated, this, [this, k] { storeDevice(k); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, k] { storeDevice(k); });
        portLayout->addWidget(optPort[size_t(k)], k, 0);
        portLayout->addWidget(combo, k, 1);
    }
    cmdTest = new QPushButton(QStringLiteral("Find Serial Port"));
    connect(cmdTest, &QPushButton::clicked, this, &Setup::cmdTest_Click);
    portLayout->addWidget(cmdTest, 4, 0, 1, 2);

    auto* defaultsFrame = new QGroupBox(QStringLiteral("Default Settings"));
    cmdDefault = new QPushButton(QStringLiteral("Load Editor With Default Values"));
    connect(cmdDefault, &QPushButton::clicked, this, &Setup::cmdDefault_Click);
    (new QVBoxLayout(defaultsFrame))->addWidget(cmdDefault);

    chkTips[0] = new QCheckBox(QStringLiteral("At Program Start, Show StartupTips"));
    chkTips[1] = new QCheckBox(QStringLiteral("At Program Start, Show Toolbar Button Help."));
    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &Setup::cmdOk_Click);

    auto* right = new QVBoxLayout;
    right->addWidget(portFrame);
    right->addWidget(defaultsFrame);
    right->addWidget(chkTips[0]);
    right->addWidget(chkTips[1]);
    right->addStretch();
    right->addWidget(cmdOk, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(editorFrame, 1);
    layout->addLayout(right);
}

void Setup::GetSettings()
{
    const int port = link_.SerialPortNumber;
    if (port >= 1 && port <= 4)
        optPort[size_t(port - 1)]->setChecked(true);
    chkTips[0]->setChecked(settings_.ShowTipsAtStartup);
    chkTips[1]->setChecked(settings_.ShowButtonHelp);
}

void Setup::SaveSettings()
{
    for (int k = 0; k < 4; ++k) {
        if (optPort[size_t(k)]->isChecked()) {
            link_.SerialPortNumber = k + 1;
            return;
        }
    }
}

void Setup::StartTips()
{
    settings_.ShowTipsAtStartup = chkTips[0]->checkState() != Qt::Unchecked;
    settings_.ShowButtonHelp = chkTips[1]->checkState() != Qt::Unchecked;
}

void Setup::cmdOk_Click()
{
    if (link_.SearchBusy)
        return;
    SaveSettings();
    StartTips();
    accept();
}

void Setup::cmdDefault_Click()
{
    if (loadDefaults_)
        loadDefaults_();
}

void Setup::cmdTest_Click()
{
    if (link_.SearchBusy || link_.UploadBusy)
        return;
    cmdTest->setEnabled(false);
    cmdOk->setEnabled(false);
    const int found =
        link_.FindSerialPort([this](int p) { optPort[size_t(p - 1)]->setChecked(true); });
    if (found >= 1 && found <= 4)
        optPort[size_t(found - 1)]->setChecked(true);
    cmdTest->setEnabled(true);
    cmdOk->setEnabled(true);
}

void Setup::RefreshDevices()
{
    const QStringList system = DefaultSerialDevices();
    for (int k = 0; k < 4; ++k) {
        QComboBox* combo = cboDevice[size_t(k)];
        const QString chosen = store_.value(kEditorSection, SerialPortDeviceKey(k + 1));
        const QString automatic = system.value(k);
        QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(automatic.isEmpty() ? QStringLiteral("(automatic: no device)")
                                           : QStringLiteral("(automatic) %1").arg(automatic),
                       QString());
        for (const QString& device : system)
            combo->addItem(device, device);
        if (chosen.isEmpty()) {
            combo->setCurrentIndex(0);
        } else {
            int index = combo->findData(chosen);
            if (index < 0) {
                combo->addItem(chosen, chosen);
                index = combo->count() - 1;
            }
            combo->setCurrentIndex(index);
        }
    }
}

void Setup::storeDevice(int index)
{
    QComboBox* combo = cboDevice[size_t(index)];
    const QString text = combo->currentText().trimmed();
    const int item = combo->findText(text);
    const QString device = item >= 0 ? combo->itemData(item).toString() : text;
    store_.setValue(kEditorSection, SerialPortDeviceKey(index + 1), device);
    store_.sync();
}

void Setup::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) { // not when restored from the minimized state
        GetSettings();
        Image1->setPixmap(ButtonPicture(1).pixmap(48, 48));
        RefreshDevices();
    }
    QDialog::showEvent(event);
}

void Setup::closeEvent(QCloseEvent* event)
{
    if (link_.SearchBusy) {
        event->ignore(); // the search ends by itself within a few seconds
        return;
    }
    QDialog::closeEvent(event);
}

void Setup::reject()
{
    if (!link_.SearchBusy)
        QDialog::reject();
}

} // namespace rpx
