#include "cwwindow.h"

#include "config/changes.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/values.h"
#include "cw/cwlists.h"
#include "cw/sound.h"
#include "widgets/accessibility.h"
#include "widgets/announce.h"
#include "widgets/audiooutput.h"
#include "widgets/parts.h"
#include "widgets/picklist.h"
#include "widgets/previewbuttons.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rpx {

namespace {
const QString kWaitingForClear =
    QStringLiteral("Waiting: press Clear to build a new CW message from these characters.");
} // namespace

namespace {
constexpr int kPreviewRate = 8000;
} // namespace

CwWindow::CwWindow(const Configuration& config, ConfigurationChanges& changes,
                   const EditorSettings& settings, AudioOutput& audio, QWidget* parent)
    : EditorWindow(WindowKind::CwMessage, parent), config_(config), changes_(changes),
      settings_(settings)
{
    messageDisplay = new QLabel;
    messageDisplay->setObjectName(QStringLiteral("messageDisplay"));
    messageDisplay->setTextFormat(Qt::PlainText);
    messageDisplay->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    messageDisplay->setFrameShape(QFrame::Panel);
    messageDisplay->setFrameShadow(QFrame::Sunken);
    messageDisplay->setAutoFillBackground(true);
    QPalette white = messageDisplay->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    messageDisplay->setPalette(white);
    messageDisplay->setMinimumWidth(220);
    // Reached by Tab and read by a screen reader, as the message it is.
    messageDisplay->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                            Qt::TextSelectableByMouse);
    messageDisplay->setFocusPolicy(Qt::StrongFocus); // after the flags, which set their own
    // One line of its font, whatever the font's size.
    messageDisplay->setMinimumHeight(std::max(28, messageDisplay->fontMetrics().height() +
                                                      2 * messageDisplay->frameWidth() + 6));
    // The count and its caption are read where the reader goes, not with the window as it
    // opens: the time on air says the count too (RefreshLength).
    lengthLabel = new NoteLabel;
    characterList = new PickList;
    characterList->setAccessibleName(QStringLiteral("CW characters"));
    characterList->setMaximumWidth(90);
    characterList->setMinimumHeight(200);
    connect(characterList, &PickList::picked, this,
            [this](QListWidgetItem* item) { AddCharacter(item->text()); });
    connect(characterList, &PickList::refused, this, [] {
        QApplication::beep();
        Announce(kWaitingForClear);
    });
    // Why a pick is refused, where the owner looks: shown while the list waits for Clear.
    // Read where it matters (as a list is reached, and with a pick refused), not with the
    // window as it opens.
    waitingNote = new NoteLabel(kWaitingForClear);
    waitingNote->setObjectName(QStringLiteral("waitingNote"));
    waitingNote->setWordWrap(true);
    waitingNote->setTextFormat(Qt::PlainText);
    clearButton = new QPushButton(QStringLiteral("Clear"));
    connect(clearButton, &QPushButton::clicked, this, &CwWindow::onClearClicked);

    auto* message = new QVBoxLayout;
    message->addWidget(new QLabel(QStringLiteral("CW Message (Max 16 )")));
    message->addWidget(messageDisplay);
    auto* count = new QHBoxLayout;
    count->addWidget(new NoteLabel(QStringLiteral("CW Buffer Size = ")));
    count->addWidget(lengthLabel);
    count->addStretch();
    durationLabel = new QLabel;
    durationLabel->setObjectName(QStringLiteral("durationLabel"));
    count->addWidget(durationLabel);
    message->addLayout(count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearButton);
    playMessageButton = new QPushButton(QStringLiteral("Play"));
    playMessageButton->setAccessibleName(QStringLiteral("Play the CW message"));
    buttons->addWidget(playMessageButton);
    buttons->addStretch();
    message->addLayout(buttons);
    playReasonLabel = new NoteLabel;
    playReasonLabel->setObjectName(QStringLiteral("playReasonLabel"));
    message->addWidget(playReasonLabel);

    auto* beeps = new QGroupBox(QStringLiteral(" Courtesy Beep "));
    auto* grid = new QGridLayout(beeps);
    beepCaptions[4] = new QLabel(QStringLiteral("Beep Frequency"));
    grid->addWidget(beepCaptions[4], 0, 1);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int k = 0; k < 4; ++k) {
        beepCaptions[size_t(k)] =
            new QLabel(QString::fromLatin1(FieldOf(FieldKind::CourtesyBeep, k + 1).caption));
        const QString caption = FieldCaption(FieldOf(FieldKind::CourtesyBeep, k + 1));
        beepChoices[size_t(k)] = new LabelledComboBox(QStringLiteral("Courtesy beep: ") + caption);
        beepChoices[size_t(k)]->setFont(fixed);
        beepCaptions[size_t(k)]->setBuddy(beepChoices[size_t(k)]);
        grid->addWidget(beepCaptions[size_t(k)], k + 1, 0);
        grid->addWidget(beepChoices[size_t(k)], k + 1, 1);
        beepPlayButtons[size_t(k)] = new QPushButton(QStringLiteral("Play"));
        beepPlayButtons[size_t(k)]->setAccessibleName(QStringLiteral("Play the courtesy beep ") +
                                                      caption);
        grid->addWidget(beepPlayButtons[size_t(k)], k + 1, 2);
    }
    message->addWidget(waitingNote);
    message->addWidget(beeps);
    previewNote = new NoteLabel(QStringLiteral(
        "The preview approximates the controller, whose exact speed and tone lengths it cannot "
        "know."));
    previewNote->setWordWrap(true);
    message->addWidget(previewNote);
    message->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(message, 1);
    row->addWidget(characterList);
    contents()->addLayout(row);

    ShowMessage(QString());
    previews = new PreviewButtons(audio, this);
    previews->setReasonLabel(playReasonLabel);
    previews->add(playMessageButton, [this] {
        return PreviewSound{MorseSamples(messageDisplay->text(), settings_.CwSpeedWpm,
                                         settings_.CwToneHz, {kPreviewRate, 5}),
                            kPreviewRate};
    });
    for (int k = 0; k < 4; ++k)
        previews->add(beepPlayButtons[size_t(k)], [this, k] {
            return PreviewSound{BeepSamples(std::max(0, beepChoices[size_t(k)]->currentIndex()),
                                            settings_.BeepToneMs, {kPreviewRate, 5}),
                                kPreviewRate};
        });
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{messageDisplay, "messageDisplay"},
               {lengthLabel, "lengthLabel"},
               {characterList, "characterList"},
               {clearButton, "clearButton"},
               {durationLabel, "durationLabel"},
               {playMessageButton, "playMessageButton"},
               {waitingNote, "waitingNote"},
               {previewNote, "previewNote"},
               {playReasonLabel, "playReasonLabel"}});
    NameParts(beepCaptions, "beepCaptions");
    NameParts(beepChoices, "beepChoices");
    NameParts(beepPlayButtons, "beepPlayButtons");
}

