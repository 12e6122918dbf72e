// The spoken preview of the voice messages, with the system's speech engine: every vocabulary
// entry, the lengths, the silences, the settings, and an engine that is not there.
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/values.h"
#include "support/testmain.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"

#include <QTest>

using namespace rpx;

namespace {

// The loudest sample: silence is 0, speech is well above the engine's noise.
int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0,
         std::size_t to = std::size_t(-1))
{
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

} // namespace

class TestSpeech : public QObject {
    Q_OBJECT

    EspeakEngine engine_; // one engine for the program, as the editor has
    MessageSpeech speech_{engine_};

private slots:
    void initTestCase()
    {
        QVERIFY2(engine_.available(), qPrintable(engine_.reason()));
        QVERIFY(engine_.reason().isEmpty());
        QCOMPARE(engine_.sampleRate(), 22050);
    }

    void windowsVoicesForEnglish_data()
    {
        // A SAPI voice's "Language" attribute: Windows language numbers in hexadecimal.
        QTest::addColumn<QString>("languages");
        QTest::addColumn<bool>("english");
        QTest::newRow("United States") << "409" << true;
        QTest::newRow("United Kingdom") << "809" << true;
        QTest::newRow("Australia") << "c09" << true;
        QTest::newRow("Canada, four digits") << "1009" << true;
        QTest::newRow("English alone") << "9" << true;
        QTest::newRow("German") << "407" << false;
        QTest::newRow("French") << "40c" << false;
        QTest::newRow("German, then English") << "407;409" << true;
        QTest::newRow("blanks around") << " 407 ; 809 " << true;
        QTest::newRow("not said") << "" << true;
        QTest::newRow("only blanks") << "  " << true;
        QTest::newRow("not a number") << "en-US" << false;
        QTest::newRow("German with English's bits above the ten") << "c07" << false;
    }

    void windowsVoicesForEnglish()
    {
        QFETCH(QString, languages);
        QFETCH(bool, english);
        QCOMPARE(SapiVoiceSpeaksEnglish(languages), english);
    }

    void windowsRateOfWordsPerMinute_data()
    {
        // SAPI's rate: 0 at 160 words a minute, 10 at three times as fast, -10 at a third.
        QTest::addColumn<int>("wpm");
        QTest::addColumn<int>("rate");
        QTest::newRow("usual") << 160 << 0;
        QTest::newRow("slowest") << 80 << -6;
        QTest::newRow("fastest") << 300 << 6;
        QTest::newRow("a little slower") << 140 << -1;
        QTest::newRow("a little faster") << 200 << 2;
        QTest::newRow("half again") << 240 << 4;
        QTest::newRow("below the least, as the least") << 10 << -6;
        QTest::newRow("above the most, as the most") << 2000 << 6;
        QTest::newRow("negative") << -160 << -6;
    }

    void windowsRateOfWordsPerMinute()
    {
        QFETCH(int, wpm);
        QFETCH(int, rate);
        QCOMPARE(SapiRate(wpm), rate);
    }

