// The sound and printing module: the program's only code that uses QtMultimedia and
// QtPrintSupport, loaded when a preview first plays or a sheet is first printed. The sound
// output is sound_winmm.cpp on Windows, sound_multimedia.cpp where the build has QtMultimedia,
// else sound_none.cpp.
#include "widgets/devicemodule.h"

#include "devices/sounddevice.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

class QtDeviceModule : public rpx::DeviceModule {
public:
    std::unique_ptr<rpx::SoundDevice> createSoundDevice() override
    {
        return rpx::MakeSoundDevice();
    }
    QString cannotPrint() override
    {
#ifdef Q_OS_WIN
        // Windows' dialog offers only the printers installed (Qt's own dialog elsewhere can
        // always print to a PDF file).
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            return QStringLiteral("No printer is installed on this computer. Add one in "
                                  "Windows' settings (Printers & scanners), or save the settings "
                                  "sheet as a PDF with File, Export Settings Sheet as PDF.");
#endif
        return {};
    }
    QString printDocument(QTextDocument& document, const QString& title, const QString& pdf,
                          QWidget* parent) override
    {
        QPrinter printer;
        // The job's name, and the name a print to a file is offered under (the dialog takes
        // it from the document's name) ...
        printer.setDocName(QFileInfo(pdf).fileName());
        // ... and, where printing goes to a file anyway (no printer), in the configuration's
        // folder.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            printer.setOutputFileName(pdf);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        document.print(&printer);
        if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty())
            return QStringLiteral("the file %1")
                .arg(QDir::toNativeSeparators(printer.outputFileName()));
        return QStringLiteral("the printer %1").arg(printer.printerName());
    }
};

} // namespace

extern "C" Q_DECL_EXPORT rpx::DeviceModule* rpx410_device_module()
{
    static QtDeviceModule module;
    return &module;
}
