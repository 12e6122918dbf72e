/*
 * Runs a modal keypad for entering a short string of digits, letters, "*", "#" and delay commas,
 * and hands the text back to the caller. GetKeyPadValue loads the settings into one reused dialog
 * and blocks in exec(); the showing itself runs Activate, which reads those settings, so they must
 * be set beforehand. Buttons and keyboard end in the same handlers, which do nothing until the
 * arming delay has passed. The text of lblDisplay is the entry itself, with no second buffer
 * behind it. Cancelling puts the opening value back there, so the caller reads the display however
 * the dialog ended.
 */
#include "frmkeypad.h"

#include "widgets/pictures.h"
#include "base/uiservices.h"
#include "base/pacer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace rpx {

namespace {
constexpr int kArmingMs = 500;
constexpr int kKeySize = 40;
} // namespace

QPushButton* frmKeyPad::makeKey(const QString& caption)
{
    auto* key = new QPushButton(caption);
    key->setFixedSize(kKeySize, kKeySize);
    // Without this, a QPushButton in a dialog takes Enter for itself when it has the focus; here
    // Enter has to reach keyPressEvent.
    key->setAutoDefault(false);
    // Clicking a key leaves the focus where Activate put it, on OK.
    key->setFocusPolicy(Qt::NoFocus);
    connect(key, &QPushButton::clicked, this, [this, caption] { CharacterKey(caption.at(0)); });
    return key;
}

frmKeyPad::frmKeyPad(UiServices& ui, Pacer& pacer, QWidget* parent)
    : QDialog(parent), ui_(ui), pacer_(pacer)
{
    setWindowTitle(QStringLiteral("RPX-410"));
    setModal(true);

    lblHeading = new QLabel;
    lblHeading->setAutoFillBackground(true);
    QPalette headingPalette = lblHeading->palette();
    headingPalette.setColor(QPalette::Window, QColor(0xE0, 0xFF, 0xFF)); // light cyan
    headingPalette.setColor(QPalette::WindowText, Qt::black);
    lblHeading->setPalette(headingPalette);
    lblHeading->setMargin(3);

    cmdOne = makeKey(QStringLiteral("1"));
    cmdTwo = makeKey(QStringLiteral("2"));
    cmdThree = makeKey(QStringLiteral("3"));
    cmdA = makeKey(QStringLiteral("A"));
    cmdFour = makeKey(QStringLiteral("4"));
    cmdFive = makeKey(QStringLiteral("5"));
    cmdSix = makeKey(QStringLiteral("6"));
    cmdB = makeKey(QStringLiteral("B"));
    cmdSeven = makeKey(QStringLiteral("7"));
    cmdEight = makeKey(QStringLiteral("8"));
    cmdNine = makeKey(QStringLiteral("9"));
    cmdC = makeKey(QStringLiteral("C"));
    cmdStar = makeKey(QStringLiteral("*"));
    cmdZero = makeKey(QStringLiteral("0"));
    cmdPound = makeKey(QStringLiteral("#"));
    cmdD = makeKey(QStringLiteral("D"));
    // The icon is added to the "*" text, which must stay: KeyFor finds a key by its text.
    cmdStar->setIcon(Picture("asterisk"));
    cmdStar->setIconSize(QSize(10, 10));

    auto command = [this](const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setFixedHeight(kKeySize);
        b->setMinimumWidth(2 * kKeySize + 10);
        b->setAutoDefault(false);
        return b;
    };
    cmdOk = command("OK");
    cmdCancel = command("Cancel");
    cmdClear = command("Clear");
    cmdDelay = command("Delay");
    connect(cmdOk, &QPushButton::clicked, this, &frmKeyPad::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKeyPad::cmdCancel_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmKeyPad::cmdClear_Click);
    connect(cmdDelay, &QPushButton::clicked, this, &frmKeyPad::cmdDelay_Click);

    lblDisplay = new QLabel;
    lblDisplay->setObjectName(QStringLiteral("lblDisplay"));
    lblDisplay->setFont(QFont(QStringLiteral("Arial"), 12));
    lblDisplay->setAutoFillBackground(true);
    QPalette displayPalette = lblDisplay->palette();
    displayPalette.setColor(QPalette::Window, Qt::white);
    displayPalette.setColor(QPalette::WindowText, Qt::black);
    lblDisplay->setPalette(displayPalette);
    lblDisplay->setFrameShape(QFrame::Panel);
    lblDisplay->setFrameShadow(QFrame::Sunken);
    lblDisplay->setMinimumHeight(28);
    lblDisplay->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblHeading, 0, 0, 1, 5);
    const auto keys = Keys();
    // Four keys to a row below the heading: i = 7 ("B") lands in row 1 + 7 / 4 = 2, column 7 % 4 =
    // 3. Column 4 is left for the command buttons.
    for (int i = 0; i < 16; ++i)
        grid->addWidget(keys[size_t(i)], 1 + i / 4, i % 4);
    grid->addWidget(cmdOk, 1, 4);
    grid->addWidget(cmdCancel, 2, 4);
    grid->addWidget(cmdClear, 3, 4);
    grid->addWidget(cmdDelay, 4, 4);
    grid->addWidget(lblDisplay, 5, 0, 1, 5);
    // The empty row 6 takes up the extra height of a tall layout, so the keys are not spread
    // apart.
    grid->setRowStretch(6, 1);
}

