/*
 * Carries out the owner's commands on the configuration held by document_, which each command
 * reads afresh when it is called. The check, the printed sheet and the PDF share the same spoken
 * lengths, and both comparisons end in the same report. An upload takes two calls: StartUpload
 * does not check anything itself, so the caller asks ConfirmUpload first. Its work then runs on
 * the line's thread with copied values, and its result comes back through shared objects. A window
 * hook that is not set makes its step drop out quietly.
 */
#include "ownertools.h"

#include "app/historydialog.h"
#include "app/reportdialog.h"
#include "base/diskfile.h"
#include "config/configfile.h"
#include "config/editorsettings.h"
#include "document/document.h"
#include "report/describe.h"
#include "report/sheet.h"
#include "upload/uploadlink.h"
#include "upload/wire.h"
#include "widgets/devicemodule.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextDocument>
#include <QTreeWidget>

namespace rpx {

// The document, settings and services are held by reference and must outlive this object. Until
// setUploadLink is called the link and the wire are null, and StartUpload returns false.
OwnerTools::OwnerTools(Document& document, EditorSettings& settings, UiServices& ui,
                       QWidget* window)
    : document_(document), settings_(settings), ui_(ui), window_(window)
{
}

QList<Finding> OwnerTools::CheckCurrent() const
{
    CheckOptions options;
    options.idTimerLimitSeconds = settings_.IdTimerLimitSeconds;
    options.fileLines = document_.fileLines();
    const std::optional<SpokenLengths> lengths = Lengths();
    // The options hold only a pointer into the local above, so lengths must stay in scope until
    // CheckConfiguration returns. Null means that no lengths are known.
    options.lengths = lengths ? &*lengths : nullptr;
    return CheckConfiguration(document_.config().ControllerData, options);
}

std::optional<SpokenLengths> OwnerTools::Lengths() const
{
    // Without a function from setSpokenLengths there are no lengths at all, which callers pass on
    // as a null pointer rather than as zero lengths.
    if (!spokenLengths_)
        return std::nullopt;
    return spokenLengths_(document_.config().ControllerData);
}

void OwnerTools::CheckConfigurationNow()
{
    ReportDialog report(QStringLiteral("RPX-410 Configuration Check"), window_);
    report.showFindings(CheckCurrent());
    report.exec();
    // Opened only after exec has returned, so the report is no longer running when the chosen
    // window appears.
    if (openWindow && !report.chosenWindow().isEmpty())
        openWindow(report.chosenWindow());
}

bool OwnerTools::ConfirmUpload()
{
    const QList<Finding> findings = CheckCurrent();
    // With no findings the upload goes ahead without a dialog.
    if (findings.isEmpty())
        return true;
    ReportDialog report(QStringLiteral("RPX-410 Configuration Check"), window_);
    report.showFindings(findings);
    report.askToUpload(HasError(findings));
    // Only an accepted report lets the upload start; closing it in another way counts as Cancel.
    // The answer is taken before a chosen window is opened below.
    const bool go = report.exec() == QDialog::Accepted;
    if (openWindow && !report.chosenWindow().isEmpty())
        openWindow(report.chosenWindow());
    return go;
}

bool OwnerTools::StartUpload(std::function<void()> ended)
{
    // The pointers are tested before busy() is called on the wire.
    if (!link_ || !wire_ || wire_->busy())
        return false;
    // What the record says of the configuration, as it is when the upload starts (nothing can
    // change it while the upload runs).
    const Entries entries = document_.config().ControllerData;
    // These values are copied here, on the window's thread, because the record keeper runs on the
    // line's thread and must not reach into document_ or this object.
    const QString file = document_.nameMadeUp() ? QString() : document_.fileName();
    const bool unsaved = document_.hasChanges();
    const QString folder = historyFolder_;
    auto kept = std::make_shared<HistoryWrite>();
    // Starts as true so that an upload whose keeper is never called is not reported as a record
    // that could not be kept.
    kept->ok = true;
    // Written on the wire's thread at the outcome, before anything is shown: the owner can
    // show what happened at the site, whatever becomes of the editor afterwards.
    link_->setRecordKeeper([file, unsaved, folder, kept](const UploadRecord& seen) {
        UploadRecord record = seen;
        record.file = file;
        record.unsaved = unsaved;
        *kept = WriteUploadRecord(record, folder);
    });
    const PortDevices devices = devicesNow_ ? devicesNow_() : PortDevices{};
    UploadLink* link = link_;
    // How it ended, taken on the line's thread as the work ends and read here only in done.
    struct Outcome {
        UploadOutcome outcome = UploadOutcome::Busy;
        LinkMessage message;
    };
    // Shared by the work and the done function, since both run after this function's own locals
    // may be gone.
    auto result = std::make_shared<Outcome>();
    return wire_->run(
        LineWork::Upload,
        [link, entries, devices, result] {
            result->outcome = link->UploadConfiguration(entries, devices);
            // Asked for right after the upload, still on the line's thread, so that it belongs to
            // this outcome.
            result->message = link->OutcomeMessage();
        },
        [this, link, kept, result, ended = std::move(ended)] {
            // The keeper holds this upload's file name and unsaved mark, so it is removed before
            // ended can lead to anything else.
            link->setRecordKeeper({});
            if (ended)
                ended();
            // Tested after ended, which therefore runs even when the session is ending; only the
            // messages are left out.
            if (quiet_)
                return; // the session ends: the record is all that is kept
            TellOwner(ui_, result->message);
            // A failure has been told; a record that cannot be kept is not
            // told again.
            if (result->outcome == UploadOutcome::Completed && !kept->ok)
                ui_.message(QStringLiteral("The upload completed, but its record could "
                                           "not be kept in the upload history:\r\n%1")
                                .arg(kept->error),
                            QStringLiteral("RPX-410 Repeater Controller Editor"),
                            MsgIcon::Exclamation);
        });
}

void OwnerTools::ShowComparison(const Entries& before, const QString& heading, QWidget* parent)
{
    ReportDialog report(QStringLiteral("RPX-410 Compare"), parent);
    report.showDifferences(CompareFields(before, document_.config().ControllerData),
                           QStringLiteral("The configurations are the same."));
    report.headWith(heading);
    report.exec();
}

void OwnerTools::CompareWithFile()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.filter = kConfigFileFilter;
    request.title = QStringLiteral("Compare With File");
    // An unset hook and a cancelled dialog look the same here: no file, and nothing more happens.
    const std::optional<QString> chosen = chooseFile ? chooseFile(request) : std::nullopt;
    if (!chosen)
        return;
    Entries other;
    const FileResult result = ReadConfigFile(*chosen, other);
    if (!result.ok) {
        ui_.message(QStringLiteral("RPX-410 File Open Error!\r\n ") + result.reason,
                    QStringLiteral("RPX-410 File Open"), MsgIcon::Critical);
        return;
    }
    ShowComparison(other, QStringLiteral("From %1 to the configuration being edited:").arg(*chosen),
                   window_);
}

