#include "recoveryquestion.h"

#include "base/diskfile.h"
#include "base/uiservices.h"
#include "document/document.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace rpx {

namespace {

// "21:34:13": the time of day in the user's way, to the second, without the time zone.
QString TimeOfDay(const QDateTime& time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return QLocale().toString(time.time(), format.trimmed());
}

} // namespace

bool AskToRecover(Document& document, UiServices& ui, const QString& unlockNumber)
{
    // Oldest first; each copy is held by this run while it is asked about, so that an editor
    // started at the same time does not offer it too.
    std::vector<RecoveryCopy::Left> left = document.recovery().takeLeftCopies();
    for (RecoveryCopy::Left& copy : left) {
        const RecoveryCopy::Found& found = copy.found;
        if (!found.usable) {
            const QString aside = RecoveryCopy::SetAside(found.path);
            ui.message(QStringLiteral("The recovery copy %1 is not used: %2.%3")
                           .arg(ShownPath(found.path), found.problem,
                                aside.isEmpty()
                                    ? QString()
                                    : QStringLiteral("\r\nIt is kept as %1.").arg(ShownPath(aside))),
                       QStringLiteral("RPX-410 Recovery"), MsgIcon::Exclamation);
            continue;
        }
        const QString name = QFileInfo(found.file).fileName();
        const QString what =
            found.origin == RecoveryCopy::Origin::File
                ? name
                : found.origin == RecoveryCopy::Origin::Defaults
                      ? QStringLiteral("a configuration from the defaults (%1)").arg(name)
                      : QStringLiteral("an upload record opened as %1").arg(name);
        const QDateTime time = found.time.toLocalTime();
        QString text =
            found.behind
                ? QStringLiteral("The editor ended with unsaved changes to %1. The last changes, "
                                 "after %2, could not be kept. Recover the changes up to then?")
                      .arg(what, TimeOfDay(time))
                : QStringLiteral("The editor ended on %1 with unsaved changes to %2. Recover them?")
                      .arg(QLocale().toString(time, QLocale::ShortFormat), what);
        if (found.origin == RecoveryCopy::Origin::File && !PathExists(found.file))
            text += QStringLiteral("\r\n%1 is no longer where it was; Save writes it there again.")
                        .arg(ShownPath(found.file));
        switch (ui.message(text, QStringLiteral("RPX-410 Recovery"), MsgIcon::Question,
                           MsgButtons::RecoverDiscard)) {
        case MsgAnswer::Yes:
            // The changes come back as unsaved changes to what they belonged to.
            document.recover(copy, unlockNumber);
            return true;
        case MsgAnswer::No:
            RecoveryCopy::Discard(copy); // the owner's choice: nothing to recover any more
            continue;
        default:
            return false; // neither: this copy and those after it stay for the next start
        }
    }
    return false;
}

} // namespace rpx
