#include "zones.h"

#include "config/changes.h"
#include "config/configuration.h"
#include "config/values.h"
#include "widgets/parts.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rpx {

Zones::Zones(const Configuration& config, ConfigurationChanges& changes, QWidget* parent)
    : EditorWindow(WindowKind::Zones, parent), config_(config), changes_(changes)
{
    zoneTabs = new QTabWidget;
    zoneTabs->setAccessibleName(QStringLiteral("Zones"));
    for (int z = 0; z < 4; ++z) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        for (int k = 0; k < 8; ++k) {
            auto* box = new QCheckBox(ZoneChannelCaption(z + 1, k + 1));
            channelChecks[size_t(z)][size_t(k)] = box;
            column->addWidget(box);
        }
        column->addStretch();
        zoneTabs->addTab(page, QString::fromLatin1(FieldOf(FieldKind::ZonePattern, z + 1).caption));
    }
    contents()->addWidget(zoneTabs);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{zoneTabs, "zoneTabs"}});
}

void Zones::GetZones()
{
    for (int z = 0; z < 4; ++z) {
        // Zones and channels are numbered from 1 in the configuration, but the boxes are indexed
        // from 0.
        const QString& pattern = config_.value(FieldKind::ZonePattern, z + 1);
        for (int k = 0; k < 8; ++k)
            channelChecks[size_t(z)][size_t(k)]->setChecked(ChannelOn(pattern, k + 1));
    }
}

void Zones::SaveZones()
{
    QList<EntryValue> values;
    for (int z = 0; z < 4; ++z) {
        // The first character is channel 1: with only channels 1 and 3 ticked the pattern is
        // "10100000".
        QString pattern;
        for (int k = 0; k < 8; ++k)
            pattern += channelChecks[size_t(z)][size_t(k)]->isChecked() ? QLatin1Char('1')
                                                                        : QLatin1Char('0');
        values << ValueFor(FieldKind::ZonePattern, z + 1, pattern);
    }
    changes_.change(values);
}

void Zones::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: start again from what is
    // stored.
    if (!event->spontaneous()) {
        // Selects the first tab again, whichever was open last time.
        zoneTabs->setCurrentIndex(0);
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