void OwnerTools::ShowUploadHistory()
{
    const UploadHistory history = ReadUploadHistory(historyFolder_);
    const QList<UploadRecord>& records = history.records;
    HistoryDialog dialog(window_);
    dialog.showRecords(history);
    if (wire_) {
        dialog.setOpenAllowed(!wire_->busy());
        // The dialog is the connection's context, so the connection goes when the dialog does and
        // the captured reference is not used after that. The line above sets the starting state,
        // as the signal tells only of later changes.
        QObject::connect(wire_, &Wire::busyChanged, &dialog,
                         [&dialog](bool busy) { dialog.setOpenAllowed(!busy); });
    }
    // What the controller received, which is not always what the file said (a timer too long
    // for its bytes, uploaded anyway); never a failed attempt's, which it does not hold.
    auto received = [&records](int n) -> std::optional<Entries> {
        // With three records only 0 to 2 pass; -1 or 3 gives nothing, as does a failed upload.
        if (n < 0 || n >= records.size() || records[n].failed)
            return std::nullopt;
        return ReceivedEntries(records[n].entries, records[n].image);
    };
    // A comparison opens over the list, which stays for the next record.
    dialog.compare = [&](int n) {
        const std::optional<Entries> entries = received(n);
        if (!entries)
            return;
        const QString time =
            records[n].time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // The history dialog is the parent here, not the main window, so the comparison lies over
        // the list.
        ShowComparison(
            *entries,
            QStringLiteral("From the upload of %1 to the configuration being edited:").arg(time),
            &dialog);
    };
    dialog.exec();
    const int n = dialog.chosenRecord();
    if (dialog.choice() != HistoryDialog::Choice::Open || !openRecord)
        return;
    // The record goes through the same test again, so a failed one is not opened even if it was
    // chosen.
    if (const std::optional<Entries> entries = received(n))
        openRecord(*entries, records[n].time);
}

