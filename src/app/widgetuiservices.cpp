/*
 * Puts the program's questions, notices, file choices and busy state on screen through Qt Widgets,
 * with parent_ as the parent of each window. Message boxes and file dialogs are modal: each call
 * returns once the user has answered. The wait cursor and the message box share waiting_, which
 * records whether an override cursor of this class is in force.
 */
#include "widgetuiservices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace rpx {

MsgAnswer WidgetUiServices::message(const QString& text, const QString& title, MsgIcon icon,
                                    MsgButtons buttons)
{
    QMessageBox box(parent_);
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    switch (icon) {
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::None:
        break;
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape or closing the window counts as No, so only a press of Yes gives MsgAnswer::Yes.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The wait cursor must not hide that the program is asking something.
    const bool restore = waiting_;
    // waiting_ stays true while the cursor is lifted, since the wait itself goes on after the
    // answer.
    if (restore)
        QApplication::restoreOverrideCursor();
    const int answer = box.exec();
    if (restore)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void WidgetUiServices::beep()
{
    QApplication::beep();
}

// Pairs label and pattern: "Configurations|*.410|All|*.*" becomes "Configurations (*.410);;All
// (*.*)". A last part without a partner is dropped.
QString WidgetUiServices::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return filters.join(QLatin1String(";;"));
}

std::optional<QString> WidgetUiServices::fileDialog(const FileDialogRequest& request)
{
    QFileDialog::Options options;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString filter = QtFilter(request.filter);
    const QString name = request.kind == FileDialogRequest::Kind::Open
                             ? QFileDialog::getOpenFileName(parent_, QString(), request.startFolder,
                                                            filter, nullptr, options)
                             : QFileDialog::getSaveFileName(parent_, QString(), request.startFolder,
                                                            filter, nullptr, options);
    // Qt returns an empty name when the user cancels.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void WidgetUiServices::setWaitCursor(bool on)
{
    // Qt stacks override cursors, so a repeated "on" would need as many restores; this keeps at
    // most one pushed here.
    if (on == waiting_)
        return;
    waiting_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace rpx
