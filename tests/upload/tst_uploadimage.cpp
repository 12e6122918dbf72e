// The controller image: every field encoder, the field order, and conversion failures.
#include "base/errors.h"
#include "config/configuration.h"
#include "support/testmain.h"
#include "upload/uploadimage.h"

#include <QTest>

using namespace rpx;

namespace {

using Overrides = QList<QPair<int, QString>>;

// Builds controller images from the default configuration with a few entries changed and compares
// the bytes with hex written out by hand. A data row passes through Defaults(), BuildUploadImage()
// and Slice(), while Hex() and Codes() keep expected bytes and long voice messages short to write.
// Further tests feed in entries that cannot be converted, call the field writers at the very end
// of the buffer and try the lookup functions alone. The last two hold the image to the field
// catalogue and the hex listing to its layout. Images are local to a test, so the tests depend on
// no order.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Overrides are applied after the defaults and in list order, so an index given twice keeps its
// last value.
Entries Defaults(const Overrides& overrides)
{
    Configuration c;
    c.LoadDefaults();
    for (const auto& [index, value] : overrides)
        c.ControllerData[size_t(index)] = value;
    return c.ControllerData;
}

// Copies the bytes, so the result may outlive the image. Nothing checks the range: offset plus
// length must stay within the buffer.
QByteArray Slice(const UploadImage& image, int offset, int length)
{
    return QByteArray(reinterpret_cast<const char*>(image.data()) + offset, length);
}

// Numbers are padded to three digits, so Codes(1, 3) gives "001,002,003". Keep first + count at
// 1000 or below, as a larger number would take four digits.
QString Codes(int first, int count)
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("%1").arg(first + i, 3, 10, QLatin1Char('0'));
    return codes.join(QLatin1Char(','));
}

} // namespace

