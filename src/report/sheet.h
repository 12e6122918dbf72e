#pragma once

#include "config/configuration.h"

#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace rpx {

struct SpokenLengths;

// The settings sheet: everything `rpx410 show` prints, with what it shows (source: the file's
// name as SourceText gives it, "unsaved changes to ..." included), the date and
// lines for notes, laid out to sit in a repeater site's logbook (one page, two at most). Needs
// a QGuiApplication. With lengths, each voice message's length and the identification's.

// The sheet as a document, for printing or writing as PDF.
void BuildSettingsSheet(QTextDocument& document, const Entries& data, const QString& source,
                        const SpokenLengths* lengths = nullptr);
// Prints the sheet on a printer or a PDF writer.
void PrintSettingsSheet(QPagedPaintDevice& device, const Entries& data, const QString& source,
                        const SpokenLengths* lengths = nullptr);
// The sheet as the bytes of a PDF document.
QByteArray SettingsSheetPdf(const Entries& data, const QString& source,
                            const SpokenLengths* lengths = nullptr);
// Writes the sheet as a PDF file, whole or not at all (an existing file stays as it was after
// a failure); false (with the reason) when the file cannot be written.
bool WriteSettingsSheetPdf(const QString& path, const Entries& data, const QString& source,
                           QString* error = nullptr, const SpokenLengths* lengths = nullptr);

} // namespace rpx