// The order is the pad's, row by row; the constructor places the keys by their index here.
std::array<QPushButton*, 16> frmKeyPad::Keys() const
{
    return {cmdOne,   cmdTwo,   cmdThree, cmdA, cmdFour, cmdFive, cmdSix,   cmdB,
            cmdSeven, cmdEight, cmdNine,  cmdC, cmdStar, cmdZero, cmdPound, cmdD};
}

// Hidden keys are found too, so a caller that cares must check for that itself.
QPushButton* frmKeyPad::KeyFor(QChar c) const
{
    for (QPushButton* key : Keys()) {
        if (key->text() == QString(c))
            return key;
    }
    return nullptr;
}

void frmKeyPad::Activate()
{
    KeysReady = false;
    FirstKey = true;
    DelayEntered = false;
    // Each showing has its own number, and a timer arms the pad only if its number is still the
    // latest. If the pad is closed and shown again within 500 ms, the first timer finds 2 where it
    // expects 1 and does nothing, so the second showing gets its full delay.
    const int round = ++armingRound_;
    pacer_.callAfter(kArmingMs, this, [this, round] {
        if (round == armingRound_)
            Arm();
    });

    KeyLayout layout{};
    if (KeyLayoutFor(KeyPadLayout, layout)) {
        for (QPushButton* k : {cmdA, cmdB, cmdC})
            k->setVisible(layout.letters);
        cmdD->setVisible(false);
        cmdStar->setVisible(layout.star);
        cmdPound->setVisible(layout.pound);
        cmdDelay->setVisible(layout.delay);
        if (baseHeight_ == 0)
            baseHeight_ = sizeHint().height();
        // Multiplied before dividing, because 4400 / 2700 alone would be 1 in integers. A base
        // height of 270 gives 270 * 4400 / 2700 = 440.
        const int height = layout.tall ? baseHeight_ * 4400 / 2700 : baseHeight_;
        setFixedSize(sizeHint().width(), height);
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height) / 2);
        }
    }
    lblHeading->setText(KeyPadHeading);
    lblDisplay->setText(KeyPadValue);
    OpeningValue = KeyPadValue;
    cmdOk->setFocus();
}

void frmKeyPad::Arm()
{
    KeysReady = true;
}

// The first key replaces the value shown and later ones are appended up to KeyPadMaxLen. With
// "123" shown, 5 gives "5" and then 6 gives "56".
void frmKeyPad::CharacterKey(QChar c)
{
    if (!KeysReady)
        return;
    if (FirstKey) {
        lblDisplay->setText(QString(c));
        FirstKey = false;
    } else if (lblDisplay->text().size() < KeyPadMaxLen) {
        lblDisplay->setText(lblDisplay->text() + c);
    } else {
        ui_.beep();
    }
    // A character ends the run after a delay, so "1,2" may be followed by another comma while "1,"
    // may not.
    DelayEntered = false;
}

void frmKeyPad::cmdDelay_Click()
{
    if (!KeysReady)
        return;
    if (FirstKey) {
        lblDisplay->setText(QStringLiteral(","));
        FirstKey = false;
        // Checked before the length below, so a second delay in a row brings the message even when
        // the entry is full.
        DelayEntered = true;
    } else if (DelayEntered) {
        ui_.message(QStringLiteral("Error, One delay entry only."),
                    QStringLiteral("Autopatch Delay"), MsgIcon::Exclamation);
    } else if (lblDisplay->text().size() < KeyPadMaxLen) {
        lblDisplay->setText(lblDisplay->text() + QLatin1Char(','));
        DelayEntered = true;
    }
}

