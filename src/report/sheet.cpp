/*
 * Turns a configuration into a printable settings sheet: HTML text first, then a QTextDocument,
 * then a print or PDF bytes, then a file on disk. Each public function builds on the one before
 * it, so a change in the HTML reaches printer and PDF alike. The content follows the lines that
 * Describe gives, in their order, except that the zone grid and the length column are worked out
 * here from the entries and the spoken lengths. No state is kept between calls. A null lengths
 * leaves out the length column, the identification row and the footnote.
 */
#include "sheet.h"

#include "base/diskfile.h"
#include "config/values.h"
#include "report/describe.h"

#include <QBuffer>
#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace rpx {

namespace {

// Text from the configuration must pass through here: an unknown voice code reads "<999?>", which
// would otherwise be taken for a tag and vanish from the sheet.
QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// Builds the page in one pass over the described lines, opening a new heading and table whenever
// the title changes. Lines of one group must therefore stand together, or the group would get a
// second heading.
QString Html(const Entries& data, const QString& source, const SpokenLengths* lengths)
{
    QString html = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 7pt;\">"
                                  "<h2 style=\"margin: 0;\">RPX-410 Settings Sheet</h2>"
                                  "<p style=\"margin: 2px 0 6px 0;\">File: %1<br>Date: %2</p>")
                       .arg(Escape(source.isEmpty() ? QStringLiteral("(not saved)") : source),
                            QDate::currentDate().toString(Qt::ISODate));
    const QList<ShownLine> lines = Describe(data);
    QString group;
    bool open = false;
    // Does nothing while no table is open, so it can run before the first heading and again after
    // the last line.
    auto closeTable = [&] {
        if (open)
            html += QStringLiteral("</table>");
        open = false;
    };
    for (const ShownLine& line : lines) {
        // The pointer is followed as it is, so Describe has to set the field of each line it
        // returns.
        const Field& f = *line.field;
        const QString& value = data[static_cast<std::size_t>(f.entry)];
        if (f.spare && value == QLatin1String(f.defaultValue))
            continue; // the header as it should be, spare entries as they come
        // The header and spare entries come with an empty group, so they get a heading of their
        // own here.
        const QString title = f.spare ? QStringLiteral("Entries no window edits") : line.group;
        if (title != group) {
            closeTable();
            html += QStringLiteral("<h4 style=\"margin: 4px 0 1px 0;\">%1</h4>"
                                   "<table cellspacing=\"0\" cellpadding=\"1\" width=\"100%\">")
                        .arg(Escape(title));
            group = title;
            open = true;
        }
        // The whole grid is drawn at channel 1 of zone 1 and the other zone lines are passed over:
        // with 4 zones of 8 channels, one line yields 32 cells and the other 31 yield nothing.
        if (f.kind == FieldKind::ZonePattern) {
            // The zones side by side: a column per zone, a row per channel.
            if (f.number != 1 || line.channel != 1)
                continue;
            html += QStringLiteral("<tr>");
            for (int z = 1; z <= 4; ++z)
                html += QStringLiteral("<td width=\"25%\"><b>%1</b></td>")
                            .arg(Escape(
                                QString::fromLatin1(FieldOf(FieldKind::ZonePattern, z).caption)));
            html += QStringLiteral("</tr>");
            for (int k = 1; k <= kZoneChannels; ++k) {
                html += QStringLiteral("<tr>");
                for (int z = 1; z <= 4; ++z) {
                    // The state is read from the entries, not from the current line, which speaks
                    // for one channel only.
                    const bool on = ChannelOn(ValueOf(data, FieldKind::ZonePattern, z), k);
                    html += QStringLiteral("<td>%1: %2</td>")
                                .arg(Escape(ChannelName(z, k)),
                                     on ? QStringLiteral("<b>on</b>") : QStringLiteral("off"));
                }
                html += QStringLiteral("</tr>");
            }
            continue;
        }
        if (lengths && f.kind == FieldKind::VoiceMessage) {
            // A third column for the length, so that no line wraps: "~2.9 s", "*" for example
            // values.
            const std::optional<double>& said = lengths->voice[std::size_t(f.number - 1)];
            const bool examples = lengths->examples[std::size_t(f.number - 1)];
            // The three texts go in with a single arg call, so a "%1" inside a label or value is
            // not replaced by a later argument. The length cell stays blank for an empty message
            // and for one whose length is not known.
            html += QStringLiteral("<tr><td width=\"33%\">%1</td><td width=\"57%\"><b>%2</b>"
                                   "</td><td align=\"right\">%3</td></tr>")
                        .arg(Escape(line.label), Escape(line.shown),
                             said && !value.isEmpty()
                                 ? QStringLiteral("~%1 s%2")
                                       .arg(*said, 0, 'f', 1)
                                       .arg(examples ? QStringLiteral("*") : QString())
                                 : QString());
            // Follows the Repeater ID message directly. With a voice ID of 2.9 s and 7.9 s of CW
            // at 20 WPM it ends in "~10.8 s".
            if (f.number == kRepeaterIdMessage && lengths->identification())
                html += QStringLiteral("<tr><td>Identification</td><td>voice ID and CW ID "
                                       "(%1 s at %2 WPM)</td><td align=\"right\">~%3 s</td></tr>")
                            .arg(lengths->cwSeconds, 0, 'f', 1)
                            .arg(lengths->cwWpm)
                            .arg(*lengths->identification(), 0, 'f', 1);
            // The footnote closes the voice rows after message 12. The length of message 1 stands
            // for all: if it is known the star is explained, otherwise the reason is given.
            if (f.number == kVoiceMessageCount)
                html += QStringLiteral(
                            "<tr><td colspan=\"3\">~ as the speech preview says it%1.</td></tr>")
                            .arg(lengths->voice[0] ? QStringLiteral(", * with example values")
                                                   : QStringLiteral(": not known, ") +
                                                         Escape(lengths->unknownReason));
            continue;
        }
        html += QStringLiteral("<tr><td width=\"55%\">%1</td><td><b>%2</b></td></tr>")
                    .arg(Escape(line.label), Escape(line.shown));
    }
    closeTable();
    html += QStringLiteral("<h4 style=\"margin: 8px 0 2px 0;\">Notes</h4>");
    for (int i = 0; i < 3; ++i)
        html += QStringLiteral("<p style=\"margin: 8px 0 0 0;\">"
                               "_____________________________________________________________"
                               "_____________________________________________</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace

void BuildSettingsSheet(QTextDocument& document, const Entries& data, const QString& source,
                        const SpokenLengths* lengths)
{
    document.setDocumentMargin(0);
    document.setHtml(Html(data, source, lengths));
}

void PrintSettingsSheet(QPagedPaintDevice& device, const Entries& data, const QString& source,
                        const SpokenLengths* lengths)
{
    QTextDocument document;
    BuildSettingsSheet(document, data, source, lengths);
    document.print(&device);
}

QByteArray SettingsSheetPdf(const Entries& data, const QString& source,
                            const SpokenLengths* lengths)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Set before printing starts, because a page already begun keeps its layout. The margins
        // run left, top, right, bottom, so A4 at 210 x 297 mm leaves 180 x 277 mm for the sheet.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 10, 15, 10), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("RPX-410 Settings Sheet"));
        writer.setCreator(QStringLiteral("rpx410"));
        PrintSettingsSheet(writer, data, source, lengths);
    } // the writer finishes the document as it ends
    return buffer.data();
}

bool WriteSettingsSheetPdf(const QString& path, const Entries& data, const QString& source,
                           QString* error, const SpokenLengths* lengths)
{
    // Laid out in memory first, so that the file on disk is the old one or the whole new one.
    const QByteArray pdf = SettingsSheetPdf(data, source, lengths);
    // No bytes means the layout failed; returning here leaves the file at path untouched.
    if (pdf.isEmpty()) {
        if (error)
            *error = QStringLiteral("the sheet could not be laid out");
        return false;
    }
    return WriteWholeFile(path, pdf, error);
}

} // namespace rpx
