#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QCheckBox;
class QTabWidget;

namespace rpx {

class Configuration;
class ConfigurationChanges;

// The zone channels editor: four tabs of eight channel switches, read from entries 1 to 4 when
// the window is shown and written back when it is left (by OK or by its close button).
class Zones : public EditorWindow {
    Q_OBJECT
public:
    explicit Zones(const Configuration& config, ConfigurationChanges& changes,
                   QWidget* parent = nullptr);

    // channelChecks[z - 1][k - 1]: channel k of zone z.
    std::array<std::array<QCheckBox*, 8>, 4> channelChecks{};

    // Shows the stored patterns; stores the switches shown.
    void GetZones();
    void SaveZones();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const Configuration& config_;
    ConfigurationChanges& changes_; // the one door for a change

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QTabWidget* zoneTabs; // "Zone 1" to "Zone 4"
};

} // namespace rpx
