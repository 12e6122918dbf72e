// The sound and printing module: the program's only code that uses QtMultimedia and
// QtPrintSupport, loaded when a preview first plays or a sheet is first printed. The sound
// output is sound_winmm.cpp on Windows, sound_multimedia.cpp where the build has QtMultimedia,
// else sound_none.cpp.
#include "devices/sounddevice.h"
#include "widgets/devicemodule.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

class QtDeviceModule : public rpx::DeviceModule {
public:
    std::unique_ptr<rpx::SoundDevice> createSoundDevice() override
    {
        return rpx::MakeSoundDevice();
    }
    bool printDocument(QTextDocument& document, const QString& title, QWidget* parent) override
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        document.print(&printer);
        return true;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT rpx::DeviceModule* rpx410_device_module()
{
    static QtDeviceModule module;
    return &module;
}