void CwWindow::RefreshLength()
{
    const QString onAir = MorseLengthText(messageDisplay->text(), settings_.CwSpeedWpm);
    durationLabel->setText(onAir);
    // Heard as one: the characters held and the time on air ("CW Buffer Size = 8" then
    // "7.0 s at 20 WPM" alone sounds like a buffer of 7 seconds).
    const qsizetype held = messageDisplay->text().size();
    const QString spoken =
        QStringLiteral("CW Buffer Size = %1 %2, sent in %3")
            .arg(held)
            .arg(held == 1 ? QStringLiteral("character") : QStringLiteral("characters"), onAir);
    lengthLabel->setAccessibleName(spoken);
    durationLabel->setAccessibleName(spoken);
}

void CwWindow::BuildCWCharacterList()
{
    characterList->clear();
    for (const PickItem& item : rpx::BuildCWCharacterList()) {
        auto* entry = new QListWidgetItem(item.text, characterList);
        entry->setData(Qt::UserRole, item.value);
    }
}

void CwWindow::BuildCourtesyBeepChoices()
{
    const QList<PickItem> choices = rpx::BuildCourtesyBeepChoices();
    for (QComboBox* combo : beepChoices) {
        combo->clear();
        for (const PickItem& item : choices)
            combo->addItem(item.text, item.value);
    }
}

void CwWindow::LoadCW()
{
    ShowMessage(config_.value(FieldKind::CwMessage));
    RefreshLength();
    lengthLabel->setText(QString::number(messageDisplay->text().size()));
    for (int k = 0; k < 4; ++k)
        beepChoices[size_t(k)]->setCurrentIndex(StoredBeepChoice(k));
}

int CwWindow::StoredBeepChoice(int k) const
{
    // A value that is not a choice (only a hand-edited file has one) shows choice 0.
    bool ok = false;
    const int position = config_.value(FieldKind::CourtesyBeep, k + 1).toInt(&ok);
    const int count = beepChoices[size_t(k)]->count();
    return ok && position >= 0 && position < count ? position : 0;
}

