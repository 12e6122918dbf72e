#include "speech.h"

#include "config/editorsettings.h"
#include "config/values.h"
#include "voice/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <QLibrary>
#include <QRegularExpression>

#ifdef RPX410_HAVE_ESPEAK
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#endif

namespace rpx {

namespace {

// The sample rate of silences when there is no engine to ask (eSpeak NG's own rate).
constexpr int kFallbackSampleRate = 22050;

struct Special {
    const char* code;
    const char* text;
};

// Entries that are not said as they are written. Phonemes in [[ ]] where no spelling says it.
constexpr Special kSpecial[] = {
    {"211", "A.M."},      {"681", "P.M."},    {"343", "[[Id]]"}, // Ed(suffix)
    {"479", "ing"},                                              // Ing(suffix)
    {"802", "[[z]]"},                                            // S(plural)
    {"830", "the"},                                              // The(short_E)
    {"831", "thee"},                                             // The(long_E)
    {"876", "use"},                                              // Use(noun)
    {"877", "[[j'u:z]]"},                                        // Use(verb)
    {"828", "thank you"}, {"834", "this is"}, {"921", "x-ray"},
};

// The weather and switch items: what the controller fills in when it speaks, here with a
// sample value.
constexpr Special kExamples[] = {
    {"110", "indoor temperature 72 degrees"},
    {"111", "outdoor temperature 65 degrees"},
    {"112", "wind speed 12 miles per hour"},
    {"113", "rain 0.25 inches"},
    {"114", "wind peak 24 miles per hour"},
    {"115", "high 78, low 55 degrees"},
    {"116", "wind chill 58 degrees"},
    {"117", "barometric pressure 29.92 inches"},
    {"118", "humidity 45 percent"},
    {"151", "switch output 1 off"},
    {"152", "switch output 1 on"},
    {"153", "switch output 1 is on"},
    {"154", "switch output 2 off"},
    {"155", "switch output 2 on"},
    {"156", "switch output 2 is on"},
    {"157", "switch output 3 off"},
    {"158", "switch output 3 on"},
    {"159", "switch output 3 is on"},
    {"160", "switch output 4 off"},
    {"161", "switch output 4 on"},
    {"162", "switch output 4 is on"},
};

const char* Find(const Special* table, std::size_t n, const QString& code)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (code == QLatin1String(table[i].code))
            return table[i].text;
    }
    return nullptr;
}

} // namespace

SpokenForm SpokenFormOf(const QString& code)
{
    if (code == QLatin1String("150"))
        return {{}, kDelayMs, false};
    for (int k = 0; k < 4; ++k) {
        if (code == QString::number(960 + k))
            return {{}, kPauseMs[k], false};
    }
    if (const char* text = Find(kExamples, std::size(kExamples), code))
        return {QString::fromLatin1(text), 0, true};
    if (const char* text = Find(kSpecial, std::size(kSpecial), code))
        return {QString::fromLatin1(text), 0, false};
    const QString word = CodeToWord(code);
    if (word.isEmpty())
        return {};
    // Joined words are said apart; a qualifier in parentheses is not said.
    QString text = word;
    text.remove(QRegularExpression(QStringLiteral("\\(.*\\)")));
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return {text.trimmed(), 0, false};
}

SpeechSettings SpeechSettingsOf(const EditorSettings& settings)
{
    return {settings.SpeechRate, settings.SpeechVoice};
}

#ifdef RPX410_HAVE_ESPEAK

// The engine's functions, with the types its header gives them.
struct EspeakEngine::Api {
    decltype(&espeak_ng_InitializePath) initializePath = nullptr;
    decltype(&espeak_ng_Initialize) initialize = nullptr;
    decltype(&espeak_ng_InitializeOutput) initializeOutput = nullptr;
    decltype(&espeak_ng_GetSampleRate) getSampleRate = nullptr;
    decltype(&espeak_ng_GetStatusCodeMessage) statusMessage = nullptr;
    decltype(&espeak_ng_ClearErrorContext) clearErrorContext = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_ng_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_ng_SetParameter) setParameter = nullptr;
    decltype(&espeak_ng_Synthesize) synthesize = nullptr;
    decltype(&espeak_ng_Synchronize) synchronize = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
    decltype(&espeak_ng_Terminate) terminate = nullptr;
    QLibrary library;
    SpeechSettings applied; // what the engine was last set to
    bool settingsApplied = false;
    std::optional<QStringList> speakable; // the voices it says English with, once asked
};

