/*
 * Shows a modal list of either findings or differences and records which editing window the user
 * asked for. Each finding row carries a window key in the user data of its first column; a
 * double-click or Enter reads that key, stores it and rejects the dialog, leaving the key for the
 * caller. Difference rows get no key, so they open nothing. One of the show methods has to run
 * before headWith, which looks at the rows and extends the heading already set.
 */
#include "reportdialog.h"

#include "app/userguide.h"
#include "report/check.h"
#include "report/describe.h"
#include "widgets/accessibility.h"
#include "widgets/parts.h"
#include "widgets/wrappingcolumns.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpx {

namespace {

// The toolbar key of the window that edits a field.
QString WindowKey(const Field* field)
{
    if (!field)
        return {};
    switch (field->group) {
    case FieldGroup::Codes:
        return QStringLiteral("Codes");
    case FieldGroup::Timers:
        return QStringLiteral("Timers");
    case FieldGroup::Zones:
        return QStringLiteral("Zones");
    case FieldGroup::CwAndBeeps:
        return QStringLiteral("CwMessage");
    case FieldGroup::Voice:
        return QStringLiteral("Voice");
    case FieldGroup::None:
        break;
    }
    return {};
}

} // namespace

ReportDialog::ReportDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    heading = new QLabel;
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    // A view does not own its delegate, so the list is also made its parent and deletes it.
    list->setItemDelegate(new WrappingDelegate(list));
    list->setMinimumSize(640, 260);
    list->setAccessibleName(QStringLiteral("Findings"));
    heading->setBuddy(list);
    buttons_ = new QDialogButtonBox;
    closeButton = buttons_->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click, or Enter on a finding, opens the window that edits its field.
    auto open = [this](QTreeWidgetItem* item) {
        const QString key = item ? item->data(0, Qt::UserRole).toString() : QString();
        if (key.isEmpty())
            return false;
        // Choosing a finding ends the dialog with the same Rejected result as Cancel, so a caller
        // tells the two apart by whether chosenWindow is empty.
        chosenWindow_ = key;
        reject(); // the window is opened once the list is gone
        return true;
    };
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [open](QTreeWidgetItem* item) { open(item); });
    list->installEventFilter(this);
    // Kept as a member so that Enter in eventFilter takes the same path as a double-click; it
    // yields false when no row is current or the row has no key.
    openCurrent_ = [this, open] { return open(list->currentItem()); };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list, 1);
    layout->addWidget(buttons_);
    ReadSummaryAndRows(this, heading, list);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{heading, "heading"}, {list, "list"}, {closeButton, "closeButton"}});
}

void ReportDialog::showFindings(const QList<Finding>& findings)
{
    setProperty(kGuideSection, QStringLiteral("Check"));
    list->clear();
    list->setHeaderLabels(
        {QStringLiteral("Level"), QStringLiteral("Field"), QStringLiteral("Problem")});
    int errors = 0;
    int warnings = 0;
    // Errors first, then warnings, then notes; in the checks' order within each.
    QList<Finding> ordered = findings;
    // The order rests on the numeric values of Level, so a new level must be placed with that in
    // mind. The stable sort keeps equals in place: warning A, error B, warning C becomes B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Finding& a, const Finding& b) {
        return int(a.level) < int(b.level);
    });
    for (const Finding& f : ordered) {
        auto* item = new QTreeWidgetItem(list, {f.levelText(), f.fieldCaption(), f.text});
        const bool error = f.level == Finding::Level::Error;
        errors += error ? 1 : 0;
        warnings += f.level == Finding::Level::Warning ? 1 : 0;
        item->setIcon(0, style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                               : f.level == Finding::Level::Warning
                                                   ? QStyle::SP_MessageBoxWarning
                                                   : QStyle::SP_MessageBoxInformation));
        item->setData(0, Qt::UserRole, WindowKey(f.field));
        WholeTextsInTooltips(item);
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Notes are listed but not counted: one error, one warning and three notes give "1 error(s), 1
    // warning(s)", and notes alone still get the first heading.
    if (errors + warnings == 0)
        heading->setText(QStringLiteral("No problems found."));
    else
        heading->setText(QStringLiteral("%1 error(s), %2 warning(s). Double-click a line to open "
                                        "the window that edits the field.")
                             .arg(errors)
                             .arg(warnings));
}

void ReportDialog::showDifferences(const QList<Difference>& differences, const QString& emptyText)
{
    setProperty(kGuideSection, QStringLiteral("Compare"));
    list->clear();
    list->setHeaderHidden(false);
    list->setHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("Before"), QStringLiteral("After")});
    list->setAccessibleName(QStringLiteral("Differences"));
    for (const Difference& d : differences) {
        auto* item = new QTreeWidgetItem(
            list, {d.field, d.before,
                   d.sameValue ? d.after + QStringLiteral(" (the same value)") : d.after});
        WholeTextsInTooltips(item);
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    heading->setText(differences.isEmpty()
                         ? emptyText
                         : QStringLiteral("%1 difference(s):").arg(differences.size()));
}

void ReportDialog::askToUpload(bool cancelFirst)
{
    closeButton->setText(QStringLiteral("Cancel"));
    // Each call adds another button, so call this once per dialog. The Close button keeps its
    // reject role; its text alone changes.
    uploadButton =
        buttons_->addButton(QStringLiteral("Upload Anyway"), QDialogButtonBox::AcceptRole);
    uploadButton->setDefault(!cancelFirst);
    // The focus set below follows the default, because a push button in a dialog takes over Enter
    // while it has the focus.
    closeButton->setDefault(cancelFirst);
    (cancelFirst ? closeButton : uploadButton)->setFocus();
}

} // namespace rpx

namespace rpx {

bool ReportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so the dialog, already closing, does not also press its
    // default button. With nothing to open, the event goes on as usual.
    if (watched == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on a finding that has a window opens it, instead of pressing the default button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && openCurrent_ && openCurrent_())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportDialog::headWith(const QString& text)
{
    // Call this after showFindings or showDifferences. With no rows the heading, such as
    // emptyText, stays as it is; otherwise each call puts one more line on top.
    if (list->topLevelItemCount() > 0)
        heading->setText(text + QLatin1Char('\n') + heading->text());
}

} // namespace rpx
