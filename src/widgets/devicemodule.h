#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <QString>
#include <vector>

class QTextDocument;
class QWidget;

namespace rpx {

// Sound and printing come from a small module of the program's own, loaded the first time a
// preview plays or a sheet is printed, so that the large libraries behind them (QtMultimedia
// with the sound server's client and its codecs; QtPrintSupport with CUPS) are never loaded by
// a user who does neither. The interfaces are plain C++: no Qt signal crosses the module's
// boundary.

// The sound output of the previews.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // False when the system has no audio output; reason() says so.
    [[nodiscard]] virtual bool available() const = 0;
    [[nodiscard]] virtual QString reason() const = 0;
    // Plays 16-bit mono samples from the event loop and returns at once; finished is called
    // from the event loop when the sound ends by itself or the device goes away (not after
    // stop()).
    virtual void play(const std::vector<std::int16_t>& samples, int sampleRate,
                      std::function<void()> finished) = 0;
    virtual void stop() = 0;
};

class DeviceModule {
public:
    virtual ~DeviceModule() = default;
    [[nodiscard]] virtual std::unique_ptr<SoundDevice> createSoundDevice() = 0;
    // Why nothing can be printed on this machine (a Windows without any printer, whose print
    // dialog would close at once as if cancelled), or empty.
    [[nodiscard]] virtual QString cannotPrint() = 0;
    // The system's print dialog (titled title), then document printed on the printer chosen.
    // pdf: the file a print to a file is offered ("/srv/site.pdf" for /srv/site.410). Where it
    // went, in words ("the printer Office", "the file /srv/site.pdf"); empty when the user
    // cancelled.
    virtual QString printDocument(QTextDocument& document, const QString& title, const QString& pdf,
                                  QWidget* parent) = 0;
};

// The module's file, where the program looks for it (next to the program, or in its library
// folder); empty when it is not there. Looks only: nothing is loaded.
QString DeviceModuleFile();
// Why the module cannot be used ("... is not installed"), or empty when its file is there.
QString DeviceModuleMissing();
// Loads the module the first time it is asked for and keeps it; nullptr with the reason in
// *why when it cannot be loaded.
DeviceModule* LoadDeviceModule(QString* why = nullptr);
// Loads the module from file, every time it is asked; nullptr with the reason in *why.
DeviceModule* LoadDeviceModuleFrom(const QString& file, QString* why = nullptr);

} // namespace rpx

// The module's one entry point.
extern "C" rpx::DeviceModule* rpx410_device_module();
using Rpx410DeviceModuleEntry = rpx::DeviceModule* (*)();
