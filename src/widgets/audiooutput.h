#pragma once

#include <cstdint>
#include <memory>
#include <QObject>
#include <QString>
#include <vector>

namespace rpx {

class SoundDevice;

// Where the sound previews play. The windows ask whether there is a device at all: without one
// (a server, CI) the Play buttons are disabled and say why, never an error box.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    // False when there is no audio output device; reason() says so.
    [[nodiscard]] virtual bool available() const = 0;
    [[nodiscard]] virtual QString reason() const = 0;
    // Plays 16-bit mono samples from the event loop; returns at once. A sound already playing
    // is stopped first.
    virtual void play(const std::vector<std::int16_t>& samples, int sampleRate) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool playing() const = 0;

signals:
    // The sound ended, by itself or by stop().
    void stopped();
};

// No device: nothing plays.
class NoAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    bool available() const override { return false; }
    QString reason() const override;
    void play(const std::vector<std::int16_t>&, int) override {}
    void stop() override {}
    bool playing() const override { return false; }
};

// The system's default audio output, from the program's sound and printing module, loaded
// the first time something plays. Until then it is taken to be there when the module's file
// is (on Windows, when the system also has a wave output device); once loaded, the module
// tells whether there is an output device.
class ModuleAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    // moduleFile: the module to load; empty for the program's own (DeviceModuleFile()).
    explicit ModuleAudioOutput(QString moduleFile = {});
    ~ModuleAudioOutput() override;
    bool available() const override;
    QString reason() const override;
    void play(const std::vector<std::int16_t>& samples, int sampleRate) override;
    void stop() override;
    bool playing() const override { return playing_; }

private:
    [[nodiscard]] QString missing() const;
    QString moduleFile_;
    std::unique_ptr<SoundDevice> device_;
    QString problem_; // why the module could not be loaded
    bool playing_ = false;
};

} // namespace rpx