// A failing row ends that row alone, and QTest goes on with the next one, so one run shows all the
// encoders that have changed.
class TestUploadImage : public QObject {
    Q_OBJECT

private slots:
    void fields_data()
    {
        // Qt knows a list of pairs of known types by itself, so this column needs no metatype
        // declaration.
        QTest::addColumn<Overrides>("overrides"); // changes to the defaults
        QTest::addColumn<int>("offset");
        // Its length also sets how many bytes are compared; what follows them is not looked at by
        // that row.
        QTest::addColumn<QByteArray>("expected");

        auto row = [](const char* name, Overrides o, int offset, const char* hex) {
            QTest::newRow(name) << o << offset << Hex(hex);
        };
        // Zones and the unused bytes after them.
        row("default zones", {}, 0, "b9 89 0f 55 00 00 00 00");
        row("zone all set", {{1, "11111111"}}, 0, "ff");
        row("zone short pattern", {{1, "1"}}, 0, "01");
        // Positions 2, 4, 5 and 6, counted from 0, hold an exact 1: 4 + 16 + 32 + 64 = 116, which
        // is 0x74.
        row("zone only exact 1 counts", {{1, "2x1 1110"}}, 0, "74");
        row("zone ninth char ignored", {{1, "000000001"}}, 0, "00");
        // Unlock number.
        row("default unlock", {}, 8, "07 04 08 02 06 01 09 03");
        // The leading 7 does not follow the length of the number; missing digits are left as 0.
        row("short unlock", {{9, "12"}}, 8, "07 01 02 00 00 00 00 00");
        // The 0 key is sent as 0a, which leaves 00 for characters without a key code, such as D
        // here.
        row("unlock letters and signs", {{9, "ABC*#D0"}}, 8, "07 0d 0e 0f 0b 0c 00 0a");
        row("unlock lower case", {{9, "abc1234"}}, 8, "07 00 00 00 01 02 03 04");
        // The ninth byte compared is number 16, where the first control code begins: it holds that
        // code's count 3 and not an eighth digit.
        row("unlock longer than 7", {{9, "123456789"}}, 8, "07 01 02 03 04 05 06 07 03");
        // Control codes.
        row("default codes", {}, 16,
            "03 03 06 02 00 00 00 00 03 03 08 03 00 00 00 00 03 05 04 07 00 00 00 00"
            "03 07 02 09 00 00 00 00 04 06 03 04 07 00 00 00 04 06 03 05 06 00 00 00"
            "04 06 03 06 02 00 00 00 03 09 06 04 00 00 00 00 00 00 00 00 00 00 00 00"
            "00 00 00 00 00 00 00 00");
        row("code 0", {{10, "0"}}, 16, "01 0a 00");
        row("empty code", {{10, ""}}, 16, "00 00 00 00 00 00 00 00");
        // Control codes have slots of eight bytes, a count and up to seven keys. Entry 17 is the
        // eighth code, so its slot starts at 16 + 7 * 8 = 72.
        row("seven keys", {{17, "1234567"}}, 72, "07 01 02 03 04 05 06 07");
        row("spare code 10", {{19, "#*"}}, 88, "02 0c 0b 00");
        // Eleven keys run on into the next slot at byte 24. The codes are written in order, so
        // code 2 then puts its own count and three keys over the surplus.
        row("overrun overwritten by next code", {{10, "12345678901"}}, 16,
            "0b 01 02 03 04 05 06 07 03 03 08 03 00");
        // An empty control code writes nothing, not even a count of 0, so the surplus keys 08 09
        // 0a 01 stay in its slot.
        row("overrun kept where next code is empty", {{10, "12345678901"}, {11, ""}}, 16,
            "0b 01 02 03 04 05 06 07 08 09 0a 01 00");
        // Long timers.
        row("default long timers", {}, 96, "00 b4 00 b4 01 e0 02 58 00 3c 02 58 00 00");
        // Long timers take two bytes with the high one first, so 255 still fits the second byte
        // and 256 moves into the first.
        row("long 255", {{20, "255"}}, 96, "00 ff");
        row("long 256", {{20, "256"}}, 96, "01 00");
        row("long 1800", {{20, "1800"}}, 96, "07 08");
        row("long 1", {{20, "1"}}, 96, "00 01");
        row("long 0", {{20, "0"}}, 96, "00 00");
        // The value is cut to its low eleven bits: 4095 is 0xfff and leaves 0x7ff, and 2048, being
        // bit 11 alone, leaves 0.
        row("long bits above 10 dropped", {{20, "4095"}}, 96, "07 ff");
        row("long 2048", {{20, "2048"}}, 96, "00 00");
        row("long with blanks", {{24, " 60 "}}, 104, "00 3c");
        row("long leading zeros", {{24, "0060"}}, 104, "00 3c");
        row("long spare 7", {{26, "300"}}, 108, "01 2c");
        // Short timers.
        row("default short timers", {}, 110, "00 0a 00 28 00 00 00 00");
        row("short 99", {{27, "99"}}, 110, "00 63");
        // From 100 on a short timer is skipped without an error, and its two bytes keep the 0 of
        // the cleared image.
        row("short 100 writes nothing", {{27, "100"}}, 110, "00 00");
        row("short 255 writes nothing", {{28, "255"}}, 112, "00 00");
        row("short spare", {{30, "7"}}, 116, "00 07");
        // Courtesy beeps and the gap after them.
        row("default beeps", {}, 118, "05 01 02 04 00 00 00 00 00 00");
        row("beep 255", {{31, "255"}}, 118, "ff");
        row("beep 0", {{34, "0"}}, 121, "00");
        // Voice messages.
        row("default message 1", {}, 128,
            "05 02 4b 00 04 04 38 00 0a 07 2e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "00 00 00 04 01 0b");
        row("default message 12", {}, 480, "02 05 5f 00 0c 00");
        // A voice code is split after its first digit and not stored as one number: 561 becomes 5
        // and 61, which is 05 3d.
        row("one code", {{36, "561"}}, 128, "01 05 3d 00");
        row("code with leading zeros", {{36, "002"}}, 128, "01 00 02 00");
        // Fewer than three characters count as no word at all, so this gives an empty message and
        // no error.
        row("two characters", {{36, "56"}}, 128, "00 00 00");
        row("empty message", {{36, ""}}, 128, "00 00 00");
        // A count and 15 words of two bytes take 31 of the 32 bytes between messages, so this is
        // the longest message that fits.
        row("15 words", {{36, Codes(1, 15)}}, 128,
            "0f 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0a 00 0b 00 0c 00 0d 00 0e"
            "00 0f 00");
        // Word 15 is code 114 and sits at bytes 157 and 158. Word 16, code 115, needs 159 and 160,
        // but byte 160 is then overwritten by the count 4 of message 2, so 01 0e 01 04 remains.
        row("16 words: message 2 count wins", {{36, Codes(100, 16)}}, 157, "01 0e 01 04");
        // Unlike an empty control code, an empty message does write its count, so byte 160 becomes
        // 00.
        row("16 words: an empty message 2 still writes its count", {{36, Codes(100, 16)}, {37, ""}},
            157, "01 0e 01 00");
        // The same overlap at the end of the voice area: message 12 starts at 480, and its 16th
        // word reaches byte 512, where the CW count 8 is written later.
        row("16 words in message 12: cw count wins", {{47, Codes(100, 16)}}, 509, "01 0e 01 08");
        // CW message.
        row("default cw", {}, 512, "08 1b 19 21 04 01 00 24 1b 00");
        row("cw AB1/R", {{35, "AB1/R"}}, 512, "05 0a 0b 01 24 1b 00");
        row("cw signs", {{35, "/+ .;,:?-(#"}}, 512, "0b 24 25 26 27 28 29 2a 2b 2c 2d 2e");
        row("cw 16 characters", {{35, "0123456789ABCDEF"}}, 512,
            "10 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 00");
        // Lower case letters have no code and become 00, but they still count towards the length
        // of 3.
        row("cw lower case", {{35, "abZ"}}, 512, "03 00 00 23");
        // The brackets and the letters between them become 00 while the count stays 6; X after the
        // group is coded as usual, 0x21.
        row("cw bracket group", {{35, "[ABC]X"}}, 512, "06 00 00 00 00 00 21 00");
        row("cw empty", {{35, ""}}, 512, "00 00");
    }

    void fields()
    {
        QFETCH(Overrides, overrides);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        UploadImage image;
        image.fill(0xAA); // every byte the builder does not set must be cleared
        const ImageResult r = BuildUploadImage(Defaults(overrides), image);
        QVERIFY(r.ok);
        // Compared as hex text so that a failure prints readable bytes.
        QCOMPARE(Slice(image, offset, int(expected.size())).toHex(' '), expected.toHex(' '));
    }

    void unusedBytesAreZero()
    {
        UploadImage image;
        image.fill(0xAA);
        // The longest voice message and CW message that fit are used, so the spare bytes are
        // checked right beside full fields.
        QVERIFY(
            BuildUploadImage(Defaults({{36, Codes(1, 15)}, {35, "0123456789ABCDEF"}}), image).ok);
        // The four zones end at byte 3 and the four beeps at 121; these are the gaps before the
        // unlock number and before the voice messages.
        for (int i : {4, 5, 6, 7, 122, 123, 124, 125, 126, 127})
            QCOMPARE(int(image[size_t(i)]), 0);
        // The last byte of each 32-byte message slot, from 159 for message 1 to 511 for message
        // 12.
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(int(image[size_t(128 + 32 * m - 1)]), 0);
        // The CW message has its count at 512 and up to 16 characters in 513 to 528, so the unused
        // rest begins at 529.
        for (int i = 529; i < 1024; ++i)
            QCOMPARE(int(image[size_t(i)]), 0);
        QCOMPARE(int(image[1024]), 0xAA); // the last byte is not the builder's
    }

    void conversionFailures_data()
    {
        QTest::addColumn<Overrides>("overrides");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("entry");
        QTest::newRow("long timer text") << Overrides{{20, "abc"}} << err::TypeMismatch << 20;
        QTest::newRow("long timer decimal") << Overrides{{22, "1.5"}} << err::TypeMismatch << 22;
        QTest::newRow("long timer negative") << Overrides{{21, "-5"}} << err::Overflow << 21;
        // 40000 would fit an unsigned 16-bit number, yet it must be refused: the limit lies lower
        // than 65535.
        QTest::newRow("long timer beyond 16 bits")
            << Overrides{{23, "40000"}} << err::Overflow << 23;
        QTest::newRow("short timer text") << Overrides{{27, "x"}} << err::TypeMismatch << 27;
        QTest::newRow("short timer negative") << Overrides{{28, "-1"}} << err::Overflow << 28;
        QTest::newRow("beep text") << Overrides{{31, "7x"}} << err::TypeMismatch << 31;
        // No number where the beep's byte needs one: not a silent choice 0.
        QTest::newRow("beep empty") << Overrides{{34, ""}} << err::TypeMismatch << 34;
        QTest::newRow("beep blank") << Overrides{{32, "  "}} << err::TypeMismatch << 32;
        QTest::newRow("beep above 255") << Overrides{{32, "256"}} << err::Overflow << 32;
        QTest::newRow("beep negative") << Overrides{{34, "-1"}} << err::Overflow << 34;
        QTest::newRow("voice letters") << Overrides{{36, "abc,def"}} << err::TypeMismatch << 36;
        // The comma opens a second word that is empty, and an empty word is no number.
        QTest::newRow("voice trailing comma") << Overrides{{43, "561,"}} << err::TypeMismatch << 43;
        QTest::newRow("voice two-digit code")
            << Overrides{{40, "12,345"}} << err::TypeMismatch << 40;
        // The count goes into one byte, so 256 words cannot be stated. The 256 keys and the 256
        // characters below fail for the same reason.
        QTest::newRow("voice 256 words") << Overrides{{47, Codes(0, 256)}} << err::Overflow << 47;
        QTest::newRow("code over 255 keys")
            << Overrides{{19, QString(256, '1')}} << err::Overflow << 19;
        QTest::newRow("cw over 255 characters")
            << Overrides{{35, QString(256, 'A')}} << err::Overflow << 35;
        // Both entries are bad, but the timers are converted before the beeps and the first
        // failure is the one reported, hence entry 20.
        QTest::newRow("first failure wins")
            << Overrides{{20, "x"}, {31, "x"}} << err::TypeMismatch << 20;
    }

    void conversionFailures()
    {
        QFETCH(Overrides, overrides);
        QFETCH(int, error);
        QFETCH(int, entry);
        UploadImage image{};
        const ImageResult r = BuildUploadImage(Defaults(overrides), image);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorNumber, error);
        QCOMPARE(r.entry, entry);
    }

