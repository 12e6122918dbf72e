#pragma once

#include "config/configuration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUndoCommand>

namespace rpx {

// The name of a change to these entries as the Edit menu shows it, from the field catalogue
// ("Repeater Time-Out Timer", "Voice Message 3", "Zone 2", "CW Message and Courtesy Beeps").
QString EditStepName(const QList<int>& entries);

// One step of the owner's on the undo stack: the entries it changed, as they were before and
// after. Undo and redo put back exactly those entries.
class EditStep : public QUndoCommand {
public:
    EditStep(Configuration& config, const QList<int>& entries, const QStringList& before,
             const QStringList& after);
    void undo() override;
    void redo() override;

private:
    void put(const QStringList& values);

    Configuration& config_;
    QList<int> entries_;
    QStringList before_;
    QStringList after_;
};

} // namespace rpx
