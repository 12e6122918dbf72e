// Windows' own speech engine, SAPI 5: the voice preview's words spoken into memory.
#include "speech.h"

#include "base/windowstext.h"
#include "config/editorsettings.h"

#include <algorithm>

#include <windows.h>

#include <initguid.h>
#include <sapi.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace rpx {

namespace {

// SPDFID_WaveFormatEx: the stream's format is given as a WAVEFORMATEX.
const GUID kWaveFormatExFormat = {
    0xC31ADBAE, 0x527F, 0x4ff5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};
// SetBaseStream is told this rate and sampleRate() reports it, so the two cannot differ. A change
// here alters the pitch and length of nothing only while both use it.
constexpr int kSapiSampleRate = 22050;

// "0x80004001 (Not implemented)"
QString CodeText(HRESULT result)
{
    // A failed HRESULT is negative; as an unsigned number it prints as eight plain hexadecimal
    // digits.
    const auto code = static_cast<quint32>(result);
    QString meaning = WindowsErrorMeaning(code).simplified();
    // The callers put the text inside sentences of their own, so the system's closing full stops
    // would come doubled.
    while (meaning.endsWith(QLatin1Char('.')))
        meaning.chop(1);
    const QString hex = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    return meaning.isEmpty() ? hex : QStringLiteral("%1 (%2)").arg(hex, meaning);
}

// A string SAPI allocated, as text; freed.
QString Taken(wchar_t* text)
{
    // Takes over the string: the caller must not use or free the pointer afterwards. A null
    // pointer gives the empty text, and CoTaskMemFree accepts null.
    QString s = text ? QString::fromWCharArray(text) : QString();
    CoTaskMemFree(text);
    return s;
}

// An attribute that is missing or cannot be read gives the empty text. listVoices() builds on
// that: no Language counts as English, and no Name falls back to the token's id.
QString Attribute(ISpObjectToken* token, const wchar_t* name)
{
    ComPtr<ISpDataKey> attributes;
    if (FAILED(token->OpenKey(L"Attributes", &attributes)))
        return {};
    wchar_t* value = nullptr;
    if (FAILED(attributes->GetStringValue(name, &value)))
        return {};
    return Taken(value).trimmed();
}

// An empty failure means that every step worked, even when samples is empty too; load() reports
// these two cases differently.
struct Spoken {
    std::vector<std::int16_t> samples;
    QString failure; // "ISpVoice::Speak answered 0x..."
};

} // namespace

// What the engine keeps between calls. voices and tokens run in parallel, so whatever adds to one
// must add to the other at the same end.
struct SapiEngine::State {
    bool tried = false;
    // Why the setup failed. It is never cleared, so a failed setup holds for the life of this
    // engine.
    QString problem;
    // Why the latest word failed; unlike problem, the next word that is spoken replaces or clears
    // it.
    QString lastFailure;
    ComPtr<ISpVoice> voice;
    QList<SpeechVoice> voices;
    QList<ComPtr<ISpObjectToken>> tokens; // voices[i]'s token
    ComPtr<ISpObjectToken> defaultToken;
    // False until speak() first sets voice and rate. Without it, settings equal to the defaults in
    // current would seem to be in force already.
    bool applied = false;
    SpeechSettings current;

