#include "timers.h"

#include "config/configuration.h"
#include "widgets/clickablelabel.h"
#include "editors/keypadrules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>

namespace rpx {

namespace {
constexpr std::array<const char*, 6> kLongCaptions = {"Repeater Time-Out Timer",
                                                      "Remote Base Time-Out Timer",
                                                      "Repeater I.D. Timer",
                                                      "Link Auto Disconnect Timer",
                                                      "Beacon Timer",
                                                      "User Input Message Timer"};
constexpr std::array<const char*, 2> kShortCaptions = {"COR Drop To Courtesy Beep Timer",
                                                       "Courtesy Beep To PTT Drop Timer"};
constexpr int kDigitsOnly = 1;
constexpr int kLongMaxLen = 4;
constexpr int kShortMaxLen = 2;
constexpr int kLongRule = 2; // 1 to 1800
constexpr int kShortRule = 0;
} // namespace

Timers::Timers(Configuration& config, KeypadService& keypad, QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 Timers"), 5, parent), config_(config), keypad_(keypad)
{
    auto* longFrame = new QGroupBox(QStringLiteral(" Long Timers (Seconds) "));
    auto* longGrid = new QGridLayout(longFrame);
    for (int i = 0; i < 6; ++i) {
        lblTime1[size_t(i)] = new QLabel(QString::fromLatin1(kLongCaptions[size_t(i)]));
        lblTimLong[size_t(i)] = new ClickableLabel;
        connect(lblTimLong[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { lblTimLong_Click(i); });
        longGrid->addWidget(lblTime1[size_t(i)], i, 0);
        longGrid->addWidget(lblTimLong[size_t(i)], i, 1);
    }
    auto* shortFrame = new QGroupBox(QStringLiteral(" Short Timers (Tenths Of Second) "));
    auto* shortGrid = new QGridLayout(shortFrame);
    for (int i = 0; i < 2; ++i) {
        lblTime2[size_t(i)] = new QLabel(QString::fromLatin1(kShortCaptions[size_t(i)]));
        lblTimShort[size_t(i)] = new ClickableLabel;
        connect(lblTimShort[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { lblTimShort_Click(i); });
        shortGrid->addWidget(lblTime2[size_t(i)], i, 0);
        shortGrid->addWidget(lblTimShort[size_t(i)], i, 1);
    }
    contents()->addWidget(longFrame);
    contents()->addWidget(shortFrame);
}

QString Timers::TimersHeading(int sel)
{
    switch (sel) {
    case 0:
        return QStringLiteral("Repeater Time Out");
    case 1:
        return QStringLiteral("Link Time Out");
    case 2:
        return QStringLiteral("ID Timer");
    case 3:
        return QStringLiteral("Link Inactivity");
    case 4:
        return QStringLiteral("Beacon Timer");
    case 5:
        return QStringLiteral("User Input Message Timer");
    case 10:
        return QStringLiteral("COR Drop To Beep");
    case 11:
        return QStringLiteral("Beep To PTT Drop");
    default:
        return {};
    }
}

void Timers::ShowTimers()
{
    for (int i = 0; i < 6; ++i)
        lblTimLong[size_t(i)]->setText(config_.ControllerData[size_t(20 + i)]);
    for (int i = 0; i < 2; ++i)
        lblTimShort[size_t(i)]->setText(config_.ControllerData[size_t(27 + i)]);
}

void Timers::SaveTimers()
{
    for (int i = 0; i < 6; ++i)
        config_.ControllerData[size_t(20 + i)] = lblTimLong[size_t(i)]->text();
    for (int i = 0; i < 2; ++i)
        config_.ControllerData[size_t(27 + i)] = lblTimShort[size_t(i)]->text();
}

void Timers::lblTimLong_Click(int index)
{
    if (index < 0 || index > 5)
        return;
    ClickableLabel* cell = lblTimLong[size_t(index)];
    cell->setText(keypad_.GetKeyPadValue(kDigitsOnly, kLongMaxLen, TimersHeading(index),
                                         cell->text(), kLongRule));
    SaveTimers();
}

void Timers::lblTimShort_Click(int index)
{
    if (index < 0 || index > 1)
        return;
    ClickableLabel* cell = lblTimShort[size_t(index)];
    cell->setText(keypad_.GetKeyPadValue(kDigitsOnly, kShortMaxLen, TimersHeading(index + 10),
                                         cell->text(), kShortRule));
    SaveTimers();
}

void Timers::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        ShowTimers();
    EditorWindow::showEvent(event);
}

} // namespace rpx
