#include "cwform.h"

#include "config/configuration.h"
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

namespace {
constexpr std::array<const char*, 4> kSituations = {
    "Repeater when not Linked ", "Repeater when Linked ", "Link with Transmit Active",
    "Link with Receive Only"};
} // namespace

CWForm::CWForm(Configuration& config, QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 CW Message and Courtesy Beep"), 7, parent),
      config_(config)
{
    lblCW = new QLabel;
    lblCW->setObjectName(QStringLiteral("lblCW"));
    lblCW->setTextFormat(Qt::PlainText);
    lblCW->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblCW->setFrameShape(QFrame::Panel);
    lblCW->setFrameShadow(QFrame::Sunken);
    lblCW->setAutoFillBackground(true);
    QPalette white = lblCW->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    lblCW->setPalette(white);
    lblCW->setMinimumWidth(220);
    lblCW->setMinimumHeight(28);
    lblCount = new QLabel;
    List1 = new PickList;
    List1->setMaximumWidth(90);
    List1->setMinimumHeight(200);
    connect(List1, &PickList::picked, this,
            [this](QListWidgetItem* item) { AddCharacter(item->text()); });
    cmdClear = new QPushButton(QStringLiteral("Clear"));
    connect(cmdClear, &QPushButton::clicked, this, &CWForm::cmdClear_Click);

    auto* message = new QVBoxLayout;
    message->addWidget(new QLabel(QStringLiteral("CW Message (Max 16 )")));
    message->addWidget(lblCW);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("CW Buffer Size = ")));
    count->addWidget(lblCount);
    count->addStretch();
    message->addLayout(count);
    message->addWidget(cmdClear, 0, Qt::AlignLeft);

    auto* beeps = new QGroupBox(QStringLiteral(" Courtesy Beep "));
    auto* grid = new QGridLayout(beeps);
    lblCT[4] = new QLabel(QStringLiteral("Beep Frequency"));
    grid->addWidget(lblCT[4], 0, 1);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int k = 0; k < 4; ++k) {
        lblCT[size_t(k)] = new QLabel(QString::fromLatin1(kSituations[size_t(k)]));
        Combo1[size_t(k)] = new QComboBox;
        Combo1[size_t(k)]->setFont(fixed);
        grid->addWidget(lblCT[size_t(k)], k + 1, 0);
        grid->addWidget(Combo1[size_t(k)], k + 1, 1);
    }
    message->addWidget(beeps);
    message->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(message, 1);
    row->addWidget(List1);
    contents()->addLayout(row);

    lblCW->clear();
}

void CWForm::BuildCWCharacterList()
{
    List1->clear();
    for (const PickItem& item : rpx::BuildCWCharacterList()) {
        auto* entry = new QListWidgetItem(item.text, List1);
        entry->setData(Qt::UserRole, item.value);
    }
}

void CWForm::BuildCourtesyBeepChoices()
{
    const QList<PickItem> choices = rpx::BuildCourtesyBeepChoices();
    for (QComboBox* combo : Combo1) {
        combo->clear();
        for (const PickItem& item : choices)
            combo->addItem(item.text, item.value);
    }
}

void CWForm::LoadCW()
{
    lblCW->setText(config_.ControllerData[35]);
    lblCount->setText(QString::number(lblCW->text().size()));
    for (int k = 0; k < 4; ++k) {
        // A value that is not a choice (only a hand-edited file has one) shows choice 0.
        bool ok = false;
        const int position = config_.ControllerData[size_t(31 + k)].toInt(&ok);
        const int count = Combo1[size_t(k)]->count();
        Combo1[size_t(k)]->setCurrentIndex(ok && position >= 0 && position < count ? position : 0);
    }
}

void CWForm::SaveCW()
{
    config_.ControllerData[35] = lblCW->text();
    for (int k = 0; k < 4; ++k)
        config_.ControllerData[size_t(31 + k)] =
            QString::number(std::max(0, Combo1[size_t(k)]->currentIndex()));
}

void CWForm::cmdClear_Click()
{
    lblCW->clear();
    CWCharCount = 0;
    List1->setEnabled(true);
    lblCount->setText(QStringLiteral("0"));
}

void CWForm::AddCharacter(const QString& character)
{
    if (CWCharCount >= kMaxCwCharacters)
        return;
    lblCW->setText(lblCW->text() + character);
    ++CWCharCount;
    lblCount->setText(QString::number(lblCW->text().size()));
}

void CWForm::cmdOk_Click()
{
    SaveCW();
    EditorWindow::cmdOk_Click();
}

void CWForm::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: a message being built
    // stays as it is.
    if (!event->spontaneous()) {
        List1->setEnabled(false);
        List1->setCurrentRow(0);
        LoadCW();
        cmdOk->setFocus();
    }
    EditorWindow::showEvent(event);
}

} // namespace rpx
