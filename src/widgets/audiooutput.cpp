#include "audiooutput.h"

#include "widgets/devicemodule.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <mmsystem.h>
#endif

namespace rpx {

QString NoAudioOutput::reason() const
{
    return QStringLiteral("No audio output device: the preview cannot play here.");
}

ModuleAudioOutput::ModuleAudioOutput(QString moduleFile) : moduleFile_(std::move(moduleFile)) {}

ModuleAudioOutput::~ModuleAudioOutput() = default;

QString ModuleAudioOutput::missing() const
{
    // A module named by its file says what is wrong with it when it is loaded.
    if (moduleFile_.isEmpty()) {
        if (QString why = DeviceModuleMissing(); !why.isEmpty())
            return why;
    }
#ifdef Q_OS_WIN
    // Asking the system is cheap here (the module would ask the same), so Play is disabled
    // from the start on a machine without a wave output device.
    if (waveOutGetNumDevs() == 0)
        return NoAudioOutput().reason();
#endif
    return {};
}

bool ModuleAudioOutput::available() const
{
    if (device_)
        return device_->available();
    return problem_.isEmpty() && missing().isEmpty();
}

QString ModuleAudioOutput::reason() const
{
    if (device_)
        return device_->reason();
    return problem_.isEmpty() ? missing() : problem_;
}

void ModuleAudioOutput::play(const std::vector<std::int16_t>& samples, int sampleRate)
{
    stop();
    if (!device_) {
        DeviceModule* module = moduleFile_.isEmpty() ? LoadDeviceModule(&problem_)
                                                     : LoadDeviceModuleFrom(moduleFile_, &problem_);
        if (module)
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
