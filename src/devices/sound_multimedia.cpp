// The sound output of the sound and printing module: QAudioSink on the system's default output.
#include "devices/sounddevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace {

const QString kNoDevice = QStringLiteral("No audio output device: the preview cannot play here.");

// Plays one sound at a time; sink_ is set only while one is held. A sound that ends by itself
// reports through finished_, one that is stopped or replaced does not.
class QtSoundDevice : public rpx::SoundDevice {
public:
    ~QtSoundDevice() override
    {
        // Disconnected before stopping, so that the stop cannot queue a call to ended().
        finished_ = nullptr;
        if (sink_) {
            sink_->disconnect();
            sink_->stop();
        }
    }

    bool available() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    QString reason() const override { return available() ? QString() : kNoDevice; }

    void play(const std::vector<std::int16_t>& samples, int sampleRate,
              std::function<void()> finished) override
    {
        // Drops the earlier sound and its callback before bytes_, which its buffer reads from, is
        // overwritten.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            // With no device the callback runs at once, before play() returns.
            if (finished)
                finished();
            return;
        }
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // A copy, since the sink goes on reading after play() has returned and the caller's
        // samples may be gone.
        bytes_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                            static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
        buffer_ = std::make_unique<QBuffer>(&bytes_);
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        finished_ = std::move(finished);
        QAudioSink* sink = sink_.get();
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [this, sink](QAudio::State state) {
            // Idle: everything was played; Stopped with an error: the device went away. Ended
            // from the event loop, never inside the sink's own signal.
            if (state == QAudio::IdleState || state == QAudio::StoppedState)
                QMetaObject::invokeMethod(
                    sink, [this, sink] { ended(sink); }, Qt::QueuedConnection);
        });
        sink_->start(buffer_.get());
    }

    void stop() override
    {
        finished_ = nullptr;
        release();
    }

private:
    void ended(QAudioSink* sink)
    {
        // A queued call can arrive after stop() or a newer play(); it must not end the sound that
        // has taken over.
        if (sink != sink_.get())
            return;
        // Taken out and the sink released before the call, because the callback may start another
        // sound, which sets finished_ and sink_ anew.
        std::function<void()> done = std::move(finished_);
        finished_ = nullptr;
        release();
        if (done)
            done();
    }
    void release()
    {
        if (!sink_)
            return;
        // Emptying sink_ first makes calls to ended() already queued for this sink fail their
        // check.
        std::unique_ptr<QAudioSink> sink = std::move(sink_);
        sink->disconnect();
        sink->stop();
        // Deleted from the event loop: this may run inside the sink's own signal.
        sink.release()->deleteLater();
        // Only after the sink has stopped, as it reads from this buffer.
        buffer_.reset();
    }

    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> buffer_;
    QByteArray bytes_;
    std::function<void()> finished_;
};

} // namespace

namespace rpx {

std::unique_ptr<SoundDevice> MakeSoundDevice()
{
    return std::make_unique<QtSoundDevice>();
}

} // namespace rpx
