#pragma once

#include "config/configuration.h"
#include "cw/sound.h"

#include <array>
#include <optional>
#include <QString>

namespace rpx {

class MessageSpeech;

// The voice messages the length checks name.
inline constexpr int kRepeaterIdMessage = 1;
inline constexpr int kBeaconMessage = 7;
inline constexpr int kVoiceMessageCount = 12;
// An identification longer than this is almost never meant.
inline constexpr double kLongestIdentificationSeconds = 30.0;

// How long each voice message takes to say as the preview says it, and the CW identification
// at the preview's speed: for show, the settings sheet and the checks.
struct SpokenLengths {
    std::array<std::optional<double>, kVoiceMessageCount> voice{}; // none: not known
    std::array<bool, kVoiceMessageCount> examples{};               // holds weather or switch items
    QString unknownReason; // why a length is not known (no speech engine)
    double cwSeconds = 0;
    int cwWpm = kDefaultWpm;

    // The Repeater ID message followed by the CW identification; none when the message's
    // length is not known.
    [[nodiscard]] std::optional<double> identification() const;
    // "about 2.9 s", with ", with example values" for a message that holds some; empty when
    // not known.
    [[nodiscard]] QString voiceText(int message) const;
    // "about 10.8 s (voice ID about 2.9 s, CW ID 7.9 s at 20 WPM)"; empty when not known.
    [[nodiscard]] QString identificationText() const;
};

SpokenLengths MeasureSpokenLengths(const Entries& data, MessageSpeech& speech, int cwWpm);

} // namespace rpx