    void everyVocabularyEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("word");
        for (int i = 0; i < kVocabularySize; ++i) {
            const VoiceWord& w = VoiceWordTable()[size_t(i)];
            QTest::addRow("%s %s", qPrintable(w.Code), qPrintable(w.Word)) << w.Code << w.Word;
        }
    }

    void everyVocabularyEntry()
    {
        // Each entry is said (sound above the noise, then the gap between words) or is a
        // silence of exactly its length; nothing is left out.
        QFETCH(QString, code);
        QFETCH(QString, word);
        const SpokenForm form = SpokenFormOf(code);
        const std::vector<std::int16_t> samples = speech_.samples(code);
        const int rate = speech_.sampleRate();
        if (form.silenceMs > 0) {
            QVERIFY(form.text.isEmpty());
            QVERIFY(word.startsWith(QLatin1String("[Pause_")) || word == "[500Ms_Delay]");
            QCOMPARE(qint64(samples.size()), qint64(form.silenceMs) * rate / 1000);
            QCOMPARE(Peak(samples), 0);
            return;
        }
        QVERIFY(!form.text.isEmpty());
        QVERIFY2(!form.text.contains(QLatin1Char('(')) && !form.text.contains(QLatin1Char('_')),
                 qPrintable(form.text)); // qualifiers and joins are not read out
        QCOMPARE(form.example, word.startsWith(QLatin1Char('[')));
        const std::size_t gap = std::size_t(kWordGapMs * rate / 1000);
        QVERIFY2(samples.size() > gap + std::size_t(rate / 20), // a plural "s" takes 0.1 s
                 qPrintable(QStringLiteral("%1 samples").arg(samples.size())));
        QVERIFY2(Peak(samples, 0, samples.size() - gap) > 1000, qPrintable(form.text));
        QCOMPARE(Peak(samples, samples.size() - gap), 0);
    }

    void spokenAsAPersonSaysIt_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("a word") << "746"
                                << "Repeater";
        QTest::newRow("a letter") << "210"
                                  << "A";
        QTest::newRow("A.M. as letters") << "211"
                                         << "A.M.";
        QTest::newRow("a number") << "013"
                                  << "13";
        QTest::newRow("joined words apart") << "828"
                                            << "thank you";
        QTest::newRow("a suffix") << "479"
                                  << "ing";
        QTest::newRow("the verb") << "877"
                                  << "[[j'u:z]]";
        QTest::newRow("the call-sign word as written") << "275"
                                                       << "Rpx";
        QTest::newRow("weather with a sample value") << "111"
                                                     << "outdoor temperature 65 degrees";
        QTest::newRow("a switch item") << "155"
                                       << "switch output 2 on";
        QTest::newRow("not in the vocabulary") << "999"
                                               << "";
    }

    void spokenAsAPersonSaysIt()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(SpokenFormOf(code).text, text);
    }

    void lengthIsTheSamples_data()
    {
        QTest::addColumn<QString>("codes");
        for (int m = 1; m <= FieldCount(FieldKind::VoiceMessage); ++m)
            QTest::addRow("default message %d", m)
                << QString::fromLatin1(FieldOf(FieldKind::VoiceMessage, m).defaultValue);
        QTest::newRow("pauses between words") << "746,960,746,963,150";
        QTest::newRow("fifteen words")
            << "210,250,270,310,340,370,410,440,470,500,530,550,580,620,650";
        QTest::newRow("an unknown code says nothing") << "746,999";
        QTest::newRow("empty") << "";
    }

    void lengthIsTheSamples()
    {
        // The length shown is the length of the sound played, to the sample.
        QFETCH(QString, codes);
        const std::optional<double> seconds = speech_.seconds(codes);
        QVERIFY(seconds);
        const std::vector<std::int16_t> samples = speech_.samples(codes);
        QCOMPARE(*seconds, double(samples.size()) / speech_.sampleRate());
        QCOMPARE(speech_.seconds(codes), seconds); // the same again, from the kept words
        if (codes == "746,999")
            QCOMPARE(samples, speech_.samples("746"));
        if (codes.isEmpty())
            QCOMPARE(*seconds, 0.0);
        else if (codes != "746,999")
            QVERIFY(*seconds > 0.3);
    }

    void pausesOnlyTakeTheirLength_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("ms");
        // The controller's pauses: 0.2, 0.4, 0.6 and 0.8 s.
        QTest::newRow("pause 1") << "960" << 200;
        QTest::newRow("pause 2") << "961" << 400;
        QTest::newRow("pause 3") << "962" << 600;
        QTest::newRow("pause 4") << "963" << 800;
        QTest::newRow("the four pauses") << "960,961,962,963" << 2000;
        QTest::newRow("the delay twice") << "150,150" << 1000;
    }

    void pausesOnlyTakeTheirLength()
    {
        QFETCH(QString, codes);
        QFETCH(int, ms);
        QCOMPARE(speech_.seconds(codes), std::optional<double>(ms / 1000.0));
        QCOMPARE(qint64(speech_.samples(codes).size()), qint64(ms) * speech_.sampleRate() / 1000);
        // Without an engine too: silences need none.
        EspeakEngine missing(QStringLiteral("rpx410-no-such-speech-engine"));
        MessageSpeech without(missing);
        QCOMPARE(without.seconds(codes), std::optional<double>(ms / 1000.0));
    }

    void aMessagesLengthIsItsOwn()
    {
        // A message's length depends on its words alone: not on the words the engine said
        // before (other messages, another window), nor on the order in which they were said.
        const QStringList messages{"561,656", "561,654", "561,838,664", "275,004,456,010,746",
                                   "595,011"};
        QList<double> alone;
        for (const QString& codes : messages) {
            EspeakEngine fresh;
            MessageSpeech own(fresh);
            alone << own.seconds(codes).value_or(-1);
        }
        for (const QString& before : {QStringLiteral("275,004,456,010,746"),
                                      QStringLiteral("561,275,004,456,010,746,838,664"),
                                      QStringLiteral("344,695,153,896,223,156")}) {
            EspeakEngine engine;
            MessageSpeech speech(engine);
            QVERIFY(speech.seconds(before));
            for (qsizetype m = messages.size() - 1; m >= 0; --m) { // another order too
                const std::optional<double> seconds = speech.seconds(messages[m]);
                QVERIFY(seconds);
                // Within 15 ms a word: the engine's own variation (a pitch period or two), well
                // below the 0.1 s shown; the silence it left after a word varied by 40 ms.
                QVERIFY2(std::abs(*seconds - alone[m]) <=
                             0.015 * double(messages[m].count(',') + 1),
                         qPrintable(QStringLiteral("%1: %2 s alone, %3 s after %4")
                                        .arg(messages[m])
                                        .arg(alone[m])
                                        .arg(*seconds)
                                        .arg(before)));
            }
        }
        // No word begins or ends with the engine's silence: the gap between words is the
        // program's own.
        const std::vector<std::int16_t> word = speech_.samples("561");
        QVERIFY(word.size() > std::size_t(speech_.sampleRate() / 10));
        QVERIFY(word.front() != 0);
        const std::size_t gap = std::size_t(kWordGapMs * speech_.sampleRate() / 1000);
        QVERIFY(word[word.size() - gap - 1] != 0);
        QVERIFY(std::all_of(word.end() - std::ptrdiff_t(gap), word.end(),
                            [](std::int16_t x) { return x == 0; }));
    }

    void wordsAreSaidAsTheyWouldBeAlone()
    {
        // The controller plays one recorded word after another: a message is its words' sounds
        // in order, whatever stands next to them.
        std::vector<std::int16_t> joined = speech_.samples("746");
        const std::vector<std::int16_t> second = speech_.samples("456");
        joined.insert(joined.end(), second.begin(), second.end());
        QCOMPARE(speech_.samples("746,456"), joined);
    }

    void theSettingsTakeEffect()
    {
        // The rate and the voice are read at every use: a change in Setup is heard at the next
        // preview, without a restart.
        SpeechSettings settings;
        EspeakEngine engine;
        MessageSpeech speech(engine, [&] { return settings; });
        const QString message =
            QString::fromLatin1(FieldOf(FieldKind::VoiceMessage, 1).defaultValue);
        const double normal = *speech.seconds(message);
        settings.rate = kMinSpeechRate;
        const double slow = *speech.seconds(message);
        settings.rate = kMaxSpeechRate;
        const double fast = *speech.seconds(message);
        QVERIFY2(slow > normal * 1.3 && fast < normal * 0.8,
                 qPrintable(QStringLiteral("%1 / %2 / %3 s").arg(slow).arg(normal).arg(fast)));
        // A voice the engine does not have, or a name that is not one, speaks with the default.
        const double usual = *speech_.seconds("746");
        for (const char* voice : {"xx-nowhere", "../../etc/passwd", ""}) {
            settings = {};
            settings.voice = QString::fromLatin1(voice);
            const std::optional<double> s = speech.seconds("746");
            QVERIFY2(s && std::abs(*s - usual) < 0.05 * usual, voice);
        }
    }

    void eachWordIsMadeOnceForTheSettings()
    {
        // The words are kept while the settings stay; a change of rate or voice makes them anew
        // with the new settings, at the next use.
        struct RecordingEngine : SpeechEngine {
            bool available() override { return true; }
            QString reason() override { return {}; }
            int sampleRate() override { return 1000; }
            QList<SpeechVoice> voices() override { return {}; }
            std::vector<std::int16_t> speak(const QString& text, const SpeechSettings& s) override
            {
                calls << QStringLiteral("%1 %2 %3").arg(text, s.voice).arg(s.rate);
                return std::vector<std::int16_t>(std::size_t(text.size() * 100), 1);
            }
            QStringList calls;
        } engine;
        SpeechSettings settings;
        MessageSpeech speech(engine, [&] { return settings; });
        QCOMPARE(speech.seconds("746,746"),
                 std::optional<double>((2 * (800 + kWordGapMs)) / 1000.0));
        QCOMPARE(speech.samples("746").size(), std::size_t(800 + kWordGapMs));
        QCOMPARE(engine.calls, QStringList{"Repeater en-us 160"});
        settings.voice = QStringLiteral("en-gb");
        settings.rate = 120;
        QVERIFY(!speech.samples("746").empty());
        QCOMPARE(engine.calls, (QStringList{"Repeater en-us 160", "Repeater en-gb 120"}));
        QCOMPARE(speech.seconds("960"), std::optional<double>(kPauseMs[0] / 1000.0));
        QCOMPARE(engine.calls.size(), 2); // a pause asks nothing of the engine
    }

    void theVoicesForEnglishWords()
    {
        const QList<SpeechVoice> voices = engine_.voices();
        QVERIFY(voices.size() >= 2);
        QCOMPARE(voices.first().name, QStringLiteral("en-us"));
        for (const SpeechVoice& v : voices) {
            QVERIFY2(IsVoiceName(v.name) && v.name.startsWith(QLatin1String("en")),
                     qPrintable(v.name));
            QVERIFY(!v.description.isEmpty());
        }
    }

    void examplesAreMarked_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<bool>("examples");
        QTest::newRow("the default weather report") << "111,112,113,114" << true;
        QTest::newRow("a switch item") << "344,695,153" << true;
        QTest::newRow("words and pauses") << "275,960,746" << false;
        QTest::newRow("empty") << "" << false;
    }

    void examplesAreMarked()
    {
        QFETCH(QString, codes);
        QFETCH(bool, examples);
        QCOMPARE(MessageSpeech::HasExamples(codes), examples);
    }

    void withoutTheEngine()
    {
        // The engine's library is not installed: it says so and which package brings it; words
        // have no length, nothing is spoken, and nothing fails.
        EspeakEngine missing(QStringLiteral("rpx410-no-such-speech-engine"));
        QVERIFY(!missing.available());
        QVERIFY2(missing.reason().contains("libespeak-ng1"), qPrintable(missing.reason()));
        QVERIFY(missing.voices().isEmpty());
        QVERIFY(missing.speak(QStringLiteral("Repeater"), {}).empty());
        MessageSpeech speech(missing);
        QVERIFY(!speech.available());
        QCOMPARE(speech.seconds("275,004"), std::nullopt);
        QVERIFY(speech.samples("275,004").empty());
        QCOMPARE(speech.seconds(""), std::optional<double>(0.0));
    }

    void lengthText()
    {
        QCOMPARE(SpokenLengthText(4.2), QStringLiteral("about 4.2 s"));
        QCOMPARE(SpokenLengthText(0), QStringLiteral("about 0.0 s"));
        QCOMPARE(SpokenLengthText(31.96), QStringLiteral("about 32.0 s"));
    }
};

RPX_TEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
