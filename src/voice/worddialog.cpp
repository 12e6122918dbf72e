#include "worddialog.h"

#include "base/pacer.h"
#include "base/uiservices.h"
#include "config/values.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"
#include "widgets/accessibility.h"
#include "widgets/announce.h"
#include "widgets/fitting.h"
#include "widgets/parts.h"
#include "widgets/picklist.h"
#include "widgets/previewbuttons.h"
#include "widgets/windowtitle.h"

#include <algorithm>
#include <limits>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace rpx {

namespace {

const QString kWaitingForClear =
    QStringLiteral("Waiting: press Clear to build a new message from these words, or move the "
                   "cursor into the message to change it word by word.");
const QString kChangingInPlace =
    QStringLiteral("Changing this message word by word; Clear starts it anew.");

// Where each word of a message stands in its text: its start and its end.
QList<std::pair<int, int>> WordSpans(const QString& text)
{
    QList<std::pair<int, int>> spans;
    int from = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int start = int(text.indexOf(word, from));
        from = start + int(word.size());
        spans.append({start, from});
    }
    return spans;
}

PickList* WordList()
{
    auto* list = new PickList;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A few rows at the least, where the screen is short (large text); more where there is
    // room, which the dialog takes as it opens.
    list->setMinimumHeight(6 * list->fontMetrics().lineSpacing() + 2 * list->frameWidth());
    return list;
}

} // namespace

