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

namespace {

// "site.410", "a configuration from the defaults (Default.410)".
QString WhatChanged(const RecoveryCopy::Found& found)
{
    const QString name = ShownName(found.file);
    return found.origin == RecoveryCopy::Origin::File ? name
           : found.origin == RecoveryCopy::Origin::Defaults
               ? QStringLiteral("a configuration from the defaults (%1)").arg(name)
               : QStringLiteral("an upload record opened as %1").arg(name);
}

const QString kTitle = QStringLiteral("RPX-410 Recovery");

// More left copies than this are offered as one question: the newest, or all discarded.
constexpr std::size_t kAskedOneByOne = 3;

// The copies that cannot be used, named in one message (the first few by name), each of the
// user's own set aside so that it is named only once.
void NameUnusable(const std::vector<RecoveryCopy::Left>& left, UiServices& ui)
{
    QStringList lines;
    int count = 0;
    for (const RecoveryCopy::Left& copy : left) {
        if (copy.found.usable)
            continue;
        ++count;
        const QString aside = copy.found.lockRefused
                                  ? QString() // the copy itself may be sound: left for later
                                  : RecoveryCopy::SetAside(copy.found.path);
        if (count > 5)
            continue;
        lines << QStringLiteral("The recovery copy %1 is not used: %2.%3")
                     .arg(ShownPath(copy.found.path), copy.found.problem,
                          aside.isEmpty()
                              ? QString()
                              : QStringLiteral("\r\nIt is kept as %1.").arg(ShownPath(aside)));
    }
    if (count == 0)
        return;
    if (count > 5)
        lines << QStringLiteral("%1 more recovery copies are not used for the same kinds of "
                                "reasons.")
                     .arg(count - 5);
    ui.message(lines.join(QStringLiteral("\r\n")), kTitle, MsgIcon::Exclamation);
}

} // namespace

bool AskToRecover(Document& document, UiServices& ui, const QString& unlockNumber)
{
    // Oldest first; each copy is held by this run while it is asked about, so that an editor
    // started at the same time does not offer it too, and one at a time, however many there are.
    std::vector<RecoveryCopy::Left> left = document.recovery().takeLeftCopies();
    NameUnusable(left, ui);
    std::erase_if(left, [](const RecoveryCopy::Left& copy) { return !copy.found.usable; });
    auto held = [](RecoveryCopy::Left& copy) {
        const RecoveryCopy::HoldResult result = RecoveryCopy::Hold(copy);
        return result == RecoveryCopy::HoldResult::Held ||
               result == RecoveryCopy::HoldResult::WithoutLock;
    };
    if (left.size() > kAskedOneByOne) {
        // Many runs ended without a clean exit: one question, about the newest.
        RecoveryCopy::Left& newest = left.back();
        if (!held(newest))
            return false;
        const RecoveryCopy::Found& found = newest.found;
        const QString text =
            QStringLiteral("Editors that ended without saving left %1 sets of unsaved changes. "
                           "The newest, from %2, are changes to %3. Recover them?\r\n"
                           "Discard removes all %1 sets; closing this question keeps them "
                           "for the next start.")
                .arg(left.size())
                .arg(QLocale().toString(found.time.toLocalTime(), QLocale::ShortFormat),
                     WhatChanged(found));
        switch (ui.message(text, kTitle, MsgIcon::Question, MsgButtons::RecoverDiscard)) {
        case MsgAnswer::Yes:
            document.recover(newest, unlockNumber); // the others stay for the next start
            return true;
        case MsgAnswer::No:
            for (RecoveryCopy::Left& copy : left) {
                if (held(copy))
                    RecoveryCopy::Discard(copy);
            }
            return false;
        default:
            return false;
        }
    }
    for (RecoveryCopy::Left& copy : left) {
        if (!held(copy))
            continue; // another editor offers it now
        const RecoveryCopy::Found& found = copy.found;
        const QString what = WhatChanged(found);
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
        switch (ui.message(text, kTitle, MsgIcon::Question, MsgButtons::RecoverDiscard)) {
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
