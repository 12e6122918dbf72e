#include "keypaddialog.h"

#include "base/pacer.h"
#include "base/uiservices.h"
#include "widgets/accessibility.h"
#include "widgets/announce.h"
#include "widgets/keysforwindow.h"
#include "widgets/parts.h"
#include "widgets/pictures.h"
#include "widgets/windowtitle.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <utility>

namespace rpx {

namespace {
constexpr int kArmingMs = 500;
constexpr int kKeySize = 40;

// The keys the keypad answers to.
bool IsKeypadKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_D) ||
           key == Qt::Key_Asterisk || key == Qt::Key_NumberSign || key == Qt::Key_Comma ||
           key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape || key == Qt::Key_Delete;
}
} // namespace

QPushButton* KeypadDialog::makeKey(QChar character)
{
    auto* key = new QPushButton(QString(character));
    key->setFixedSize(kKeySize, kKeySize);
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::NoFocus);
    connect(key, &QPushButton::clicked, this, [this, character] { CharacterKey(character); });
    return key;
}

KeypadDialog::KeypadDialog(UiServices& ui, Pacer& pacer, QWidget* parent)
    : QDialog(parent), ui_(ui), pacer_(pacer)
{
    TakeWindowEntry(this, WindowKind::Keypad);
    setModal(true);

    // Read as the dialog's name (which holds the field), not again as a loose label.
    headingLabel = new NoteLabel;
    headingLabel->setAutoFillBackground(true);
    QPalette headingPalette = headingLabel->palette();
    headingPalette.setColor(QPalette::Window, QColor(0xE0, 0xFF, 0xFF)); // light cyan
    headingPalette.setColor(QPalette::WindowText, Qt::black);
    headingLabel->setPalette(headingPalette);
    headingLabel->setMargin(3);
    // What the entry may be, in words, as a screen reader hears it: a paragraph, so that it
    // is not read again in place of the window's description.
    formLabel = new NoteLabel;
    formLabel->setObjectName(QStringLiteral("formLabel"));
    formLabel->setWordWrap(true);
    formLabel->setMargin(3);
    formLabel->setVisible(false);

    const QString order = QStringLiteral("123A456B789C*0#D");
    for (qsizetype i = 0; i < order.size(); ++i)
        keys_[static_cast<std::size_t>(i)] = makeKey(order.at(i));
    KeyFor(u'*')->setIcon(Picture("asterisk"));
    KeyFor(u'*')->setIconSize(QSize(10, 10));

    auto command = [](const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setFixedHeight(kKeySize);
        b->setMinimumWidth(2 * kKeySize + 10);
        b->setAutoDefault(false);
        return b;
    };
    okButton = command("OK");
    cancelButton = command("Cancel");
    clearButton = command("Clear");
    delayButton = command("Delay");
    connect(okButton, &QPushButton::clicked, this, &KeypadDialog::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &KeypadDialog::onCancelClicked);
    connect(clearButton, &QPushButton::clicked, this, &KeypadDialog::onClearClicked);
    connect(delayButton, &QPushButton::clicked, this, &KeypadDialog::onDelayClicked);

    display = new ReadOutLabel(ReadOutLabel::Kind::Entry, QStringLiteral("Entry"));
    display->setObjectName(QStringLiteral("display"));
    display->setFont(QFont(QStringLiteral("Arial"), 12));
    display->setAutoFillBackground(true);
    QPalette displayPalette = display->palette();
    displayPalette.setColor(QPalette::Window, Qt::white);
    displayPalette.setColor(QPalette::WindowText, Qt::black);
    display->setPalette(displayPalette);
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    display->setMinimumHeight(28);

    auto* grid = new QGridLayout(this);
    grid->addWidget(headingLabel, 0, 0, 1, 5);
    grid->addWidget(formLabel, 1, 0, 1, 5);
    const auto& keys = Keys();
    for (int i = 0; i < 16; ++i)
        grid->addWidget(keys[size_t(i)], 2 + i / 4, i % 4);
    grid->addWidget(okButton, 2, 4);
    grid->addWidget(cancelButton, 3, 4);
    grid->addWidget(clearButton, 4, 4);
    grid->addWidget(delayButton, 5, 4);
    grid->addWidget(display, 6, 0, 1, 5);
    grid->setRowStretch(7, 1);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{headingLabel, "headingLabel"},
               {formLabel, "formLabel"},
               {display, "display"},
               {okButton, "okButton"},
               {cancelButton, "cancelButton"},
               {clearButton, "clearButton"},
               {delayButton, "delayButton"}});
}

