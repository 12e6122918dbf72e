/*
 * Reads the text forms of configuration values as numbers, codes, bits and list entries. No
 * function here keeps state, and bad input is answered rather than asserted: the number parser
 * returns an error code, the lookups 0, an empty text or no tones. The voice code list and the
 * zone byte are built from the single-item functions beside them.
 */
#include "values.h"

#include "base/errors.h"

#include <array>

namespace rpx {

int ParseDecimal16(QStringView text, int& out, DecimalForm form)
{
    const QStringView t = form == DecimalForm::Lenient ? text.trimmed() : text;
    qsizetype i = 0;
    bool negative = false;
    if (form == DecimalForm::Lenient && i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return err::TypeMismatch;
    long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return err::TypeMismatch;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so a long text cannot overflow value. The bound is 32768
        // because the sign comes later: "-32768" passes and is in range, while "32768" is stopped
        // after the loop.
        if (value > 32768)
            return err::Overflow;
    }
    if (negative)
        value = -value;
    if (value > 32767)
        return err::Overflow;
    out = static_cast<int>(value);
    return err::None;
}

std::uint8_t KeypadDigitCode(QStringView c)
{
    if (c.size() != 1)
        return 0;
    // Codes start at 1 so that 0 can mean no key: "0" stands at index 9 and has code 10.
    const qsizetype at = kKeypadCharacters.indexOf(c[0]);
    return at < 0 ? 0 : static_cast<std::uint8_t>(at + 1);
}

std::uint8_t CwCharCode(QStringView c)
{
    if (c.size() != 1)
        return 0;
    const qsizetype at = kCwCharacters.indexOf(c[0]);
    return at < 0 ? 0 : static_cast<std::uint8_t>(at);
}

int WordCount(QStringView codes)
{
    if (codes.size() < 3)
        return 0;
    return static_cast<int>(codes.count(u',')) + 1;
}

QStringView VoiceCodeAt(QStringView codes, int k)
{
    // Three digits and a comma make a step of 4: in "001,002,003" code 2 starts at 4 and reads
    // "002".
    const qsizetype from = 4 * static_cast<qsizetype>(k - 1);
    if (k < 1 || from >= codes.size())
        return {};
    return codes.mid(from, 3);
}

QStringList VoiceCodes(QStringView codes)
{
    QStringList out;
    const int n = WordCount(codes);
    for (int k = 1; k <= n; ++k)
        out << VoiceCodeAt(codes, k).toString();
    return out;
}

bool ChannelOn(QStringView pattern, int channel)
{
    return channel >= 1 && channel <= pattern.size() && pattern[channel - 1] == u'1';
}

std::uint8_t ZoneByte(QStringView pattern)
{
    unsigned value = 0;
    for (int k = 1; k <= kZoneChannels; ++k) {
        // "10100000" sets bits 0 and 2, giving 5; channels past the end of a short pattern count
        // as off.
        if (ChannelOn(pattern, k))
            value |= 1u << (k - 1);
    }
    return static_cast<std::uint8_t>(value);
}

namespace {
struct BeepChoice {
    const char* text;
    BeepTones tones;
};
// A row's index is its list position, so reordering rows changes what a position means.
constexpr std::array<BeepChoice, kCourtesyBeepChoices> kBeepChoices = {{
    {"None - None ", {0, 0}},
    {"1000 - None ", {1000, 0}},
    {" 800 - None ", {800, 0}},
    {"1000 - 1000 ", {1000, 1000}},
    {" 800 -  800 ", {800, 800}},
    {" 800 - 1000 ", {800, 1000}},
    {"1000 -  800 ", {1000, 800}},
}};
} // namespace

QString CourtesyBeepChoiceText(int position)
{
    if (position < 0 || position >= kCourtesyBeepChoices)
        return {};
    return QString::fromLatin1(kBeepChoices[static_cast<std::size_t>(position)].text);
}

BeepTones CourtesyBeepTones(int position)
{
    if (position < 0 || position >= kCourtesyBeepChoices)
        return {};
    return kBeepChoices[static_cast<std::size_t>(position)].tones;
}

} // namespace rpx