QString OwnerTools::SheetFileName() const
{
    return SourceText(document_.nameMadeUp() ? QString() : document_.fileName(),
                      document_.hasChanges());
}

QString OwnerTools::SheetPdfName() const
{
    // Only the last suffix is replaced: site.v2.410 is offered as site.v2.pdf. A name without a
    // folder is taken from the current directory.
    const QFileInfo file(document_.fileName());
    return QDir(file.absolutePath()).filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

void OwnerTools::PrintSheet()
{
    // Printing comes from the sound and printing module, loaded now, at its first use.
    QString why;
    DeviceModule* module = LoadDeviceModule(&why);
    if (!module) {
        ui_.message(why, QStringLiteral("Print Settings Sheet"), MsgIcon::Critical);
        return;
    }
    // The module can be loaded and still be unable to print; its reason is then shown and no sheet
    // is built.
    if (const QString none = module->cannotPrint(); !none.isEmpty()) {
        ui_.message(none, QStringLiteral("Print Settings Sheet"), MsgIcon::Exclamation);
        return;
    }
    QTextDocument document;
    const std::optional<SpokenLengths> lengths = Lengths();
    BuildSettingsSheet(document, document_.config().ControllerData, SheetFileName(),
                       lengths ? &*lengths : nullptr);
    const QString where = module->printDocument(document, QStringLiteral("Print Settings Sheet"),
                                                SheetPdfName(), window_);
    // An empty answer names no place the sheet went to, so nothing is said.
    if (!where.isEmpty() && tell)
        tell(QStringLiteral("The settings sheet was printed to %1.").arg(where));
}

void OwnerTools::ExportSheetPdf()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filter = QStringLiteral("PDF Document|*.pdf");
    request.confirmOverwrite = true;
    request.title = QStringLiteral("Export Settings Sheet as PDF");
    const QFileInfo offered(SheetPdfName());
    request.startFolder = offered.absolutePath();
    request.suggestedName = offered.fileName();
    const std::optional<QString> chosen = chooseFile ? chooseFile(request) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // "site" becomes "site.pdf" and "site.410" becomes "site.410.pdf", while "site.PDF" stays as
    // it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString problem;
    const std::optional<SpokenLengths> lengths = Lengths();
    if (!WriteSettingsSheetPdf(path, document_.config().ControllerData, SheetFileName(), &problem,
                               lengths ? &*lengths : nullptr)) {
        ui_.message(QStringLiteral("The settings sheet %1 could not be written.\r\n%2")
                        .arg(ShownPath(path), problem),
                    QStringLiteral("RPX-410 Settings Sheet"), MsgIcon::Critical);
        return;
    }
    if (tell)
        tell(QStringLiteral("The settings sheet was saved as %1.").arg(ShownPath(path)));
}

} // namespace rpx
