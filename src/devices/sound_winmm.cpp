// The sound output of the sound and printing module on Windows: the system's wave output
// (WinMM), on its default device. The whole sound is handed over in one buffer; the device
// signals an event when it has played it, which the event loop hears through a
// QWinEventNotifier.
#include "base/windowstext.h"
#include "devices/sounddevice.h"

#include <QWinEventNotifier>

#include <windows.h>

#include <mmsystem.h>

namespace {

const QString kNoDevice = QStringLiteral("No audio output device: the preview cannot play here.");

class WaveOutDevice : public rpx::SoundDevice {
public:
    WaveOutDevice() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
        if (!event_)
            setupError_ = GetLastError();
        if (event_) {
            notifier_ = std::make_unique<QWinEventNotifier>(event_);
            QObject::connect(notifier_.get(), &QWinEventNotifier::activated, notifier_.get(),
                             [this] { signalled(); });
        }
    }
    ~WaveOutDevice() override
    {
        finished_ = nullptr;
        release();
        notifier_.reset();
        if (event_)
            CloseHandle(event_);
    }
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    bool available() const override { return event_ && waveOutGetNumDevs() > 0; }
    QString reason() const override
    {
        if (!event_)
            return QStringLiteral("The sound output cannot be set up: %1")
                .arg(rpx::WindowsErrorText(setupError_));
        return available() ? QString() : kNoDevice;
    }

    void play(const std::vector<std::int16_t>& samples, int sampleRate,
              std::function<void()> finished) override
    {
        stop();
        finished_ = std::move(finished);
        if (!available() || samples.empty() || sampleRate <= 0) {
            end();
            return;
        }
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        samples_ = samples;
        ResetEvent(event_);
        if (waveOutOpen(&wave_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            wave_ = nullptr;
            end(); // the device went away or takes no such sound: nothing plays
            return;
        }
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
        header_.dwBufferLength = static_cast<DWORD>(samples_.size() * sizeof(std::int16_t));
        if (waveOutPrepareHeader(wave_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
            release();
            end();
            return;
        }
        prepared_ = true;
        if (waveOutWrite(wave_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
            release();
            end();
        }
    }

    void stop() override
    {
        finished_ = nullptr;
        release();
    }

private:
    // The event is set when the device opens, when it has played the buffer, and when it
    // closes: only a buffer marked done ends the sound.
    void signalled()
    {
        if (wave_ && prepared_ && (header_.dwFlags & WHDR_DONE)) {
            release();
            end();
        }
    }
    // Called from the event loop or from play(); the window may start another sound inside.
    void end()
    {
        std::function<void()> done = std::move(finished_);
        finished_ = nullptr;
        if (done)
            done();
    }
    void release()
    {
        if (!wave_)
            return;
        waveOutReset(wave_); // marks the buffer done and returns it at once
        if (prepared_)
            waveOutUnprepareHeader(wave_, &header_, sizeof header_);
        prepared_ = false;
        waveOutClose(wave_);
        wave_ = nullptr;
        samples_.clear();
        samples_.shrink_to_fit();
    }

    HANDLE event_ = nullptr;
    DWORD setupError_ = 0; // why the event could not be made
    std::unique_ptr<QWinEventNotifier> notifier_;
    HWAVEOUT wave_ = nullptr;
    WAVEHDR header_{};
    bool prepared_ = false;
    std::vector<std::int16_t> samples_;
    std::function<void()> finished_;
};

} // namespace

namespace rpx {

std::unique_ptr<SoundDevice> MakeSoundDevice()
{
    return std::make_unique<WaveOutDevice>();
}

} // namespace rpx