namespace {

// The engine hands its samples to this callback while it speaks; user_data is the vector.
int CollectSamples(short* wave, int count, espeak_EVENT* events)
{
    // Every event of the list, the closing one included, carries the user data.
    if (!wave || count <= 0 || !events || !events->user_data)
        return 0;
    auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
    out->insert(out->end(), wave, wave + count);
    return 0; // go on
}

QString StatusText(const EspeakEngine::Api& api, espeak_ng_STATUS status)
{
    char text[512] = {};
    api.statusMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text).trimmed();
}

} // namespace

namespace {

// The engine keeps global state: it is loaded and set up once per program, and every
// EspeakEngine of that library uses the one set-up. Taken down as the program ends.
struct LoadedEngine {
    std::shared_ptr<EspeakEngine::Api> api; // null when it could not be loaded
    QString problem;
    int sampleRate = 0;
};

struct LoadedEngines {
    QHash<QString, LoadedEngine> byLibrary;
    ~LoadedEngines()
    {
        for (LoadedEngine& e : byLibrary) {
            if (e.api)
                e.api->terminate();
        }
    }
};

LoadedEngine Load(const QString& library)
{
    LoadedEngine out;
    auto api = std::make_shared<EspeakEngine::Api>();
    api->library.setFileNameAndVersion(library, 1);
    if (!api->library.load()) {
        out.problem = QStringLiteral("The speech engine (eSpeak NG, Debian package "
                                     "libespeak-ng1) is not installed: the voice preview cannot "
                                     "speak.");
        return out;
    }
    bool all = true;
    auto resolve = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            api->library.resolve(name));
        all = all && function;
    };
    resolve(api->initializePath, "espeak_ng_InitializePath");
    resolve(api->initialize, "espeak_ng_Initialize");
    resolve(api->initializeOutput, "espeak_ng_InitializeOutput");
    resolve(api->getSampleRate, "espeak_ng_GetSampleRate");
    resolve(api->statusMessage, "espeak_ng_GetStatusCodeMessage");
    resolve(api->clearErrorContext, "espeak_ng_ClearErrorContext");
    resolve(api->setSynthCallback, "espeak_SetSynthCallback");
    resolve(api->setVoiceByName, "espeak_ng_SetVoiceByName");
    resolve(api->setParameter, "espeak_ng_SetParameter");
    resolve(api->synthesize, "espeak_ng_Synthesize");
    resolve(api->synchronize, "espeak_ng_Synchronize");
    resolve(api->listVoices, "espeak_ListVoices");
    resolve(api->terminate, "espeak_ng_Terminate");
    if (!all) {
        out.problem = QStringLiteral("The speech engine %1 is not a version this program knows: "
                                     "the voice preview cannot speak.")
                          .arg(api->library.fileName());
        return out;
    }
    // Its data from its own place (or ESPEAK_DATA_PATH).
    api->initializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = api->initialize(&context);
    if (status == ENS_OK) {
        // The engine hands its samples to the program and plays nothing, but as it sets up its
        // output its audio library tries the sound server and then ALSA's device. Neither is
        // needed to time a message or write a WAV, and neither may be touched (a command run
        // outside a desktop session would have the sound server's library make folders in the
        // runtime folder and complain on standard error): for that moment the sound server is
        // named as one that is not there, and the device asked for is ALSA's null device.
        const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/dev/null/no-sound-server");
        status = api->initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, "null");
        if (hadServer)
            qputenv("PULSE_SERVER", server);
        else
            qunsetenv("PULSE_SERVER");
    }
    if (context)
        api->clearErrorContext(&context);
    if (status != ENS_OK) {
        out.problem = QStringLiteral("The speech engine's data (Debian package espeak-ng-data) "
                                     "cannot be used: %1. The voice preview cannot speak.")
                          .arg(StatusText(*api, status));
        api->terminate();
        return out;
    }
    api->setSynthCallback(CollectSamples);
    out.sampleRate = api->getSampleRate();
    out.api = std::move(api);
    return out;
}

} // namespace

bool EspeakEngine::load()
{
    if (tried_)
        return api_ != nullptr;
    tried_ = true;
    static LoadedEngines engines;
    auto found = engines.byLibrary.find(library_);
    if (found == engines.byLibrary.end())
        found = engines.byLibrary.insert(library_, Load(library_));
    api_ = found->api.get();
    problem_ = found->problem;
    sampleRate_ = found->sampleRate;
    return api_ != nullptr;
}

EspeakEngine::~EspeakEngine() = default;

