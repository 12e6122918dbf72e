// The sound of the CW identification and the courtesy beeps: Morse timing, tone frequencies
// and the WAV files.
#include "config/values.h"
#include "cw/sound.h"
#include "support/testmain.h"

#include <cmath>
#include <numbers>
#include <QTest>

using namespace rpx;

namespace {

// The power of one frequency in samples (Goertzel's algorithm), relative to the samples' own
// power: near 0.5 for a pure tone at that frequency, near 0 for anything else.
double ToneShare(const std::vector<std::int16_t>& samples, int from, int count, double hz, int rate)
{
    // The phase one sample advances at hz: 800 Hz at 8000 samples a second gives 0.2 pi, ten
    // samples to a cycle.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (int i = from; i < from + count; ++i) {
        const double x = samples[size_t(i)];
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += x * x;
    }
    // All-zero samples, or a count of 0, would make the division below 0 / 0.
    if (energy == 0)
        return 0;
    // A steady tone of amplitude A over n samples gives a power of (A n / 2)² and an energy of A²
    // n / 2. Dividing by energy times n therefore leaves 1/2, whatever the loudness or length.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return power / (energy * count);
}

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data; the others
// run once.
class TestSound : public QObject {
    Q_OBJECT

private slots:
    void everyCwCharacterHasAPattern()
    {
        for (const QChar c : kCwCharacters) {
            if (c == u' ')
                QVERIFY(MorsePattern(c).isEmpty()); // the word space
            else
                QVERIFY2(!MorsePattern(c).isEmpty(), qPrintable(QString(c)));
        }
        QCOMPARE(MorsePattern(u'A'), QStringLiteral(".-"));
        QCOMPARE(MorsePattern(u'0'), QStringLiteral("-----"));
        QCOMPARE(MorsePattern(u'/'), QStringLiteral("-..-."));
        QCOMPARE(MorsePattern(u'+'), QStringLiteral(".-.-."));  // AR
        QCOMPARE(MorsePattern(u'#'), QStringLiteral("...-.-")); // SK
        QCOMPARE(MorsePattern(u'?'), QStringLiteral("..--.."));
        // Lower case is not folded to upper case, so its pattern is empty like the space's.
        QVERIFY(MorsePattern(u'a').isEmpty());
    }