WordDialog::WordDialog(UiServices& ui, Pacer& pacer, MessageSpeech& speech, AudioOutput& audio,
                       QWidget* parent)
    : QDialog(parent), speech_(speech), ui_(ui), pacer_(pacer)
{
    TakeWindowEntry(this, WindowKind::Words);
    setModal(true);

    headings[0] = new QLabel;
    QFont headingFont = headings[0]->font();
    headingFont.setBold(true);
    headings[0]->setFont(headingFont);
    wordBox = new QPlainTextEdit;
    wordBox->setReadOnly(true);
    wordBox->setAccessibleName(QStringLiteral("Message being built"));
    // A caret the owner moves between words; nothing is typed here.
    wordBox->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    wordBox->setCursorWidth(2);
    wordBox->installEventFilter(this);
    wordBox->viewport()->installEventFilter(this);
    cursorNote = new NoteLabel;
    cursorNote->setObjectName(QStringLiteral("cursorNote"));
    cursorNote->setWordWrap(true);
    cursorNote->setVisible(false);
    // Four lines of the font in use, whatever its size.
    wordBox->setMinimumHeight(wordBox->fontMetrics().lineSpacing() * 4 + 2 * wordBox->frameWidth() +
                              8);

    auto* select = new QGroupBox(QStringLiteral("Voice Word Table Select"));
    allWordsOption = new QRadioButton(QStringLiteral("All Words"));
    callLettersOption = new QRadioButton(QStringLiteral("Call Letters"));
    specialOption = new QRadioButton(QStringLiteral("Special"));
    auto* selectLayout = new QVBoxLayout(select);
    selectLayout->addWidget(allWordsOption);
    selectLayout->addWidget(callLettersOption);
    selectLayout->addWidget(specialOption);
    selectLayout->addStretch();
    // Tab reaches the tables at the one chosen, as on other desktops, and the arrows go to
    // the others (eventFilter); Qt's own order would stop at each.
    for (QRadioButton* option : {allWordsOption, callLettersOption, specialOption}) {
        connect(option, &QRadioButton::toggled, this, [option](bool on) {
            option->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
        });
        option->setFocusPolicy(Qt::ClickFocus);
        option->installEventFilter(this);
    }
    connect(allWordsOption, &QRadioButton::clicked, this, [this] { ShowList(0); });
    connect(callLettersOption, &QRadioButton::clicked, this, [this] { ShowList(1); });
    connect(specialOption, &QRadioButton::clicked, this, [this] { ShowList(2); });

    // The list's heading for the eye; a screen reader hears the list's own name as it is
    // reached, not this heading each time the dialog opens.
    headings[1] = new NoteLabel(QStringLiteral("Voice Word Table"));
    allWordsList = WordList();
    allWordsList->setAccessibleName(QStringLiteral("All words"));
    callLettersList = WordList();
    callLettersList->setAccessibleName(QStringLiteral("Call letters"));
    specialList = WordList();
    specialList->setAccessibleName(QStringLiteral("Special words"));
    auto* lists = new QWidget;
    auto* stack = new QStackedLayout(lists);
    for (PickList* list : {allWordsList, callLettersList, specialList}) {
        stack->addWidget(list);
        connect(list, &PickList::picked, this,
                [this](QListWidgetItem* item) { AddWord(item->text()); });
        connect(list, &PickList::refused, this, [this] {
            ui_.beep();
            Announce(kWaitingForClear);
        });
    }
    searchField = new QLineEdit;
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(QStringLiteral("Find a word"));
    searchField->setAccessibleName(QStringLiteral("Find a word"));
    searchField->setAccessibleDescription(QStringLiteral("Enter adds the word found."));
    searchField->setClearButtonEnabled(true);
    searchField->installEventFilter(this);
    connect(searchField, &QLineEdit::textEdited, this, &WordDialog::FindWord);
    // Read where it matters (as a list is reached, and with a pick refused), not with the
    // window as it opens.
    waitingNote = new NoteLabel(kWaitingForClear);
    waitingNote->setWordWrap(true);
    waitingNote->setTextFormat(Qt::PlainText);
    stack->setStackingMode(QStackedLayout::StackAll);

    backspaceButton = new QPushButton(QStringLiteral("Backspace"));
    clearButton = new QPushButton(QStringLiteral("Clear"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    okButton = new QPushButton(QStringLiteral("OK"));
    // Enter presses the button that has the keyboard (Qt's rule, and every desktop's), and OK
    // anywhere else, as in every other window.
    for (QPushButton* b : {backspaceButton, clearButton, cancelButton, okButton})
        b->setAutoDefault(true);
    okButton->setDefault(true);
    connect(backspaceButton, &QPushButton::clicked, this, &WordDialog::onBackspaceClicked);
    connect(clearButton, &QPushButton::clicked, this, &WordDialog::onClearClicked);
    connect(cancelButton, &QPushButton::clicked, this, &WordDialog::onCancelClicked);
    connect(okButton, &QPushButton::clicked, this, &WordDialog::onOkClicked);
    // Ctrl+Enter is OK from anywhere, the search field and the lists included (where Enter
    // picks a word), as in other desktop programs' dialogs.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* ok = new QShortcut(keys, this);
        ok->setContext(Qt::WindowShortcut);
        connect(ok, &QShortcut::activated, this, &WordDialog::onOkClicked);
    }

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {backspaceButton, clearButton, cancelButton, okButton})
        buttons->addWidget(b);
    buttons->addStretch();

    lengthLabel = new QLabel;
    playButton = new QPushButton(QStringLiteral("Play"));
    playButton->setAutoDefault(true);
    playButton->setAccessibleName(QStringLiteral("Play the message being built"));
    previews = new PreviewButtons(audio, this);
    playReasonLabel = new NoteLabel;
    playReasonLabel->setObjectName(QStringLiteral("playReasonLabel"));
    previews->setReasonLabel(playReasonLabel);
    previews->add(playButton, [this] {
        return PreviewSound{speech_.samples(Codes()), speech_.sampleRate()};
    });
    auto* preview = new QHBoxLayout;
    preview->addWidget(lengthLabel, 1);
    preview->addWidget(playButton);

    auto* grid = new QGridLayout(this);
    grid->addWidget(headings[0], 0, 0, 1, 3);
    auto* message = new QVBoxLayout;
    message->addWidget(wordBox);
    message->addWidget(cursorNote);
    grid->addLayout(message, 1, 0, 1, 3);
    auto* previewAndReason = new QVBoxLayout;
    previewAndReason->addLayout(preview);
    previewAndReason->addWidget(playReasonLabel);
    grid->addLayout(previewAndReason, 2, 0, 1, 3);
    grid->addWidget(select, 3, 0, 2, 1);
    grid->addWidget(headings[1], 3, 1);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(waitingNote);
    listColumn->addWidget(searchField);
    listColumn->addWidget(lists, 1);
    grid->addLayout(listColumn, 4, 1);
    grid->addLayout(buttons, 4, 2);
    grid->setColumnStretch(1, 1);
    // The keyboard's order: the message, then where words are found and picked, the table
    // chosen and Play, then the buttons, OK last and the message again after it (Tab from
    // OK, where the dialog opens, reaches the message; Tab from the message, the search).
    const QList<QWidget*> order{wordBox,     searchField,     allWordsList,      callLettersList,
                                specialList, allWordsOption,  callLettersOption, specialOption,
                                playButton,  backspaceButton, clearButton,       cancelButton,
                                okButton};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Load-time set-up.
    ConstructionWordCount = 0;
    allWordsOption->setChecked(true);
    ShowList(0);
    for (PickList* list : {allWordsList, callLettersList, specialList})
        list->setWaiting(true, kWaitingForClear);
    resize(560, 420); // centred on the screen as it is shown, and again as it grows
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{wordBox, "wordBox"},
               {cursorNote, "cursorNote"},
               {searchField, "searchField"},
               {allWordsOption, "allWordsOption"},
               {callLettersOption, "callLettersOption"},
               {specialOption, "specialOption"},
               {allWordsList, "allWordsList"},
               {callLettersList, "callLettersList"},
               {specialList, "specialList"},
               {backspaceButton, "backspaceButton"},
               {clearButton, "clearButton"},
               {cancelButton, "cancelButton"},
               {okButton, "okButton"},
               {waitingNote, "waitingNote"},
               {lengthLabel, "lengthLabel"},
               {playButton, "playButton"},
               {playReasonLabel, "playReasonLabel"}});
    NameParts(headings, "headings");
}

