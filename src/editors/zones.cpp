#include "zones.h"

#include "config/configuration.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rpx {

namespace {
constexpr std::array<std::array<const char*, 8>, 4> kChannels = {{
    {"1.  Repeater Transmitter Enable", "2.  Repeater CTCSS Enable", "3.  CTCSS AND-OR Enable",
     "4.  Repeater Identification Enable", "5.  Courtesy Tone Enable", "6.  Hang Time Enable",
     "7.  DTMF Muting Enable", "8.  Repeater Time-Out Enable"},
    {"1.  Link Transmit Enable", "2.  Link CTCSS Enable", "3.  Link Receive Only Enable",
     "4.  Link Control Enable", "5.  Link Voice Enable", "6.  Link Auto Disconnect Enable",
     "7.  Link To Repeater Output", "8.  Link Time-Out Enable"},
    {"1.  Logic Input #1 Enable", "2.  Logic Input #2 Enable", "3.  Logic Input #3 Enable",
     "4.  Logic Input #4 Enable", "5.  Switch Output #1 Enable", "6.  Switch Output #2 Enable",
     "7.  Switch Output #3 Enable", "8.  Switch Output #4 Enable"},
    {"1.  DTMF Pad Test Enable", "2.  Beacon Mode", "3.  Weather Report Enable",
     "4.  Fan Control Enable", "5.  Voice Identification Enable",
     "6.  Voice Identification Link Inhibit Enable", "7.  Forced DTMF  \"D\"  key Enable",
     "8.  CTCSS Encoder Switch Enable"},
}};
} // namespace

Zones::Zones(Configuration& config, QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 Zone Channels"), 6, parent), config_(config)
{
    SSTab1 = new QTabWidget;
    for (int z = 0; z < 4; ++z) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        for (int k = 0; k < 8; ++k) {
            auto* box = new QCheckBox(QString::fromLatin1(kChannels[size_t(z)][size_t(k)]));
            ChkZone[size_t(z)][size_t(k)] = box;
            column->addWidget(box);
        }
        column->addStretch();
        SSTab1->addTab(page, QStringLiteral("Zone %1").arg(z + 1));
    }
    contents()->addWidget(SSTab1);
}

void Zones::GetZones()
{
    for (int z = 0; z < 4; ++z) {
        const QString& pattern = config_.ControllerData[size_t(z + 1)];
        for (int k = 0; k < 8; ++k)
            ChkZone[size_t(z)][size_t(k)]->setChecked(k < pattern.size() && pattern[k] == u'1');
    }
}

void Zones::SaveZones()
{
    for (int z = 0; z < 4; ++z) {
        QString pattern;
        for (int k = 0; k < 8; ++k)
            pattern +=
                ChkZone[size_t(z)][size_t(k)]->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        config_.ControllerData[size_t(z + 1)] = pattern;
    }
}

void Zones::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: start again from what is
    // stored.
    if (!event->spontaneous()) {
        SSTab1->setCurrentIndex(0);
        GetZones();
    }
    EditorWindow::showEvent(event);
}

void Zones::hideEvent(QHideEvent* event)
{
    // Leaving the window, by OK or by its close button, keeps what it shows.
    SaveZones();
    EditorWindow::hideEvent(event);
}

} // namespace rpx
