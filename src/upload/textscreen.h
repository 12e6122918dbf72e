#pragma once

#include "base/uiservices.h"
#include "upload/uploadlink.h"

class QTextStream;

namespace rpx {

// The screen of a program without windows (the command line, the benchmark): the upload's
// status texts and its messages become lines on a text stream, or go nowhere when there is
// none. A question is answered No and a file dialog cancelled: nobody is there to answer.
class TextScreen : public UiServices, public UploadView {
public:
    // out: the status texts and messages; details: the details of a failure (standard error
    // on the command line), or nowhere.
    explicit TextScreen(QTextStream* out = nullptr, QTextStream* details = nullptr)
        : out_(out), details_(details)
    {
    }

    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons) override;
    void messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                            const QString& details) override;
    void beep() override {}
    std::optional<QString> fileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void setWaitCursor(bool) override {}

    [[nodiscard]] QString statusText() const { return status_; }
    void setStatusText(const QString& text) override;
    void setProgress(int) override {}

    // The text of the last message shown.
    [[nodiscard]] QString lastMessage() const { return lastMessage_; }

private:
    QTextStream* out_;
    QTextStream* details_;
    QString status_;
    QString lastMessage_;
};

} // namespace rpx
