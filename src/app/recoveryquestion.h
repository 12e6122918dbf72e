#pragma once

#include <QString>

namespace rpx {

class Document;
class UiServices;

// At start, when the last run ended with unsaved changes: "The editor ended on <date time>
// with unsaved changes to site.410. Recover them?" Recover (the default) brings them back into
// the document, Discard deletes the copy, neither leaves it for the next start. A copy that
// cannot be used is named once (and set aside when it is the user's own). True when the
// changes were recovered.
bool AskToRecover(Document& document, UiServices& ui, const QString& unlockNumber);

} // namespace rpx
