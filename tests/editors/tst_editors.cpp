// The keypad dialog, and the control codes, timers and zone windows.
#include "config/configuration.h"
#include "document/document.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/keypadrules.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "support/announcements.h"
#include "support/fakes.h"
#include "support/modal.h"
#include "support/parts.h"
#include "support/testmain.h"
#include "widgets/accessibility.h"
#include "widgets/clickablelabel.h"
#include "widgets/windowtable.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace rpx;
using namespace rpx::test;

namespace {

// Clicks the keypad's buttons for a sequence: characters, and "," for Delay, "<" Clear.
void Press(KeypadDialog& pad, const QString& keys)
{
    // Each character is one click on a button, in order. click() also works on a button that is
    // hidden, so this helper does not show whether a layout offers a key; tests of that look at
    // isVisible() or send real key events.
    for (const QChar c : keys) {
        if (c == u',')
            Part<QPushButton>(pad, "delayButton")->click();
        else if (c == u'<')
            Part<QPushButton>(pad, "clearButton")->click();
        else
            pad.KeyFor(c)->click();
    }
}

// A keypad dialog opened on a value, armed unless asked not to be.
struct Pad {
    // The order of the members matters: ui and clock are built on log, and pad on both of them, so
    // each must stand before what uses it and outlive it.
    EventLog log;
    RecordingUi ui{log};
    VirtualPacer clock{log};
    KeypadDialog pad{ui, clock};

    // Sets the request, shows the dialog and, unless arm is false, moves the virtual clock past
    // the arming time so that keys count at once. It can be called again on the same Pad to test a
    // second showing.
    void open(int layout, int maxLen, const QString& value, int rule, bool arm = true)
    {
        // Starting from the dialog's current request keeps whatever open has no argument for,
        // above all the form text. A fresh KeypadRequest here would wipe a form that a test gave
        // with setEntry just before.
        KeypadRequest asked = pad.askedFor(); // a form set before stays
        asked.layout = layout;
        asked.maxLength = maxLen;
        asked.heading = QStringLiteral("Heading");
        asked.value = value;
        asked.rule = rule;
        pad.setEntry(asked);
        pad.show();
        // The arming lasts 500 ms of virtual time, so nothing waits for real. Tests of the arming
        // itself pass false and advance the clock in their own steps.
        if (arm)
            clock.advance(500);
    }
    void press(const QString& keys) { Press(pad, keys); }
    // Reads the label the user sees, not an inner value, so it stays readable after the dialog has
    // closed and shows what OK or Cancel left there.
    QString display() const { return Part<ReadOutLabel>(pad, "display")->text(); }
};

// A keypad that answers from a script and records what it was asked.
struct ScriptedKeypad : KeypadService {
    // One call's arguments as they came in, so that a test can check which layout, length, heading
    // and rule a window asks for.
    struct Request {
        int layout;
        int maxLen;
        QString heading;
        QString value;
        int rule;
    };
    QList<Request> requests;
    QStringList answers; // the next results; when empty, the value passed in (Cancel)
    // Returns at once with no dialog, so a window's click handler runs straight through. A queued
    // empty string is a cleared entry, while an empty queue gives back the value passed in, as
    // Cancel does. Tests use the two for different cases.
    QString GetKeyPadValue(int layout, int maxLen, const QString& heading, const QString& value,
                           int rule) override
    {
        // Recorded before the answer is taken, so requests.last() is the call that has just been
        // answered.
        requests << Request{layout, maxLen, heading, value, rule};
        return answers.isEmpty() ? value : answers.takeFirst();
    }
};

} // namespace

// Qt Test runs the private slots in the order they stand, and runs a slot once per row when a slot
// of the same name with _data exists. Each test builds its own dialog, windows and configuration,
// so none depends on another. Tests of the dialog use Pad, tests of what a window asks and stores
// use ScriptedKeypad, and tests of the whole way through a modal dialog use DialogKeypad with
// WhenModal.
class TestEditors : public QObject {
    Q_OBJECT

private slots:
    // The Timers window's help names the long timers' range the keypad takes: its ends
    // accepted, one past them refused.
    void timersHelpSaysTheRangeTheKeypadTakes()
    {
        const QString help = HelpPaneText(WindowKind::Timers);
        // The numbers are taken out of the help text itself: "1-1800 seconds (Long timers)" gives
        // 1 and 1800. Rewording that phrase in the help breaks the match, and the failure then
        // prints the whole help text.
        const QRegularExpressionMatch range =
            QRegularExpression(QStringLiteral("(\\d+)-(\\d+) seconds \\(Long timers\\)"))
                .match(help);
        QVERIFY2(range.hasMatch(), qPrintable(help));
        const int low = range.captured(1).toInt();
        const int high = range.captured(2).toInt();
        QCOMPARE(low, 1);
        QCOMPARE(high, 1800);
        // The rule number comes from the field's own description, not from a literal, so the help,
        // the field and the rule check are held together. Changing the range in one of them alone
        // fails here.
        const int rule = FieldOf(FieldKind::LongTimer).keypad.rule;
        // With 1 and 1800 read from the help, the entries tried are 1 and 1800, which pass, and 0
        // and 1801, which do not.
        for (const auto& [entry, accepted] :
             {std::pair{low, true}, std::pair{high, true}, std::pair{low - 1, false},
              std::pair{high + 1, false}}) {
            // Starts false so that the check below proves the call set it. It must come back true
            // for the refused entries as well, so it says something other than whether the entry
            // was accepted.
            bool valid = false;
            QVERIFY2(CheckKeypadRule(rule, QString::number(entry), &valid).accepted == accepted,
                     qPrintable(QString::number(entry)));
            QVERIFY(valid);
        }
    }

    // The first key after opening replaces the value shown and later keys append: 180, then 5, 55
    // and 5512. At the limit of four a further key changes nothing and beeps once.
    void firstKeyReplacesAndLengthLimit()
    {
        Pad p;
        p.open(1, 4, "180", 2);
        p.press("5");
        QCOMPARE(p.display(), QStringLiteral("5"));
        p.press("5");
        QCOMPARE(p.display(), QStringLiteral("55"));
        p.press("12");
        QCOMPARE(p.display(), QStringLiteral("5512"));
        // Reaching the limit is not an error; only the key beyond it beeps.
        QCOMPARE(p.ui.beeps, 0);
        p.press("9");
        QCOMPARE(p.display(), QStringLiteral("5512"));
        QCOMPARE(p.ui.beeps, 1);
    }