void WordDialog::FillLists(const VoiceLists& lists)
{
    auto fill = [](QListWidget* widget, const QList<PickItem>& items) {
        widget->clear();
        for (const PickItem& item : items) {
            auto* entry = new QListWidgetItem(item.text, widget);
            entry->setData(Qt::UserRole, item.value);
        }
    };
    fill(allWordsList, lists.allWords);
    fill(callLettersList, lists.callLetters);
    fill(specialList, lists.special);
    // Wide enough for the longest word in the font in use: no sideways scrolling.
    for (PickList* list : {allWordsList, callLettersList, specialList})
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                              list->verticalScrollBar()->sizeHint().width() + 8);
}

QString WordDialog::Words() const
{
    return wordBox->toPlainText();
}

void WordDialog::SetWords(const QString& words, int cursor)
{
    wordBox->setPlainText(words);
    ShowLength();
    MoveWordCursor(cursor < 0 ? std::numeric_limits<int>::max() : cursor); // clamped to the end
}

void WordDialog::MoveWordCursor(int n, bool heard)
{
    const QString text = Words();
    const QList<std::pair<int, int>> spans = WordSpans(text);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    WordCursor = std::clamp(n, 0, int(spans.size()));
    // The owner moved the cursor into a message that waits for Clear: it is changed where it
    // stands, word by word, up to the limit of words in all.
    if (heard && allWordsList->waiting() && WordCursor < words.size()) {
        ChangingInPlace = true;
        ConstructionWordCount = int(words.size());
        SetEditing(true);
    }
    // The caret stands right after the last word before it.
    QTextCursor caret = wordBox->textCursor();
    caret.setPosition(WordCursor == 0 ? 0 : spans[WordCursor - 1].second);
    wordBox->setTextCursor(caret);
    QString where;
    if (WordCursor < words.size())
        where =
            WordCursor == 0
                ? QStringLiteral("New words go at the start, before \u201c%1\u201d.").arg(words[0])
                : QStringLiteral("New words go after \u201c%1\u201d (word %2 of %3).")
                      .arg(words[WordCursor - 1])
                      .arg(WordCursor)
                      .arg(words.size());
    if (where.isEmpty() && ChangingInPlace)
        where = QStringLiteral("New words go at the end.");
    if (ChangingInPlace)
        where = kChangingInPlace + QLatin1Char(' ') + where;
    cursorNote->setText(where);
    cursorNote->setVisible(!where.isEmpty());
    KeepWhole();
    if (heard)
        Announce(where.isEmpty() ? QStringLiteral("At the end of the message.") : where);
}

