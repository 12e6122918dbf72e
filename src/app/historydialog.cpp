#include "historydialog.h"

#include "app/userguide.h"
#include "base/diskfile.h"
#include "widgets/accessibility.h"
#include "widgets/parts.h"
#include "widgets/plaintext.h"
#include "widgets/wrappingcolumns.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpx {

HistoryDialog::HistoryDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("RPX-410 Upload History"));
    setProperty(kGuideSection, QStringLiteral("Upload History"));
    setModal(true);
    heading = new QLabel;
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    list = new QTreeWidget;
    list->setAccessibleName(QStringLiteral("Uploads"));
    list->setRootIsDecorated(false);
    // A long file name wraps within its column, whole, as it does in Check and Compare.
    list->setItemDelegate(new WrappingDelegate(list));
    list->setHeaderLabels(
        {QStringLiteral("Uploaded"), QStringLiteral("Device"), QStringLiteral("File")});
    list->setMinimumSize(640, 240);
    heading->setBuddy(list); // the list's heading, not a loose label read with the window
    auto* buttons = new QDialogButtonBox;
    compareButton =
        buttons->addButton(QStringLiteral("Compare With Current"), QDialogButtonBox::ActionRole);
    openButton = buttons->addButton(QStringLiteral("Open As New Configuration"),
                                    QDialogButtonBox::ActionRole);
    closeButton = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // Compare leaves the list, with the same record current, for the next one; Open ends it.
    connect(compareButton, &QPushButton::clicked, this, [this] {
        if (const int index = currentRecord(); index >= 0 && compare)
            compare(index);
    });
    connect(openButton, &QPushButton::clicked, this, [this] {
        if (const int index = currentRecord(); index >= 0) {
            choice_ = Choice::Open;
            chosen_ = index;
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QTreeWidget::currentItemChanged, this, &HistoryDialog::refreshButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list, 1);
    // Why Compare and Open are not there for the record chosen, where the owner looks.
    unusableNote = new NoteLabel;
    unusableNote->setObjectName(QStringLiteral("unusableNote"));
    unusableNote->setWordWrap(true);
    unusableNote->setVisible(false);
    layout->addWidget(unusableNote);
    layout->addWidget(buttons);
    ReadSummaryAndRows(this, heading, list);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{heading, "heading"},
               {list, "list"},
               {compareButton, "compareButton"},
               {openButton, "openButton"},
               {closeButton, "closeButton"},
               {unusableNote, "unusableNote"}});
}

void HistoryDialog::showRecords(const UploadHistory& history)
{
    const QList<UploadRecord>& records = history.records;
    list->clear();
    choice_ = Choice::None;
    chosen_ = -1;
    records_ = int(records.size());
    failed_.clear();
    for (const UploadRecord& r : records) {
        const QString file = SourceText(r.file, r.unsaved);
        auto* item = new QTreeWidgetItem(
            list,
            {r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             QStringLiteral("%1 (port %2)").arg(r.device).arg(r.port),
             // What became of it, said as the row is read: a completed upload too.
             r.failed ? QStringLiteral("%1 at %2: %3")
                            .arg(r.stopped ? QStringLiteral("STOPPED") : QStringLiteral("FAILED"),
                                 r.step, file)
                      : QStringLiteral("Completed: %1").arg(file)});
        WholeTextsInTooltips(item);
        if (r.failed)
            item->setToolTip(2, PlainToolTip(r.seen)); // what the link saw
        failed_ << r.failed;
    }
    // Records that cannot be read are listed, after the others, and cannot be chosen.
    for (const QString& name : history.unreadable) {
        auto* item = new QTreeWidgetItem(list, {QStringLiteral("(unreadable)"), QString(),
                                                QStringLiteral("record %1").arg(name)});
        item->setFlags(Qt::ItemIsEnabled);
        item->setToolTip(2, QStringLiteral("This record cannot be read: it is cut short or was "
                                           "changed by hand."));
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    QString text = records.isEmpty()
                       ? QStringLiteral("No upload has been recorded yet.")
                       : QStringLiteral("%1 upload(s), newest first. What the controller holds "
                                        "is what its last upload sent.")
                             .arg(records.size());
    if (!history.unreadable.isEmpty())
        text += QStringLiteral(" %1 record(s) cannot be read and are listed last.")
                    .arg(history.unreadable.size());
    heading->setText(text);
    if (!records.isEmpty())
        list->setCurrentItem(list->topLevelItem(0));
    refreshButtons();
}

void HistoryDialog::setOpenAllowed(bool allowed)
{
    // Kept in a field because refreshButtons runs again at each change of row and must still
    // respect it. Compare does not depend on it.
    openAllowed_ = allowed;
    refreshButtons();
}

void HistoryDialog::refreshButtons()
{
    // A failed attempt left nothing on the controller: nothing to compare or open.
    const bool usable = currentRecord() >= 0;
    compareButton->setEnabled(usable);
    openButton->setEnabled(usable && openAllowed_);
    QTreeWidgetItem* item = list->currentItem();
    const int index = item ? list->indexOfTopLevelItem(item) : -1;
    QString why;
    if (!usable && index >= 0 && index < records_)
        why = QStringLiteral("This upload did not complete: the controller did not take it, so "
                             "there is nothing to compare or open.");
    else if (!usable && index >= records_)
        why = QStringLiteral("This record cannot be read: there is nothing to compare or open.");
    else if (usable && !openAllowed_)
        why = QStringLiteral("A configuration can be opened once the serial line is free.");
    unusableNote->setText(why);
    unusableNote->setVisible(!why.isEmpty());
    for (QPushButton* button : {compareButton, openButton}) {
        const QString buttonWhy = button->isEnabled() ? QString() : why;
        button->setToolTip(buttonWhy);
        button->setAccessibleDescription(buttonWhy);
    }
}

int HistoryDialog::currentRecord() const
{
    QTreeWidgetItem* item = list->currentItem();
    const int index = item ? list->indexOfTopLevelItem(item) : -1;
    // With 3 records and 2 unreadable files, rows 0 to 2 are records, and row 3 fails the records_
    // test.
    if (index < 0 || index >= records_ || failed_.value(index))
        return -1; // none, an unreadable record, or a failed attempt
    return index;
}

} // namespace rpx
