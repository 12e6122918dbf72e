#include "cwform.h"

#include "config/configuration.h"
#include "config/values.h"
#include "cw/cwlists.h"
#include "widgets/picklist.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rpx {


CWForm::CWForm(Configuration& config, QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 CW Message and Courtesy Beep"), 7, parent),
      config_(config)
{
    messageDisplay = new QLabel;
    messageDisplay->setObjectName(QStringLiteral("messageDisplay"));
    messageDisplay->setTextFormat(Qt::PlainText);
    messageDisplay->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    messageDisplay->setFrameShape(QFrame::Panel);
    messageDisplay->setFrameShadow(QFrame::Sunken);
    messageDisplay->setAutoFillBackground(true);
    QPalette white = messageDisplay->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    messageDisplay->setPalette(white);
    messageDisplay->setMinimumWidth(220);
    messageDisplay->setMinimumHeight(28);
    lengthLabel = new QLabel;
    characterList = new PickList;
    characterList->setMaximumWidth(90);
    characterList->setMinimumHeight(200);
    connect(characterList, &PickList::picked, this,
            [this](QListWidgetItem* item) { AddCharacter(item->text()); });
    clearButton = new QPushButton(QStringLiteral("Clear"));
    connect(clearButton, &QPushButton::clicked, this, &CWForm::onClearClicked);

    auto* message = new QVBoxLayout;
    message->addWidget(new QLabel(QStringLiteral("CW Message (Max 16 )")));
    message->addWidget(messageDisplay);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("CW Buffer Size = ")));
    count->addWidget(lengthLabel);
    count->addStretch();
    message->addLayout(count);
    message->addWidget(clearButton, 0, Qt::AlignLeft);

    auto* beeps = new QGroupBox(QStringLiteral(" Courtesy Beep "));
    auto* grid = new QGridLayout(beeps);
    beepCaptions[4] = new QLabel(QStringLiteral("Beep Frequency"));
    grid->addWidget(beepCaptions[4], 0, 1);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int k = 0; k < 4; ++k) {
        beepCaptions[size_t(k)] =
            new QLabel(QString::fromLatin1(FieldOf(FieldKind::CourtesyBeep, k + 1).caption));
        beepChoices[size_t(k)] = new QComboBox;
        beepChoices[size_t(k)]->setFont(fixed);
        grid->addWidget(beepCaptions[size_t(k)], k + 1, 0);
        grid->addWidget(beepChoices[size_t(k)], k + 1, 1);
    }
    message->addWidget(beeps);
    message->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(message, 1);
    row->addWidget(characterList);
    contents()->addLayout(row);

    messageDisplay->clear();
}

void CWForm::BuildCWCharacterList()
{
    characterList->clear();
    // The rpx:: is needed: inside the class the plain name finds this method, not the free
    // function that supplies the items. Each entry adds itself to the list given as its parent,
    // which then owns it.
    for (const PickItem& item : rpx::BuildCWCharacterList()) {
        auto* entry = new QListWidgetItem(item.text, characterList);
        entry->setData(Qt::UserRole, item.value);
    }
}

void CWForm::BuildCourtesyBeepChoices()
{
    const QList<PickItem> choices = rpx::BuildCourtesyBeepChoices();
    for (QComboBox* combo : beepChoices) {
        // Emptying the box avoids doubled entries on a second call but also loses the selection,
        // so LoadCW() has to run afterwards.
        combo->clear();
        for (const PickItem& item : choices)
            combo->addItem(item.text, item.value);
    }
}

void CWForm::LoadCW()
{
    messageDisplay->setText(config_.cwMessage());
    lengthLabel->setText(QString::number(messageDisplay->text().size()));
    for (int k = 0; k < 4; ++k) {
        // A value that is not a choice (only a hand-edited file has one) shows choice 0.
        bool ok = false;
        const int position = config_.value(FieldKind::CourtesyBeep, k + 1).toInt(&ok);
        const int count = beepChoices[size_t(k)]->count();
        beepChoices[size_t(k)]->setCurrentIndex(ok && position >= 0 && position < count ? position : 0);
    }
}

void CWForm::SaveCW()
{
    config_.cwMessage() = messageDisplay->text();
    for (int k = 0; k < 4; ++k)
        config_.value(FieldKind::CourtesyBeep, k + 1) =
            QString::number(std::max(0, beepChoices[size_t(k)]->currentIndex()));
}

void CWForm::onClearClicked()
{
    messageDisplay->clear();
    CWCharCount = 0;
    characterList->setEnabled(true);
    lengthLabel->setText(QStringLiteral("0"));
}

void CWForm::AddCharacter(const QString& character)
{
    if (CWCharCount >= kMaxCwCharacters)
        return;
    messageDisplay->setText(messageDisplay->text() + character);
    ++CWCharCount;
    lengthLabel->setText(QString::number(messageDisplay->text().size()));
}

void CWForm::onOkClicked()
{
    // Saved first, so that the changes are already handed over when the base class acts on OK.
    SaveCW();
    EditorWindow::onOkClicked();
}

void CWForm::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: a message being built
    // stays as it is.
    if (!event->spontaneous()) {
        characterList->setEnabled(false);
        characterList->setCurrentRow(0);
        LoadCW();
        okButton->setFocus();
    }
    EditorWindow::showEvent(event);
}

} // namespace rpx