    void timing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("wpm");
        QTest::addColumn<int>("units");
        QTest::newRow("E") << "E" << 20 << 1;
        QTest::newRow("T") << "T" << 20 << 3;
        QTest::newRow("A: dot, gap, dash") << "A" << 20 << 5;
        QTest::newRow("EE: a character gap") << "EE" << 20 << 1 + 3 + 1;
        QTest::newRow("E E: a word space") << "E E" << 20 << 1 + 7 + 1;
        QTest::newRow("PARIS, the standard word") << "PARIS" << 5 << 43;
        // R P X 4 1 0 / R, with the three-unit gaps between them.
        QTest::newRow("RPX410/R") << "RPX410/R" << 20
                                  << 7 + 3 + 11 + 3 + 11 + 3 + 11 + 3 + 17 + 3 + 19 + 3 + 13 + 3 +
                                         7;
        QTest::newRow("empty") << "" << 40 << 0;
        // The 0 is five dashes and four gaps: 15 + 4 = 19.
        QTest::newRow("outside the set sounds as 0") << "a" << 20 << 19;
    }

    void timing()
    {
        QFETCH(QString, message);
        QFETCH(int, wpm);
        QFETCH(int, units);
        QCOMPARE(MorseUnits(message), units);
        // PARIS with its word space is 50 units, so at 1 WPM a unit lasts 60 / 50 = 1.2 s. At 20
        // WPM it is 0.06 s: 480 samples at 8000, 2646 at 44100.
        const double dot = 1.2 / wpm;
        QCOMPARE(MorseSeconds(message, wpm), units * dot);
        for (const int rate : {8000, 44100}) {
            const auto samples = MorseSamples(message, wpm, 800, ToneShape{rate, 5});
            // The length is a whole number of samples per dot times the units, so rounding happens
            // once per dot and not over the message.
            QCOMPARE(int(samples.size()), units * SamplesPerDot(wpm, rate));
            QCOMPARE(SamplesPerDot(wpm, rate), int(std::lround(rate * dot)));
        }
    }

    void lengthText()
    {
        // 43 units of 0.24 s are 10.32 s.
        QCOMPARE(MorseLengthText("PARIS", 5), QStringLiteral("10.3 s at 5 WPM"));
        QCOMPARE(MorseLengthText("", 20), QStringLiteral("0.0 s at 20 WPM"));
    }

    void toneIsTheChosenFrequency_data()
    {
        QTest::addColumn<int>("hz");
        QTest::newRow("400") << 400;
        QTest::newRow("800") << 800;
        QTest::newRow("1000") << 1000;
    }

    void toneIsTheChosenFrequency()
    {
        QFETCH(int, hz);
        const int rate = 8000;
        // T is a single dash, so the samples hold one unbroken tone of 3 * 480 = 1440 samples. A
        // frequency 200 Hz away differs by 36 whole cycles over that time and all but cancels out.
        const auto samples = MorseSamples("T", 20, hz, ToneShape{rate, 5});
        const int n = int(samples.size());
        // Below the ideal 0.5, because the tone's rise and fall cost a little of the share.
        QVERIFY(ToneShare(samples, 0, n, hz, rate) > 0.4);
        QVERIFY(ToneShare(samples, 0, n, hz + 200, rate) < 0.02);
        // No click: the tone rises from silence and falls back to it.
        QVERIFY(std::abs(samples.front()) < 100);
        QVERIFY(std::abs(samples.back()) < 100);
    }

    void beepTones_data()
    {
        // Written out here, as the window lists the choices (first tone - second tone), not
        // taken from the table under test.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first"); // 0: silence
        QTest::addColumn<int>("second");
        // The texts are compared exactly: 800 is padded to the width of 1000, and a blank ends
        // each one.
        QTest::newRow("None - None") << 0 << "None - None " << 0 << 0;
        QTest::newRow("1000 - None") << 1 << "1000 - None " << 1000 << 0;
        QTest::newRow("800 - None") << 2 << " 800 - None " << 800 << 0;
        QTest::newRow("1000 - 1000") << 3 << "1000 - 1000 " << 1000 << 1000;
        QTest::newRow("800 - 800") << 4 << " 800 -  800 " << 800 << 800;
        QTest::newRow("800 - 1000") << 5 << " 800 - 1000 " << 800 << 1000;
        QTest::newRow("1000 - 800") << 6 << "1000 -  800 " << 1000 << 800;
    }

    void beepTones()
    {
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, second);
        const int rate = 8000;
        const int ms = 150;
        const auto samples = BeepSamples(choice, ms, ToneShape{rate, 5});
        // 1200 samples for each tone. A "None" takes its full half too, so the length is 2400 for
        // every choice.
        const int half = rate * ms / 1000;
        QCOMPARE(int(samples.size()), 2 * half);
        // A failed check in here returns from the lambda alone: the failure is recorded, and the
        // second half is still examined.
        auto check = [&](int from, int hz) {
            if (hz == 0) {
                for (int i = from; i < from + half; ++i)
                    QCOMPARE(int(samples[size_t(i)]), 0); // "None" plays nothing
                return;
            }
            QVERIFY(ToneShare(samples, from, half, hz, rate) > 0.4);
            const int other = hz == 800 ? 1000 : 800;
            QVERIFY(ToneShare(samples, from, half, other, rate) < 0.02);
        };
        QCOMPARE(CourtesyBeepChoiceText(choice), text);
        check(0, first);
        check(half, second);
    }

    void wavFile()
    {
        const auto samples = MorseSamples("CQ", 20, 800, ToneShape{8000, 5});
        const QByteArray wav = WavFile(samples, 8000);
        // The file is little-endian. Reading it byte by byte through quint8 keeps a byte above 127
        // from being sign-extended, and gives the same result on any host.
        auto u32 = [&](int at) {
            return quint32(quint8(wav[at])) | quint32(quint8(wav[at + 1])) << 8 |
                   quint32(quint8(wav[at + 2])) << 16 | quint32(quint8(wav[at + 3])) << 24;
        };
        auto u16 = [&](int at) { return quint16(quint8(wav[at]) | quint8(wav[at + 1]) << 8); };
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out the eight bytes of the tag and of the size itself.
        QCOMPARE(u32(4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u16(20), quint16(1)); // PCM
        QCOMPARE(u16(22), quint16(1)); // mono
        QCOMPARE(u32(24), quint32(8000));
        QCOMPARE(u16(34), quint16(16)); // bits
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(40), quint32(samples.size() * 2));
        // The samples begin after the 44 bytes of header, so sample 100 is at byte 244; qint16
        // brings its sign back.
        QCOMPARE(qint16(u16(44 + 2 * 100)), samples[100]);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included below it.
RPX_TEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