    // Speaks text into a new memory stream and copies the sound out. It uses whatever voice and
    // rate are set, so speak() sets them first, while load()'s trial runs with SAPI's own. The
    // first step that fails ends it, named in failure.
    Spoken speakInto(const QString& text)
    {
        auto failed = [](const char* step, HRESULT result) {
            return Spoken{
                {},
                QStringLiteral("%1 answered %2").arg(QString::fromLatin1(step), CodeText(result))};
        };
        ComPtr<IStream> memory;
        // TRUE makes the stream own its memory block, which goes when the stream's last reference
        // does; so the block fetched below is not freed here.
        if (HRESULT r = CreateStreamOnHGlobal(nullptr, TRUE, &memory); FAILED(r))
            return failed("CreateStreamOnHGlobal", r);
        ComPtr<ISpStream> stream;
        if (HRESULT r =
                CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&stream));
            FAILED(r))
            return failed("SpStream", r);
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kSapiSampleRate;
        format.wBitsPerSample = 16;
        // One channel of 16 bits is 2 bytes a sample, which makes 22050 * 2 = 44100 bytes a
        // second.
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        if (HRESULT r = stream->SetBaseStream(memory.Get(), kWaveFormatExFormat, &format);
            FAILED(r))
            return failed("ISpStream::SetBaseStream", r);
        if (HRESULT r = voice->SetOutput(stream.Get(), TRUE); FAILED(r))
            return failed("ISpVoice::SetOutput", r);
        // SPF_IS_NOT_XML has the text read as plain words, so a "<" in it does not start markup.
        const std::wstring said = text.toStdWString();
        // Spoken whole before Speak returns; the voice keeps the stream until the next word
        // (its default output, a sound device, is never opened).
        const HRESULT spoken = voice->Speak(said.c_str(), SPF_IS_NOT_XML, nullptr);
        if (FAILED(spoken))
            return failed("ISpVoice::Speak", spoken);
        // STATFLAG_NONAME leaves out the stream's name, which would otherwise be a string to free.
        STATSTG about{};
        if (HRESULT r = memory->Stat(&about, STATFLAG_NONAME); FAILED(r))
            return failed("IStream::Stat", r);
        HGLOBAL block = nullptr;
        if (HRESULT r = GetHGlobalFromStream(memory.Get(), &block); FAILED(r))
            return failed("GetHGlobalFromStream", r);
        // The length comes from the stream because the memory block can be larger than what was
        // written. 44100 bytes give 22050 samples, one second.
        const std::size_t count = std::size_t(about.cbSize.QuadPart / 2);
        Spoken out;
        if (count > 0) {
            const auto* bytes = static_cast<const std::int16_t*>(GlobalLock(block));
            if (!bytes)
                return failed("GlobalLock", HRESULT_FROM_WIN32(GetLastError()));
            // Copied while the block is locked: the pointer is good only until GlobalUnlock, and
            // the block belongs to the stream.
            out.samples.assign(bytes, bytes + count);
            GlobalUnlock(block);
        }
        return out;
    }

    // Fills voices and tokens with the English voices. When SAPI refuses a step before the loop,
    // both stay empty, and load() then reports that there is no English voice.
    void listVoices()
    {
        ComPtr<ISpObjectTokenCategory> category;
        if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                    IID_PPV_ARGS(&category))) ||
            FAILED(category->SetId(SPCAT_VOICES, FALSE)))
            return;
        wchar_t* defaultId = nullptr;
        const QString preferred =
            SUCCEEDED(category->GetDefaultTokenId(&defaultId)) ? Taken(defaultId) : QString();
        ComPtr<IEnumSpObjectTokens> found;
        if (FAILED(category->EnumTokens(nullptr, nullptr, &found)))
            return;
        ComPtr<ISpObjectToken> token;
        // ReleaseAndGetAddressOf lets go of the previous token before the next is written; the
        // tokens kept in the list hold references of their own.
        while (found->Next(1, token.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
            wchar_t* idText = nullptr;
            const QString id = SUCCEEDED(token->GetId(&idText)) ? Taken(idText) : QString();
            if (!SapiVoiceSpeaksEnglish(Attribute(token.Get(), L"Language")))
                continue;
            // A voice without a Name attribute goes by the last part of its id, after the final
            // backslash.
            QString name = Attribute(token.Get(), L"Name");
            if (name.isEmpty())
                name = id.section(QLatin1Char('\\'), -1).trimmed();
            if (!IsVoiceName(name))
                continue;
            // "Microsoft David Desktop - English (United States)": the part after the name.
            wchar_t* shown = nullptr;
            QString description =
                SUCCEEDED(token->GetStringValue(nullptr, &shown)) ? Taken(shown) : QString();
            // The three characters of " - " are skipped, so the example above leaves "English
            // (United States)".
            if (const qsizetype dash = description.indexOf(QLatin1String(" - ")); dash >= 0)
                description = description.mid(dash + 3).trimmed();
            else
                description.clear();
            if (description.isEmpty())
                description = QStringLiteral("Windows voice");
            const SpeechVoice listed{name, description};
            // The user's default voice goes to the front of both lists, which keeps voices[i] and
            // tokens[i] together and the default first.
            if (!preferred.isEmpty() && id.compare(preferred, Qt::CaseInsensitive) == 0) {
                voices.prepend(listed);
                tokens.prepend(token);
                defaultToken = token;
            } else {
                voices << listed;
                tokens << token;
            }
        }
        // The user's default may be a voice the loop passed over, one for another language for
        // instance; the first voice found then stands in.
        if (!defaultToken && !tokens.isEmpty())
            defaultToken = tokens.first();
    }
};

