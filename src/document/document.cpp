#include "document.h"

#include "base/diskfile.h"
#include "document/editstep.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace rpx {

namespace {

// A temporary file beside a configuration that nobody has written to for this long is left by
// a save that was killed (a save going on writes its file in well under a second).
constexpr int kLeftoverAge = 60;

} // namespace

Document::Document(Configuration& config, QObject* parent)
    : QObject(parent), config_(config),
      recovery_(RecoveryCopy::DefaultFolder(&recoveryFolderProblem_))
{
    // Each step made, undone or redone: the copy follows it and the window looks again.
    connect(&steps_, &QUndoStack::indexChanged, this, [this] {
        keepRecoveryCopy();
        emit changed();
    });
}

Document::~Document()
{
    // The stack empties itself as it goes: nothing of that is a step of the owner's.
    disconnect(&steps_, nullptr, this, nullptr);
}

void Document::belongTo(const QString& path, const QByteArray& digest, int lines)
{
    fileName_ = path;
    nameMadeUp_ = false;
    fileLines_ = lines;
    diskDigest_ = digest;
    config_.MarkSaved();
}

void Document::begin(RecoveryCopy::Origin origin, bool unsaved)
{
    origin_ = origin;
    {
        const QSignalBlocker quiet(steps_); // one look below, not one per step dropped
        steps_.clear();                     // nothing to undo across a configuration replaced
        // Changes recovered: no step of this run is the saved state.
        if (unsaved)
            steps_.resetClean();
    }
    keepRecoveryCopy();
    emit changed();
}

FileResult Document::open(const QString& path)
{
    FileResult result = ReadConfigFile(path, config_.ControllerData);
    if (!result.ok)
        return result;
    belongTo(path, result.digest, result.lines);
    begin(RecoveryCopy::Origin::File);
    RemoveWriteLeftovers(path, kLeftoverAge);
    return result;
}

void Document::revert()
{
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        config_.ControllerData[i] = config_.SavedData[i];
    begin(origin_);
}

QString Document::unreadableOnDisk() const
{
    if (nameMadeUp_ || !PathExists(fileName_))
        return {};
    QFile file;
    QString why;
    return OpenRegularFile(file, fileName_, &why) ? QString() : why;
}

bool Document::changedOnDisk() const
{
    return !nameMadeUp_ && !diskDigest_.isEmpty() && PathExists(fileName_) &&
           FileDigest(fileName_) != diskDigest_;
}

FileResult Document::save(const QString& path)
{
    FileResult result = WriteConfigFile(path, config_.ControllerData);
    if (!result.ok)
        return result;
    belongTo(path, result.digest, -1); // the file now holds every line
    origin_ = RecoveryCopy::Origin::File;
    steps_.setClean();
    keepRecoveryCopy();
    RemoveWriteLeftovers(path, kLeftoverAge);
    emit changed();
    return result;
}

std::optional<QString> Document::saveQuestion() const
{
    if (nameMadeUp_ && PathExists(fileName_)) {
        // The defaults named a file that someone else's work may already occupy.
        return QStringLiteral("The file %1 already exists.\r\nDo you want to replace it? Choose "
                              "No to save the configuration under another name.")
            .arg(ShownPath(fileName_));
    }
    if (changedOnDisk()) {
        // Another program wrote the file since the editor read or saved it.
        return QStringLiteral("The file %1 was changed by another program since the editor "
                              "opened or saved it.\r\nDo you want to replace it with the "
                              "configuration being edited? Choose No to save the "
                              "configuration under another name.")
            .arg(ShownPath(fileName_));
    }
    return std::nullopt;
}

void Document::loadDefaults(const QString& unlockNumber, const QString& name)
{
    config_.LoadDefaults(unlockNumber);
    config_.MarkSaved();
    fileName_ = name;
    nameMadeUp_ = true;
    fileLines_ = -1;
    begin(RecoveryCopy::Origin::Defaults);
}

void Document::openRecord(const Entries& received, const QString& name)
{
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        config_.ControllerData[i] = received[i];
    config_.MarkSaved();
    fileName_ = name;
    nameMadeUp_ = true;
    fileLines_ = -1;
    begin(RecoveryCopy::Origin::Record);
}

void Document::recover(RecoveryCopy::Left& left, const QString& unlockNumber)
{
    const RecoveryCopy::Found found = left.found;
    // The saved state is the file as it is now (or the defaults); the changes go on top.
    Entries saved{};
    if (found.origin != RecoveryCopy::Origin::File || !ReadConfigFile(found.file, saved).ok) {
        config_.LoadDefaults(unlockNumber);
        saved = config_.ControllerData;
    }
    config_.ControllerData = saved;
    config_.MarkSaved();
    config_.ControllerData = found.entries;
    fileName_ = found.file;
    nameMadeUp_ = found.origin != RecoveryCopy::Origin::File;
    diskDigest_ = found.digest;
    fileLines_ = -1;
    recovery_.adopt(left);
    begin(found.origin, true);
}

bool Document::change(const QList<EntryValue>& values)
{
    QList<int> entries;
    QStringList before;
    QStringList after;
    for (const EntryValue& v : values) {
        if (v.entry < 0 || v.entry >= int(kConfigEntries) || entries.contains(v.entry))
            continue;
        const QString& now = config_.ControllerData[std::size_t(v.entry)];
        if (now == v.value)
            continue;
        entries << v.entry;
        before << now;
        after << v.value;
    }
    if (entries.isEmpty())
        return false;
    steps_.push(new EditStep(config_, entries, before, after)); // makes the change
    return true;
}

bool Document::undo()
{
    if (!steps_.canUndo())
        return false;
    steps_.undo();
    return true;
}

bool Document::redo()
{
    if (!steps_.canRedo())
        return false;
    steps_.redo();
    return true;
}

void Document::keepRecoveryCopy()
{
    if (fileName_.isEmpty() || config_.DataUnchanged()) {
        recovery_.remove();
        return;
    }
    QString why;
    if (recovery_.write(config_.ControllerData, fileName_, origin_, diskDigest_, &why)) {
        recoveryFailing_ = false;
        return;
    }
    if (!recoveryFailing_)
        recoveryProblem_ = recovery_.folder().isEmpty() && !recoveryFolderProblem_.isEmpty()
                               ? recoveryFolderProblem_
                               : why;
    recoveryFailing_ = true;
}

QString Document::takeRecoveryProblem()
{
    return std::exchange(recoveryProblem_, QString());
}

void Document::closed()
{
    recovery_.remove();
}

} // namespace rpx
