/*
 * Plays 16-bit mono samples on the default output device, with a sink that pulls them from a
 * buffer in memory. A playback ends in finish(), called directly by stop() or queued when the sink
 * goes idle or stops; a set sink_ marks one in progress. Starting a new sound ends the one before
 * it.
 */
#include "audiooutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace rpx {

QString NoAudioOutput::reason() const
{
    return QStringLiteral("No audio output device: the preview cannot play here.");
}

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput()
{
    if (sink_)
        sink_->stop();
}

bool QtAudioOutput::available() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString QtAudioOutput::reason() const
{
    return available() ? QString()
                       : QStringLiteral("No audio output device: the preview cannot play here.");
}

void QtAudioOutput::play(const std::vector<std::int16_t>& samples, int sampleRate)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The samples are copied because the sink reads them after play() has returned, when the
    // caller's vector may be gone.
    bytes_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                        static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
    buffer_ = std::make_unique<QBuffer>(&bytes_);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    // The call is queued because finish() destroys the sink, which is still emitting this signal.
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Idle: everything was played; Stopped with an error: the device went away.
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            QMetaObject::invokeMethod(this, &QtAudioOutput::finish, Qt::QueuedConnection);
    });
    sink_->start(buffer_.get());
}

void QtAudioOutput::stop()
{
    if (!sink_)
        return;
    finish();
}

void QtAudioOutput::finish()
{
    if (!sink_)
        return;
    // Emptying sink_ first makes a second finish() return early, so stopped() is emitted once per
    // playback, and a slot may start the next sound. Disconnecting keeps the stop below from
    // queuing another finish().
    std::unique_ptr<QAudioSink> sink = std::move(sink_);
    sink->disconnect(this);
    sink->stop();
    buffer_.reset();
    emit stopped();
}

} // namespace rpx
