#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace rpx {

// The forms the values of a configuration take, and the one reading of each.

// Decimal numbers as 16-bit signed values. Lenient: blanks around the number and a sign are
// allowed (the controller image's reading of timers, beeps and voice codes). DigitsOnly:
// digits alone, leading zeros allowed (the keypad's numeric rules). Returns 0 and sets out,
// or err::TypeMismatch for a text that is not such a number, err::Overflow for one outside
// -32768 to 32767.
enum class DecimalForm { Lenient, DigitsOnly };
int ParseDecimal16(QStringView text, int& out, DecimalForm form);

// The keypad's characters, for the unlock number and the control codes, in the order of
// their codes 1 to 15: "1" to "9", "0", "*", "#", "A", "B", "C".
inline const QString kKeypadCharacters = QStringLiteral("1234567890*#ABC");
// The code of one keypad character; 0 for anything else (a group of characters included).
std::uint8_t KeypadDigitCode(QStringView character);

// The 47 characters of the CW set in the order of their codes 0 to 46.
inline const QString kCwCharacters =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/+ .;,:?-(#");
inline constexpr int kMaxCwCharacters = 16;
// The code of one CW character; 0 for anything else (lower case, several characters).
std::uint8_t CwCharCode(QStringView character);

// Voice messages: three-digit word codes joined by "," without blanks.
inline constexpr int kMaxVoiceWords = 15;
// The number of codes in a list: 0 below 3 characters, else the commas plus one.
int WordCount(QStringView codes);
// Code k (from 1) of a list as it is read: the three characters from position 4(k-1).
QStringView VoiceCodeAt(QStringView codes, int k);
// All the codes of a list, WordCount of them.
QStringList VoiceCodes(QStringView codes);

// Zone patterns: one character per channel, channel 1 first; a channel is on only where its
// character is "1".
inline constexpr int kZoneChannels = 8;
[[nodiscard]] bool ChannelOn(QStringView pattern, int channel); // channel 1 to 8
// The zone byte of the controller image: bit k-1 set when channel k is on.
std::uint8_t ZoneByte(QStringView pattern);

// Courtesy beeps: the seven choices, by list position 0 to 6.
inline constexpr int kCourtesyBeepChoices = 7;
// The choice's text as the window lists it (" 800 - 1000 ").
QString CourtesyBeepChoiceText(int position);
// The choice's two tones in hertz, first then second; 0 where the choice has none.
struct BeepTones {
    int first = 0;
    int second = 0;
};
BeepTones CourtesyBeepTones(int position);

} // namespace rpx