QList<SpeechVoice> EspeakEngine::voices()
{
    QList<SpeechVoice> out;
    if (!load())
        return out;
    for (const espeak_VOICE** v = api_->listVoices(nullptr); v && *v; ++v) {
        // languages: a priority byte, then a language name, repeated; the first one counts.
        const char* languages = (*v)->languages;
        if (!languages || !(*v)->name)
            continue;
        // MBROLA voices need data of their own that is rarely there (without it the engine
        // complains on standard error and says nothing): only the engine's own voices.
        const char* identifier = (*v)->identifier;
        if (identifier && qstrncmp(identifier, "mb/", 3) == 0)
            continue;
        const QString language = QString::fromLatin1(languages + 1);
        if (language != QLatin1String("en") && !language.startsWith(QLatin1String("en-")))
            continue;
        SpeechVoice voice{language, QString::fromUtf8((*v)->name)};
        if (!IsVoiceName(voice.name))
            continue;
        if (voice.name == QLatin1String(kDefaultSpeechVoice))
            out.prepend(voice);
        else
            out << voice;
    }
    return out;
}

std::vector<std::int16_t> EspeakEngine::speak(const QString& text, const SpeechSettings& settings)
{
    std::vector<std::int16_t> out;
    if (!load() || text.isEmpty())
        return out;
    if (!api_->speakable) {
        QStringList names;
        for (const SpeechVoice& v : voices())
            names << v.name;
        api_->speakable = names;
    }
    if (!api_->settingsApplied || !(api_->applied == settings)) {
        // A stored voice the engine cannot speak without more data (MBROLA) is not asked for.
        const QString voice =
            IsVoiceName(settings.voice) && api_->speakable->contains(settings.voice)
                ? settings.voice
                : QString::fromLatin1(kDefaultSpeechVoice);
        if (api_->setVoiceByName(voice.toLatin1().constData()) != ENS_OK)
            api_->setVoiceByName(kDefaultSpeechVoice); // a voice this engine lacks
        api_->setParameter(espeakRATE, std::clamp(settings.rate, kMinSpeechRate, kMaxSpeechRate),
                           0);
        api_->applied = settings;
        api_->settingsApplied = true;
    }
    const QByteArray utf8 = text.toUtf8();
    if (api_->synthesize(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8 | espeakPHONEMES, nullptr, &out) != ENS_OK)
        return {};
    api_->synchronize();
    return out;
}

#else // built without the speech engine's headers

struct EspeakEngine::Api {};

bool EspeakEngine::load()
{
    tried_ = true;
    problem_ = QStringLiteral("This build of the program has no speech engine: the voice "
                              "preview cannot speak.");
    return false;
}

EspeakEngine::~EspeakEngine() = default;

QList<SpeechVoice> EspeakEngine::voices()
{
    return {};
}

std::vector<std::int16_t> EspeakEngine::speak(const QString&, const SpeechSettings&)
{
    return {};
}

#endif

EspeakEngine::EspeakEngine(QString library) : library_(std::move(library)) {}

bool EspeakEngine::available()
{
    return load();
}

QString EspeakEngine::reason()
{
    load();
    return problem_;
}

int EspeakEngine::sampleRate()
{
    return load() ? sampleRate_ : kFallbackSampleRate;
}

bool SapiVoiceSpeaksEnglish(const QString& languages)
{
    if (languages.trimmed().isEmpty())
        return true;
    constexpr uint kEnglish = 0x09; // the primary language, in a language number's low ten bits
    for (const QString& one : languages.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool valid = false;
        const uint id = one.trimmed().toUInt(&valid, 16);
        if (valid && (id & 0x3ffU) == kEnglish)
            return true;
    }
    return false;
}

int SapiRate(int wordsPerMinute)
{
    const int wpm = std::clamp(wordsPerMinute, kMinSpeechRate, kMaxSpeechRate);
    const double steps = 10.0 * std::log(wpm / double(kDefaultSpeechRate)) / std::log(3.0);
    return std::clamp(int(std::lround(steps)), -10, 10);
}

SpeechEngine& SystemSpeechEngine()
{
#ifdef Q_OS_WIN
    static SapiEngine engine;
#else
    static EspeakEngine engine;
#endif
    return engine;
}

MessageSpeech::MessageSpeech(SpeechEngine& engine, std::function<SpeechSettings()> settings)
    : engine_(engine), settings_(std::move(settings))
{
}

MessageSpeech::MessageSpeech(SpeechEngine& engine) : MessageSpeech(engine, nullptr) {}

bool MessageSpeech::available()
{
    return engine_.available() && silentWord_.isEmpty();
}