SapiEngine::SapiEngine() : state_(std::make_unique<State>()) {}

// Defined here, where State is complete: the header only declares it, and unique_ptr needs the
// whole type to delete it.
SapiEngine::~SapiEngine() = default;

// Sets the engine up once: COM, the voice object, the list of voices, then a trial word. The steps
// build on each other, and the first failure is kept in problem.
bool SapiEngine::load()
{
    State& s = *state_;
    if (s.tried)
        return s.problem.isEmpty();
    // Set before the first step, so a failed setup is not tried again at each call; later calls
    // answer from problem.
    s.tried = true;
    // The window thread already has COM (Qt sets it up); the command line may not. Either
    // kind of apartment will do.
    if (HRESULT r = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        FAILED(r) && r != RPC_E_CHANGED_MODE) {
        s.problem = QStringLiteral("The Windows speech engine cannot be used here: COM answered "
                                   "%1. The voice preview cannot speak.")
                        .arg(CodeText(r));
        return false;
    }
    if (HRESULT r = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&s.voice));
        FAILED(r)) {
        s.problem = QStringLiteral("The Windows speech engine (SAPI 5) cannot be started: %1. "
                                   "The voice preview cannot speak.")
                        .arg(CodeText(r));
        return false;
    }
    s.listVoices();
    if (s.voices.isEmpty()) {
        s.problem = QStringLiteral("Windows has no English voice for its speech engine: add one "
                                   "in Settings, Time & Language, Speech. The voice preview "
                                   "cannot speak.");
        return false;
    }
    // One word spoken now: an engine that cannot speak into memory says so before any window
    // offers to play.
    if (const Spoken trial = s.speakInto(QStringLiteral("test")); !trial.failure.isEmpty()) {
        s.problem = QStringLiteral("The Windows speech engine cannot speak into memory: %1. The "
                                   "voice preview cannot speak.")
                        .arg(trial.failure);
        return false;
    } else if (trial.samples.empty()) {
        s.problem = QStringLiteral("The Windows speech engine gave no sound for a test word. The "
                                   "voice preview cannot speak.");
        return false;
    }
    return true;
}

bool SapiEngine::available()
{
    return load();
}

QString SapiEngine::reason()
{
    load();
    // A setup problem goes before the failure of a single word; with neither, the text is empty.
    return state_->problem.isEmpty() ? state_->lastFailure : state_->problem;
}

int SapiEngine::sampleRate()
{
    return kSapiSampleRate;
}

QList<SpeechVoice> SapiEngine::voices()
{
    load();
    return state_->voices;
}

std::vector<std::int16_t> SapiEngine::speak(const QString& text, const SpeechSettings& settings)
{
    State& s = *state_;
    // load() runs first, since the voice and the tokens used below exist only after it has
    // succeeded.
    if (!load() || text.isEmpty())
        return {};
    // A message is spoken word by word with the same settings, so voice and rate are set only when
    // they differ from the last ones.
    if (!s.applied || !(s.current == settings)) {
        // A voice Windows does not have speaks with the user's default voice.
        ComPtr<ISpObjectToken> token = s.defaultToken;
        for (qsizetype i = 0; i < s.voices.size(); ++i) {
            if (s.voices[i].name == settings.voice)
                token = s.tokens[i];
        }
        s.voice->SetVoice(token.Get());
        s.voice->SetRate(SapiRate(settings.rate));
        s.current = settings;
        s.applied = true;
    }
    Spoken spoken = s.speakInto(text);
    // A word that succeeds clears the failure of an earlier one. The full stop completes the
    // sentence, as CodeText() ends without one.
    s.lastFailure = spoken.failure.isEmpty() ? QString() : spoken.failure + QLatin1Char('.');
    // samples is a member of a local, which a plain return would copy; the move hands the buffer
    // over.
    return std::move(spoken.samples);
}

} // namespace rpx