void KeypadDialog::ShowEntry(const QString& entry, bool heard)
{
    display->setReadOut(entry);
    // The entry is the description of the button that has the focus (OK), where a screen
    // reader finds it as the keypad opens; each key that changes it has it said.
    const QString spoken =
        QStringLiteral("Entry: %1").arg(entry.isEmpty() ? QStringLiteral("empty") : entry);
    okButton->setAccessibleDescription(spoken);
    if (heard)
        Announce(spoken);
}

QPushButton* KeypadDialog::KeyFor(QChar c) const
{
    for (QPushButton* key : Keys()) {
        if (key->text() == QString(c))
            return key;
    }
    return nullptr;
}

void KeypadDialog::Activate()
{
    KeysReady = false;
    FirstKey = true;
    DelayEntered = false;
    typedWhileArming_.clear();
    const int round = ++armingRound_;
    pacer_.callAfter(kArmingMs, this, [this, round] {
        if (round == armingRound_)
            Arm();
    });

    headingLabel->setText(entry_.heading); // measured with the pad
    KeyLayout layout{};
    if (KeyLayoutFor(entry_.layout, layout)) {
        for (const QChar letter : {u'A', u'B', u'C'})
            KeyFor(letter)->setVisible(layout.letters);
        KeyFor(u'D')->setVisible(false);
        KeyFor(u'*')->setVisible(layout.star);
        KeyFor(u'#')->setVisible(layout.pound);
        delayButton->setVisible(layout.delay);
        // Measured at each showing: the keys shown, and so the pad's width, differ from one
        // kind of entry to the next.
        formLabel->setVisible(false);
        this->layout()->invalidate();
        const int baseWidth = sizeHint().width(); // without the line of values
        const int baseHeight = sizeHint().height();
        // The line of values wraps within the pad's width, and the pad grows by its height.
        formLabel->setText(entry_.form);
        formLabel->setVisible(!entry_.form.isEmpty());
        const QMargins margins = this->layout()->contentsMargins();
        const int formHeight =
            entry_.form.isEmpty()
                ? 0
                : formLabel->heightForWidth(baseWidth - margins.left() - margins.right()) +
                      static_cast<QGridLayout*>(this->layout())->verticalSpacing();
        const int height = (layout.tall ? baseHeight * 4400 / 2700 : baseHeight) + formHeight;
        setFixedSize(baseWidth, height);
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height) / 2);
        }
    }
    // A screen reader says what is being entered, and what it may be, as the dialog opens.
    const QString field = entry_.field.isEmpty() ? entry_.heading : entry_.field;
    setAccessibleName(QStringLiteral("%1 keypad: %2").arg(windowTitle(), field));
    // The name says the field; the description what it takes.
    setAccessibleDescription(entry_.form);
    ShowEntry(entry_.value);
    OpeningValue = entry_.value;
    okButton->setFocus();
}

void KeypadDialog::Arm()
{
    KeysReady = true;
    const auto typed = std::exchange(typedWhileArming_, {});
    for (const auto& [key, text] : typed) {
        if (!isVisible())
            break; // an Enter or Escape among them ended the entry
        QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier, text);
        TypedKey(again);
    }
}

void KeypadDialog::CharacterKey(QChar c)
{
    if (!KeysReady)
        return;
    if (FirstKey) {
        ShowEntry(QString(c), true);
        FirstKey = false;
    } else if (display->text().size() < entry_.maxLength) {
        ShowEntry(display->text() + c, true);
    } else {
        ui_.beep();
    }
    DelayEntered = false;
}

void KeypadDialog::onDelayClicked()
{
    if (!KeysReady)
        return;
    if (FirstKey) {
        ShowEntry(QStringLiteral(","), true);
        FirstKey = false;
        DelayEntered = true;
    } else if (DelayEntered) {
        ui_.message(QStringLiteral("Error, One delay entry only."),
                    QStringLiteral("Autopatch Delay"), MsgIcon::Exclamation);
    } else if (display->text().size() < entry_.maxLength) {
        ShowEntry(display->text() + QLatin1Char(','), true);
        DelayEntered = true;
    }
}

void KeypadDialog::onClearClicked()
{
    if (KeysReady)
        ShowEntry(QString(), true);
}

void KeypadDialog::Backspace()
{
    if (!KeysReady)
        return;
    QString text = display->text();
    if (text.isEmpty())
        return;
    text.chop(1);
    ShowEntry(text, true);
    FirstKey = false; // editing the value shown, not replacing it
    DelayEntered = text.endsWith(QLatin1Char(','));
}

