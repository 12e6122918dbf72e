#include "codes.h"

#include "config/configuration.h"
#include "widgets/clickablelabel.h"
#include "editors/keypadrules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rpx {

namespace {
constexpr std::array<const char*, 8> kCaptions = {
    "Control Operator Prefix", "Voice Message Demo Code", "Pad Test Code",
    "Weather Report Code",     "Link Down Code",          "Link Up Code",
    "Link Receive Only Code",  "Link Port Control Code"};
constexpr int kCodeLayout = 3;
constexpr int kCodeMaxLen = 7;
constexpr int kNoCheck = 0;
} // namespace

Codes::Codes(Configuration& config, KeypadService& keypad, QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 Control Codes"), 4, parent), config_(config),
      keypad_(keypad)
{
    auto* codesFrame = new QGroupBox(QStringLiteral(" Control Codes "));
    auto* grid = new QGridLayout(codesFrame);
    for (int i = 0; i < 8; ++i) {
        lblCodeTxt[size_t(i)] =
            new QLabel(QString::fromLatin1(kCaptions[size_t(i)]) + QLatin1Char(' '));
        lblCode[size_t(i)] = new ClickableLabel;
        lblCode[size_t(i)]->setObjectName(QStringLiteral("lblCode%1").arg(i));
        connect(lblCode[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { lblCode_Click(i); });
        grid->addWidget(lblCodeTxt[size_t(i)], i, 0);
        grid->addWidget(lblCode[size_t(i)], i, 1);
    }
    auto* unlockFrame = new QGroupBox(QStringLiteral(" Controller Unlock Code "));
    lblUnlock = new ClickableLabel;
    lblUnlock->setObjectName(QStringLiteral("lblUnlock"));
    connect(lblUnlock, &ClickableLabel::clicked, this, &Codes::lblUnlock_Click);
    (new QVBoxLayout(unlockFrame))->addWidget(lblUnlock);
    contents()->addWidget(codesFrame);
    contents()->addWidget(unlockFrame);
}

QString Codes::CodeHeading(int index)
{
    static constexpr std::array<const char*, 10> kHeadings = {"Control Code",
                                                              "Voice Demo Code",
                                                              "Pad Test Code",
                                                              "Weather Report Code",
                                                              "Link Down Code",
                                                              "Link Up Code",
                                                              "Link Rec Only Code",
                                                              "Link Control Code",
                                                              "Spare",
                                                              "Spare"};
    if (index < 0 || index > 9)
        return {};
    return QString::fromLatin1(kHeadings[size_t(index)]);
}

void Codes::GetCodes()
{
    // Every cell shows what is stored, even a value the editor would not produce itself (from
    // a hand-edited file), so nothing from an earlier configuration can remain on screen.
    lblUnlock->setText(config_.ControllerData[9]);
    for (int i = 0; i < 8; ++i)
        lblCode[size_t(i)]->setText(config_.ControllerData[size_t(10 + i)]);
}

void Codes::SaveCodes()
{
    if (lblUnlock->text().size() == 7)
        config_.ControllerData[9] = lblUnlock->text();
    for (int i = 0; i < 8; ++i) {
        if (lblCode[size_t(i)]->text().size() < 8)
            config_.ControllerData[size_t(10 + i)] = lblCode[size_t(i)]->text();
    }
}

void Codes::lblCode_Click(int index)
{
    if (index < 0 || index > 7)
        return;
    ClickableLabel* cell = lblCode[size_t(index)];
    cell->setText(keypad_.GetKeyPadValue(kCodeLayout, kCodeMaxLen, CodeHeading(index), cell->text(),
                                         kNoCheck));
    SaveCodes();
}

void Codes::lblUnlock_Click()
{
    lblUnlock->setText(keypad_.GetKeyPadValue(
        kCodeLayout, kCodeMaxLen, QStringLiteral("Unlock Code"), lblUnlock->text(), kNoCheck));
    SaveCodes();
}

void Codes::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        GetCodes();
    EditorWindow::showEvent(event);
}

} // namespace rpx