void CwWindow::SaveCW()
{
    QList<EntryValue> values{ValueFor(FieldKind::CwMessage, 1, messageDisplay->text())};
    for (int k = 0; k < 4; ++k)
        values << ValueFor(FieldKind::CourtesyBeep, k + 1,
                           QString::number(std::max(0, beepChoices[size_t(k)]->currentIndex())));
    changes_.change(values);
}

void CwWindow::onClearClicked()
{
    ShowMessage(QString());
    CWCharCount = 0;
    characterList->setWaiting(false);
    waitingNote->hide();
    lengthLabel->setText(QStringLiteral("0"));
    RefreshLength();
    // The keyboard goes where the next character is picked.
    characterList->setFocus(Qt::OtherFocusReason);
    Announce(QStringLiteral("Cleared. ") + SpokenMessage());
}

void CwWindow::ShowMessage(const QString& text)
{
    messageDisplay->setText(text);
    // A screen reader reads a label by its name: the name says what it is and what it holds.
    messageDisplay->setAccessibleName(SpokenMessage());
}

QString CwWindow::SpokenMessage() const
{
    const QString text = messageDisplay->text();
    return text.isEmpty() ? QStringLiteral("CW message: empty")
                          : QStringLiteral("CW message: %1").arg(text);
}

void CwWindow::RemoveLastCharacter()
{
    QString text = messageDisplay->text();
    if (text.isEmpty()) {
        Announce(SpokenMessage());
        return;
    }
    // A group ("[AR]") counts as one character and goes as one.
    const qsizetype group = text.size() >= 4 && text.endsWith(QLatin1Char(']'))
                                ? text.lastIndexOf(QLatin1Char('['))
                                : -1;
    const qsizetype chopped = group >= 0 && group == text.size() - 4 ? 4 : 1;
    const QString removed = text.right(chopped);
    text.chop(chopped);
    ShowMessage(text);
    CWCharCount = std::max(0, CWCharCount - 1);
    lengthLabel->setText(QString::number(text.size()));
    RefreshLength();
    Announce(QStringLiteral("Removed %1. %2").arg(removed, SpokenMessage()));
}

void CwWindow::keyPressEvent(QKeyEvent* event)
{
    // Backspace takes the last character away, as Clear takes them all: only in a message
    // being built (after Clear), never from the stored one.
    if (event->key() == Qt::Key_Backspace && !characterList->waiting()) {
        RemoveLastCharacter();
        return;
    }
    EditorWindow::keyPressEvent(event);
}

void CwWindow::AddCharacter(const QString& character)
{
    if (CWCharCount >= kMaxCwCharacters) {
        QApplication::beep();
        Announce(QStringLiteral("The CW message is full: %1 characters at the most.")
                     .arg(kMaxCwCharacters));
        return;
    }
    ShowMessage(messageDisplay->text() + character);
    ++CWCharCount;
    lengthLabel->setText(QString::number(messageDisplay->text().size()));
    RefreshLength();
    Announce(QStringLiteral("Added %1. %2").arg(character, SpokenMessage()));
}

void CwWindow::onOkClicked()
{
    SaveCW();
    EditorWindow::onOkClicked();
}

void CwWindow::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: a message being built
    // stays as it is.
    if (!event->spontaneous()) {
        characterList->setWaiting(true, kWaitingForClear);
        waitingNote->show();
        characterList->setCurrentRow(0);
        LoadCW();
        previews->refresh(); // an audio device may have come or gone since
    }
    EditorWindow::showEvent(event);
    // The window has no value cell: the keyboard starts on OK (Enter keeps the message), not
    // on the first control, Clear.
    if (!event->spontaneous())
        okButton->setFocus(Qt::OtherFocusReason);
}

void CwWindow::reject()
{
    bool beepsChanged = false;
    for (int k = 0; k < 4; ++k)
        beepsChanged =
            beepsChanged || beepChoices[size_t(k)]->currentIndex() != StoredBeepChoice(k);
    const bool messageChanged = messageDisplay->text() != config_.value(FieldKind::CwMessage);
    EditorWindow::reject();
    if (messageChanged && beepsChanged)
        Announce(QStringLiteral("CW message and courtesy beeps not changed"));
    else if (messageChanged)
        Announce(QStringLiteral("CW message not changed"));
    else if (beepsChanged)
        Announce(QStringLiteral("Courtesy beeps not changed"));
}

void CwWindow::hideEvent(QHideEvent* event)
{
    previews->stop();
    EditorWindow::hideEvent(event);
}

} // namespace rpx
