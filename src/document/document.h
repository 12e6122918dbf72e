#pragma once

#include "config/changes.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "document/recovery.h"

#include <optional>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUndoStack>

namespace rpx {

// The configuration being edited and its life, below the window: the file it belongs to (or
// the name made up for it) and what was read from it, the saved snapshot, the undo stack and
// the recovery copy, and the flows that change them. Each flow says what happened; the window
// shows it and asks its questions, so every flow is tested without a screen. It is the windows'
// one door for a change (ConfigurationChanges): each change is one step on the undo stack, and
// changed() tells whoever shows the document's state the moment anything changes.
class Document : public QObject, public ConfigurationChanges {
    Q_OBJECT
public:
    explicit Document(Configuration& config, QObject* parent = nullptr);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    [[nodiscard]] const Configuration& config() const { return config_; }
    // The file the configuration belongs to, or the name made up for it; empty before any.
    [[nodiscard]] const QString& fileName() const { return fileName_; }
    // The name to save under from now on (what Save As chose, or a test's).
    void setFileName(const QString& name) { fileName_ = name; }
    // True when the name was made up (the defaults' "Default.410", an upload record's name):
    // the first Save asks before it replaces a file there.
    [[nodiscard]] bool nameMadeUp() const { return nameMadeUp_; }
    [[nodiscard]] RecoveryCopy::Origin origin() const { return origin_; }
    // An upload record opened as a new configuration and not saved as a file yet: Save is
    // offered, and asks for a name.
    [[nodiscard]] bool recordNotSaved() const
    {
        return nameMadeUp_ && origin_ == RecoveryCopy::Origin::Record;
    }
    // Lines of the file opened; -1 when none, or saved since.
    [[nodiscard]] int fileLines() const { return fileLines_; }
    // The stack knows there is nothing to save when it stands at its clean step (as read or
    // last saved). Away from it the 48 entries are compared all the same: a value typed back
    // as it was, or a step and its opposite made as two steps, leave the stack away from its
    // clean step with nothing changed, and Save and the title's mark say so.
    [[nodiscard]] bool hasChanges() const { return !steps_.isClean() && !config_.DataUnchanged(); }
    [[nodiscard]] const RecoveryCopy& recovery() const { return recovery_; }
    // Where the recovery copy is kept; an empty folder keeps none (said at the first change).
    void setRecoveryFolder(const QString& folder, const QString& problem = {})
    {
        recovery_.remove();
        recovery_ = RecoveryCopy(folder);
        recoveryFolderProblem_ = problem;
    }

    // Reads path into the configuration, all or nothing: on success it is that file's
    // configuration, saved, with a new history and no recovery copy; on failure nothing
    // changes.
    FileResult open(const QString& path);
    // The configuration as it was when its file was opened or last saved, again (Revert to
    // Saved): the saved snapshot, whatever the file holds now.
    void revert();
    // True when another program wrote the file since the editor read or saved it.
    // Why the file the configuration belongs to cannot be read now ("Permission denied"), or
    // empty when it can (or is not there, or the name is made up).
    [[nodiscard]] QString unreadableOnDisk() const;
    [[nodiscard]] bool changedOnDisk() const;
    // Writes the configuration to path, whole; on success it belongs to path and is saved.
    // On failure nothing changes (the old file stays whole).
    FileResult save(const QString& path);
    // The question Save must ask before it writes (a made-up name that a file already has,
    // or a file another program changed since it was read or written), or none.
    [[nodiscard]] std::optional<QString> saveQuestion() const;
    // A new configuration from the factory values under a made-up name, saved.
    void loadDefaults(const QString& unlockNumber, const QString& name);
    // What an upload sent, as a new configuration under a made-up name, saved.
    void openRecord(const Entries& received, const QString& name);
    // The unsaved changes of a run that ended without a clean exit, back as unsaved changes
    // to what they belonged to (Save then asks as it would have, when the file changed since).
    // The copy becomes this run's own.
    void recover(RecoveryCopy::Left& left, const QString& unlockNumber);

    // A window's change: one step on the undo stack (nothing left to redo), the recovery copy
    // kept.
    bool change(const QList<EntryValue>& values) override;
    // Whether there is a step to take back or make again, and its name ("Repeater Time-Out
    // Timer"; empty when none).
    [[nodiscard]] bool canUndo() const { return steps_.canUndo(); }
    [[nodiscard]] bool canRedo() const { return steps_.canRedo(); }
    [[nodiscard]] QString undoName() const { return steps_.undoText(); }
    [[nodiscard]] QString redoName() const { return steps_.redoText(); }
    // Puts back exactly the entries of the last step, as they were before it (undo) or after
    // it (redo). False when there is nothing to undo or redo.
    bool undo();
    bool redo();
    // The steps: the Edit menu's Undo and Redo are the stack's own actions
    // (createUndoAction), and the title's mark follows its cleanChanged.
    [[nodiscard]] const QUndoStack& steps() const { return steps_; }
    // Keeps the recovery copy while there are unsaved changes and removes it when there are
    // none (every flow and change above does it).
    void keepRecoveryCopy();
    // The system's reason when writing the copy failed for the first time since it last
    // worked, to be said once; empty otherwise. Taking it clears it.
    [[nodiscard]] QString takeRecoveryProblem();
    // A clean exit (saved, or the changes discarded): nothing to recover. A copy that another
    // run left stays.
    void closed();

signals:
    // The configuration, its file or its saved state changed: a step made, undone or redone,
    // a flow above done. Whoever shows the state (Save, the title, the Edit menu) looks again.
    void changed();

private:
    // The configuration is saved as the file at path holds it (read or just written): its
    // contents' digest and its lines (-1 once written whole).
    void belongTo(const QString& path, const QByteArray& digest, int lines);
    // What every flow that replaces the configuration does after it: nothing to undo across
    // it (the stack clean, unless what it put there is unsaved), and the copy kept or removed.
    void begin(RecoveryCopy::Origin origin, bool unsaved = false);

    Configuration& config_;
    QString fileName_;
    bool nameMadeUp_ = false;
    RecoveryCopy::Origin origin_ = RecoveryCopy::Origin::File;
    int fileLines_ = -1;
    QByteArray diskDigest_; // the file's contents as last read or written (FileDigest's form)
    QUndoStack steps_;
    QString recoveryFolderProblem_; // why there is no folder for the copy
    RecoveryCopy recovery_;
    bool recoveryFailing_ = false;
    QString recoveryProblem_; // not said yet
};

} // namespace rpx
