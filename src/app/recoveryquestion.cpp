#include "recoveryquestion.h"

#include "base/uiservices.h"
#include "document/document.h"

#include <QFileInfo>
#include <QLocale>

namespace rpx {

bool AskToRecover(Document& document, UiServices& ui, const QString& unlockNumber)
{
    const RecoveryCopy::Found found = document.recovery().read();
    if (!found.present)
        return false;
    if (!found.usable) {
        const QString aside = document.recovery().setAside();
        ui.message(QStringLiteral("The recovery copy %1 is not used: %2.%3")
                        .arg(document.recovery().path(), found.problem,
                             aside.isEmpty() ? QString()
                                             : QStringLiteral("\r\nIt is kept as %1.").arg(aside)),
                    QStringLiteral("RPX-410 Recovery"), MsgIcon::Exclamation);
        return false;
    }
    const QString name = QFileInfo(found.file).fileName();
    QString what = found.origin == RecoveryCopy::Origin::File
                       ? name
                       : found.origin == RecoveryCopy::Origin::Defaults
                             ? QStringLiteral("a configuration from the defaults (%1)").arg(name)
                             : QStringLiteral("an upload record opened as %1").arg(name);
    QString text = QStringLiteral("The editor ended on %1 with unsaved changes to %2. Recover them?")
                       .arg(QLocale().toString(found.time.toLocalTime(), QLocale::ShortFormat),
                            what);
    if (found.origin == RecoveryCopy::Origin::File && !QFileInfo::exists(found.file))
        text += QStringLiteral("\r\n%1 is no longer where it was; Save writes it there again.")
                    .arg(found.file);
    switch (ui.message(text, QStringLiteral("RPX-410 Recovery"), MsgIcon::Question,
                        MsgButtons::RecoverDiscard)) {
    case MsgAnswer::Yes:
        break;
    case MsgAnswer::No:
        document.closed(); // nothing to recover any more
        return false;
    default:
        return false; // neither: the copy stays for the next start
    }
    // The changes come back as unsaved changes to what they belonged to.
    document.recover(found, unlockNumber);
    return true;
}

} // namespace rpx
