#pragma once

#include "config/configuration.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace rpx {

// What the owner can take back: each change a window made to the configuration (the entries it
// changed, as they were before and after) is one step, named for what changed ("Repeater
// Time-Out Timer", "Voice Message 3", "Zone 2", "CW Message and Courtesy Beeps"). The windows
// write the configuration at their own moments (a keypad entry accepted, a message built, the
// zone window left, the CW window's OK) and know nothing of this: the history looks at what
// changed since it last looked, so a keypad entry cancelled or a window left without a change
// makes no step.
class EditHistory {
public:
    explicit EditHistory(Configuration& config);

    // Looks at the configuration: when entries changed since the last look, they become one
    // step (and nothing is left to redo). True when a step was made.
    bool noteChanges();
    // Forgets every step: the configuration as it is now begins a new history (a file opened,
    // the defaults loaded, an upload record opened, the file reverted).
    void restart();

    [[nodiscard]] bool canUndo() const { return !done_.isEmpty(); }
    [[nodiscard]] bool canRedo() const { return !undone_.isEmpty(); }
    // What the next undo or redo changes back ("Repeater Time-Out Timer"); empty when none.
    [[nodiscard]] QString undoName() const;
    [[nodiscard]] QString redoName() const;
    // Puts back exactly the entries of the last step, as they were before it (undo) or after
    // it (redo). False when there is nothing to undo or redo.
    bool undo();
    bool redo();

    // The name of a change to these entries, from the field catalogue.
    [[nodiscard]] static QString NameOf(const QList<int>& entries);

private:
    struct Step {
        QString name;
        QList<int> entries;
        QStringList before;
        QStringList after;
    };
    void put(const Step& step, bool forward);

    Configuration& config_;
    Entries seen_;        // the configuration as the history last saw it
    QList<Step> done_;    // oldest first
    QList<Step> undone_;  // the step undone last at the end
};

} // namespace rpx
