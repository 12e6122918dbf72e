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
    explicit TextScreen(QTextStream* out = nullptr) : out_(out) {}

    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons) override;
    void beep() override {}
    std::optional<QString> fileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void setWaitCursor(bool) override {}

    [[nodiscard]] QString statusText() const override { return status_; }
    void setStatusText(const QString& text) override;
    void setProgress(int) override {}
    void setMenusEnabled(bool) override {}

    // The text of the last message shown.
    [[nodiscard]] QString lastMessage() const { return lastMessage_; }

private:
    QTextStream* out_;
    QString status_;
    QString lastMessage_;
};

} // namespace rpx
