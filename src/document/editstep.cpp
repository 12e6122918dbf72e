/*
 * Holds one change as a Qt undo command that writes its old or new values straight into the
 * configuration. The command keeps a reference to the configuration, which must outlive it, and
 * takes its menu text from the field groups of its entries.
 */
#include "editstep.h"

#include "config/fields.h"

namespace rpx {

// The name is made from the parameter, since the base class is built before entries_.
EditStep::EditStep(Configuration& config, const QList<int>& entries, const QStringList& before,
                   const QStringList& after)
    : QUndoCommand(EditStepName(entries)), config_(config), entries_(entries), before_(before),
      after_(after)
{
}

void EditStep::undo()
{
    put(before_);
}

void EditStep::redo()
{
    // QUndoStack::push calls this at once, so pushing the step also applies the change; a repeat
    // writes the same values.
    put(after_);
}

void EditStep::put(const QStringList& values)
{
    // Values pair with entries by position, so each list needs a value for every entry.
    for (qsizetype k = 0; k < entries_.size(); ++k)
        config_.ControllerData[std::size_t(entries_[k])] = values[k];
}

QString EditStepName(const QList<int>& entries)
{
    if (entries.isEmpty())
        return {};
    const Field& first = FieldAt(entries.first());
    for (const int e : entries) {
        if (FieldAt(e).group != first.group)
            return QStringLiteral("Changes");
    }
    switch (first.group) {
    case FieldGroup::CwAndBeeps:
        // The CW window's OK writes the message and the four beeps together.
        return QStringLiteral("CW Message and Courtesy Beeps");
    case FieldGroup::Zones:
        return entries.size() == 1 ? QStringLiteral("Zone %1").arg(first.number)
                                   : QStringLiteral("Zones");
    case FieldGroup::Voice:
        return entries.size() == 1 ? QStringLiteral("Voice Message %1").arg(first.number)
                                   : QStringLiteral("Voice Messages");
    case FieldGroup::Codes:
        // Codes are named singly: one entry gives its own caption or "Unlock Number", two give
        // "Control Codes".
        if (entries.size() != 1)
            return QStringLiteral("Control Codes");
        return first.kind == FieldKind::UnlockNumber ? QStringLiteral("Unlock Number")
                                                     : FieldCaption(first);
    case FieldGroup::Timers:
        return entries.size() == 1 ? FieldCaption(first) : QStringLiteral("Timers");
    case FieldGroup::None:
        break;
    }
    // Reached by entries without a group: one goes by its caption, several by "Changes".
    return entries.size() == 1 ? FieldCaption(first) : QStringLiteral("Changes");
}

} // namespace rpx
