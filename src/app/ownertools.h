#pragma once

#include "base/uiservices.h"
#include "report/check.h"
#include "report/spokenlength.h"
#include "upload/history.h"
#include "upload/serialport.h"

#include <functional>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

namespace rpx {

class Document;
class UploadLink;
class Wire;
struct EditorSettings;

// What the File dialogs offer: configurations.
inline const QString kConfigFileFilter = QStringLiteral("RPX-410 File(s) *.410)|*.410");

// The owner's tools on the configuration being edited, beside the main window: the check (by
// itself and before an upload), the upload and its record, the comparison with a file or an
// upload record, the upload history, and the settings sheet printed or as a PDF. What belongs
// to the window (a window to open, a file dialog in its folder, a record opened as a new
// configuration) it asks of the window through the hooks below.
class OwnerTools {
public:
    OwnerTools(Document& document, EditorSettings& settings, UiServices& ui, QWidget* window);

    // The link, the wire's thread it runs on, and the devices the port numbers name (asked on
    // the window's thread as each upload starts, and handed to the line as a value).
    void setUploadLink(UploadLink* link, Wire* wire, std::function<PortDevices()> devicesNow)
    {
        link_ = link;
        wire_ = wire;
        devicesNow_ = std::move(devicesNow);
    }
    // The session is ending: an upload that ends from now on shows no message.
    void tellNothingMore() { quiet_ = true; }
    // Where upload records are kept (the program's data folder unless a test says otherwise).
    void setHistoryFolder(const QString& folder) { historyFolder_ = folder; }
    // How long a configuration's messages take to say, for the checks and the sheet.
    void setSpokenLengths(std::function<SpokenLengths(const Entries&)> lengths)
    {
        spokenLengths_ = std::move(lengths);
    }

    // The window's part: opens the window with a toolbar key (a finding double-clicked);
    // shows a file dialog starting in its folder and remembers the folder chosen; opens what
    // an upload sent as a new configuration (after its save question), made at that time.
    std::function<void(const QString& key)> openWindow;
    std::function<std::optional<QString>(const FileDialogRequest& request)> chooseFile;
    std::function<void(const Entries& received, const QDateTime& time)> openRecord;
    // Says where a tool's work went ("The settings sheet was saved as /srv/site.pdf.").
    std::function<void(const QString& text)> tell;

    // The checks of the configuration being edited, with the editor's settings.
    [[nodiscard]] QList<Finding> CheckCurrent() const;
    // "Check Configuration...": the findings; a finding double-clicked opens its window.
    void CheckConfigurationNow();
    // Before an upload: when the check finds anything, the findings with "Upload Anyway" and
    // "Cancel". True when the upload may start.
    bool ConfirmUpload();
    // The upload (after ConfirmUpload) on the wire's thread. Its record is kept in the upload
    // history the moment its outcome is known; then ended runs (the window is itself again)
    // and the owner is told. False when no upload started (the line is in use).
    bool StartUpload(std::function<void()> ended = {});
    // "Compare With File...": the differences from a file to the configuration being edited.
    void CompareWithFile();
    // "Upload History...": the records; compare one or open it as a new configuration.
    void ShowUploadHistory();
    // "Print Settings Sheet..." and "Export Settings Sheet as PDF...".
    void PrintSheet();
    void ExportSheetPdf();

private:
    [[nodiscard]] std::optional<SpokenLengths> Lengths() const; // of the configuration now
    // The differences from before to the configuration being edited, over parent.
    void ShowComparison(const Entries& before, const QString& heading, QWidget* parent);
    // The file's name for the sheet: none for a name made up.
    [[nodiscard]] QString SheetFileName() const;
    // The PDF a sheet is offered as: the configuration's own name in its folder
    // ("/srv/site.pdf" for /srv/site.410).
    [[nodiscard]] QString SheetPdfName() const;

    Document& document_;
    EditorSettings& settings_;
    UiServices& ui_;
    QWidget* window_;
    UploadLink* link_ = nullptr;
    Wire* wire_ = nullptr;
    QString historyFolder_ = UploadHistoryFolder();
    std::function<PortDevices()> devicesNow_;
    bool quiet_ = false;
    std::function<SpokenLengths(const Entries&)> spokenLengths_;
};

} // namespace rpx
