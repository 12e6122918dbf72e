#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace rpx {

struct EditorSettings;

// The spoken preview of the voice messages. The controller plays its own recordings of the
// vocabulary words one after another; the preview speaks each word with the system's speech
// engine the same way, word by word, so a missing or wrong word can be heard before the
// message goes on the air. The voice is not the controller's: lengths are approximate.

// How the preview says one vocabulary entry.
struct SpokenForm {
    QString text;         // what the speech engine says; empty for a silence
    int silenceMs = 0;    // a pause or the delay: silence of this length
    bool example = false; // a weather or switch item: its name with a sample value
};
// The spoken form of a three-digit code; an unknown code has neither text nor silence.
SpokenForm SpokenFormOf(const QString& code);

// The lengths of the four pauses and of the 500 ms delay, in milliseconds.
inline constexpr int kPauseMs[4] = {200, 400, 600, 800};
inline constexpr int kDelayMs = 500;
// The silence after each spoken word, as between two of the controller's recorded words.
inline constexpr int kWordGapMs = 40;

// The preview's speech settings: words per minute and the engine's voice.
inline constexpr int kDefaultSpeechRate = 160;
inline constexpr int kMinSpeechRate = 80;
inline constexpr int kMaxSpeechRate = 300;
inline constexpr char kDefaultSpeechVoice[] = "en-us";
struct SpeechSettings {
    int rate = kDefaultSpeechRate;
    QString voice = QString::fromLatin1(kDefaultSpeechVoice);
    friend bool operator==(const SpeechSettings&, const SpeechSettings&) = default;
};
// The speech settings of the editor's settings.
SpeechSettings SpeechSettingsOf(const EditorSettings& settings);

// One voice of the engine: its name for the settings and what a person reads.
struct SpeechVoice {
    QString name;        // "en-us"
    QString description; // "English (America)"
};

// A text-to-speech engine. Tests give their own; the editor and rpx410 the system's.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // False when the engine or its data cannot be used; reason() says why. May load it.
    [[nodiscard]] virtual bool available() = 0;
    [[nodiscard]] virtual QString reason() = 0;
    [[nodiscard]] virtual int sampleRate() = 0;
    // The voices for English words, the default one first.
    [[nodiscard]] virtual QList<SpeechVoice> voices() = 0;
    // text as 16-bit mono samples at sampleRate(); empty when it cannot be spoken.
    virtual std::vector<std::int16_t> speak(const QString& text,
                                            const SpeechSettings& settings) = 0;
};

// eSpeak NG from the system, loaded at its first use: a program that never speaks never loads
// it nor the sound libraries it brings. library: the shared library's name (version 1). The
// engine keeps global state, so it is set up once per program and shared by every
// EspeakEngine; its data comes from its own place, or ESPEAK_DATA_PATH.
class EspeakEngine : public SpeechEngine {
public:
    explicit EspeakEngine(QString library = QStringLiteral("espeak-ng"));
    ~EspeakEngine() override;
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;
    bool available() override;
    QString reason() override;
    int sampleRate() override;
    QList<SpeechVoice> voices() override;
    std::vector<std::int16_t> speak(const QString& text, const SpeechSettings& settings) override;

    struct Api; // the engine's functions, once loaded

private:
    bool load();
    QString library_;
    bool tried_ = false;
    QString problem_;
    Api* api_ = nullptr;
    int sampleRate_ = 0;
};

#ifdef Q_OS_WIN
// Windows' own speech engine (SAPI 5) and the voices Windows has for English ("Microsoft
// David Desktop"), the user's default voice first. Each text is spoken into memory as 16-bit
// mono samples at 22050 Hz. Set up at its first use, on the thread that uses it; its reason()
// names the step that failed and the system's code.
class SapiEngine : public SpeechEngine {
public:
    SapiEngine();
    ~SapiEngine() override;
    SapiEngine(const SapiEngine&) = delete;
    SapiEngine& operator=(const SapiEngine&) = delete;
    bool available() override;
    QString reason() override;
    int sampleRate() override;
    QList<SpeechVoice> voices() override;
    std::vector<std::int16_t> speak(const QString& text, const SpeechSettings& settings) override;

    struct State;

private:
    bool load();
    std::unique_ptr<State> state_;
};
#endif

// Whether a SAPI voice's "Language" attribute, Windows language numbers in hexadecimal ("409",
// "809;409"), names English (any country: the low ten bits 0x09); a voice that does not say is
// taken as one.
[[nodiscard]] bool SapiVoiceSpeaksEnglish(const QString& languages);

// SAPI's speaking rate (-10 to 10, 0 its usual speed, each step about a tenth faster or
// slower, 10 three times as fast) for a rate in words per minute, 160 being SAPI's usual.
[[nodiscard]] int SapiRate(int wordsPerMinute);

// The system's engine, one per program (the engine keeps global state): eSpeak NG, or SAPI on
// Windows.
SpeechEngine& SystemSpeechEngine();

// The spoken preview of voice messages: a code list ("275,004,456") said word by word. Each
// word's sound is made once and kept while the settings stay the same.
class MessageSpeech {
public:
    // settings: read at each use, so a change in Setup takes effect at the next preview.
    MessageSpeech(SpeechEngine& engine, std::function<SpeechSettings()> settings);
    explicit MessageSpeech(SpeechEngine& engine);

    // False when the engine is missing, or when it gave no sound for a word it was asked to
    // say (its data is incomplete): it cannot speak. reason() says why.
    [[nodiscard]] bool available();
    [[nodiscard]] QString reason();
    [[nodiscard]] int sampleRate();
    // The message as samples: each word, then kWordGapMs of silence; each pause or delay as
    // silence of its length; unknown codes say nothing. At most the first kMaxVoiceWords
    // codes, as many as the controller holds (so a hand-edited list of thousands of codes
    // takes no more memory than a message can). Empty when the engine cannot speak.
    std::vector<std::int16_t> samples(const QString& codes);
    // Exactly samples(codes).size() / sampleRate(), without keeping the samples; none when the
    // message holds words and the engine cannot speak (pauses alone are always known).
    std::optional<double> seconds(const QString& codes);
    // Whether the message holds weather or switch items, said with sample values.
    [[nodiscard]] static bool HasExamples(const QString& codes);
    // Why a code list is longer than a message can be ("40 words: a voice message holds at
    // most 15."), or empty when it is not; the preview says only its first words.
    [[nodiscard]] static QString TooManyWords(const QString& codes);

private:
    const std::vector<std::int16_t>& word(const QString& code);
    [[nodiscard]] qsizetype silence(int ms);
    void refresh();
    SpeechEngine& engine_;
    std::function<SpeechSettings()> settings_;
    SpeechSettings current_;
    QHash<QString, std::vector<std::int16_t>> words_;
    QString silentWord_; // why the engine cannot speak though it loaded: a word gave no sound
};

// "about 4.2 s"
QString SpokenLengthText(double seconds);

} // namespace rpx
