#include "widgetuiservices.h"

#include "widgets/accessibility.h"
#include "widgets/windowtitle.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTimer>

namespace rpx {

namespace {

constexpr int kTitleBarRoom = 160; // the title bar's icon, buttons and margins

// A box at least as wide as its title needs in the window manager's title bar: the title in
// a bold font, and room for the bar's icon and buttons. A short message would otherwise cut
// " RPX-410 Serial Port Test" down to "RPX-410 ... l Port Test". Never wider than the screen.
void KeepTitleWhole(QMessageBox& box, const QString& title)
{
    QFont bold = box.font();
    bold.setBold(true);
    int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 2 * kTitleBarRoom);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || width <= 0)
        return;
    // A message box sets its own size from its layout: a row that needs the width.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A message box whose title reaches the window system exactly as it stands, an empty one
// included.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        if (!titleKept_) {
            // Once its layout is final (an icon or details make it anew).
            titleKept_ = true;
            KeepTitleWhole(*this, windowTitle());
        }
        QMessageBox::showEvent(event);
        KeepEmptyTitleEmpty(this);
        if (!detailsWired_)
            WireDetails();
    }

private:
    bool detailsWired_ = false;
    bool titleKept_ = false;

    // The details, once shown, take the keyboard: read-only text that Tab reaches and the
    // arrows read.
    void WireDetails()
    {
        auto* detailsText = findChild<QTextEdit*>();
        if (!detailsText)
            return;
        detailsWired_ = true;
        detailsText->setFocusPolicy(Qt::StrongFocus);
        detailsText->setAccessibleName(QStringLiteral("Details"));
        detailsText->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                             Qt::TextSelectableByMouse);
        for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
            if (buttonRole(b) != QMessageBox::ActionRole)
                continue;
            connect(b, &QAbstractButton::clicked, detailsText, [detailsText] {
                QTimer::singleShot(0, detailsText, [detailsText] {
                    if (detailsText->isVisible())
                        detailsText->setFocus(Qt::OtherFocusReason);
                });
            });
        }
    }
};

} // namespace

MsgAnswer WidgetUiServices::message(const QString& text, const QString& title, MsgIcon icon,
                                    MsgButtons buttons)
{
    return show(text, title, icon, buttons, {});
}

void WidgetUiServices::messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                                          const QString& details)
{
    show(text, title, icon, MsgButtons::Ok, details);
}

MsgAnswer WidgetUiServices::show(const QString& text, const QString& title, MsgIcon icon,
                                 MsgButtons buttons, const QString& details)
{
    InstallAccessibility();
    MessageBox box(parent_);
    // Messages name files, devices and records: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    const QString shown = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(shown);
    // A screen reader reads the message as the box opens (Orca reads an alert's description
    // where it finds no text of its own), and hears that details exist.
    box.setAccessibleDescription(details.isEmpty() ? shown.simplified()
                                                   : shown.simplified() +
                                                         QStringLiteral(" Details are available."));
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.setWindowTitle(title);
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
    switch (buttons) {
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoSafeNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No); // a stray Enter throws nothing away
        box.setEscapeButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::DiscardCancel:
        box.setStandardButtons(QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel); // a stray Enter throws nothing away
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::RecoverDiscard: {
        QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::YesRole);
        QPushButton* discard =
            box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel)->hide(); // Escape and closing: neither
        box.setDefaultButton(recover);
        box.setEscapeButton(QMessageBox::Cancel);
        const bool restoreCursor = waiting_;
        if (restoreCursor)
            QApplication::restoreOverrideCursor();
        box.exec();
        if (restoreCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return box.clickedButton() == recover   ? MsgAnswer::Yes
               : box.clickedButton() == discard ? MsgAnswer::No
                                                : MsgAnswer::Cancel;
    }
    }
    // The wait cursor must not hide that the program is asking something.
    const bool restore = waiting_;
    if (restore)
        QApplication::restoreOverrideCursor();
    const int answer = box.exec();
    if (restore)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (answer) {
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return MsgAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok
               : buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoSafeNo
                   ? MsgAnswer::No
                   : MsgAnswer::Cancel;
    }
}

void WidgetUiServices::beep()
{
    QApplication::beep();
}

QString WidgetUiServices::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt's dialog shows the patterns itself, in brackets after the description: a
        // description that already ends with them (with or without its opening bracket, as
        // the configuration files' does) shows them once.
        QString description = parts[i].trimmed();
        const QString& patterns = parts[i + 1];
        for (const QString& tail :
             {QStringLiteral("(%1)").arg(patterns), patterns + u')', patterns}) {
            if (description.endsWith(tail)) {
                description.chop(tail.size());
                break;
            }
        }
        filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns);
    }
    return filters.join(QLatin1String(";;"));
}

std::optional<QString> WidgetUiServices::fileDialog(const FileDialogRequest& request)
{
    QFileDialog::Options options;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString filter = QtFilter(request.filter);
    const QString start = request.suggestedName.isEmpty()
                              ? request.startFolder
                              : QDir(request.startFolder).filePath(request.suggestedName);
    const QString name =
        request.kind == FileDialogRequest::Kind::Open
            ? QFileDialog::getOpenFileName(parent_, request.title, request.startFolder, filter,
                                           nullptr, options)
            : QFileDialog::getSaveFileName(parent_, request.title, start, filter, nullptr, options);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void WidgetUiServices::setWaitCursor(bool on)
{
    if (on == waiting_)
        return;
    waiting_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace rpx
