/*
 * Turns messages and status texts into flushed lines on an optional stream and answers questions
 * at once, without waiting for input. messageWithDetails() goes through message() first, then
 * writes the details to a second stream. The texts pass through TerminalSafe on their way out,
 * while the stored copies stay as they were given.
 */
#include "textscreen.h"

#include "base/diskfile.h"

#include <QTextStream>

namespace rpx {

MsgAnswer TextScreen::message(const QString& text, const QString&, MsgIcon, MsgButtons buttons)
{
    lastMessage_ = text;
    if (out_) {
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            *out_ << TerminalSafe(line) << '\n';
        out_->flush();
    }
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoSafeNo:
        return MsgAnswer::No;
    // These sets get Cancel, so RecoverDiscard reports neither of its two choices.
    case MsgButtons::YesNoCancel:
    case MsgButtons::RecoverDiscard:
    case MsgButtons::SaveDiscardCancel:
    case MsgButtons::DiscardCancel:
        return MsgAnswer::Cancel;
    }
    return MsgAnswer::Ok;
}

void TextScreen::messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                                    const QString& details)
{
    message(text, title, icon, MsgButtons::Ok);
    if (details_ && !details.isEmpty()) {
        *details_ << TerminalSafe(details) << '\n';
        details_->flush();
    }
}

void TextScreen::setStatusText(const QString& text)
{
    status_ = text;
    // An empty text clears status_ without printing a blank line.
    if (out_ && !text.isEmpty()) {
        *out_ << TerminalSafe(text) << '\n';
        out_->flush();
    }
}

} // namespace rpx
