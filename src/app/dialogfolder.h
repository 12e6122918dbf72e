#pragma once

#include "base/uiservices.h"

#include <QString>

namespace rpx {

// Where the file dialogs open: the folder last browsed (and where a new configuration's made-up
// name goes), never one of the system's own folders.
struct DialogFolder {
    QString folder; // where the next file dialog opens

    // A configuration file dialog that opens in the folder (Save asks before it overwrites).
    [[nodiscard]] FileDialogRequest request(FileDialogRequest::Kind kind) const;
    // The folder of a file chosen becomes the folder of the next dialog.
    void remember(const QString& chosen);
    // The folder a file dialog may start in: folder itself, the user's documents folder in
    // place of a system folder (/proc, /sys, /dev), or otherwise when folder is none.
    static QString Browsable(const QString& folder, const QString& otherwise);
};

} // namespace rpx
