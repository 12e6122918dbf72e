/*
 * Encodes the entries' texts into the byte image for the controller, and decodes the bytes of a
 * sent image back into text. BuildUploadImage clears the image, walks the fields in offset order
 * and hands each value to the Put function of its kind; ReadBackField mirrors those layouts, so a
 * change to one side needs the same change on the other. The Put functions store through PutByte,
 * which checks index and value, and they stop at the first error code, leaving the bytes already
 * written in place.
 */
#include "uploadimage.h"

#include "base/errors.h"
#include "config/values.h"

#include <algorithm>
#include <vector>

namespace rpx {

namespace {

// Converts a decimal text to a byte (0 to 255).
int ToByte(QStringView text, int& out)
{
    // Errors are tested by truth value here and below, which relies on err::None being 0.
    if (const int e = ParseDecimal16(text, out, DecimalForm::Lenient))
        return e;
    return (out < 0 || out > 255) ? err::Overflow : err::None;
}

// Stores value at index, refusing positions outside the image and values that are no byte.
int PutByte(UploadImage& image, int index, int value)
{
    // The index is checked before the value, so a bad position is reported even when the value is
    // bad too. Neither failure changes the image.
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

// The fields that fill the image, in the order of their offsets.
const std::vector<const Field*>& FieldsInImageOrder()
{
    // Built once, on the first call. It holds pointers into Fields(), so that table must stay in
    // place for as long as the program uses this order.
    static const std::vector<const Field*> order = [] {
        std::vector<const Field*> fields;
        for (const Field& f : Fields()) {
            // A negative offset marks a field that has no place in the image.
            if (f.imageOffset >= 0)
                fields.push_back(&f);
        }
        // The stable sort keeps fields with equal offsets in their order in Fields(), so the later
        // one there is written last.
        std::stable_sort(fields.begin(), fields.end(), [](const Field* a, const Field* b) {
            return a->imageOffset < b->imageOffset;
        });
        return fields;
    }();
    return order;
}

} // namespace

int PutZone(UploadImage& image, int offset, const QString& pattern)
{
    return PutByte(image, offset, ZoneByte(pattern));
}

// Writes eight bytes: the fixed count 7 at offset, then one keypad code for each of the seven
// positions.
int PutUnlockNumber(UploadImage& image, int offset, const QString& number)
{
    if (const int e = PutByte(image, offset, 7))
        return e;
    for (int i = 1; i <= 7; ++i) {
        if (const int e = PutByte(image, offset + i, KeypadDigitCode(Mid(number, i, 1))))
            return e;
    }
    return err::None;
}

int PutControlCode(UploadImage& image, int offset, const QString& code)
{
    // Not even a count byte is written, so the field keeps what the image already held.
    if (code.isEmpty())
        return err::None;
    // The length has to fit the single count byte in front of the codes: a code of 3 characters at
    // offset 100 fills bytes 100 to 103.
    if (code.size() > 255)
        return err::Overflow;
    const int length = static_cast<int>(code.size());
    if (const int e = PutByte(image, offset, length))
        return e;
    for (int i = 1; i <= length; ++i) {
        if (const int e = PutByte(image, offset + i, KeypadDigitCode(Mid(code, i, 1))))
            return e;
    }
    return err::None;
}

// Stores the number as two bytes, the high one first: 300 (0x12C) gives hi 1 and lo 44, which
// ReadBackField joins again as 1 * 256 + 44. An empty value is stored as 0, 0.
int PutLongTimer(UploadImage& image, int offset, const QString& value)
{
    int hi = 0;
    int lo = 0;
    if (!value.isEmpty()) {
        int v = 0;
        if (const int e = ParseDecimal16(value, v, DecimalForm::Lenient))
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

// Shares the two-byte layout of PutLongTimer, with a high byte of 0, so that ReadBackField can
// decode both kinds in one case.
int PutShortTimer(UploadImage& image, int offset, const QString& value)
{
    if (value.isEmpty()) {
        if (const int e = PutByte(image, offset, 0))
            return e;
        return PutByte(image, offset + 1, 0);
    }
    int v = 0;
    if (const int e = ParseDecimal16(value, v, DecimalForm::Lenient))
        return e;
    // A number from 100 up writes neither byte and gives no error, so the field keeps what the
    // image held. A negative number goes on and fails in PutByte with err::Overflow.
    if (v >= 100)
        return err::None;
    if (const int e = PutByte(image, offset, 0))
        return e;
    return PutByte(image, offset + 1, v);
}

int PutCourtesyBeep(UploadImage& image, int offset, const QString& choice)
{
    // The byte is the choice's number: an empty entry is no number (error 13, nothing sent),
    // not a silent choice 0.
    int v = 0;
    if (const int e = ToByte(choice, v))
        return e;
    return PutByte(image, offset, v);
}

// Stores the number of words, then two bytes for each word: the code's first digit and its next
// two digits as one number. Code 137 as the second word puts 1 at offset + 3 and 37 at offset + 4.
int PutVoiceMessage(UploadImage& image, int offset, const QString& codes)
{
    const int words = WordCount(codes);
    if (const int e = PutByte(image, offset, words))
        return e;
    for (int k = 1; k <= words; ++k) {
        const QStringView code = VoiceCodeAt(codes, k);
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
    // The count byte holds the characters of the text, not the codes: "K[AR]" stores 5.
    const auto length = message.size();
    if (length > 255)
        return err::Overflow;
    if (const int e = PutByte(image, offset, static_cast<int>(length)))
        return e;
    qsizetype i = 1;
    while (i <= length) {
        // A '[' starts a group of four characters that becomes one code, placed at the position of
        // the '['. The next three bytes are skipped, so later characters keep the offsets of their
        // places in the text.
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
    // Clears what an earlier build left, because the Put functions may skip bytes, as for an empty
    // control code or behind a CW group.
    std::fill(image.begin(), image.begin() + 1024, std::uint8_t{0});
    for (const Field* f : FieldsInImageOrder()) {
        const QString& value = data[static_cast<std::size_t>(f->entry)];
        const int at = f->imageOffset;
        int e = err::None;
        switch (f->kind) {
        case FieldKind::ZonePattern:
            e = PutZone(image, at, value);
            break;
        case FieldKind::UnlockNumber:
            e = PutUnlockNumber(image, at, value);
            break;
        case FieldKind::ControlCode:
            e = PutControlCode(image, at, value);
            break;
        case FieldKind::LongTimer:
            e = PutLongTimer(image, at, value);
            break;
        case FieldKind::ShortTimer:
            e = PutShortTimer(image, at, value);
            break;
        case FieldKind::CourtesyBeep:
            e = PutCourtesyBeep(image, at, value);
            break;
        case FieldKind::VoiceMessage:
            e = PutVoiceMessage(image, at, value);
            break;
        case FieldKind::CwMessage:
            e = PutCwMessage(image, at, value);
            break;
        case FieldKind::Header:
        case FieldKind::SparePattern:
            break;
        }
        // The entry tells the caller which field failed. Fields at lower offsets are already
        // stored, so after an error the image is only partly built.
        if (e != err::None)
            return ImageResult{false, e, f->entry};
    }
    return {};
}

QString ReadBackField(const Field& field, const QByteArray& sent)
{
    const int at = field.imageOffset;
    // A position outside sent reads as 0, so a field beyond the end of short data has a count of 0
    // and gives an empty text.
    auto byte = [&sent](int index) {
        return index >= 0 && index < sent.size() ? int(std::uint8_t(sent[index])) : 0;
    };
    // count codes after a count byte, each turned into text by name.
    auto codes = [&](int first, int count, auto name) {
        QString text;
        // The count may come from the data itself, so the loop also ends where sent ends.
        for (int i = 0; i < count && first + i < sent.size(); ++i)
            text += name(byte(first + i));
        return text;
    };
    // Keypad codes start at 1, the first of kKeypadCharacters; 0 and codes past the last character
    // show as a question mark.
    auto key = [](int code) {
        return code >= 1 && code <= kKeypadCharacters.size() ? QString(kKeypadCharacters[code - 1])
                                                             : QStringLiteral("?");
    };
    switch (field.kind) {
    case FieldKind::ZonePattern: {
        QString pattern;
        // The lowest bit comes first: a byte of 5 sets the first and third characters to 1.
        for (int k = 0; k < kZoneChannels; ++k)
            pattern += (byte(at) >> k) & 1 ? QLatin1Char('1') : QLatin1Char('0');
        return pattern;
    }
    case FieldKind::UnlockNumber:
        return codes(at + 1, 7, key);
    case FieldKind::ControlCode:
        return codes(at + 1, byte(at), key);
    case FieldKind::LongTimer:
    case FieldKind::ShortTimer:
        return QString::number(byte(at) * 256 + byte(at + 1));
    case FieldKind::CourtesyBeep:
        return QString::number(byte(at));
    case FieldKind::CwMessage:
        // CW codes index their table from 0, unlike the keypad codes.
        return codes(at + 1, byte(at), [](int code) {
            return code < kCwCharacters.size() ? QString(kCwCharacters[code]) : QStringLiteral("?");
        });
    case FieldKind::VoiceMessage: {
        QStringList words;
        // A word is read only if both of its bytes lie inside sent. The second is padded to two
        // digits, so 1 and 5 give 105, not 15.
        for (int k = 1; k <= byte(at) && at + 2 * k < sent.size(); ++k)
            words << QStringLiteral("%1%2")
                         .arg(byte(at + 2 * k - 1))
                         .arg(byte(at + 2 * k), 2, 10, QLatin1Char('0'));
        return words.join(QLatin1Char(','));
    }
    case FieldKind::Header:
    case FieldKind::SparePattern:
        break;
    }
    return {};
}

QByteArray FormatImageHex(const std::uint8_t* bytes, int count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QByteArray text;
    // Each byte takes exactly three characters: two digits and a separator.
    text.reserve(qsizetype{count} * 3);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
        // The line ends after each full packet's worth of bytes and after the last byte; one test
        // covers both, so a full last row gets a single line break.
        text += (i % kPacketDataSize == kPacketDataSize - 1 || i == count - 1) ? '\n' : ' ';
    }
    return text;
}

QByteArray FormatImageHex(const UploadImage& image)
{
    // Only the first kSentImageSize bytes are shown, not the whole buffer.
    return FormatImageHex(image.data(), kSentImageSize);
}

} // namespace rpx
