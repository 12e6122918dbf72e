/*
 * Turns text into Morse timing and 16-bit mono samples, makes the two-tone beeps and wraps samples
 * as a WAV file. The Morse timing comes from Walk alone: MorseUnits adds up its spans and
 * MorseSamples renders the same spans, so the computed length and the sound agree. Tone and
 * Silence append to the caller's buffer, and no state is kept between calls.
 */
#include "sound.h"

#include "config/values.h"

#include <cmath>
#include <numbers>

namespace rpx {

namespace {

// Patterns in the order of the CW set ("0"-"9", "A"-"Z", "/", "+", blank, ".", ";", ",", ":",
// "?", "-", "(", "#").
const char* const kPatterns[] = {
    "-----",  ".----",  "..---",  "...--",  "....-",  ".....", "-....",  "--...", "---..", "----.",
    ".-",     "-...",   "-.-.",   "-..",    ".",      "..-.",  "--.",    "....",  "..",    ".---",
    "-.-",    ".-..",   "--",     "-.",     "---",    ".--.",  "--.-",   ".-.",   "...",   "-",
    "..-",    "...-",   ".--",    "-..-",   "-.--",   "--..",  "-..-.",  ".-.-.", "",      ".-.-.-",
    "-.-.-.", "--..--", "---...", "..--..", "-....-", "-.--.", "...-.-",
};
// Only the number of patterns is checked, not their order: MorsePattern indexes this table with a
// position in kCwCharacters, so the two must be changed together.
static_assert(sizeof(kPatterns) / sizeof(kPatterns[0]) == 47, "one pattern per CW character");

// A peak of about 19660, so a rounded sample always fits 16 bits.
constexpr double kAmplitude = 0.6 * 32767.0;

// Walks the message as a list of (on, units) spans: tone or silence.
template <typename Span> void Walk(const QString& message, Span&& span)
{
    // True only right after a character, so no character gap is added at the start or next to a
    // blank: "EE" is 1+3+1 = 5 units, "E E" is 1+7+1 = 9.
    bool previousWasCharacter = false;
    for (const QChar c : message) {
        // Tested before the lookup: the blank's pattern is empty too and would be sent as "0"
        // below.
        if (c == u' ') {
            span(false, 7); // the word space replaces the character gap
            previousWasCharacter = false;
            continue;
        }
        QString pattern = MorsePattern(c);
        if (pattern.isEmpty())
            pattern = MorsePattern(u'0'); // outside the CW set: the image sends code 0, "0"
        if (previousWasCharacter)
            span(false, 3);
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (i > 0)
                span(false, 1);
            span(true, pattern[i] == u'-' ? 3 : 1);
        }
        previousWasCharacter = true;
    }
}

void Tone(std::vector<std::int16_t>& out, int count, int hz, const ToneShape& shape)
{
    // 40 samples at 8000 Hz and 5 ms; at most half the tone, so that rise and fall never overlap
    // in a short one.
    const int ramp = std::min(count / 2, shape.sampleRate * shape.rampMs / 1000);
    const double step = 2.0 * std::numbers::pi * hz / shape.sampleRate;
    for (int i = 0; i < count; ++i) {
        // The gain follows half a cosine wave: 0 at the first sample, 0.5 halfway up the ramp,
        // then 1, and back to 0 at the last sample.
        double gain = 1.0;
        if (ramp > 0 && i < ramp)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * i / ramp);
        else if (ramp > 0 && i >= count - ramp)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (count - 1 - i) / ramp);
        out.push_back(
            static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(step * i))));
    }
}

void Silence(std::vector<std::int16_t>& out, int count)
{
    // The count must not be negative: the cast would make it a huge size.
    out.insert(out.end(), static_cast<std::size_t>(count), std::int16_t{0});
}

void PutLittleEndian(QByteArray& out, std::uint32_t value, int bytes)
{
    // Lowest byte first: 0x1234 in two bytes is appended as 0x34, 0x12.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

QString MorsePattern(QChar character)
{
    const qsizetype at = kCwCharacters.indexOf(character);
    if (at < 0)
        return {};
    return QString::fromLatin1(kPatterns[at]);
}

int MorseUnits(const QString& message)
{
    int units = 0;
    Walk(message, [&](bool, int n) { units += n; });
    return units;
}

double DotSeconds(int wpm)
{
    return wpm > 0 ? 1.2 / wpm : 0.0;
}

double MorseSeconds(const QString& message, int wpm)
{
    return MorseUnits(message) * DotSeconds(wpm);
}

QString MorseLengthText(const QString& message, int wpm)
{
    return QStringLiteral("%1 s at %2 WPM").arg(MorseSeconds(message, wpm), 0, 'f', 1).arg(wpm);
}

int SamplesPerDot(int wpm, int sampleRate)
{
    // Rounded once per dot, so a length can differ slightly from MorseSeconds: 480 samples at 8000
    // Hz and 20 WPM is exact, 1371 at 7 WPM is rounded from 1371.4.
    return wpm > 0 ? static_cast<int>(std::lround(sampleRate * 1.2 / wpm)) : 0;
}

std::vector<std::int16_t> MorseSamples(const QString& message, int wpm, int toneHz,
                                       const ToneShape& shape)
{
    const int dot = SamplesPerDot(wpm, shape.sampleRate);
    std::vector<std::int16_t> out;
    // The exact final size, as both passes use Walk; a speed of 0 gives dots of no samples and an
    // empty result.
    out.reserve(static_cast<std::size_t>(MorseUnits(message)) * static_cast<std::size_t>(dot));
    Walk(message, [&](bool on, int units) {
        if (on)
            Tone(out, units * dot, toneHz, shape);
        else
            Silence(out, units * dot);
    });
    return out;
}

std::vector<std::int16_t> BeepSamples(int choice, int toneMs, const ToneShape& shape)
{
    const BeepTones tones = CourtesyBeepTones(choice);
    // Samples per tone: 8000 Hz and 150 ms give 1200, so 2400 for the pair.
    const int count = shape.sampleRate * toneMs / 1000;
    std::vector<std::int16_t> out;
    for (const int hz : {tones.first, tones.second}) {
        if (hz > 0)
            Tone(out, count, hz, shape);
        else
            Silence(out, count);
    }
    return out;
}

QByteArray WavFile(const std::vector<std::int16_t>& samples, int sampleRate)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    QByteArray out;
    out.reserve(qsizetype{44} + qsizetype{dataBytes});
    out += "RIFF";
    // The RIFF size leaves out the 8 bytes up to its own end: 4800 data bytes give 4836 here and a
    // file of 4844.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, 16, 4);                                         // fmt chunk size
    PutLittleEndian(out, 1, 2);                                          // PCM
    PutLittleEndian(out, 1, 2);                                          // mono
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);     // samples per second
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * 2, 4); // bytes per second
    PutLittleEndian(out, 2, 2);                                          // bytes per frame
    PutLittleEndian(out, 16, 2);                                         // bits per sample
    out += "data";
    PutLittleEndian(out, dataBytes, 4);
    // The unsigned cast keeps the two's complement bits of negative samples: -2 is written as
    // 0xFE, 0xFF.
    for (const std::int16_t s : samples)
        PutLittleEndian(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

} // namespace rpx