    void writesPastTheImageRefused()
    {
        UploadImage image{};
        // The count goes to 1020 and the three words to 1021 through 1026, beyond 1024, the last
        // index of the buffer.
        QCOMPARE(PutVoiceMessage(image, 1020, QStringLiteral("001,002,003")),
                 err::SubscriptOutOfRange);
        QCOMPARE(PutLongTimer(image, 1024, QStringLiteral("300")), err::SubscriptOutOfRange);
        QCOMPARE(PutShortTimer(image, 1024, QStringLiteral("30")), err::SubscriptOutOfRange);
        QCOMPARE(PutCwMessage(image, 1020, QStringLiteral("ABCDEFG")), err::SubscriptOutOfRange);
        // The highest place where a timer still fits: 300 is 0x012c, with 01 at 1023 and 2c at
        // 1024.
        QCOMPARE(PutLongTimer(image, 1023, QStringLiteral("300")), err::None);
        QCOMPARE(int(image[1024]), 0x2c);
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keypad");
        QTest::addColumn<int>("cw");
        QTest::newRow("1") << "1" << 1 << 1;
        QTest::newRow("9") << "9" << 9 << 9;
        // The keypad code of 0 is 10, so 0 can mean an unknown key there. In CW the digit 0 itself
        // has code 0, which characters without a code, such as * and a, get as well.
        QTest::newRow("0") << "0" << 10 << 0;
        QTest::newRow("*") << "*" << 11 << 0;
        QTest::newRow("#") << "#" << 12 << 46;
        QTest::newRow("A") << "A" << 13 << 10;
        QTest::newRow("C") << "C" << 15 << 12;
        QTest::newRow("D") << "D" << 0 << 13;
        QTest::newRow("Z") << "Z" << 0 << 35;
        QTest::newRow("a") << "a" << 0 << 0;
        QTest::newRow("blank") << " " << 0 << 38;
        QTest::newRow("(") << "(" << 0 << 45;
        QTest::newRow("empty") << "" << 0 << 0;
        // The lookups take exactly one character; a longer text gets 0 and not the code of its
        // first character.
        QTest::newRow("two characters") << "12" << 0 << 0;
    }

