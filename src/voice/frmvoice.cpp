/*
 * Builds a voice message from words picked out of three lists and exchanges the text with the
 * caller through handOver_. Each showing begins in Activate, which loads the old text and holds
 * the buttons back until the pacer calls Arm. Picks then reach AddWord, and each way out leaves a
 * result in NewMessageText: the built text for OK, the old text otherwise. Text1 is itself the
 * store of the words, and ConstructionWordCount has to be kept in step with it.
 */
#include "frmvoice.h"

#include "base/uiservices.h"
#include "widgets/picklist.h"
#include "base/pacer.h"
#include "voice/vocabulary.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace rpx {

namespace {

PickList* WordList()
{
    auto* list = new PickList;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumHeight(220);
    return list;
}

} // namespace

frmVoice::frmVoice(VoiceHandOver& handOver, UiServices& ui, Pacer& pacer, QWidget* parent)
    : QDialog(parent), handOver_(handOver), ui_(ui), pacer_(pacer)
{
    setWindowTitle(QStringLiteral(" Voice Synthesizer Editor Dialog Box"));
    setModal(true);

    Label1[0] = new QLabel;
    QFont headingFont = Label1[0]->font();
    headingFont.setBold(true);
    Label1[0]->setFont(headingFont);
    Text1 = new QPlainTextEdit;
    Text1->setReadOnly(true);
    Text1->setFixedHeight(80);

    auto* select = new QGroupBox(QStringLiteral("Voice Word Table Select"));
    optAll = new QRadioButton(QStringLiteral("All Words"));
    optCall = new QRadioButton(QStringLiteral("Call Letters"));
    optSpecial = new QRadioButton(QStringLiteral("Special"));
    auto* selectLayout = new QVBoxLayout(select);
    selectLayout->addWidget(optAll);
    selectLayout->addWidget(optCall);
    selectLayout->addWidget(optSpecial);
    selectLayout->addStretch();
    // clicked comes from the user only, not from setChecked, so the set-up below has to call
    // ShowList itself.
    connect(optAll, &QRadioButton::clicked, this, [this] { ShowList(0); });
    connect(optCall, &QRadioButton::clicked, this, [this] { ShowList(1); });
    connect(optSpecial, &QRadioButton::clicked, this, [this] { ShowList(2); });

    Label1[1] = new QLabel(QStringLiteral("Voice Word Table"));
    cboVoice = WordList();
    cbocall = WordList();
    cboSpecial = WordList();
    auto* lists = new QWidget;
    auto* stack = new QStackedLayout(lists);
    for (PickList* list : {cboVoice, cbocall, cboSpecial}) {
        stack->addWidget(list);
        connect(list, &PickList::picked, this,
                [this](QListWidgetItem* item) { AddWord(item->text()); });
    }
    // In this mode the layout leaves hiding to others: ShowList alone decides which list is seen,
    // and must run after this line, which shows them all.
    stack->setStackingMode(QStackedLayout::StackAll);

    cmdBackSpace = new QPushButton(QStringLiteral("Backspace"));
    cmdClear = new QPushButton(QStringLiteral("Clear"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdExit = new QPushButton(QStringLiteral("OK"));
    // Buttons in a QDialog are auto-default, so Enter pressed in a list would otherwise click one
    // of them.
    for (QPushButton* b : {cmdBackSpace, cmdClear, cmdCancel, cmdExit})
        b->setAutoDefault(false);
    connect(cmdBackSpace, &QPushButton::clicked, this, &frmVoice::cmdBackSpace_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmVoice::cmdClear_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmVoice::cmdCancel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmVoice::cmdExit_Click);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdBackSpace, cmdClear, cmdCancel, cmdExit})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1[0], 0, 0, 1, 3);
    grid->addWidget(Text1, 1, 0, 1, 3);
    grid->addWidget(select, 2, 0, 2, 1);
    grid->addWidget(Label1[1], 2, 1);
    grid->addWidget(lists, 3, 1);
    grid->addLayout(buttons, 3, 2);
    grid->setColumnStretch(1, 1);

    // Load-time set-up.
    HelpFile = QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("HELP") +
               QDir::separator() + QStringLiteral("RPX930.HLP");
    ConstructionWordCount = 0;
    optAll->setChecked(true);
    ShowList(0);
    // No picks before the first showing; from then on SetEditing rules the lists.
    for (QListWidget* list : {cboVoice, cbocall, cboSpecial})
        list->setEnabled(false);
    resize(560, 420);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // The area's own origin counts, as a panel or a second screen can shift it. An area 1920
        // wide starting at 0 puts the 560 wide dialog at x = 680.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmVoice::FillLists(const VoiceLists& lists)
{
    auto fill = [](QListWidget* widget, const QList<PickItem>& items) {
        widget->clear();
        for (const PickItem& item : items) {
            // Constructed with the widget, the item appends itself and belongs to the list, so the
            // clear above deletes the items of an earlier fill.
            auto* entry = new QListWidgetItem(item.text, widget);
            entry->setData(Qt::UserRole, item.value);
        }
    };
    fill(cboVoice, lists.allWords);
    fill(cbocall, lists.callLetters);
    fill(cboSpecial, lists.special);
}

