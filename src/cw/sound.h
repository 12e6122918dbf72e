#pragma once

#include <cstdint>
#include <QByteArray>
#include <QString>
#include <vector>

namespace rpx {

// The sound of the CW identification and the courtesy beeps, as 16-bit PCM samples, for the
// editor's preview and `rpx410 sound`. An approximation: the controller's own speed and tone
// lengths are its own.

// The Morse pattern of a CW character ("." and "-"); empty for the blank (a word space) and for
// characters outside the CW set. "+" is AR (.-.-.) and "#" is SK (...-.-), the procedure
// signs the controller's help gives them.
QString MorsePattern(QChar character);

// Standard Morse timing in units of one dot: a dash is three, one unit between the elements of
// a character, three between characters, seven for a blank (the word space, which takes the
// place of the gaps around it). A character outside the CW set counts as "0", the character
// the controller image sends for it.
int MorseUnits(const QString& message);
// A dot lasts 1.2 s divided by the words per minute.
double DotSeconds(int wpm);
// The message's length at a speed, without generating any sound.
double MorseSeconds(const QString& message, int wpm);
// "7.9 s at 20 WPM".
QString MorseLengthText(const QString& message, int wpm);

struct ToneShape {
    int sampleRate = 8000;
    int rampMs = 5; // rise and fall of each element, so the tone does not click
};

// The samples of one dot at a speed and sample rate (every element and gap is a whole number of
// these, so sample counts are exact).
int SamplesPerDot(int wpm, int sampleRate);
// The message in Morse at a speed and tone frequency: MorseUnits(message) * SamplesPerDot
// samples.
std::vector<std::int16_t> MorseSamples(const QString& message, int wpm, int toneHz,
                                       const ToneShape& shape = {});
// A courtesy beep choice (0 to 6): its first tone, then its second, each toneMs long; a tone
// the choice lacks ("None") is silence of the same length.
std::vector<std::int16_t> BeepSamples(int choice, int toneMs, const ToneShape& shape = {});

// A WAV file: RIFF, PCM, mono, 16-bit, little-endian.
QByteArray WavFile(const std::vector<std::int16_t>& samples, int sampleRate);

// Defaults and limits of the editor's preview settings.
inline constexpr int kDefaultWpm = 20;
inline constexpr int kMinWpm = 5;
inline constexpr int kMaxWpm = 40;
inline constexpr int kDefaultToneHz = 800;
inline constexpr int kMinToneHz = 400;
inline constexpr int kMaxToneHz = 1000;
inline constexpr int kDefaultBeepToneMs = 150;

} // namespace rpx
