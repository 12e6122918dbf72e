#pragma once

#include "base/uiservices.h"

class QWidget;

namespace rpx {

// The user-interface services on Qt Widgets: QMessageBox, the system beep, QFileDialog and
// the application's override cursor.
class WidgetUiServices : public UiServices {
public:
    // parent: the window the message boxes and dialogs belong to (may be set later).
    explicit WidgetUiServices(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons) override;
    // The details behind the box's "Show Details..." button.
    void messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                            const QString& details) override;
    void beep() override;
    std::optional<QString> fileDialog(const FileDialogRequest& request) override;
    void setWaitCursor(bool on) override;

    // "Description|pattern" filter pairs in the Qt form "Description (pattern)".
    static QString QtFilter(const QString& filter);

private:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                   const QString& details);
    QWidget* parent_;
    bool waiting_ = false;
};

} // namespace rpx