    void lookups()
    {
        QFETCH(QString, text);
        QFETCH(int, keypad);
        QFETCH(int, cw);
        QCOMPARE(int(KeypadDigitCode(text)), keypad);
        QCOMPARE(int(CwCharCode(text)), cw);
    }

    void wordCount_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << "275,004,456" << 3;
        QTest::newRow("one") << "561" << 1;
        // From three characters on, the count is the number of commas plus one, whether or not the
        // words are filled: "561," gives 2 and ",,," gives 4, while ",," is too short and gives 0.
        QTest::newRow("trailing comma") << "561," << 2;
        QTest::newRow("two characters") << "56" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("two commas") << ",," << 0;
        QTest::newRow("three commas") << ",,," << 4;
    }

    void wordCount()
    {
        QFETCH(QString, codes);
        QFETCH(int, count);
        QCOMPARE(WordCount(codes), count);
    }

    void zoneByte_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("byte");
        QTest::newRow("all set") << "11111111" << 0xff;
        // The first character is the lowest bit, so the pattern reads in the opposite direction to
        // a written binary number.
        QTest::newRow("channel 1") << "10000000" << 0x01;
        QTest::newRow("channel 8") << "00000001" << 0x80;
        QTest::newRow("short") << "101" << 0x05;
        // Positions 0, 2 and 4 to 7 are set: 1 + 4 + 240 = 245, which is 0xf5.
        QTest::newRow("other characters count as off") << "1x1?1111" << 0xf5;
        QTest::newRow("longer: the first eight count") << "0000000011" << 0x00;
        QTest::newRow("empty") << "" << 0;
    }

    void zoneByte()
    {
        QFETCH(QString, pattern);
        QFETCH(int, byte);
        QCOMPARE(int(ZoneByte(pattern)), byte);
    }

    void catalogueOffsetsMatchTheImage()
    {
        // Each field's value lands inside the bytes the catalogue gives it, and nowhere else.
        const Entries empty = [] {
            Entries e;
            e[0] = QStringLiteral("RPX-410");
            for (int k = 31; k <= 34; ++k) // a courtesy beep must be a number
                e[size_t(k)] = QStringLiteral("0");
            return e;
        }();
        // Built from nearly empty entries, so that a later difference can come only from the one
        // field that is filled in.
        UploadImage base{};
        QVERIFY(BuildUploadImage(empty, base).ok);
        for (const Field& f : Fields()) {
            Entries data = empty;
            switch (f.kind) {
            case FieldKind::ZonePattern:
            case FieldKind::SparePattern:
                data[size_t(f.entry)] = QStringLiteral("11111111");
                break;
            case FieldKind::UnlockNumber:
            case FieldKind::ControlCode:
                data[size_t(f.entry)] = QStringLiteral("1234567");
                break;
            case FieldKind::LongTimer:
                // 1799 is 0x0707, so both bytes of the timer differ from the zeros in base.
                data[size_t(f.entry)] = QStringLiteral("1799");
                break;
            case FieldKind::ShortTimer:
                data[size_t(f.entry)] = QStringLiteral("99");
                break;
            case FieldKind::CourtesyBeep:
                data[size_t(f.entry)] = QStringLiteral("6");
                break;
            case FieldKind::CwMessage:
                // Sixteen letters with codes from 10 to 25, none of them 0, so every character
                // place shows as changed.
                data[size_t(f.entry)] = QStringLiteral("ABCDEFGHIJKLMNOP");
                break;
            case FieldKind::VoiceMessage:
                // Codes 101 to 115 split into 1 and 1 to 15; with no zero among them, both bytes
                // of all 15 words show up as changed.
                data[size_t(f.entry)] = Codes(101, 15);
                break;
            case FieldKind::Header:
                // Goes on with the next field of the loop: the header gets no test value.
                continue;
            }
            UploadImage image{};
            QVERIFY(BuildUploadImage(data, image).ok);
            QList<int> changed;
            for (int i = 0; i < kUploadBufferSize; ++i) {
                if (image[size_t(i)] != base[size_t(i)])
                    changed << i;
            }
            const QString what = QString::fromLatin1(f.key);
            // A negative offset marks a field that is not part of the image, so filling it must
            // leave the image as it was.
            if (f.imageOffset < 0) {
                QVERIFY2(changed.isEmpty(), qPrintable(what));
                continue;
            }
            QVERIFY2(!changed.isEmpty(), qPrintable(what));
            // The scan above runs upwards, so the first and last indexes found bound all the
            // changes, and checking these two is enough.
            QVERIFY2(changed.first() >= f.imageOffset, qPrintable(what));
            QVERIFY2(changed.last() < f.imageOffset + f.imageLength, qPrintable(what));
        }
    }

    void hexFormat()
    {
        UploadImage image{};
        for (int i = 0; i < kUploadBufferSize; ++i)
            image[size_t(i)] = std::uint8_t(i);
        const QByteArray text = FormatImageHex(image);
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 18); // 17 lines and the empty rest after the last line end
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(lines[0], QByteArray("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 "
                                      "13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f"));
        QVERIFY(lines[16].startsWith("00 01 02")); // byte 512 is 0x200
        // The listing covers 17 * 32 = 544 bytes and not the whole buffer; the last one is byte
        // 543, 0x21f, printed as 1f.
        QVERIFY(lines[16].endsWith("1d 1e 1f"));
        for (int i = 0; i < 17; ++i)
            QCOMPARE(lines[i].size(), 32 * 3 - 1);
    }
};

RPX_TEST_GUILESS_MAIN(TestUploadImage)
#include "tst_uploadimage.moc"