void frmKeyPad::cmdClear_Click()
{
    if (KeysReady)
        lblDisplay->clear();
}

void frmKeyPad::Backspace()
{
    if (!KeysReady)
        return;
    QString text = lblDisplay->text();
    if (text.isEmpty())
        return;
    text.chop(1);
    lblDisplay->setText(text);
    FirstKey = false; // editing the value shown, not replacing it
    // Taken from what is now the last character: "1,2" cut to "1," refuses another delay, "1," cut
    // to "1" allows one.
    DelayEntered = text.endsWith(QLatin1Char(','));
}

void frmKeyPad::cmdCancel_Click()
{
    if (!KeysReady)
        return;
    // Must come before the dialog ends, since GetKeyPadValue reads the display as soon as exec()
    // returns.
    lblDisplay->setText(OpeningValue);
    done(QDialog::Rejected);
}

void frmKeyPad::cmdOk_Click()
{
    if (!KeysReady)
        return;
    const QString entry = lblDisplay->text();
    // An empty entry is accepted without asking the rule.
    if (entry.isEmpty()) {
        done(QDialog::Accepted);
        return;
    }
    bool valid = false;
    const RuleCheck check = CheckKeypadRule(KeyPadRule, entry, &valid);
    if (!valid)
        return;
    if (check.accepted) {
        done(QDialog::Accepted);
        return;
    }
    // The dialog stays open with the refused entry still shown, ready to be corrected.
    ui_.message(check.message, check.title, MsgIcon::Exclamation);
}

void frmKeyPad::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: the entry in progress
    // stays.
    if (!event->spontaneous())
        Activate();
    QDialog::showEvent(event);
}

// Keys pressed during the arming delay are still accepted here but dropped by the handlers, so
// they are not kept for later.
void frmKeyPad::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        CharacterKey(QChar(u'0' + (key - Qt::Key_0)));
    } else if (key == Qt::Key_Asterisk || key == Qt::Key_NumberSign ||
               (key >= Qt::Key_A && key <= Qt::Key_D)) {
        const QChar c = key == Qt::Key_Asterisk     ? QChar(u'*')
                        : key == Qt::Key_NumberSign ? QChar(u'#')
                                                    : QChar(u'A' + (key - Qt::Key_A));
        // A key the layout hides cannot be typed either; "D" is hidden by every layout applied in
        // Activate.
        if (QPushButton* button = KeyFor(c); button && !button->isHidden())
            CharacterKey(c);
    } else if (key == Qt::Key_Comma) {
        if (!cmdDelay->isHidden())
            cmdDelay_Click();
    } else if (key == Qt::Key_Backspace) {
        Backspace();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        cmdOk_Click();
    } else if (key == Qt::Key_Escape) {
        cmdCancel_Click();
    } else if (key == Qt::Key_Delete) {
        cmdClear_Click();
    } else {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void frmKeyPad::closeEvent(QCloseEvent* event)
{
    // The window's close button acts as Cancel.
    lblDisplay->setText(OpeningValue);
    // Ends the dialog directly, because cmdCancel_Click ignores calls until the keys are armed;
    // the close button works during the delay too.
    done(QDialog::Rejected);
    event->accept();
}

// QDialog's own way of dismissing goes through Cancel, so the opening value is restored, and
// nothing closes before the keys are armed.
void frmKeyPad::reject()
{
    cmdCancel_Click();
}

DialogKeypad::~DialogKeypad()
{
    // The QPointer is null if the parent widget has already deleted the dialog, and deleting null
    // does nothing.
    delete dialog_.data();
}

frmKeyPad& DialogKeypad::Dialog()
{
    // Also makes a new dialog if the earlier one was destroyed along with its parent.
    if (!dialog_)
        dialog_ = new frmKeyPad(ui_, pacer_, parent_);
    return *dialog_;
}

QString DialogKeypad::GetKeyPadValue(int layout, int maxLen, const QString& heading,
                                     const QString& value, int rule)
{
    frmKeyPad& pad = Dialog();
    pad.KeyPadLayout = layout;
    pad.KeyPadMaxLen = maxLen;
    pad.KeyPadHeading = heading;
    pad.KeyPadValue = value;
    pad.KeyPadRule = rule;
    // The result code is not needed: after a cancel the display holds the value passed in, so the
    // caller gets it back unchanged.
    pad.exec();
    return pad.lblDisplay->text();
}

} // namespace rpx