QString MessageSpeech::reason()
{
    return silentWord_.isEmpty() ? engine_.reason() : silentWord_;
}

int MessageSpeech::sampleRate()
{
    return engine_.available() ? engine_.sampleRate() : kFallbackSampleRate;
}

void MessageSpeech::refresh()
{
    const SpeechSettings now = settings_ ? settings_() : SpeechSettings{};
    if (!(now == current_)) {
        current_ = now;
        words_.clear();
        silentWord_.clear();
    }
}

qsizetype MessageSpeech::silence(int ms)
{
    return qsizetype((qint64(ms) * sampleRate() + 500) / 1000);
}

const std::vector<std::int16_t>& MessageSpeech::word(const QString& code)
{
    auto found = words_.find(code);
    if (found == words_.end()) {
        const SpokenForm form = SpokenFormOf(code);
        std::vector<std::int16_t> sound;
        if (!form.text.isEmpty()) {
            sound = engine_.speak(form.text, current_);
            // The word's own sound, without the silence the engine puts around it: that
            // silence depends on what the engine said before (eSpeak's trailing pause varies
            // by some 40 ms), so that a message's length would change with the words other
            // messages hold and the order they were said in. Only whole silence goes.
            const auto first =
                std::find_if(sound.begin(), sound.end(), [](std::int16_t x) { return x != 0; });
            const auto last =
                std::find_if(sound.rbegin(), sound.rend(), [](std::int16_t x) { return x != 0; });
            if (first != sound.end()) {
                sound.erase(last.base(), sound.end());
                sound.erase(sound.begin(), first);
            }
            if (!sound.empty())
                sound.resize(sound.size() + std::size_t(silence(kWordGapMs)), 0);
            else if (silentWord_.isEmpty())
            // Every word has a sound: an engine that gives none lacks part of its data (or
            // the voice chosen), and whatever it says would be wrong.
#ifdef Q_OS_WIN
                silentWord_ = QStringLiteral("The speech engine gave no sound for the word "
                                             "\"%1\" with the voice \"%2\": %3")
                                  .arg(form.text, current_.voice, engine_.reason());
#else
                silentWord_ = QStringLiteral("The speech engine gave no sound for the word "
                                             "\"%1\": its data (Debian package espeak-ng-data) "
                                             "is incomplete or the voice \"%2\" cannot be used. "
                                             "The voice preview cannot speak.")
                                  .arg(form.text, current_.voice);
#endif
        }
        found = words_.insert(code, sound);
    }
    return found.value();
}

std::vector<std::int16_t> MessageSpeech::samples(const QString& codes)
{
    refresh();
    std::vector<std::int16_t> out;
    for (const QString& code : VoiceCodes(codes).mid(0, kMaxVoiceWords)) {
        const SpokenForm form = SpokenFormOf(code);
        if (form.silenceMs > 0) {
            out.resize(out.size() + std::size_t(silence(form.silenceMs)), 0);
            continue;
        }
        if (form.text.isEmpty() || !engine_.available())
            continue;
        const std::vector<std::int16_t>& sound = word(code);
        if (!silentWord_.isEmpty())
            return {};
        out.insert(out.end(), sound.begin(), sound.end());
    }
    return out;
}

std::optional<double> MessageSpeech::seconds(const QString& codes)
{
    refresh();
    qsizetype total = 0;
    for (const QString& code : VoiceCodes(codes).mid(0, kMaxVoiceWords)) {
        const SpokenForm form = SpokenFormOf(code);
        if (form.silenceMs > 0) {
            total += silence(form.silenceMs);
            continue;
        }
        if (form.text.isEmpty())
            continue;
        if (!engine_.available())
            return std::nullopt;
        total += qsizetype(word(code).size());
        if (!silentWord_.isEmpty())
            return std::nullopt;
    }
    return double(total) / sampleRate();
}

QString MessageSpeech::TooManyWords(const QString& codes)
{
    const qsizetype count = VoiceCodes(codes).size();
    if (count <= kMaxVoiceWords)
        return {};
    return QStringLiteral("%1 words: a voice message holds at most %2.")
        .arg(count)
        .arg(kMaxVoiceWords);
}

bool MessageSpeech::HasExamples(const QString& codes)
{
    const QStringList list = VoiceCodes(codes);
    return std::any_of(list.begin(), list.end(),
                       [](const QString& code) { return SpokenFormOf(code).example; });
}

QString SpokenLengthText(double seconds)
{
    return QStringLiteral("about %1 s").arg(seconds, 0, 'f', 1);
}

} // namespace rpx