    // The rows stand on both sides of each tested limit where there is one. Accepted rows leave
    // message and title empty, since rules() compares those only for refused entries.
    void rules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        const QString r2 = "Error! Entry must be between 1 and 1800";
        QTest::newRow("0 anything") << 0 << "A*#,9" << true << ""
                                    << "";
        QTest::newRow("1 four") << 1 << "1234" << true << ""
                                << "";
        QTest::newRow("1 three") << 1 << "123" << false << "Error! Need 4 Digit Entry"
                                 << "Macro Command";
        QTest::newRow("2 zero") << 2 << "0" << false << r2 << "Macro Command";
        QTest::newRow("2 one") << 2 << "1" << true << ""
                               << "";
        // Leading zeros do not matter to rule 2: the entry is judged as a number, so 0001 counts
        // as 1 and 0060 as 60.
        QTest::newRow("2 0001") << 2 << "0001" << true << ""
                                << "";
        QTest::newRow("2 0060") << 2 << "0060" << true << ""
                                << "";
        QTest::newRow("2 1800") << 2 << "1800" << true << ""
                                << "";
        QTest::newRow("2 1801") << 2 << "1801" << false << r2 << "Macro Command";
        QTest::newRow("2 2000") << 2 << "2000" << false << r2 << "Macro Command";
        // An entry that is no number gets the same range message as one that is too large, so the
        // owner sees one wording for every refusal of rule 2.
        QTest::newRow("2 not a number") << 2 << "12A" << false << r2 << "Macro Command";
        // Too large for a 16-bit number, and still refused with the range message like any other
        // value above 1800.
        QTest::newRow("2 beyond 16 bits") << 2 << "99999" << false << r2 << "Macro Command";
        QTest::newRow("3 10") << 3 << "10" << true << ""
                              << "";
        QTest::newRow("3 9") << 3 << "9" << false << "Error! Entry must be between 10 and 99"
                             << "Macro Command";
        // QString(15, '1') is a string of fifteen ones, the longest entry rule 4 takes; the next
        // row has one more.
        QTest::newRow("4 fifteen") << 4 << QString(15, '1') << true << ""
                                   << "";
        QTest::newRow("4 sixteen")
            << 4 << QString(16, '1') << false << "Error! Maximum 15 Digit Entry"
            << "Macro Command";
        QTest::newRow("5 one") << 5 << "1" << false << "Error! Need 2 Digit Entry"
                               << "Macro Command";
        QTest::newRow("6 any single") << 6 << "9" << true << ""
                                      << "";
        QTest::newRow("6 two") << 6 << "12" << false << "Error! Frequency between 1 and 8"
                               << "Frequency Entry";
        QTest::newRow("7 two") << 7 << "12" << false << "Error! Time Selection 1..9"
                               << "Delay Value";
        QTest::newRow("8 four") << 8 << "1234" << false << "Error! Need 3 Digit Entry"
                                << "Area Code Entry";
        QTest::newRow("9 sixteen") << 9 << QString(16, '1') << true << ""
                                   << "";
        QTest::newRow("9 seventeen")
            << 9 << QString(17, '1') << false << "Error! Maximum 16 Digit Entry"
            << "Telephone Number";
        QTest::newRow("10 six") << 10 << "123456" << false << "Error! Requires a 7 Digit Entry"
                                << "Unlock Number";
        QTest::newRow("10 seven") << 10 << "1234567" << true << ""
                                  << "";
        QTest::newRow("11 299") << 11 << "299" << false << "Error! Entry 300 - 2500 Hertz"
                                << "Frequency Entry";
        QTest::newRow("11 300") << 11 << "300" << true << ""
                                << "";
        QTest::newRow("11 2500") << 11 << "2500" << true << ""
                                 << "";
        QTest::newRow("11 2501") << 11 << "2501" << false << "Error! Entry 300 - 2500 Hertz"
                                 << "Frequency Entry";
    }

    // The entry is given as the opening value and OK is clicked without any typing, so the rule
    // alone decides. The length of 20 leaves room for the longest row, seventeen digits.
    void rules()
    {
        QFETCH(int, rule);
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, title);
        Pad p;
        p.open(3, 20, entry, rule);
        Part<QPushButton>(p.pad, "okButton")->click();
        // Staying open is the sign of a refusal, so visibility must be the opposite of accepted.
        QCOMPARE(p.pad.isVisible(), !accepted);
        if (accepted) {
            QVERIFY(p.ui.messages.isEmpty());
            QCOMPARE(p.display(), entry);
        } else {
            // Exactly one message: a refusal must not be told twice.
            QCOMPARE(p.ui.messages.size(), 1);
            QCOMPARE(p.ui.messages[0].text, message);
            QCOMPARE(p.ui.messages[0].title, title);
            QCOMPARE(p.ui.messages[0].icon, MsgIcon::Exclamation);
            QCOMPARE(p.display(), entry); // kept as typed
        }
    }

    // Rule 2 takes only 1 to 1800, yet an entry cleared with the Clear button passes it without a
    // message. That is how an owner empties a field.
    void emptyEntryAlwaysAccepted()
    {
        Pad p;
        p.open(1, 4, "180", 2);
        p.press("<");
        Part<QPushButton>(p.pad, "okButton")->click();
        QVERIFY(!p.pad.isVisible());
        QCOMPARE(p.display(), QString());
        QVERIFY(p.ui.messages.isEmpty());
    }

    // Rule 12 lies past the last rule in the table above, 11. OK then neither closes the dialog
    // nor says anything, and Cancel still works as the way out.
    void ruleOutsideRangeDoesNothing()
    {
        Pad p;
        p.open(3, 7, "12", 12);
        Part<QPushButton>(p.pad, "okButton")->click();
        QVERIFY(p.pad.isVisible());
        QVERIFY(p.ui.messages.isEmpty());
        Part<QPushButton>(p.pad, "cancelButton")->click();
        QVERIFY(!p.pad.isVisible());
    }

    // Each row starts from 99 in a four-character entry. Like any first key, Delay replaces the
    // opening value, so a single press shows just a comma.
    void delay_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("messages");
        QTest::newRow("delay first") << ","
                                     << "," << 0;
        // Two delays in a row are refused with a message, and the first one stays.
        QTest::newRow("delay delay") << ",,"
                                     << "," << 1;
        // With a digit between them two delays are allowed, so the limit is on neighbours, not on
        // the number in the entry.
        QTest::newRow("delay 5 delay") << ",5,"
                                       << ",5," << 0;
        // Clear empties the entry but the key before still counts as a Delay, so the next Delay is
        // refused: the display stays empty and there is one message.
        QTest::newRow("delay clear delay") << ",<,"
                                           << "" << 1;
        // With four characters there is no room for the comma. It is dropped without a message.
        QTest::newRow("delay when full") << "1234,"
                                         << "1234" << 0;
    }

    void delay()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(int, messages);
        Pad p;
        p.open(6, 4, "99", 0);
        p.press(keys);
        QCOMPARE(p.display(), display);
        QCOMPARE(p.ui.messages.size(), messages);
        if (messages) {
            QCOMPARE(p.ui.messages[0].text, QStringLiteral("Error, One delay entry only."));
            QCOMPARE(p.ui.messages[0].title, QStringLiteral("Autopatch Delay"));
        }
        // A full entry takes Delay in silence, unlike a digit, which beeps in that case.
        QCOMPARE(p.ui.beeps, 0);
    }

    // Cancel puts back the value the dialog was opened with, whatever was typed or cleared since.
    // The keys leave an empty entry here, so 362 can only come from the opening value.
    void cancelReturnsOpeningValue()
    {
        Pad p;
        p.open(3, 7, "362", 0);
        p.press("12<");
        Part<QPushButton>(p.pad, "cancelButton")->click();
        QVERIFY(!p.pad.isVisible());
        QCOMPARE(p.display(), QStringLiteral("362"));
    }

    // Buttons are dead for the first 500 ms of a showing, OK and Cancel included, so a click meant
    // for the window beneath cannot change or close the keypad.
    void clicksIgnoredWhileArming()
    {
        Pad p;
        p.open(3, 7, "362", 0, false);
        // A digit, Clear and Delay: any of them getting through would change 362.
        p.press("5<,");
        Part<QPushButton>(p.pad, "okButton")->click();
        Part<QPushButton>(p.pad, "cancelButton")->click();
        QVERIFY(p.pad.isVisible());
        QCOMPARE(p.display(), QStringLiteral("362"));
        // One millisecond short of the end and then the last one, which pins the arming to exactly
        // 500 ms.
        p.clock.advance(499);
        QVERIFY(!p.pad.KeysReady);
        p.clock.advance(1); // 500 ms after the showing
        QVERIFY(p.pad.KeysReady);
        p.press("5");
        QCOMPARE(p.display(), QStringLiteral("5"));
        // Every showing arms again, and an arming left over from an earlier showing does not
        // cut the new one short.
        Part<QPushButton>(p.pad, "okButton")->click();
        // The first of these showings would be armed 500 ms after it opened, which is 200 ms into
        // the second. At 300 ms into the second KeysReady must still be false, and the 200 ms
        // after that complete its own 500.
        p.open(3, 7, "1", 0, false);
        p.clock.advance(300);
        p.pad.hide();
        p.open(3, 7, "1", 0, false);
        p.clock.advance(300);
        QVERIFY(!p.pad.KeysReady);
        p.clock.advance(200);
        QVERIFY(p.pad.KeysReady);
    }

    // Unlike clicks on the buttons, key events sent during the arming are kept and played back
    // when it ends. The rows cover what is played, where the playing stops and what is left out.
    void keysTypedWhileArmingArrive_data()
    {
        // Keys typed at once as the keypad opens (Space on a cell, then the value and Enter)
        // are taken, in order, when the arming ends.
        QTest::addColumn<QString>("typed");  // "\n": Enter, "!": Escape, "<": Backspace
        QTest::addColumn<bool>("heldEnter"); // Enter held down from opening the keypad
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("open");
        // Compared only when the dialog has closed; in rows that leave it open the 0 is a filler.
        QTest::addColumn<int>("result");
        QTest::newRow("170 and Enter") << "170\n"
                                       << false << "170" << false << int(QDialog::Accepted);
        // Four digits fit the length, but 1900 is above 1800, so the kept Enter meets the rule and
        // the dialog stays open with the rule's message.
        QTest::newRow("a value refused by the rule") << "1900\n" << false << "1900" << true << 0;
        QTest::newRow("170, Enter, then 5: what follows Enter stays out")
            << "170\n5" << false << "170" << false << int(QDialog::Accepted);
        // The 5 replaces 362 first and Escape then restores it, so the display ends as it began.
        QTest::newRow("5 and Escape") << "5!" << false << "362" << false << int(QDialog::Rejected);
        // Backspace shortens the opening value instead of replacing it: 362, 36, 3.
        QTest::newRow("Backspace edits the value") << "<<" << false << "3" << true << 0;
        // If the repeated Enter were kept it would accept 362 before the 4 arrived. It is dropped,
        // so the 4 goes in and the dialog stays open.
        QTest::newRow("Enter held from the cell does not repeat into it")
            << "4" << true << "4" << true << 0;
        // Layout 1 shows no letters, so the A is skipped and the digits around it are joined to
        // 12.
        QTest::newRow("letters the layout has not") << "1A2" << false << "12" << true << 0;
    }

    // Sends the keys while the arming still runs, checks that nothing moved, then lets the time
    // pass and checks everything the keys should have done.
    void keysTypedWhileArmingArrive()
    {
        QFETCH(QString, typed);
        QFETCH(bool, heldEnter);
        QFETCH(QString, shown);
        QFETCH(bool, open);
        QFETCH(int, result);
        Pad p;
        p.open(1, 4, "362", 2, false); // a long timer: 1 to 1800
        if (heldEnter) {
            // The last argument marks the event as an automatic repeat, as a held key sends it. A
            // plain keyClick would look like a fresh press of Enter and close the dialog later.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(&p.pad, &repeat);
        }
        // Three characters stand for keys without a printable sign. For the digits and capital
        // letters the Qt key code equals the character code, so the rest are passed as they are.
        for (const QChar c : typed) {
            const int key = c == u'\n'  ? Qt::Key_Return
                            : c == u'!' ? Qt::Key_Escape
                            : c == u'<' ? Qt::Key_Backspace
                                        : int(c.unicode());
            QTest::keyClick(&p.pad, Qt::Key(key), Qt::NoModifier);
        }
        QCOMPARE(p.display(), QStringLiteral("362")); // nothing yet
        QVERIFY(p.pad.isVisible());
        // Ends the arming. The kept keys are played within this call, so the checks can follow
        // directly.
        p.clock.advance(500);
        QCOMPARE(p.display(), shown);
        QCOMPARE(p.pad.isVisible(), open);
        // result() says how the dialog was closed, so it means something only once it has.
        if (!open)
            QCOMPARE(p.pad.result(), result);
        if (typed.endsWith(u'\n') && open)
            QCOMPARE(p.ui.messages.size(), 1); // the rule's message
    }

    // The 9 belongs to the first showing. Kept until the second, it would replace 60 when that
    // one's arming ends.
    void keysTypedBeforeAnotherShowingAreDropped()
    {
        Pad p;
        p.open(1, 4, "362", 2, false);
        QTest::keyClicks(&p.pad, "9");
        p.pad.hide();
        p.open(1, 4, "60", 2, false);
        p.clock.advance(500);
        QCOMPARE(p.display(), QStringLiteral("60"));
        // The second showing still treats its first key as replacing the value, so the display is
        // 7 and not 607.
        QTest::keyClicks(&p.pad, "7");
        QCOMPARE(p.display(), QStringLiteral("7"));
    }

    // Which of the optional keys each layout shows. Layouts 1, 7 and 8 have the same keys and
    // differ in the height that layouts() checks.
    void layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<bool>("star");
        QTest::addColumn<bool>("pound");
        QTest::addColumn<bool>("delayKey");
        QTest::newRow("1") << 1 << false << false << false << false;
        QTest::newRow("2") << 2 << false << true << true << false;
        QTest::newRow("3") << 3 << true << true << true << false;
        QTest::newRow("4") << 4 << false << false << false << true;
        QTest::newRow("5") << 5 << false << true << false << false;
        QTest::newRow("6") << 6 << false << true << true << true;
        QTest::newRow("7") << 7 << false << false << false << false;
        QTest::newRow("8") << 8 << false << false << false << false;
    }

    void layouts()
    {
        QFETCH(int, layout);
        QFETCH(bool, letters);
        QFETCH(bool, star);
        QFETCH(bool, pound);
        QFETCH(bool, delayKey);
        Pad p;
        p.open(layout, 7, "", 0);
        // KeyFor gives the button of a key also when the layout hides it, so visibility can be
        // asked for every key.
        QCOMPARE(p.pad.KeyFor(u'A')->isVisible(), letters);
        QCOMPARE(p.pad.KeyFor(u'C')->isVisible(), letters);
        QCOMPARE(p.pad.KeyFor(u'*')->isVisible(), star);
        QCOMPARE(p.pad.KeyFor(u'#')->isVisible(), pound);
        QCOMPARE(Part<QPushButton>(p.pad, "delayButton")->isVisible(), delayKey);
        // D appears in none of the layouts 1 to 8.
        QVERIFY(!p.pad.KeyFor(u'D')->isVisible());
        for (QPushButton* b :
             {p.pad.KeyFor(u'0'), p.pad.KeyFor(u'9'), Part<QPushButton>(p.pad, "okButton"),
              Part<QPushButton>(p.pad, "cancelButton"), Part<QPushButton>(p.pad, "clearButton")})
            QVERIFY(b->isVisible());
        // The star is drawn as an icon, and the button has it in every layout, hidden or not.
        QVERIFY(!p.pad.KeyFor(u'*')->icon().isNull());
        const int height = p.pad.height();
        p.pad.hide();
        // Opens a layout of the other group to compare heights: 1 to 6 are held against 7, which
        // must be taller, and 7 and 8 against 1, which must not be. For layout 3, say, the second
        // showing is layout 7 and the comparison must be true.
        p.open(layout >= 7 ? 1 : 7, 7, "", 0);
        QCOMPARE(p.pad.height() > height, layout < 7);
    }

    // A layout number out of range leaves the keys and the size as the showing before had them. On
    // a new dialog that means every key, and after layout 3 it means the keys of layout 3.
    void layoutOutsideRangeKeepsKeys()
    {
        Pad p;
        p.open(0, 7, "", 0);
        for (QPushButton* b : p.pad.Keys())
            QVERIFY(b->isVisible()); // first showing: all sixteen keys
        QVERIFY(Part<QPushButton>(p.pad, "delayButton")->isVisible());
        p.pad.hide();
        // A known layout comes between the two unknown ones, so that 9 has something definite to
        // keep: A shown, D and Delay hidden.
        p.open(3, 7, "", 0);
        const QSize size = p.pad.size();
        p.pad.hide();
        p.open(9, 7, "", 0);
        QVERIFY(p.pad.KeyFor(u'A')->isVisible());
        QVERIFY(!p.pad.KeyFor(u'D')->isVisible());
        QVERIFY(!Part<QPushButton>(p.pad, "delayButton")->isVisible());
        QCOMPARE(p.pad.size(), size);
    }

    // Real key events follow the same rules as the buttons, with the difference that a key whose
    // button is hidden does nothing.
    void keyboard()
    {
        Pad p;
        p.open(1, 4, "180", 2);
        QTest::keyClicks(&p.pad, "12*#A");
        QCOMPARE(p.display(), QStringLiteral("12")); // "*", "#" and A are hidden in layout 1
        QTest::keyClick(&p.pad, Qt::Key_Backspace);
        QCOMPARE(p.display(), QStringLiteral("1"));
        QTest::keyClick(&p.pad, Qt::Key_Delete);
        QCOMPARE(p.display(), QString());
        // The entry is empty after Delete, so 0 is the whole entry, and Return acts as OK and
        // meets rule 2.
        QTest::keyClicks(&p.pad, "0");
        QTest::keyClick(&p.pad, Qt::Key_Return);
        QVERIFY(p.pad.isVisible()); // rule 2 refuses 0
        QCOMPARE(p.ui.messages.size(), 1);
        // Escape is Cancel: it closes the dialog and brings back 180 in spite of all the edits.
        QTest::keyClick(&p.pad, Qt::Key_Escape);
        QVERIFY(!p.pad.isVisible());
        QCOMPARE(p.display(), QStringLiteral("180"));

        p.open(3, 7, "362", 0);
        // Backspace as the first key ends the replacing of the opening value. The keys after it
        // append to 36, giving 36A#* and not A#*.
        QTest::keyClick(&p.pad, Qt::Key_Backspace); // edits the value shown
        QTest::keyClicks(&p.pad, "A#*");
        QCOMPARE(p.display(), QStringLiteral("36A#*"));
        // Enter on the number pad is another key code than Return and must act as OK too.
        QTest::keyClick(&p.pad, Qt::Key_Enter);
        QVERIFY(!p.pad.isVisible());
    }

    void keypadSpeaks()
    {
        // A screen reader learns which field is edited as the keypad opens, and hears the entry
        // after each key: it is the description of OK, the button with the focus.
        QAccessible::setActive(true);
        Pad p;
        p.open(3, 7, "362", 0);
        // The name says the field (here the heading); without a form nothing more is said.
        QCOMPARE(p.pad.accessibleName(), p.pad.windowTitle() + QStringLiteral(" keypad: Heading"));
        QCOMPARE(p.pad.accessibleDescription(), QString());
        // The focus is on OK, so a screen reader reads that button's description. The entry is put
        // there to be heard, with the prefix "Entry: ".
        QCOMPARE(Part<QPushButton>(p.pad, "okButton")->accessibleDescription(),
                 QStringLiteral("Entry: 362"));
        // The label's name is fixed while its text changes; the name must not carry the value as
        // well.
        QCOMPARE(QAccessible::queryAccessibleInterface(Part<ReadOutLabel>(p.pad, "display"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Entry"));
        QTest::keyClicks(&p.pad, "4");
        QCOMPARE(Part<QPushButton>(p.pad, "okButton")->accessibleDescription(),
                 QStringLiteral("Entry: 4"));
        QTest::keyClicks(&p.pad, "*9");
        // Asked through the accessibility interface and not the widget's property, since that is
        // the way a screen reader gets it.
        QCOMPARE(QAccessible::queryAccessibleInterface(Part<QPushButton>(p.pad, "okButton"))
                     ->text(QAccessible::Description),
                 QStringLiteral("Entry: 4*9"));
        QTest::keyClick(&p.pad, Qt::Key_Delete);
        // An empty entry is spoken as the word "empty", because a description with nothing after
        // the prefix would tell a listener little.
        QCOMPARE(Part<QPushButton>(p.pad, "okButton")->accessibleDescription(),
                 QStringLiteral("Entry: empty"));
        QCOMPARE(Part<ReadOutLabel>(p.pad, "display")->text(),
                 QString()); // what the window shows is unchanged
    }

    // What the entry may be is shown under the heading, whole (wrapped in the pad's width),
    // and the pad is as tall as it needs to be for it; without a form there is no line.
    void keypadShowsWhatItAccepts_data()
    {
        // The rows run from a short form to one that wraps, one with characters that rich text
        // would swallow, and none at all.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("form");
        QTest::newRow("a timer") << 1 << "whole seconds, 1 to 1800, or empty";
        QTest::newRow("a control code, two lines")
            << 3 << "up to 7 keypad characters (0-9, A, B, C, *, #), or empty";
        // Read as rich text this would lose its tags and show a bold 1. The test wants the very
        // characters.
        QTest::newRow("markup shown as it is") << 3 << "<b>1</b> to 9 & more";
        QTest::newRow("no form") << 3 << "";
    }
    // Three showings of one dialog: without a form, with a long form, then with the row's form.
    // The last must have the size its own form needs, with nothing left from the two before.
    void keypadShowsWhatItAccepts()
    {
        QFETCH(int, layout);
        QFETCH(QString, form);
        Pad p;
        // Opened once before without a form, and once with a long one: the size of each
        // showing is its own.
        p.open(layout, 7, "1", 0);
        // The size without a form is the measure for the rest: equal when the row has no form, and
        // the same width but more height when it has one.
        const QSize plain = p.pad.size();
        p.pad.hide();
        KeypadRequest withForm;
        withForm.form = "up to 7 keypad characters (0-9, A, B, C, *, #), or empty";
        // Pad::open starts from the request set here and overwrites the other fields, so only the
        // form has to be filled in.
        p.pad.setEntry(withForm);
        p.open(layout, 7, "1", 0);
        p.pad.hide();
        withForm.form = form;
        p.pad.setEntry(withForm);
        p.open(layout, 7, "1", 0);
        QCOMPARE(Part<QLabel>(p.pad, "formLabel")->isVisible(), !form.isEmpty());
        // The showing before was taller because of its long form, so equal sizes prove that the
        // pad shrinks back.
        if (form.isEmpty()) {
            QCOMPARE(p.pad.size(), plain);
            return;
        }
        QCOMPARE(Part<QLabel>(p.pad, "formLabel")->text(), form);
        QCOMPARE(Part<QLabel>(p.pad, "formLabel")->textFormat(), Qt::PlainText);
        // The pad grows only downwards. The text must wrap within the usual width and not widen
        // the dialog.
        QCOMPARE(p.pad.width(), plain.width());
        // heightForWidth gives the height the wrapped text needs at the label's real width. A
        // label lower than that would cut off its last line.
        QVERIFY(p.pad.height() > plain.height());
        // Whole: as tall as its wrapped text, below the heading and above the keys.
        QVERIFY2(
            Part<QLabel>(p.pad, "formLabel")->height() >=
                Part<QLabel>(p.pad, "formLabel")
                    ->heightForWidth(Part<QLabel>(p.pad, "formLabel")->width()),
            qPrintable(QStringLiteral("%1 < %2")
                           .arg(Part<QLabel>(p.pad, "formLabel")->height())
                           .arg(Part<QLabel>(p.pad, "formLabel")
                                    ->heightForWidth(Part<QLabel>(p.pad, "formLabel")->width()))));
        QVERIFY(Part<QLabel>(p.pad, "formLabel")->geometry().top() >=
                Part<QLabel>(p.pad, "headingLabel")->geometry().bottom());
        // The keys must have moved down with the form; otherwise the text would lie over the top
        // row.
        QVERIFY(Part<QLabel>(p.pad, "formLabel")->geometry().bottom() <
                p.pad.KeyFor(u'1')->geometry().top());
        QVERIFY(Part<ReadOutLabel>(p.pad, "display")->geometry().bottom() <= p.pad.height());
    }

    void keypadSaysEachEntry()
    {
        // Every key that changes the entry has it said, Backspace and Delete included; opening
        // the keypad says nothing of its own (the dialog and OK say it), nor does Cancel.
        HeardAnnouncements heard;
        Pad p;
        p.open(3, 7, "362", 0);
        // take() hands over what was heard since the last call, so each comparison covers only the
        // steps just before it.
        QCOMPARE(heard.take(), QStringList());
        // 1 replaces 362 and 7 follows, which gives "1" and "17"; Backspace gives "1" again and
        // Delete "empty". The second Delete changes nothing and is still answered, so that the key
        // is not met with silence.
        QTest::keyClicks(&p.pad, "17");
        QTest::keyClick(&p.pad, Qt::Key_Backspace);
        QTest::keyClick(&p.pad, Qt::Key_Delete);
        QTest::keyClick(&p.pad, Qt::Key_Delete);
        QCOMPARE(heard.take(), (QStringList{"Entry: 1", "Entry: 17", "Entry: 1", "Entry: empty",
                                            "Entry: empty"}));
        // Escape restores 362 in the display, yet this change is not announced.
        QTest::keyClick(&p.pad, Qt::Key_Escape);
        QCOMPARE(heard.take(), QStringList());
    }

    void valueCellsAreButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        // 0 is no key here: it selects the row that presses the cell through its accessibility
        // action.
        QTest::newRow("press action") << 0;
    }

    // A value cell is a label, but to the keyboard and to a screen reader it must be a button.
    // Each row presses it in one way and expects one keypad request and the new value stored.
    void valueCellsAreButtons()
    {
        // "Repeater Time-Out Timer, seconds, 180, button", pressed like one.
        QFETCH(int, key);
        QAccessible::setActive(true);
        Configuration c;
        c.LoadDefaults();
        ScriptedKeypad keypad;
        Document doc(c);
        Timers w(c, doc, keypad);
        w.show();
        ClickableLabel* cell = Parts<ClickableLabel>(w, "longCells")[0];
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cell);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Repeater Time-Out Timer, seconds"));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("180"));
        // Being focusable and taking the focus by Tab as well as by click are what make the cell
        // reachable without a mouse.
        QVERIFY(a->state().focusable);
        QCOMPARE(cell->focusPolicy(), Qt::StrongFocus);
        keypad.answers << QStringLiteral("240");
        if (key == 0) {
            QVERIFY(a->actionInterface());
            // The action a screen reader calls to press a button. It needs no focus, unlike the
            // key rows.
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            cell->setFocus();
            QTest::keyClick(cell, Qt::Key(key));
        }
        // One press must open the keypad once; a key handled twice would show up here as two
        // requests.
        QCOMPARE(keypad.requests.size(), 1);
        // The first long timer is entry 20 of the controller data.
        QCOMPARE(c.ControllerData[20], QStringLiteral("240"));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("240"));
        // An empty cell says so.
        keypad.answers << QString();
        // The queued empty string clears the timer. The cell then shows nothing, but its
        // accessible value is the word "empty".
        cell->press();
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("empty"));
        QCOMPARE(cell->text(), QString());
    }

    void readOutsExposeTheirText()
    {
        // The keypad's entry and the main window's status text: a screen reader reads the
        // shown text as the value, as it changes.
        Pad p;
        p.open(1, 4, "362", 2);
        // The interface is fetched once and asked again after the key, so it must read the label's
        // current text and not a copy from the time it was made.
        QAccessibleInterface* entry =
            QAccessible::queryAccessibleInterface(Part<ReadOutLabel>(p.pad, "display"));
        QCOMPARE(entry->text(QAccessible::Value), QStringLiteral("362"));
        QTest::keyClick(&p.pad, Qt::Key_4);
        QCOMPARE(p.display(), QStringLiteral("4"));
        QCOMPARE(entry->text(QAccessible::Value), QStringLiteral("4"));
        // The status label is made on its own, without the main window, and never shown. Its
        // accessible value must follow setReadOut all the same.
        ReadOutLabel status(ReadOutLabel::Kind::Status, QStringLiteral("Status"));
        status.setReadOut(QStringLiteral("Preparing for data upload"));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&status);
        QCOMPARE(shown->text(QAccessible::Value), QStringLiteral("Preparing for data upload"));
        status.setReadOut(QStringLiteral("Waiting for the controller"));
        QCOMPARE(shown->text(QAccessible::Value), QStringLiteral("Waiting for the controller"));
    }

    // Closing by the window's frame must not keep the 9 that was typed; the opening value comes
    // back as with Cancel.
    void closeButtonActsAsCancel()
    {
        Pad p;
        p.open(3, 7, "362", 0);
        p.press("9");
        p.pad.close();
        QVERIFY(!p.pad.isVisible());
        QCOMPARE(p.display(), QStringLiteral("362"));
    }

    // Each row starts with Clear, so the keys after "<" are the whole entry. The reason names the
    // number of keys, with "1 key" in the singular and "none" for an empty entry.
    void unlockNumberOfAnotherLengthRefusedInTheKeypad_data()
    {
        QTest::addColumn<QString>("keys");    // typed over the value shown ("<": Clear)
        QTest::addColumn<QString>("refused"); // the keypad's reason; empty: taken
        QTest::newRow("three keys") << "<12A"
                                    << "Error! The Controller Unlock Code must be exactly 7 "
                                       "keypad characters (0-9, A, B, C, *, #); this entry has "
                                       "3 keys.";
        QTest::newRow("one key") << "<5"
                                 << "Error! The Controller Unlock Code must be exactly 7 keypad "
                                    "characters (0-9, A, B, C, *, #); this entry has 1 key.";
        QTest::newRow("none") << "<"
                              << "Error! The Controller Unlock Code must be exactly 7 keypad "
                                 "characters (0-9, A, B, C, *, #); this entry has none.";
        QTest::newRow("six") << "<12A*#0"
                             << "Error! The Controller Unlock Code must be exactly 7 keypad "
                                "characters (0-9, A, B, C, *, #); this entry has 6 keys.";
        QTest::newRow("seven") << "<12A*#09"
                               << "";
    }

    // EditOnKeypad does not return until the modal dialog is closed, so the clicks are handed to
    // WhenModal beforehand and run while the dialog is open.
    void unlockNumberOfAnotherLengthRefusedInTheKeypad()
    {
        // The keypad refuses, saying why, what the unlock number cannot be, and stays open for
        // the entry to be put right; the window never drops an entry silently.
        QFETCH(QString, keys);
        QFETCH(QString, refused);
        EventLog log;
        RecordingUi ui(log);
        VirtualPacer clock(log);
        QWidget parent;
        DialogKeypad keypad(ui, clock, &parent);
        bool stayedOpen = false;
        QString shownAfter;
        auto run = WhenModal([&] { return &keypad.Dialog(); },
                             [&] {
                                 KeypadDialog& pad = keypad.Dialog();
                                 // The dialog arms at each showing, and the clock is virtual, so
                                 // without this step the clicks that follow would be ignored.
                                 clock.advance(500);
                                 Press(pad, keys);
                                 Part<QPushButton>(pad, "okButton")->click();
                                 stayedOpen = pad.isVisible();
                                 shownAfter = Part<ReadOutLabel>(pad, "display")->text();
                                 // A refused entry leaves the dialog open. Seven valid keys are
                                 // entered so that it closes by OK and the call can return a value
                                 // to check.
                                 if (stayedOpen) { // put right: seven keys
                                     Press(pad, QStringLiteral("<7654321"));
                                     Part<QPushButton>(pad, "okButton")->click();
                                 }
                             });
        const QString result =
            EditOnKeypad(keypad, FieldOf(FieldKind::UnlockNumber), QStringLiteral("4826193"));
        QVERIFY(run->ran);
        // The steps must have closed the dialog themselves, by an entry that was accepted.
        QVERIFY(!run->leftOpen);
        QCOMPARE(stayedOpen, !refused.isEmpty());
        if (refused.isEmpty()) {
            QVERIFY(ui.messages.isEmpty());
            // mid(1) drops the "<" that stands for Clear, which leaves the entry as typed.
            QCOMPARE(result, keys.mid(1));
            return;
        }
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].text, refused);
        QCOMPARE(ui.messages[0].title, QStringLiteral("Entry Error"));
        QCOMPARE(ui.messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(shownAfter, keys.mid(1)); // kept, to be put right
        QCOMPARE(result, QStringLiteral("7654321"));
        // Another field's entry after it is taken at any length its rule allows.
        auto code = WhenModal([&] { return &keypad.Dialog(); },
                              [&] {
                                  // The same keypad object now serves a control code. Two keys
                                  // must be enough, so the demand for seven belongs to the unlock
                                  // number's request and may not remain in the dialog.
                                  KeypadDialog& pad = keypad.Dialog();
                                  clock.advance(500);
                                  Press(pad, QStringLiteral("<12"));
                                  Part<QPushButton>(pad, "okButton")->click();
                              });
        QCOMPARE(EditOnKeypad(keypad, FieldOf(FieldKind::ControlCode, 1), "362"),
                 QStringLiteral("12"));
        QVERIFY(code->ran);
        // Still the one message from the unlock number: the code gave no new one.
        QCOMPARE(ui.messages.size(), 1);
    }

    void getKeyPadValueRunsTheDialog()
    {
        EventLog log;
        RecordingUi ui(log);
        VirtualPacer clock(log);
        QWidget parent;
        DialogKeypad keypad(ui, clock, &parent);
        // Both flags start with the value that would fail the test, so steps that never ran cannot
        // pass for a good result.
        bool armedAtOnce = true;
        bool armedLater = false;
        QString heading;
        auto run = WhenModal([&] { return &keypad.Dialog(); },
                             [&] {
                                 KeypadDialog& pad = keypad.Dialog();
                                 armedAtOnce = pad.KeysReady;
                                 clock.advance(500);
                                 armedLater = pad.KeysReady;
                                 heading = Part<QLabel>(pad, "headingLabel")->text();
                                 // The 5 replaces the 60 and the 0 is added to it, which gives the
                                 // 50 returned.
                                 pad.KeyFor(u'5')->click();
                                 pad.KeyFor(u'0')->click();
                                 Part<QPushButton>(pad, "okButton")->click();
                             });
        QCOMPARE(keypad.GetKeyPadValue(1, 4, "Beacon Timer", "60", 2), QStringLiteral("50"));
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        QVERIFY(!armedAtOnce);
        QVERIFY(armedLater);
        QCOMPARE(heading, QStringLiteral("Beacon Timer"));
        run = WhenModal([&] { return &keypad.Dialog(); },
                        [&] {
                            clock.advance(500);
                            Part<QPushButton>(keypad.Dialog(), "cancelButton")->click();
                        });
        // Cancel returns the value passed in, so a caller cannot tell it from an entry confirmed
        // unchanged.
        QCOMPARE(keypad.GetKeyPadValue(1, 4, "Beacon Timer", "60", 2), QStringLiteral("60"));
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
    }

    // The unlock number is entry 9 of the controller data and the eight codes are entries 10 to
    // 17. A click asks the keypad and stores the answer before the handler returns; OK is not
    // needed for that.
    void codes()
    {
        Configuration c;
        c.LoadDefaults();
        ScriptedKeypad keypad;
        Document doc(c);
        Codes w(c, doc, keypad);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(" RPX-410 Control Codes"));
        QCOMPARE(Parts<QLabel>(w, "codeCaptions")[6]->text(),
                 QStringLiteral("Link Receive Only Code "));
        QCOMPARE(Parts<ClickableLabel>(w, "codeCells")[0]->text(), QStringLiteral("362"));
        QCOMPARE(Part<ClickableLabel>(w, "unlockCell")->text(), QStringLiteral("4826193"));

        // Each cell asks the keypad with its own heading and stores at once.
        for (int i = 0; i < 8; ++i) {
            // A different answer for each cell, "0A*" to "7A*", so that a value stored in the
            // wrong entry is noticed. Cell 3, for example, must put "3A*" in entry 13.
            keypad.answers << QStringLiteral("%1A*").arg(i);
            w.onCodeClicked(i);
            QCOMPARE(c.ControllerData[size_t(10 + i)], QStringLiteral("%1A*").arg(i));
            QCOMPARE(keypad.requests.last().heading, Codes::CodeHeading(i));
            QCOMPARE(keypad.requests.last().layout, 3);
            QCOMPARE(keypad.requests.last().maxLen, 7);
            QCOMPARE(keypad.requests.last().rule, 0);
        }
        // The keypad's heading is shorter than the caption beside the cell, "Link Receive Only
        // Code ". The two texts are separate and both are fixed here.
        QCOMPARE(keypad.requests[6].heading, QStringLiteral("Link Rec Only Code"));
        keypad.answers << QString();
        w.onCodeClicked(2);
        QCOMPARE(c.ControllerData[12], QString()); // cleared code stored empty

        // Unlock: seven characters stored at once, six shown but not stored.
        keypad.answers << "1234567";
        w.onUnlockClicked();
        QCOMPARE(keypad.requests.last().heading, QStringLiteral("Unlock Code"));
        QCOMPARE(c.ControllerData[9], QStringLiteral("1234567"));
        // The scripted keypad applies no rules, so an answer of six characters reaches the window.
        // The cell shows it, but the entry keeps the last full number.
        keypad.answers << "123456";
        w.onUnlockClicked();
        QCOMPARE(Part<ClickableLabel>(w, "unlockCell")->text(), QStringLiteral("123456"));
        QCOMPARE(c.ControllerData[9], QStringLiteral("1234567"));
        Part<QPushButton>(w, "okButton")->click();
        // Showing the window again loads the cells from the configuration, so the six characters
        // that were not stored disappear.
        w.show();
        QCOMPARE(Part<ClickableLabel>(w, "unlockCell")->text(), QStringLiteral("1234567"));

        // Cancel stores the unchanged cells again.
        const Entries before = c.ControllerData;
        w.onCodeClicked(4);
        QCOMPARE(c.ControllerData, before);
        // Headings exist beyond the eight cells shown: 8 is "Spare", and a number without a
        // heading gives an empty string.
        QCOMPARE(Codes::CodeHeading(8), QStringLiteral("Spare"));
        QCOMPARE(Codes::CodeHeading(10), QString());
    }

    void codesShowHandEditedValues()
    {
        Configuration c;
        c.LoadDefaults();
        ScriptedKeypad keypad;
        Document doc(c);
        Codes w(c, doc, keypad);
        // Shown once and hidden, so that the second show has old cell texts to replace.
        w.show();
        w.hide();
        // Another configuration with values the keypad could not produce.
        c.ControllerData[9] = "12345";
        c.ControllerData[11] = "123456789";
        w.show();
        QCOMPARE(Part<ClickableLabel>(w, "unlockCell")->text(), QStringLiteral("12345"));
        QCOMPARE(Parts<ClickableLabel>(w, "codeCells")[1]->text(), QStringLiteral("123456789"));
        keypad.answers << "77";
        // Storing one code must not cut, pad or drop the odd values in the other cells: entry 10
        // changes, entries 9 and 11 do not.
        w.onCodeClicked(0);
        QCOMPARE(c.ControllerData[9], QStringLiteral("12345"));      // kept
        QCOMPARE(c.ControllerData[11], QStringLiteral("123456789")); // kept
        QCOMPARE(c.ControllerData[10], QStringLiteral("77"));
    }

    void arrowsGoFromCellToCell()
    {
        // Up and Down move between a window's value cells, past whatever stands between them;
        // the first and the last keep the keyboard.
        Configuration c;
        c.LoadDefaults();
        ScriptedKeypad keypad;
        Document doc(c);
        Timers w(c, doc, keypad);
        w.show();
        // Keyboard focus moves reliably only in the active window, so the test waits for that
        // before it sends keys.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The expected order: the long timers first and then the short ones. Hidden cells are left
        // out, since the arrows cannot stop on them.
        QList<QWidget*> cells;
        for (ClickableLabel* cell : Parts<ClickableLabel>(w, "longCells"))
            if (cell->isVisible())
                cells << cell;
        for (ClickableLabel* cell : Parts<ClickableLabel>(w, "shortCells"))
            if (cell->isVisible())
                cells << cell;
        // Guards the loops below, which would pass without testing anything if hardly a cell were
        // found.
        QVERIFY(cells.size() >= 8);
        cells.first()->setFocus();
        for (qsizetype i = 1; i < cells.size(); ++i) {
            // Each key goes to the widget that has the focus now, as real typing would, so one
            // wrong step makes all later ones fail.
            QTest::keyClick(w.focusWidget(), Qt::Key_Down);
            QCOMPARE(w.focusWidget(), cells[i]);
        }
        QTest::keyClick(w.focusWidget(), Qt::Key_Down); // the last: it stays
        QCOMPARE(w.focusWidget(), cells.last());
        // Starts one before the last, because the focus is on the last cell when the loop begins.
        for (qsizetype i = cells.size() - 2; i >= 0; --i) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Up);
            QCOMPARE(w.focusWidget(), cells[i]);
        }
        QTest::keyClick(w.focusWidget(), Qt::Key_Up); // the first: it stays
        QCOMPARE(w.focusWidget(), cells.first());
        // Moving through the cells must not count as pressing them.
        QVERIFY(keypad.requests.isEmpty()); // moving opens nothing
    }

    // Long timers are stored from entry 20 on and short ones from entry 27 on, each at its cell's
    // number: long cell 4 is entry 24 and short cell 1 is entry 28.
    void timers()
    {
        Configuration c;
        c.LoadDefaults();
        // A text the keypad could not have produced. It must be shown and must survive a change to
        // another timer.
        c.ControllerData[25] = "10 min"; // hand-edited
        ScriptedKeypad keypad;
        Document doc(c);
        Timers w(c, doc, keypad);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(" RPX-410 Timers"));
        QCOMPARE(Parts<ClickableLabel>(w, "longCells")[0]->text(), QStringLiteral("180"));
        QCOMPARE(Parts<ClickableLabel>(w, "longCells")[5]->text(), QStringLiteral("10 min"));
        QCOMPARE(Parts<ClickableLabel>(w, "shortCells")[1]->text(), QStringLiteral("40"));

        keypad.answers << "0060";
        w.onLongTimerClicked(4);
        // Stored exactly as entered, with the leading zeros and not as 60.
        QCOMPARE(c.ControllerData[24], QStringLiteral("0060"));
        QCOMPARE(c.ControllerData[25], QStringLiteral("10 min")); // stored back unchanged
        QCOMPARE(keypad.requests.last().heading, QStringLiteral("Beacon Timer"));
        QCOMPARE(keypad.requests.last().layout, 1);
        QCOMPARE(keypad.requests.last().maxLen, 4);
        QCOMPARE(keypad.requests.last().rule, 2);

        keypad.answers << "5";
        w.onShortTimerClicked(0);
        QCOMPARE(c.ControllerData[27], QStringLiteral("5"));
        QCOMPARE(keypad.requests.last().heading, QStringLiteral("COR Drop To Beep"));
        // Short timers take two digits under rule 0, while the long ones take four under rule 2.
        QCOMPARE(keypad.requests.last().maxLen, 2);
        QCOMPARE(keypad.requests.last().rule, 0);

        keypad.answers << QString();
        w.onShortTimerClicked(1);
        // The queued empty string is a cleared timer and is stored as empty, not as 0.
        QCOMPARE(c.ControllerData[28], QString());
        QCOMPARE(Timers::TimersHeading(11), QStringLiteral("Beep To PTT Drop"));
        // A number without a heading gives an empty string.
        QCOMPARE(Timers::TimersHeading(6), QString());
    }

    void keypadEntriesAreStepsOfTheirOwn_data()
    {
        // Keypad entries one right after the other: each accepted entry is a step of its own,
        // named for its field; one that changes nothing is none.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<int>>("cells"); // the cells clicked (-1: the unlock number)
        QTest::addColumn<QStringList>("answers");
        // Newest first, because the test undoes them in that order.
        QTest::addColumn<QStringList>("steps"); // the undo names, newest first
        QTest::newRow("two timers")
            << "timers" << QList<int>{0, 1} << QStringList{"240", "30"}
            << QStringList{"Remote Base Time-Out Timer", "Repeater Time-Out Timer"};
        // Two entries in one cell are not merged: from 300 one undo goes back to 240 and the next
        // to 180.
        QTest::newRow("the same timer twice")
            << "timers" << QList<int>{0, 0} << QStringList{"240", "300"}
            << QStringList{"Repeater Time-Out Timer", "Repeater Time-Out Timer"};
        // 180 is already the value of the first timer, so only the second entry leaves a step.
        QTest::newRow("a timer entered as it was")
            << "timers" << QList<int>{0, 1} << QStringList{"180", "30"}
            << QStringList{"Remote Base Time-Out Timer"};
        QTest::newRow("a code, then the unlock number")
            << "codes" << QList<int>{2, -1} << QStringList{"5555", "7654321"}
            << QStringList{"Unlock Number", "Pad Test Code"};
    }
    void keypadEntriesAreStepsOfTheirOwn()
    {
        QFETCH(QString, window);
        QFETCH(QList<int>, cells);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, steps);
        Configuration c;
        c.LoadDefaults();
        // A copy of the entries before any edit, which undoing every step must restore exactly.
        const Entries before = c.ControllerData;
        Document doc(c);
        ScriptedKeypad keypad;
        keypad.answers = answers;
        // Both windows work on one document and one script, and only the row's window is shown.
        // Their entries would therefore land in the same undo history.
        Timers timers(c, doc, keypad);
        Codes codes(c, doc, keypad);
        (window == "timers" ? static_cast<QWidget&>(timers) : codes).show();
        for (const int cell : cells) {
            if (window == "timers")
                timers.onLongTimerClicked(cell);
            else if (cell < 0)
                codes.onUnlockClicked();
            else
                codes.onCodeClicked(cell);
        }
        // Names and undoes one step at a time. Together with canUndo() being false afterwards,
        // this proves that there are as many steps as expected and no more.
        for (const QString& step : steps) {
            QCOMPARE(doc.undoName(), step);
            QVERIFY(doc.undo());
        }
        QVERIFY(!doc.canUndo());
        QCOMPARE(c.ControllerData, before);
    }

    // The whole way from a click on a timer to the stored value, with the modal dialog, its rule
    // check and what it tells a screen reader.
    void timersThroughTheRealKeypad()
    {
        // 1801 cannot be confirmed; after correcting it to 1800 it is stored.
        Configuration c;
        c.LoadDefaults();
        EventLog log;
        RecordingUi ui(log);
        VirtualPacer clock(log);
        QWidget parent;
        DialogKeypad keypad(ui, clock, &parent);
        Document doc(c);
        Timers w(c, doc, keypad);
        w.show();
        // Filled while the dialog is open and checked after the click handler has returned; a
        // comparison that failed inside the steps could leave the dialog standing.
        QList<bool> stillOpen;
        QString named, described, entryRead, shownForm;
        auto run = WhenModal(
            [&] { return &keypad.Dialog(); },
            [&] {
                KeypadDialog& pad = keypad.Dialog();
                // What a screen reader says as it opens.
                named = pad.accessibleName();
                described = pad.accessibleDescription();
                QAccessibleInterface* entry =
                    QAccessible::queryAccessibleInterface(Part<ReadOutLabel>(pad, "display"));
                // From 0 to -1 means the whole text. The two parts are joined with a bar so that
                // one comparison covers both the entry and its name.
                entryRead =
                    entry->textInterface()->text(0, -1) + "|" + entry->text(QAccessible::Name);
                // What a sighted owner sees of it.
                if (Part<QLabel>(pad, "formLabel")->isVisible())
                    shownForm = Part<QLabel>(pad, "formLabel")->text();
                clock.advance(500);
                // The first 1 replaces the 180 shown, so the entry is 1801, one past the range.
                for (QPushButton* b :
                     {pad.KeyFor(u'1'), pad.KeyFor(u'8'), pad.KeyFor(u'0'), pad.KeyFor(u'1')})
                    b->click();
                Part<QPushButton>(pad, "okButton")->click();
                stillOpen << pad.isVisible();
                // A refused entry stays as typed and already has four characters, so it must be
                // cleared before the next try.
                Part<QPushButton>(pad, "clearButton")->click();
                pad.KeyFor(u'0')->click();
                Part<QPushButton>(pad, "okButton")->click();
                stillOpen << pad.isVisible();
                Part<QPushButton>(pad, "clearButton")->click();
                for (QPushButton* b :
                     {pad.KeyFor(u'1'), pad.KeyFor(u'8'), pad.KeyFor(u'0'), pad.KeyFor(u'0')})
                    b->click();
                // 1800 is the upper end of the range. The dialog closes here, which lets the click
                // handler go on and store it.
                Part<QPushButton>(pad, "okButton")->click();
            });
        w.onLongTimerClicked(0);
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        QCOMPARE(stillOpen, (QList<bool>{true, true})); // 1801 and 0 are refused
        QCOMPARE(c.ControllerData[20], QStringLiteral("1800"));
        // One message for 1801 and one for 0.
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages[0].text, QStringLiteral("Error! Entry must be between 1 and 1800"));
        QCOMPARE(named, QStringLiteral("RPX-410 keypad: Repeater Time-Out Timer"));
        QCOMPARE(described, QStringLiteral("whole seconds, 1 to 1800, or empty"));
        QCOMPARE(entryRead, QStringLiteral("180|Entry"));
        QCOMPARE(shownForm, QStringLiteral("whole seconds, 1 to 1800, or empty"));
        QCOMPARE(keypad.Dialog().windowTitle(), QStringLiteral("RPX-410")); // as it was
        // The next keypad, asked for without a field, says only its heading, in its name.
        auto plain = WhenModal([&] { return &keypad.Dialog(); },
                               [&] {
                                   // These steps only read what the dialog says and enter nothing,
                                   // so the value returned by the call below is not looked at.
                                   named = keypad.Dialog().accessibleName();
                                   described = keypad.Dialog().accessibleDescription();
                               });
        keypad.GetKeyPadValue(1, 4, "Beacon Timer", "60", 2);
        QCOMPARE(named, QStringLiteral("RPX-410 keypad: Beacon Timer"));
        // The description held the timer's form a moment ago. It must be empty now, or a listener
        // would hear the limits of another field.
        QCOMPARE(described, QString());
        QVERIFY(Part<QLabel>(keypad.Dialog(), "formLabel")->isHidden());
    }

    // Zones 1 to 8 are entries 1 to 8 of the controller data, each a string with one character per
    // channel, and "1" means on. Unlike the code and timer windows, this one stores on leaving and
    // not at each click.
    void zones()
    {
        Configuration c;
        c.LoadDefaults();
        c.ControllerData[3] = "101";      // short
        c.ControllerData[4] = "1x1?1111"; // other characters
        Document doc(c);
        Zones w(c, doc);
        // Set before the window is shown, to prove that showing it goes back to the first zone.
        Part<QTabWidget>(w, "zoneTabs")->setCurrentIndex(3);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(" RPX-410 Zone Channels"));
        QCOMPARE(Part<QTabWidget>(w, "zoneTabs")->currentIndex(), 0);
        QCOMPARE(Part<QTabWidget>(w, "zoneTabs")->tabText(0), QStringLiteral("Zone 1"));
        QList<int> on;
        for (int k = 0; k < 8; ++k) {
            if (w.channelChecks[0][size_t(k)]->isChecked())
                on << k + 1;
        }
        // Channels 1, 4, 5, 6 and 8 are on, which as an entry reads 10011101.
        QCOMPARE(on, (QList<int>{1, 4, 5, 6, 8}));
        QCOMPARE(w.channelChecks[3][6]->text(),
                 QStringLiteral("7.  Forced DTMF  \"D\"  key Enable"));
        QCOMPARE(w.channelChecks[0][0]->text(), QStringLiteral("1.  Repeater Transmitter Enable"));

        // The second zone's seventh channel. It must come out as the seventh character of entry 2,
        // giving 10010011.
        w.channelChecks[1][6]->setChecked(true);
        Part<QTabWidget>(w, "zoneTabs")->setCurrentIndex(2);
        Part<QPushButton>(w, "okButton")->click(); // leaving saves
        QCOMPARE(c.ControllerData[2], QStringLiteral("10010011"));
        // Leaving writes all zones in full form, also those not touched: "101" is filled with
        // zeros to eight characters.
        QCOMPARE(c.ControllerData[3], QStringLiteral("10100000"));
        // Whatever is not "1" counts as off, so "1x1?1111" becomes 10101111.
        QCOMPARE(c.ControllerData[4], QStringLiteral("10101111"));
        QCOMPARE(c.ControllerData[5], QStringLiteral("00000000"));

        // Changed behind the hidden window, so the tick on channel 2 after show() proves that the
        // entries are read again.
        c.ControllerData[1] = "01000000";
        w.show();
        QCOMPARE(Part<QTabWidget>(w, "zoneTabs")->currentIndex(), 0);
        QVERIFY(w.channelChecks[0][1]->isChecked());
        w.channelChecks[0][1]->setChecked(false);
        // Closing the window stores the edit just as OK does, so an owner who leaves this way
        // loses nothing.
        w.close(); // the close button saves too
        QCOMPARE(c.ControllerData[1], QStringLiteral("00000000"));
        for (int e = 5; e <= 8; ++e)
            QCOMPARE(c.ControllerData[size_t(e)], QStringLiteral("00000000"));
    }

    // Restoring a minimized window also brings a show event. If that were taken for a new showing,
    // the dialog would load its opening value and arm again, and the zone window would drop
    // unsaved ticks and go back to the first tab.
    void restoredWindowsKeepTheEditInProgress()
    {
        // A window brought back from the minimized state is not shown anew by the program.
        Pad p;
        p.open(3, 7, "362", 0);
        p.press("59");
        MinimizeAndRestore(&p.pad);
        QCOMPARE(p.display(), QStringLiteral("59"));
        QVERIFY(p.pad.KeysReady);
        // Appended to 59, so the dialog also remembers that the opening value has already been
        // replaced.
        p.press("1");
        QCOMPARE(p.display(), QStringLiteral("591"));

        Configuration c;
        c.LoadDefaults();
        Document doc(c);
        Zones w(c, doc);
        w.show();
        Part<QTabWidget>(w, "zoneTabs")->setCurrentIndex(2);
        // Not stored yet, since zones are saved on leaving; a reload at the restore would lose it.
        w.channelChecks[2][7]->setChecked(true);
        MinimizeAndRestore(&w);
        QCOMPARE(Part<QTabWidget>(w, "zoneTabs")->currentIndex(), 2);
        QVERIFY(w.channelChecks[2][7]->isChecked());
        Part<QPushButton>(w, "okButton")->click();
        // The tick is the last character of entry 3, and OK stores it although the window was
        // minimized in between.
        QCOMPARE(c.ControllerData[3], QStringLiteral("11110001"));
    }

    void cellPointer()
    {
        ClickableLabel cell;
        // BitmapCursor means that the cell sets a pointer drawn from a picture, not one of the
        // standard shapes.
        QCOMPARE(cell.cursor().shape(), Qt::BitmapCursor);
        int clicks = 0;
        connect(&cell, &ClickableLabel::clicked, [&] { ++clicks; });
        cell.show();
        QTest::mouseClick(&cell, Qt::LeftButton);
        // Space gives the same clicked signal as the mouse, so windows connect to one signal for
        // both.
        QTest::keyClick(&cell, Qt::Key_Space);
        QCOMPARE(clicks, 2);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after the class, as the next line does. Without it the test would not link.
RPX_TEST_MAIN(TestEditors)
#include "tst_editors.moc"
