#pragma once

#include <QString>
#include <QTextDocument>

namespace rpx {

// A tooltip that shows text exactly as it is: Qt takes a tooltip that looks like markup for
// rich text, so text from a file, a record, a path or the system that does (it may hold "<h1>"
// or "<font>") is escaped, its line breaks kept; other text stays as it is.
inline QString PlainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace rpx
