#pragma once

#include "config/configuration.h"
#include "report/spokenlength.h"

#include <QList>
#include <QString>

namespace rpx {

// The checks of a configuration that the editor and `rpx410 check` share.

struct Finding {
    enum class Level {
        Error,   // the controller will not get what the window shows
        Warning, // legal, but probably not meant
        Note,    // worth knowing, nothing wrong (lines the file has past the configuration)
    };
    Level level = Level::Error;
    const Field* field = nullptr; // nullptr: the file as a whole
    QString text;                 // a sentence a repeater owner understands

    // "error" or "warning".
    [[nodiscard]] QString levelText() const;
    // The field's caption as its window shows it, or "File".
    [[nodiscard]] QString fieldCaption() const;
};

struct CheckOptions {
    // The longest identification interval that passes without a warning, in seconds (most
    // licences ask for an identification at least every 10 minutes). Setting
    // "IdTimerLimitSeconds".
    int idTimerLimitSeconds = 600;
    // Lines the configuration's file had, or -1 when it did not come from a file as it is.
    int fileLines = -1;
    // How long the messages take to say (the voice preview's lengths): with them, the checks
    // warn of an identification longer than 30 s and a beacon message longer than the beacon
    // timer. None: those checks are left out.
    const SpokenLengths* lengths = nullptr;
};

// Every finding, errors and warnings, in the order of the fields. The factory defaults have
// none.
QList<Finding> CheckConfiguration(const Entries& data, const CheckOptions& options = {});
[[nodiscard]] bool HasError(const QList<Finding>& findings);

} // namespace rpx
