#pragma once

#include <optional>
#include <QString>

namespace rpx {

// Message box icons, valued as the classic message box style numbers.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// YesNoCancel: Escape and the window's close button answer Cancel. RecoverDiscard: "Recover"
// (the default, Yes) and "Discard" (No); Escape and the close button answer Cancel (neither).
// YesNoSafeNo: Yes and No where Yes throws something away: No is the default answer (Enter).
// SaveDiscardCancel: unsaved changes before something replaces them: "Save" (the default,
// Yes), "Discard" (No) and "Cancel". DiscardCancel: "Discard" (No) and "Cancel" (the
// default), where saving first would not help (the file is read again from disk).
enum class MsgButtons {
    Ok,
    YesNo,
    YesNoSafeNo,
    YesNoCancel,
    RecoverDiscard,
    SaveDiscardCancel,
    DiscardCancel
};
enum class MsgAnswer { Ok, Yes, No, Cancel };

// How a file dialog is to be set up.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString filter;        // e.g. "RPX-410 File(s) *.410)|*.410"
    QString startFolder;   // the folder the dialog opens in
    QString suggestedName; // the file name offered in it (Save), or empty
    bool confirmOverwrite = false;
    QString title; // the dialog's title, for what it is for; empty: the system's ("Open")
};

// Everything the program asks of the person at the screen: message boxes, the system beep,
// the file dialogs and the wait cursor. Windows and flows use nothing else for these, so a
// test can install a recorder that logs each call and answers from a script.
class UiServices {
public:
    virtual ~UiServices() = default;
    // Shows text (lines may be separated by CR LF) with a title, an icon and buttons; returns
    // the button chosen. An empty title stays empty.
    virtual MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // A message with an OK button and details for whoever wants to know more (what a failure
    // saw): shown behind the box's "Show Details...", printed on a terminal. Without details of
    // its own, a screen shows just the message.
    virtual void messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                                    const QString& details)
    {
        (void)details;
        message(text, title, icon);
    }
    virtual void beep() = 0;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> fileDialog(const FileDialogRequest& request) = 0;
    virtual void setWaitCursor(bool on) = 0;
};

} // namespace rpx
