/*
 * Finds edits by comparing the configuration with seen_, the copy kept from the last look, so
 * whoever writes an entry need not report it. Differences become one step on done_; undo moves a
 * step to undone_ and redo moves it back. Both look for unnoted changes first. Whatever writes
 * entries here must leave seen_ equal to the configuration, or the next look would take that write
 * for a new change.
 */
#include "edithistory.h"

#include "config/fields.h"


namespace rpx {

EditHistory::EditHistory(Configuration& config) : config_(config), seen_(config.ControllerData) {}

void EditHistory::restart()
{
    // Without the fresh copy in seen_, the next look would record the replaced configuration as
    // one large step.
    done_.clear();
    undone_.clear();
    seen_ = config_.ControllerData;
}

bool EditHistory::noteChanges()
{
    Step step;
    // The three lists run in parallel: entry 7 going from "A" to "B" adds 7, "A" and "B" at the
    // same position. An entry changed and changed back between two looks leaves no trace.
    for (std::size_t i = 0; i < kConfigEntries; ++i) {
        if (config_.ControllerData[i] == seen_[i])
            continue;
        step.entries << int(i);
        step.before << seen_[i];
        step.after << config_.ControllerData[i];
    }
    if (step.entries.isEmpty())
        return false;
    step.name = NameOf(step.entries);
    done_ << step;
    undone_.clear();
    seen_ = config_.ControllerData;
    return true;
}

QString EditHistory::undoName() const
{
    return done_.isEmpty() ? QString() : done_.last().name;
}

QString EditHistory::redoName() const
{
    return undone_.isEmpty() ? QString() : undone_.last().name;
}

void EditHistory::put(const Step& step, bool forward)
{
    for (qsizetype k = 0; k < step.entries.size(); ++k)
        config_.ControllerData[std::size_t(step.entries[k])] =
            forward ? step.after[k] : step.before[k];
    // Otherwise the next look would see the undo itself as a change and clear undone_.
    seen_ = config_.ControllerData;
}

bool EditHistory::undo()
{
    noteChanges(); // a change not looked at yet is undone first
    if (done_.isEmpty())
        return false;
    const Step step = done_.takeLast();
    put(step, false);
    undone_ << step;
    return true;
}

bool EditHistory::redo()
{
    // The look must come first: a step it makes clears undone_, whose steps no longer fit the
    // configuration.
    if (noteChanges() || undone_.isEmpty())
        return false; // a new change leaves nothing to redo
    const Step step = undone_.takeLast();
    put(step, true);
    done_ << step;
    return true;
}

QString EditHistory::NameOf(const QList<int>& entries)
{
    if (entries.isEmpty())
        return {};
    const Field& first = FieldAt(entries.first());
    // Entries of different groups share no better name: a zone with a timer gives "Changes", two
    // zones give "Zones".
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
        if (entries.size() != 1)
            return QStringLiteral("Control Codes");
        return first.kind == FieldKind::UnlockNumber ? QStringLiteral("Unlock Number")
                                                     : FieldCaption(first);
    case FieldGroup::Timers:
        return entries.size() == 1 ? FieldCaption(first) : QStringLiteral("Timers");
    case FieldGroup::None:
        break;
    }
    return entries.size() == 1 ? FieldCaption(first) : QStringLiteral("Changes");
}

} // namespace rpx