void KeypadDialog::onCancelClicked()
{
    if (!KeysReady)
        return;
    ShowEntry(OpeningValue);
    done(QDialog::Rejected);
}

void KeypadDialog::onOkClicked()
{
    if (!KeysReady)
        return;
    const QString entry = display->text();
    if (entry_.exactLength > 0 && entry.size() != entry_.exactLength) {
        // Refused here, with the reason, rather than dropped by the window afterwards.
        ui_.message(QStringLiteral("Error! The %1 must be %2; this entry has %3.")
                        .arg(entry_.field.isEmpty() ? QStringLiteral("entry") : entry_.field,
                             entry_.form.isEmpty()
                                 ? QStringLiteral("exactly %1 keys").arg(entry_.exactLength)
                                 : entry_.form,
                             entry.isEmpty()     ? QStringLiteral("none")
                             : entry.size() == 1 ? QStringLiteral("1 key")
                                                 : QStringLiteral("%1 keys").arg(entry.size())),
                    QStringLiteral("Entry Error"), MsgIcon::Exclamation);
        return;
    }
    if (entry.isEmpty()) {
        done(QDialog::Accepted);
        return;
    }
    bool valid = false;
    const RuleCheck check = CheckKeypadRule(entry_.rule, entry, &valid);
    if (!valid)
        return;
    if (check.accepted) {
        done(QDialog::Accepted);
        return;
    }
    ui_.message(check.message, check.title, MsgIcon::Exclamation);
}

void KeypadDialog::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        keysToThis_.reset();
    QDialog::hideEvent(event);
}

void KeypadDialog::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: the entry in progress
    // stays.
    if (!event->spontaneous()) {
        Activate();
        keysToThis_ = SendKeysTo(this);
    }
    QDialog::showEvent(event);
}

void KeypadDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys typed at once, as the keypad is opening, are kept for the end of the arming (the
    // arming is against a click meant for the window below, not against typing); a key held
    // down from opening the keypad does not repeat into it.
    if (!KeysReady) {
        if (!event->isAutoRepeat() && IsKeypadKey(event->key()))
            typedWhileArming_.append({event->key(), event->text()});
        if (IsKeypadKey(event->key())) {
            event->accept();
            return;
        }
    }
    if (TypedKey(*event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

bool KeypadDialog::TypedKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        CharacterKey(QChar(u'0' + (key - Qt::Key_0)));
    } else if (key == Qt::Key_Asterisk || key == Qt::Key_NumberSign ||
               (key >= Qt::Key_A && key <= Qt::Key_D)) {
        const QChar c = key == Qt::Key_Asterisk     ? QChar(u'*')
                        : key == Qt::Key_NumberSign ? QChar(u'#')
                                                    : QChar(u'A' + (key - Qt::Key_A));
        if (QPushButton* button = KeyFor(c); button && !button->isHidden())
            CharacterKey(c);
    } else if (key == Qt::Key_Comma) {
        if (!delayButton->isHidden())
            onDelayClicked();
    } else if (key == Qt::Key_Backspace) {
        Backspace();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        onOkClicked();
    } else if (key == Qt::Key_Escape) {
        onCancelClicked();
    } else if (key == Qt::Key_Delete) {
        onClearClicked();
    } else {
        return false;
    }
    return true;
}

void KeypadDialog::closeEvent(QCloseEvent* event)
{
    // The window's close button acts as Cancel.
    ShowEntry(OpeningValue);
    done(QDialog::Rejected);
    event->accept();
}

void KeypadDialog::reject()
{
    onCancelClicked();
}

DialogKeypad::~DialogKeypad()
{
    delete dialog_.data();
}

QString KeypadDialog::entry() const
{
    return display->text();
}

KeypadDialog& DialogKeypad::Dialog()
{
    if (!dialog_)
        dialog_ = new KeypadDialog(ui_, pacer_, parent_);
    return *dialog_;
}

QString DialogKeypad::GetKeyPadValue(int layout, int maxLen, const QString& heading,
                                     const QString& value, int rule)
{
    KeypadDialog& pad = Dialog();
    pad.setEntry({layout, maxLen, heading, value, rule, std::exchange(nextField_, {}),
                  std::exchange(nextForm_, {}), std::exchange(nextLength_, 0)});
    pad.exec();
    return pad.entry();
}

} // namespace rpx