void WordDialog::FindWord(const QString& text)
{
    const QString wanted = text.trimmed();
    if (!wanted.isEmpty() && !allWordsOption->isChecked()) {
        allWordsOption->setChecked(true);
        ShowList(0);
    }
    // The word that is the text comes first, then the first that begins with it, then the
    // first that holds it ("R" is the letter, not "Rpx").
    QListWidgetItem* best = nullptr;
    int bestRank = 0;
    int found = 0;
    for (int row = 0; row < allWordsList->count(); ++row) {
        QListWidgetItem* item = allWordsList->item(row);
        const bool shown = item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (!shown)
            continue;
        ++found;
        if (wanted.isEmpty())
            continue; // nothing sought: no word is current until the owner moves to one
        const int rank = item->text().compare(wanted, Qt::CaseInsensitive) == 0 ? 3
                         : item->text().startsWith(wanted, Qt::CaseInsensitive) ? 2
                                                                                : 1;
        if (rank > bestRank) {
            best = item;
            bestRank = rank;
        }
    }
    allWordsList->setCurrentItem(best);
    searchFound_ = best != nullptr;
    if (best)
        allWordsList->scrollToItem(best);
    if (wanted.isEmpty())
        return;
    Announce(best ? QStringLiteral("%1, %2 found").arg(best->text()).arg(found)
                  : QStringLiteral("No word holds %1").arg(wanted));
}

QString WordDialog::FoundWordText() const
{
    const QListWidgetItem* current = allWordsList->currentItem();
    if (!current || current->isHidden())
        return QStringLiteral("No word chosen");
    int place = 0;
    int shown = 0;
    for (int row = 0; row < allWordsList->count(); ++row) {
        if (allWordsList->item(row)->isHidden())
            continue;
        ++shown;
        if (allWordsList->item(row) == current)
            place = shown;
    }
    return QStringLiteral("%1, %2 of %3").arg(current->text()).arg(place).arg(shown);
}

QString WordDialog::Codes() const
{
    QStringList codes;
    for (const QString& word : Words().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString code = WordToCode(word);
        if (!code.isEmpty())
            codes << code;
    }
    return codes.join(QLatin1Char(','));
}

void WordDialog::ShowLength()
{
    const QString codes = Codes();
    const std::optional<double> seconds = speech_.seconds(codes);
    QString text = QStringLiteral("Length: ");
    if (codes.isEmpty())
        text += QStringLiteral("no words yet");
    else if (!seconds)
        text += QStringLiteral("not known (no speech engine)");
    else
        text += SpokenLengthText(*seconds) + (MessageSpeech::HasExamples(codes)
                                                  ? QStringLiteral(", with example values")
                                                  : QString());
    lengthLabel->setText(text);
    if (speech_.available())
        previews->setProblem(codes.isEmpty() ? QStringLiteral("The message has no words yet.")
                                             : QString());
    else
        previews->setProblem(speech_.reason());
}

void WordDialog::SetEditing(bool enabled)
{
    for (PickList* list : {allWordsList, callLettersList, specialList})
        list->setWaiting(!enabled, kWaitingForClear);
    waitingNote->setVisible(!enabled);
    // Disabled while the lists wait, saying why to the mouse and to a screen reader.
    backspaceButton->setEnabled(enabled);
    backspaceButton->setToolTip(enabled ? QString() : kWaitingForClear);
    backspaceButton->setAccessibleDescription(enabled ? QString() : kWaitingForClear);
    KeepWhole();
}

void WordDialog::KeepWhole()
{
    QLayout* grid = layout();
    if (!isVisible() || !grid)
        return; // measured as it is shown
    grid->activate();
    const int needed = std::max(grid->totalHeightForWidth(width()), minimumSizeHint().height());
    if (height() < needed) {
        resize(width(), needed);
        FitIntoScreen(this, FitPlace::ScreenCentre);
    }
}

