// The sound output of a build without QtMultimedia: there is none, and it says so.
#include "devices/sounddevice.h"

namespace rpx {

namespace {

class NoSoundDevice : public SoundDevice {
public:
    bool available() const override { return false; }
    QString reason() const override
    {
        return QStringLiteral("This build of the program has no sound output: the preview "
                              "cannot play.");
    }
    void play(const std::vector<std::int16_t>&, int, std::function<void()> finished) override
    {
        if (finished)
            finished();
    }
    void stop() override {}
};

} // namespace

std::unique_ptr<SoundDevice> MakeSoundDevice()
{
    return std::make_unique<NoSoundDevice>();
}

} // namespace rpx
