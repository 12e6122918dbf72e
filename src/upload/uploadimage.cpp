#include "uploadimage.h"

#include "base/errors.h"

namespace rpx {

namespace {

// Converts a decimal text to a 16-bit signed number: blanks around it are allowed, then an
// optional sign and digits. Returns 0 or the error number.
int ToInt16(QStringView text, int& out)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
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

// Converts a decimal text to a byte (0 to 255).
int ToByte(QStringView text, int& out)
{
    if (const int e = ToInt16(text, out))
        return e;
    return (out < 0 || out > 255) ? err::Overflow : err::None;
}

// Stores value at index, refusing positions outside the image and values that are no byte.
int PutByte(UploadImage& image, int index, int value)
{
    if (index < 0 || index >= kUploadBufferSize)
        return err::SubscriptOutOfRange;
    if (value < 0 || value > 255)
        return err::Overflow;
    image[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
    return err::None;
}

// Characters from 1-based position pos, at most count of them; empty past the end.
QStringView Mid(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos > text.size())
        return {};
    return text.mid(pos - 1, count);
}

} // namespace

std::uint8_t KeypadDigitCode(QStringView c)
{
    if (c.size() != 1)
        return 0;
    const char16_t ch = c[0].unicode();
    if (ch >= u'1' && ch <= u'9')
        return static_cast<std::uint8_t>(ch - u'0');
    switch (ch) {
    case u'0':
        return 10;
    case u'*':
        return 11;
    case u'#':
        return 12;
    case u'A':
        return 13;
    case u'B':
        return 14;
    case u'C':
        return 15;
    default:
        return 0;
    }
}

std::uint8_t CwCharCode(QStringView c)
{
    if (c.size() != 1)
        return 0;
    const char16_t ch = c[0].unicode();
    if (ch >= u'0' && ch <= u'9')
        return static_cast<std::uint8_t>(ch - u'0');
    if (ch >= u'A' && ch <= u'Z')
        return static_cast<std::uint8_t>(10 + (ch - u'A'));
    static constexpr char16_t kSigns[] = u"/+ .;,:?-(#";
    for (int i = 0; kSigns[i] != 0; ++i) {
        if (kSigns[i] == ch)
            return static_cast<std::uint8_t>(36 + i);
    }
    return 0;
}

std::uint8_t ZoneByte(const Entries& data, int z)
{
    if (z < 1 || z > 8)
        return 0;
    const QString& pattern = data[static_cast<std::size_t>(z)];
    unsigned value = 0;
    for (qsizetype k = 0; k < 8 && k < pattern.size(); ++k) {
        if (pattern[k] == u'1')
            value |= 1u << k;
    }
    return static_cast<std::uint8_t>(value);
}

int WordCount(QStringView codes)
{
    if (codes.size() < 3)
        return 0;
    return static_cast<int>(codes.count(u',')) + 1;
}

int PutControlCode(UploadImage& image, const Entries& data, int n)
{
    if (n < 1 || n > 10)
        return err::SubscriptOutOfRange;
    const QString& code = data[static_cast<std::size_t>(9 + n)];
    if (code.isEmpty())
        return err::None;
    const int f = 16 + 8 * (n - 1);
    if (code.size() > 255)
        return err::Overflow;
    const int length = static_cast<int>(code.size());
    if (const int e = PutByte(image, f, length))
        return e;
    for (int i = 1; i <= length; ++i) {
        if (const int e = PutByte(image, f + i, KeypadDigitCode(Mid(code, i, 1))))
            return e;
    }
    return err::None;
}

int PutLongTimer(UploadImage& image, int offset, const QString& value)
{
    int hi = 0;
    int lo = 0;
    if (!value.isEmpty()) {
        int v = 0;
        if (const int e = ToInt16(value, v))
            return e;
        if (v < 256) {
            lo = v; // a negative value does not fit its byte and fails below
        } else {
            hi = (v & 0x700) / 256;
            lo = v & 0xFF;
        }
    }
    if (const int e = PutByte(image, offset, hi))
        return e;
    return PutByte(image, offset + 1, lo);
}

int PutShortTimer(UploadImage& image, int offset, const QString& value)
{
    if (value.isEmpty()) {
        if (const int e = PutByte(image, offset, 0))
            return e;
        return PutByte(image, offset + 1, 0);
    }
    int v = 0;
    if (const int e = ToInt16(value, v))
        return e;
    if (v >= 100)
        return err::None;
    if (const int e = PutByte(image, offset, 0))
        return e;
    return PutByte(image, offset + 1, v);
}

int PutVoiceMessage(UploadImage& image, int offset, const QString& codes)
{
    const int words = WordCount(codes);
    if (const int e = PutByte(image, offset, words))
        return e;
    for (int k = 1; k <= words; ++k) {
        const QStringView code = Mid(codes, 1 + 4 * (k - 1), 3);
        int hundreds = 0;
        int rest = 0;
        if (const int e = ToByte(Mid(code, 1, 1), hundreds))
            return e;
        if (const int e = ToByte(Mid(code, 2, 2), rest))
            return e;
        if (const int e = PutByte(image, offset + 2 * k - 1, hundreds))
            return e;
        if (const int e = PutByte(image, offset + 2 * k, rest))
            return e;
    }
    return err::None;
}

int PutCwMessage(UploadImage& image, int offset, const QString& message)
{
    const auto length = message.size();
    if (length > 255)
        return err::Overflow;
    if (const int e = PutByte(image, offset, static_cast<int>(length)))
        return e;
    qsizetype i = 1;
    while (i <= length) {
        const bool group = message[i - 1] == u'[';
        const int code = CwCharCode(Mid(message, i, group ? 4 : 1));
        if (const int e = PutByte(image, offset + static_cast<int>(i), code))
            return e;
        i += group ? 4 : 1;
    }
    return err::None;
}

ImageResult BuildUploadImage(const Entries& data, UploadImage& image)
{
    auto fail = [](int number, int entry) { return ImageResult{false, number, entry}; };
    std::fill(image.begin(), image.begin() + 1024, std::uint8_t{0});

    for (int z = 1; z <= 4; ++z)
        image[static_cast<std::size_t>(z - 1)] = ZoneByte(data, z);

    image[8] = 7;
    const QString& unlock = data[9];
    for (int i = 0; i < 7; ++i)
        image[static_cast<std::size_t>(9 + i)] = KeypadDigitCode(Mid(unlock, i + 1, 1));

    for (int n = 1; n <= 10; ++n) {
        if (const int e = PutControlCode(image, data, n))
            return fail(e, 9 + n);
    }
    for (int n = 1; n <= 7; ++n) {
        if (const int e =
                PutLongTimer(image, 96 + 2 * (n - 1), data[static_cast<std::size_t>(19 + n)]))
            return fail(e, 19 + n);
    }
    for (int n = 1; n <= 4; ++n) {
        if (const int e =
                PutShortTimer(image, 110 + 2 * (n - 1), data[static_cast<std::size_t>(26 + n)]))
            return fail(e, 26 + n);
    }
    for (int n = 1; n <= 4; ++n) {
        // An empty courtesy-beep entry means "not set", like every other empty entry.
        const QString& beep = data[static_cast<std::size_t>(30 + n)];
        int v = 0;
        if (!beep.isEmpty()) {
            if (const int e = ToByte(beep, v))
                return fail(e, 30 + n);
        }
        image[static_cast<std::size_t>(117 + n)] = static_cast<std::uint8_t>(v);
    }
    for (int m = 1; m <= 12; ++m) {
        if (const int e =
                PutVoiceMessage(image, 128 + 32 * (m - 1), data[static_cast<std::size_t>(35 + m)]))
            return fail(e, 35 + m);
    }
    if (const int e = PutCwMessage(image, 512, data[35]))
        return fail(e, 35);
    return {};
}

QByteArray FormatImageHex(const std::uint8_t* bytes, int count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
        text += (i % kPacketDataSize == kPacketDataSize - 1 || i == count - 1) ? '\n' : ' ';
    }
    return text;
}

QByteArray FormatImageHex(const UploadImage& image)
{
    return FormatImageHex(image.data(), kSentImageSize);
}

} // namespace rpx
