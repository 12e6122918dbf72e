/*
 * Shows six voice messages at a time, each with its words, spoken length and a Play button, and
 * stores an edited message as codes. A row's message number is Offset() + row + 1, worked out at
 * each use, so the same six rows serve both groups. LoadMessages() turns stored codes into words;
 * a click passes the words to editWords_, and SaveVoice() turns the answer back into codes for
 * changes_. Lengths and sound come from the stored codes, not from the words in the cells, so
 * saving has to come before the length is shown again.
 */
#include "voice.h"

#include "config/changes.h"
#include "config/configuration.h"
#include "config/values.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"
#include "voice/worddialog.h"
#include "widgets/accessibility.h"
#include "widgets/clickablelabel.h"
#include "widgets/parts.h"
#include "widgets/previewbuttons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace rpx {

// Builds the controls only; the rows get their texts when showEvent() calls LoadMessages().
// Widgets made without a parent get one when their layout is added to contents().
Voice::Voice(const Configuration& config, ConfigurationChanges& changes, WordEditor editWords,
             MessageSpeech& speech, AudioOutput& audio, QWidget* parent)
    : EditorWindow(WindowKind::Voice, parent), config_(config), changes_(changes), speech_(speech),
      editWords_(std::move(editWords))
{
    auto* group = new QGroupBox(QStringLiteral("Message Group"));
    auto* groupLayout = new QHBoxLayout(group);
    groupOptions[0] = new QRadioButton(QStringLiteral("Message 1 - 6"));
    groupOptions[1] = new QRadioButton(QStringLiteral("Message 7 - 12"));
    for (int g = 0; g < 2; ++g) {
        groupLayout->addWidget(groupOptions[size_t(g)]);
        // clicked comes from the user's action only, so the setChecked() further down does not
        // load messages while the window is still being built.
        connect(groupOptions[size_t(g)], &QRadioButton::clicked, this,
                [this, g] { onGroupChosen(g); });
    }
    auto* rows = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        messageNumbers[size_t(i)] = new QLabel;
        messageNumbers[size_t(i)]->setMinimumWidth(24);
        messageNumbers[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        messageCells[size_t(i)] = new ClickableLabel;
        messageCells[size_t(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        messageCells[size_t(i)]->setMinimumWidth(420);
        messageCells[size_t(i)]->setWordWrap(true);
        connect(messageCells[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { onMessageClicked(i); });
        lengthLabels[size_t(i)] = new NoteLabel; // the cell says its length too
        lengthLabels[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        playButtons[size_t(i)] = new QPushButton(QStringLiteral("Play"));
        // Never squeezed by the wrapped words beside it.
        playButtons[size_t(i)]->setMinimumHeight(playButtons[size_t(i)]->sizeHint().height());
        rows->addWidget(messageNumbers[size_t(i)], i, 0);
        rows->addWidget(messageCells[size_t(i)], i, 1);
        rows->addWidget(lengthLabels[size_t(i)], i, 2);
        rows->addWidget(playButtons[size_t(i)], i, 3);
    }
    rows->setColumnStretch(1, 1);
    // PreviewButtons gets a function for each button instead of finished sound: the codes are read
    // and spoken when it is called, so it follows the group and the edits of that moment.
    previews = new PreviewButtons(audio, this);
    playReasonLabel = new NoteLabel;
    playReasonLabel->setObjectName(QStringLiteral("playReasonLabel"));
    previews->setReasonLabel(playReasonLabel);
    for (int i = 0; i < 6; ++i)
        previews->add(playButtons[size_t(i)], [this, i] {
            return PreviewSound{
                speech_.samples(config_.value(FieldKind::VoiceMessage, Offset() + i + 1)),
                speech_.sampleRate()};
        });
    auto* note = new NoteLabel(QStringLiteral(
        "Play speaks a message with the computer's speech engine, word by word as the controller "
        "does, to hear a missing or wrong word; the controller's own recorded voice sounds "
        "different, and the lengths are approximate. Weather and switch items are said with "
        "example values."));
    note->setWordWrap(true);
    contents()->addWidget(group);
    contents()->addWidget(playReasonLabel); // above the Play buttons
    contents()->addLayout(rows);
    contents()->addWidget(note);
    groupOptions[0]->setChecked(true);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{playReasonLabel, "playReasonLabel"}});
    NameParts(groupOptions, "groupOptions");
    NameParts(messageNumbers, "messageNumbers");
    NameParts(messageCells, "messageCells");
    NameParts(lengthLabels, "lengthLabels");
    NameParts(playButtons, "playButtons");
}

// Shows a row's length, and tells assistive tools the same through the cell. The text stays empty
// for an empty message and for one whose length is unknown because the engine cannot speak; the
// notes on examples and extra words then stay away too.
void Voice::ShowLength(int index)
{
    const int message = Offset() + index + 1;
    const QString& codes = config_.value(FieldKind::VoiceMessage, message);
    QString text;
    if (!codes.isEmpty()) {
        if (const std::optional<double> seconds = speech_.seconds(codes))
            text = SpokenLengthText(*seconds);
    }
    const bool examples = !text.isEmpty() && MessageSpeech::HasExamples(codes);
    // A hand-edited list longer than a message: Play says the words a message can hold.
    if (!text.isEmpty() && !MessageSpeech::TooManyWords(codes).isEmpty())
        text += QStringLiteral(" (first %1 words)").arg(kMaxVoiceWords);
    // Both notes can apply: a 40-word list with a weather item reads like "about 9.5 s (first 15
    // words) (examples)".
    lengthLabels[size_t(index)]->setText(examples ? text + QStringLiteral(" (examples)") : text);
    lengthLabels[size_t(index)]->setToolTip(
        examples ? QStringLiteral("Weather and switch items are said with example values; the "
                                  "controller says the values of the moment.")
                 : QString());
    messageCells[size_t(index)]->setAccessibleDescription(
        examples ? text + QStringLiteral(", with example values") : text);
    playButtons[size_t(index)]->setAccessibleName(QStringLiteral("Play message %1").arg(message));
}

void Voice::LoadMessages()
{
    const int offset = Offset();
    for (int i = 0; i < 6; ++i) {
        messageNumbers[size_t(i)]->setText(QString::number(offset + i + 1));
        const QString& list = config_.value(FieldKind::VoiceMessage, offset + i + 1);
        const int n = WordCount(list);
        QString words;
        // A list with more words than a message holds leaves the cell blank, though ShowLength()
        // still gives the length of its first words.
        if (n >= 1 && n <= kMaxVoiceWords) {
            for (const QString& code : VoiceCodes(list))
                words += CodeToWord(code) + QLatin1Char(' ');
        }
        const Field& field = FieldOf(FieldKind::VoiceMessage, offset + i + 1);
        const QString caption = FieldCaption(field);
        // A field with a caption of its own is named with its number as well, "Message 3, " and
        // the caption; the plain caption already holds the number and is not doubled.
        messageCells[size_t(i)]->setAccessibleName(
            caption == QStringLiteral("Message %1").arg(offset + i + 1)
                ? caption
                : QStringLiteral("Message %1, %2").arg(offset + i + 1).arg(caption));
        messageCells[size_t(i)]->setValue(words);
        ShowLength(i);
    }
    // Asked after the rows are done: working out the lengths can reveal a word without sound, and
    // from then on available() is false.
    previews->setProblem(speech_.available() ? QString() : speech_.reason());
}

// One less than the number of words SaveVoice() goes through. Text of one or two characters has no
// room for two words and a blank, so "A " counts 0 and "A B" counts 1.
int Voice::CountSpaces(const QString& text)
{
    if (text.size() <= 2)
        return 0;
    return static_cast<int>(text.count(QLatin1Char(' ')));
}

// Stores the words of a cell as codes joined by commas. It reads the cell, so the new text must be
// there before the call; an empty cell stores an empty message.
void Voice::SaveVoice(int index)
{
    if (index < 0 || index > 5)
        return;
    const int message = Offset() + index + 1;
    QString s = messageCells[size_t(index)]->text();
    if (s.isEmpty()) {
        changes_.change({ValueFor(FieldKind::VoiceMessage, message, QString())});
        return;
    }
    // An upper limit on the rounds. A blank at the end or a doubled one makes it too high, and the
    // loop then stops early, when no blank is left.
    const int n = CountSpaces(s) + 1;
    QString result;
    for (int k = 0; k < n; ++k) {
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        if (blank < 0 || k == n - 1) {
            result += WordToCode(TrimBlanks(blank < 0 ? s : s.left(blank + 1)));
            break;
        }
        result += WordToCode(TrimBlanks(s.left(blank + 1))) + QLatin1Char(',');
        // Trimming takes off the blank just found and any beside it, so the next word starts at 0.
        // "A B" gives the code of A and a comma, leaves "B", and the second round adds its code
        // without a comma.
        s = TrimBlanks(s.mid(blank));
    }
    changes_.change({ValueFor(FieldKind::VoiceMessage, message, result)});
}

void Voice::onGroupChosen(int group)
{
    // A click on the group already shown changes nothing, so the rows are not loaded again.
    if (group == MessageGroup)
        return;
    MessageGroup = group;
    LoadMessages();
}

void Voice::onMessageClicked(int index)
{
    if (index < 0 || index > 5)
        return;
    // LoadMessages() leaves a blank after the last word; without the trim, an untouched message
    // could differ from the editor's answer and be saved.
    const QString before = TrimBlanks(messageCells[size_t(index)]->text());
    previews->stop(); // the dialog has a Play of its own
    // Without an editor the text stays as it was, and nothing is saved.
    const QString after = editWords_ ? editWords_(Offset() + index + 1, before) : before;
    messageCells[size_t(index)]->setValue(after);
    // Only a real change is stored. A list too long to show has a blank cell, and closing the
    // dialog without words must not erase its codes.
    if (after != before) {
        SaveVoice(index);
        ShowLength(index);
    }
}

void Voice::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        LoadMessages(); // with the lengths at the preview's settings of the moment
    EditorWindow::showEvent(event);
}

void Voice::hideEvent(QHideEvent* event)
{
    // The sound stops whenever the window is hidden, as its Play buttons are then out of reach.
    previews->stop();
    EditorWindow::hideEvent(event);
}

} // namespace rpx
