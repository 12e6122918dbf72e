/*
 * Works out how long voice messages take to say and puts those lengths into words.
 * MeasureSpokenLengths fills a SpokenLengths from the entries, and the other methods read only
 * what it stored. Message numbers start at 1 and array places at 0, hence the "- 1" throughout.
 */
#include "spokenlength.h"

#include "voice/speech.h"

namespace rpx {

std::optional<double> SpokenLengths::identification() const
{
    const std::optional<double>& id = voice[kRepeaterIdMessage - 1];
    if (!id)
        return std::nullopt;
    return *id + cwSeconds;
}

QString SpokenLengths::voiceText(int message) const
{
    const std::optional<double>& s = voice[std::size_t(message - 1)];
    if (!s)
        return {};
    return SpokenLengthText(*s) + (examples[std::size_t(message - 1)]
                                       ? QStringLiteral(", with example values")
                                       : QString());
}

QString SpokenLengths::identificationText() const
{
    const std::optional<double> total = identification();
    if (!total)
        return {};
    // The voice length may be dereferenced here because a total exists only when that length does:
    // 2.9 s of voice and 7.9 s of CW give 10.8 s.
    return QStringLiteral("%1 (voice ID %2, CW ID %3 s at %4 WPM)")
        .arg(SpokenLengthText(*total), SpokenLengthText(*voice[kRepeaterIdMessage - 1]))
        .arg(cwSeconds, 0, 'f', 1)
        .arg(cwWpm);
}

SpokenLengths MeasureSpokenLengths(const Entries& data, MessageSpeech& speech, int cwWpm)
{
    SpokenLengths out;
    for (int m = 1; m <= kVoiceMessageCount; ++m) {
        const QString& codes = ValueOf(data, FieldKind::VoiceMessage, m);
        out.voice[std::size_t(m - 1)] = speech.seconds(codes);
        out.examples[std::size_t(m - 1)] = MessageSpeech::HasExamples(codes);
        // The first message without a length supplies the reason; later ones do not replace it.
        if (!out.voice[std::size_t(m - 1)] && out.unknownReason.isEmpty())
            out.unknownReason = speech.reason();
    }
    out.cwWpm = cwWpm;
    out.cwSeconds = MorseSeconds(ValueOf(data, FieldKind::CwMessage), cwWpm);
    return out;
}

} // namespace rpx