void WordDialog::setMessage(int number, const QString& words)
{
    messageNumber_ = number;
    openingWords_ = words;
    endedWith_ = words;
}

void WordDialog::Activate()
{
    ClicksReady = false;
    const int round = ++armingRound_;
    pacer_.callAfter(500, this, [this, round] {
        if (round == armingRound_)
            Arm();
    });
    ChangingInPlace = false;
    SetWords(openingWords_);
    headings[0]->setText(QStringLiteral("Word Construction For Message %1").arg(messageNumber_));
    SetEditing(Words().isEmpty());
    ConstructionWordCount = 0;
    searchField->clear();
    FindWord(QString());
    okButton->setFocus();
}

void WordDialog::Arm()
{
    ClicksReady = true;
}

void WordDialog::ShowList(int which)
{
    allWordsList->setVisible(which == 0);
    callLettersList->setVisible(which == 1);
    specialList->setVisible(which == 2);
}

void WordDialog::AddWord(const QString& word)
{
    if (ConstructionWordCount >= kMaxVoiceWords) {
        ui_.beep();
        ui_.message(QStringLiteral("Error, Max entry is 15 words/characters"),
                    QStringLiteral("Entry Error"), MsgIcon::None);
        return;
    }
    // At the cursor, which is at the end unless the owner moved it.
    QStringList words = Words().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int at = std::clamp(WordCursor, 0, int(words.size()));
    words.insert(at, word);
    SetWords(TrimBlanks(words.join(QLatin1Char(' '))), at + 1);
    ++ConstructionWordCount;
    Announce(QStringLiteral("Added %1. %2").arg(word, SpokenMessage()));
}

QString WordDialog::SpokenMessage() const
{
    const QString words = Words().trimmed();
    const QString heading = QStringLiteral("Message %1").arg(messageNumber_);
    if (words.isEmpty())
        return heading + QStringLiteral(": no words");
    QString length = lengthLabel->text();
    length.remove(QStringLiteral("Length: "));
    return QStringLiteral("%1: %2, %3").arg(heading, words, length);
}

void WordDialog::onBackspaceClicked()
{
    if (!ClicksReady)
        return;
    if (Words().isEmpty()) {
        ui_.beep();
        Announce(QStringLiteral("The message has no words to take away."));
        return;
    }
    QStringList words = TrimBlanks(Words()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        // A single word goes with Clear.
        ui_.beep();
        Announce(QStringLiteral("Backspace keeps the message's only word; Clear takes it."));
        return;
    }
    if (WordCursor <= 0) {
        ui_.beep();
        Announce(QStringLiteral("No word before the cursor."));
        return;
    }
    // The word before the cursor.
    const int at = std::min(WordCursor, int(words.size())) - 1;
    const QString removed = words.takeAt(at);
    SetWords(words.join(QLatin1Char(' ')), at);
    --ConstructionWordCount;
    Announce(QStringLiteral("Removed %1. %2").arg(removed, SpokenMessage()));
}

void WordDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        if (backspaceButton->isEnabled())
            onBackspaceClicked();
        return;
    }
    // Enter anywhere but on OK is OK too, except where it would store an emptied message: a
    // stray Enter after Clear does not throw the message's words away; OK itself does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() != okButton && Words().isEmpty() && !openingWords_.trimmed().isEmpty()) {
        ui_.beep();
        Announce(QStringLiteral("The message has no words. Pick words for it, or press OK "
                                "itself to store it empty."));
        return;
    }
    QDialog::keyPressEvent(event);
}