QString frmVoice::Words() const
{
    return Text1->toPlainText();
}

void frmVoice::SetWords(const QString& words)
{
    Text1->setPlainText(words);
}

void frmVoice::SetEditing(bool enabled)
{
    for (QListWidget* list : {cboVoice, cbocall, cboSpecial})
        list->setEnabled(enabled);
    cmdBackSpace->setEnabled(enabled);
}

void frmVoice::Activate()
{
    ClicksReady = false;
    // Each showing gets its own number, so a delayed call left from an earlier one cannot arm this
    // one. Closed and shown again before the call comes, round 1 finds armingRound_ at 2 and does
    // nothing.
    const int round = ++armingRound_;
    pacer_.callAfter(500, this, [this, round] {
        if (round == armingRound_)
            Arm();
    });
    SetWords(handOver_.OldMessageText);
    Label1[0]->setText(
        QStringLiteral("Word Construction For Message %1").arg(handOver_.EditMessageNumber));
    // An existing message can only be kept or cleared as a whole: lists and Backspace stay locked
    // until Clear. That is also why the count may start at 0 although the text holds words. Must
    // follow SetWords, whose text it tests.
    SetEditing(Words().isEmpty());
    ConstructionWordCount = 0;
    cmdExit->setFocus();
}

void frmVoice::Arm()
{
    ClicksReady = true;
}

void frmVoice::ShowList(int which)
{
    cboVoice->setVisible(which == 0);
    cbocall->setVisible(which == 1);
    cboSpecial->setVisible(which == 2);
}

void frmVoice::AddWord(const QString& word)
{
    // Counts picks rather than reading the text, and refuses before anything changes, so a full
    // message stays as it was.
    if (ConstructionWordCount >= kMaxVoiceWords) {
        ui_.beep();
        ui_.message(QStringLiteral("Error, Max entry is 15 words/characters"),
                    QStringLiteral("Entry Error"), MsgIcon::None);
        return;
    }
    // With no text yet, the joining blank would stand in front of the first word; trimming removes
    // it.
    SetWords(TrimBlanks(Words() + QLatin1Char(' ') + word));
    ++ConstructionWordCount;
}

void frmVoice::cmdBackSpace_Click()
{
    if (!ClicksReady)
        return;
    if (Words().isEmpty()) {
        ui_.beep();
        return;
    }
    const QString s = TrimBlanks(Words());
    const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return; // a single word goes with Clear
    // Cuts at the last blank and drops the blank too: "THIS IS W" has it at index 7, which leaves
    // "THIS IS".
    SetWords(s.left(blank));
    --ConstructionWordCount;
}

void frmVoice::cmdClear_Click()
{
    if (!ClicksReady)
        return;
    SetWords(QString());
    ConstructionWordCount = 0;
    // Empty text and a count of 0 now agree, so picking can be opened, also for a message that
    // came in locked.
    SetEditing(true);
}

void frmVoice::cmdCancel_Click()
{
    if (!ClicksReady)
        return;
    // The old text is handed back as the new one, so a caller that reads NewMessageText without
    // looking at the result code sees no change.
    handOver_.NewMessageText = handOver_.OldMessageText;
    done(QDialog::Rejected);
}

void frmVoice::cmdExit_Click()
{
    if (!ClicksReady)
        return;
    handOver_.NewMessageText = Words();
    done(QDialog::Accepted);
}

void frmVoice::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: the entry in progress
    // stays.
    if (!event->spontaneous())
        Activate();
    QDialog::showEvent(event);
}

void frmVoice::closeEvent(QCloseEvent* event)
{
    // The window's close button acts as Cancel; the dialog is only hidden.
    handOver_.NewMessageText = handOver_.OldMessageText;
    // Calls done directly instead of going through cmdCancel_Click, which ignores clicks until Arm
    // has run; the window can thus be closed at any moment.
    done(QDialog::Rejected);
    event->accept();
}

void frmVoice::reject()
{
    // QDialog calls this for the Escape key, which so follows the same rule as the Cancel button:
    // no effect before Arm, and the old text handed back after it.
    cmdCancel_Click();
}

} // namespace rpx
