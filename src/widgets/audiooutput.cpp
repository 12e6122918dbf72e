#include "audiooutput.h"

#include "widgets/devicemodule.h"

namespace rpx {

QString NoAudioOutput::reason() const
{
    return QStringLiteral("No audio output device: the preview cannot play here.");
}

ModuleAudioOutput::ModuleAudioOutput() = default;

ModuleAudioOutput::~ModuleAudioOutput() = default;

bool ModuleAudioOutput::available() const
{
    if (device_)
        return device_->available();
    return problem_.isEmpty() && DeviceModuleMissing().isEmpty();
}

QString ModuleAudioOutput::reason() const
{
    if (device_)
        return device_->reason();
    return problem_.isEmpty() ? DeviceModuleMissing() : problem_;
}

void ModuleAudioOutput::play(const std::vector<std::int16_t>& samples, int sampleRate)
{
    stop();
    if (!device_) {
        if (DeviceModule* module = LoadDeviceModule(&problem_))
            device_ = module->createSoundDevice();
    }
    if (!device_ || !device_->available()) {
        emit stopped(); // the windows ask again, and now learn why nothing plays
        return;
    }
    playing_ = true;
    device_->play(samples, sampleRate, [this] {
        playing_ = false;
        emit stopped();
    });
}

void ModuleAudioOutput::stop()
{
    if (!playing_)
        return;
    playing_ = false;
    device_->stop();
    emit stopped();
}

} // namespace rpx