bool WordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wordBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
            MoveWordCursor(WordCursor - 1, true);
            return true;
        case Qt::Key_Right:
            MoveWordCursor(WordCursor + 1, true);
            return true;
        case Qt::Key_Home:
            MoveWordCursor(0, true);
            return true;
        case Qt::Key_End:
            MoveWordCursor(std::numeric_limits<int>::max(), true); // clamped to the end
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true; // the caret stays between words
        case Qt::Key_Backspace:
            if (backspaceButton->isEnabled())
                onBackspaceClicked();
            return true;
        default:
            break;
        }
    } else if (watched == wordBox->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click between two words, or on one: the nearer side of it.
        const QPoint clicked = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int at = wordBox->cursorForPosition(clicked).position();
        int before = 0;
        for (const auto& [start, end] : WordSpans(Words())) {
            if (2 * at > start + end)
                ++before;
        }
        QTimer::singleShot(0, this, [this, before] { MoveWordCursor(before, true); });
        return false;
    } else if (auto* option = qobject_cast<QRadioButton*>(watched);
               option && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
                         : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                                     : 0;
        const QList<QRadioButton*> options{allWordsOption, callLettersOption, specialOption};
        if (step != 0 && options.contains(option)) {
            // The next table chosen, as the arrows choose among option buttons, round.
            QRadioButton* next = options[(options.indexOf(option) + step + 3) % 3];
            next->setFocus(Qt::TabFocusReason);
            next->click();
            return true;
        }
    } else if (watched == searchField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The word found goes in the message; OK is not pressed.
            if (allWordsList->waiting()) {
                allWordsList->pickCurrent(); // refused, saying why; the text stays
            } else if (searchFound_ && allWordsList->pickCurrent()) {
                searchField->clear(); // ready for the next word
                FindWord(QString());
            } else {
                ui_.beep(); // no word found, or none sought
                const QString typed = searchField->text().trimmed();
                Announce(typed.isEmpty()
                             ? QStringLiteral("No word chosen: type part of a word, or Down to "
                                              "go through the words.")
                             : QStringLiteral("No word holds %1").arg(typed));
            }
            return true;
        case Qt::Key_Backspace:
            // With nothing typed, Backspace takes the word before the cursor away, as it does
            // in the message.
            if (!searchField->text().isEmpty())
                break;
            if (backspaceButton->isEnabled()) {
                onBackspaceClicked();
            } else {
                ui_.beep();
                Announce(kWaitingForClear);
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Through the words found, as in the list; the word said is the word Enter adds.
            QCoreApplication::sendEvent(allWordsList, event);
            searchFound_ = allWordsList->currentItem() != nullptr;
            Announce(FoundWordText());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WordDialog::onClearClicked()
{
    if (!ClicksReady)
        return;
    ChangingInPlace = false;
    SetWords(QString());
    ConstructionWordCount = 0;
    SetEditing(true);
    // Nothing sought: a word clicked while the lists waited stays current in its list, but is
    // not the word the next Enter in the empty search field adds.
    QListWidgetItem* current = allWordsList->currentItem();
    searchField->clear();
    FindWord(QString());
    allWordsList->setCurrentItem(current);
    // The keyboard goes where the next word is picked: Enter there picks, it is not OK.
    if (allWordsOption->isChecked())
        searchField->setFocus(Qt::OtherFocusReason);
    else if (PickList* list = callLettersOption->isChecked() ? callLettersList : specialList)
        list->setFocus(Qt::OtherFocusReason);
    Announce(QStringLiteral("Cleared. ") + SpokenMessage());
}

void WordDialog::onCancelClicked()
{
    if (!ClicksReady)
        return;
    endedWith_ = openingWords_;
    done(QDialog::Rejected);
}

void WordDialog::onOkClicked()
{
    if (!ClicksReady)
        return;
    endedWith_ = Words();
    done(QDialog::Accepted);
}

void WordDialog::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: the entry in progress
    // stays.
    if (!event->spontaneous())
        Activate();
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        KeepWhole();
        FitIntoScreen(this, FitPlace::ScreenCentre);
    }
}

void WordDialog::closeEvent(QCloseEvent* event)
{
    // The window's close button acts as Cancel; the dialog is only hidden.
    endedWith_ = openingWords_;
    done(QDialog::Rejected);
    event->accept();
}

void WordDialog::hideEvent(QHideEvent* event)
{
    previews->stop();
    QDialog::hideEvent(event);
}

void WordDialog::reject()
{
    onCancelClicked();
}

} // namespace rpx
