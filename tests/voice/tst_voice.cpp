// The voice vocabulary, the voice message table, the word construction dialog, and the CW
// message and courtesy beep window.
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "cw/cwlists.h"
#include "cw/cwwindow.h"
#include "cw/sound.h"
#include "document/document.h"
#include "support/announcements.h"
#include "support/fakes.h"
#include "support/modal.h"
#include "support/parts.h"
#include "support/testmain.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"
#include "voice/voice.h"
#include "voice/worddialog.h"
#include "widgets/audiooutput.h"
#include "widgets/clickablelabel.h"
#include "widgets/devicemodule.h"
#include "widgets/picklist.h"

#include <cmath>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace rpx;
using namespace rpx::test;

namespace {

int Position(const QString& word)
{
    const auto& t = VoiceWordTable();
    for (int i = 0; i < kVoiceWordTableSize; ++i) {
        if (t[size_t(i)].Word == word)
            return i;
    }
    return -1;
}

// An output that plays into a list, so a window's part can be seen.
struct ListeningOutput : AudioOutput {
    bool available() const override { return true; }
    QString reason() const override { return {}; }
    void play(const std::vector<std::int16_t>& s, int rate) override
    {
        played << int(s.size());
        rates << rate;
        on = true;
    }
    void stop() override
    {
        if (on) {
            on = false;
            emit stopped();
        }
    }
    bool playing() const override { return on; }
    QList<int> played;
    QList<int> rates;
    bool on = false;
};

// An output that looks usable until the first sound is asked of it, then finds no device, as
// the sound and printing module does on a machine without one.
struct DeviceGoneAtFirstPlay : AudioOutput {
    bool available() const override { return !tried; }
    QString reason() const override
    {
        return tried ? QStringLiteral("No audio output device: <none> was found.") : QString();
    }
    void play(const std::vector<std::int16_t>&, int) override
    {
        tried = true;
        emit stopped();
    }
    void stop() override {}
    bool playing() const override { return false; }
    bool tried = false;
};

// The length the test engine gives a message: 100 samples a letter of what is said, and the gap
// after each word, at 1000 samples a second.
int FakeSamples(const QStringList& said)
{
    int n = 0;
    for (const QString& text : said)
        n += int(text.size()) * 100 + kWordGapMs;
    return n;
}

// A word editor that keeps the words as they are (the dialog cancelled).
QString KeepWords(int, const QString& words)
{
    return words;
}

// A word construction dialog filled as at start-up, armed.
struct WordDialogRig {
    EventLog log;
    RecordingUi ui{log};
    VirtualPacer clock{log};
    FakeSpeechEngine engine;
    MessageSpeech speech{engine};
    NoAudioOutput noAudio;
    WordDialog dialog;
    // speaks: whether the speech engine is there; audio: where Play plays (none: no device).
    explicit WordDialogRig(bool speaks = true, AudioOutput* audio = nullptr)
        : engine(speaks), dialog(ui, clock, speech, audio ? *audio : noAudio)
    {
        dialog.FillLists(BuildVoiceVocabulary());
    }
    void open(int message, const QString& words, bool arm = true)
    {
        dialog.setMessage(message, words);
        dialog.show();
        if (arm)
            clock.advance(500);
    }
    // The owner's steps, space separated: keys in the message ("Left", "Home", "Backspace"),
    // "+Word" (the word made current in All Words and Enter pressed there), "click:N" (a click
    // at character N of the message), "Clear".
    void perform(const QString& steps)
    {
        Part<QPlainTextEdit>(dialog, "wordBox")->setFocus();
        for (const QString& step : steps.split(' ')) {
            if (step.startsWith('+')) {
                const auto items = Part<PickList>(dialog, "allWordsList")
                                       ->findItems(step.mid(1), Qt::MatchExactly);
                QCOMPARE(items.size(), 1);
                Part<PickList>(dialog, "allWordsList")->setCurrentItem(items[0]);
                Part<PickList>(dialog, "allWordsList")->setFocus();
                QTest::keyClick(Part<PickList>(dialog, "allWordsList"), Qt::Key_Return);
                Part<QPlainTextEdit>(dialog, "wordBox")->setFocus();
            } else if (step == "Clear") {
                Part<QPushButton>(dialog, "clearButton")->click();
            } else if (step.startsWith("click:")) {
                QTextCursor at = Part<QPlainTextEdit>(dialog, "wordBox")->textCursor();
                at.setPosition(step.mid(6).toInt());
                const QRect r = Part<QPlainTextEdit>(dialog, "wordBox")->cursorRect(at);
                QTest::mouseClick(Part<QPlainTextEdit>(dialog, "wordBox")->viewport(),
                                  Qt::LeftButton, {}, r.center() + QPoint(1, 0));
                QCoreApplication::processEvents();
            } else {
                const int key = step == "Left"        ? Qt::Key_Left
                                : step == "Right"     ? Qt::Key_Right
                                : step == "Home"      ? Qt::Key_Home
                                : step == "End"       ? Qt::Key_End
                                : step == "Backspace" ? Qt::Key_Backspace
                                : step == "Up"        ? Qt::Key_Up
                                : step == "Down"      ? Qt::Key_Down
                                                      : 0;
                QVERIFY2(key, qPrintable(step));
                QTest::keyClick(Part<QPlainTextEdit>(dialog, "wordBox"), Qt::Key(key));
            }
        }
    }
    void add(const QStringList& words)
    {
        for (const QString& w : words) {
            const auto items =
                Part<PickList>(dialog, "allWordsList")->findItems(w, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            emit Part<PickList>(dialog, "allWordsList")->picked(items[0]);
        }
    }
};

// A style whose answer to "does a single click activate an item?" the test chooses, as KDE
// Plasma (yes) and most other desktops (no) answer it.
class ActivationStyle : public QProxyStyle {
public:
    explicit ActivationStyle(bool singleClick) : singleClick_(singleClick) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return singleClick_ ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    bool singleClick_;
};

// One gesture on an item of a list, with the events the window system delivers for it.
void Gesture(QListWidget* list, QListWidgetItem* item, const QString& gesture)
{
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QWidget* area = list->viewport();
    if (gesture == "click") {
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
    } else if (gesture == "double click") {
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    } else {
        list->setCurrentItem(item);
        const Qt::Key key = gesture == "Return"  ? Qt::Key_Return
                            : gesture == "Enter" ? Qt::Key_Enter
                                                 : Qt::Key_Space;
        QTest::keyClick(list, key);
    }
}

// The CW window on the factory defaults, its lists filled as at start-up, shown.
struct CwWindowRig {
    Configuration c;
    Document doc{c};
    EditorSettings settings;
    NoAudioOutput noAudio;
    std::unique_ptr<CwWindow> form;
    explicit CwWindowRig(AudioOutput* audio = nullptr)
    {
        c.LoadDefaults();
        form = std::make_unique<CwWindow>(c, doc, settings, audio ? *audio : noAudio);
        form->BuildCWCharacterList();
        form->BuildCourtesyBeepChoices();
        form->show();
    }
};

} // namespace

class TestVoice : public QObject {
    Q_OBJECT

private slots:
    void vocabularyTable()
    {
        const auto& t = VoiceWordTable();
        QSet<QString> codes, words;
        for (int i = 0; i < kVocabularySize; ++i) {
            const VoiceWord& w = t[size_t(i)];
            QCOMPARE(w.Code.size(), 3);
            for (const QChar c : w.Code)
                QVERIFY(c.isDigit());
            QVERIFY(!w.Word.isEmpty());
            QVERIFY2(!w.Word.contains(' '), qPrintable(w.Word));
            codes << w.Code;
            words << w.Word;
        }
        QCOMPARE(codes.size(), kVocabularySize);
        QCOMPARE(words.size(), kVocabularySize);
        for (int i = kVocabularySize; i < kVoiceWordTableSize; ++i) {
            QVERIFY(t[size_t(i)].Code.isEmpty());
            QVERIFY(t[size_t(i)].Word.isEmpty());
        }
        // First, last and the places where the list leaves alphabetical and code order.
        QCOMPARE(t[0].Code + t[0].Word, QStringLiteral("210A"));
        QCOMPARE(t[342].Code + t[342].Word, QStringLiteral("09090"));
        QCOMPARE(Position("Calm"), Position("Calling") + 1);
        QCOMPARE(Position("Cancel"), Position("Calm") + 1);
        QCOMPARE(Position("Rpx"), Position("Cancel") + 1);
        QCOMPARE(Position("Fall"), Position("Failure") + 1);
        QCOMPARE(Position("Fast"), Position("Fall") + 1);
        QCOMPARE(Position("Inches"), Position("In") + 1);
        QCOMPARE(Position("Todays"), Position("Today") + 1);
        QCOMPARE(Position("Tomorrow"), Position("Todays") + 1);
        QCOMPARE(Position("Tone"), Position("Tomorrow") + 1);
        QCOMPARE(Position("Tonight"), Position("Tone") + 1);
        QCOMPARE(Position("S(plural)"), Position("System") + 1);
        QCOMPARE(Position("[Pause_1]"), Position("Zulu") + 1);
        QCOMPARE(Position("0"), Position("[UF#4_MON]") + 1);
        // Words written with care.
        for (const char* w :
             {"Thank-You", "[Hi/Lo_Temp]", "S(plural)", "A.M.", "P.M.", "X-Ray", "This-is",
              "The(short_E)", "The(long_E)", "Use(noun)", "Use(verb)", "Ed(suffix)", "Ing(suffix)",
              "[500Ms_Delay]", "[UF#1_MON]", "Windchill"})
            QVERIFY2(Position(w) >= 0, w);
        // A spot check of codes through the whole list, in order.
        QStringList sample;
        for (int i = 0; i < kVocabularySize; i += 19)
            sample << t[size_t(i)].Code + "=" + t[size_t(i)].Word;
        QCOMPARE(sample.join(' '),
                 QStringLiteral("210=A 251=Back 286=Club 323=Do 388=Frequency 470=I 550=L "
                                "596=Meter 629=North 683=Per 739=Receiver 790=Slow 831=The(long_E) "
                                "851=Type 898=Week 951=Zed 152=[UF#1_ON] 008=8 090=90"));
        // The whole list, entry by entry, as "code=word" lines: a dropped, moved or mistyped
        // entry changes this digest.
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (int i = 0; i < kVocabularySize; ++i)
            digest.addData((t[size_t(i)].Code + "=" + t[size_t(i)].Word + "\n").toLatin1());
        QCOMPARE(digest.result().toHex(), QByteArray("e9cdf1f9baee3b99d46e0047bce4c5fc6dcb3192"));
    }

    void pickLists()
    {
        const VoiceLists lists = BuildVoiceVocabulary();
        QCOMPARE(lists.allWords.size(), 343);
        QCOMPARE(lists.callLetters.size(), 36);
        QCOMPARE(lists.special.size(), 26);
        QCOMPARE(lists.allWords.first(), (PickItem{"A", 210}));
        QCOMPARE(lists.callLetters.first(), (PickItem{"A", 210}));
        QCOMPARE(lists.callLetters[25], (PickItem{"Z", 950}));
        QCOMPARE(lists.callLetters[26], (PickItem{"0", 0}));
        QCOMPARE(lists.callLetters.last(), (PickItem{"9", 9}));
        QCOMPARE(lists.special.first(), (PickItem{"[Pause_1]", 960}));
        QCOMPARE(lists.special[4], (PickItem{"[Indoor_Temp]", 110}));
        QCOMPARE(lists.special[13], (PickItem{"[500Ms_Delay]", 150}));
        QCOMPARE(lists.special.last(), (PickItem{"[UF#4_MON]", 162}));
        for (const PickItem& item : lists.callLetters + lists.special)
            QVERIFY(lists.allWords.contains(item));
        QCOMPARE(CodeOfValue(lists.callLetters[26].value), QStringLiteral("000"));
        QCOMPARE(CodeOfValue(13), QStringLiteral("013"));
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("forward");  // CodeToWord(code) == word
        QTest::addColumn<bool>("backward"); // WordToCode(word) == code
        QTest::newRow("746 Repeater") << "746"
                                      << "Repeater" << true << true;
        QTest::newRow("013 13") << "013"
                                << "13" << true << true;
        QTest::newRow("13 is no code") << "13"
                                       << "" << true << false;
        QTest::newRow("lower case word") << ""
                                         << "repeater" << false << true;
        QTest::newRow("trailing blank") << ""
                                        << "Repeater " << false << true;
        QTest::newRow("999") << "999"
                             << "" << true << false;
        QTest::newRow("empty") << ""
                               << "" << true << true;
        QTest::newRow("000 0") << "000"
                               << "0" << true << true;
        QTest::newRow("275 Rpx") << "275"
                                 << "Rpx" << true << true;
    }

    void lookups()
    {
        QFETCH(QString, code);
        QFETCH(QString, word);
        QFETCH(bool, forward);
        QFETCH(bool, backward);
        if (forward)
            QCOMPARE(CodeToWord(code), word);
        if (backward)
            QCOMPARE(WordToCode(word), code);
    }

    void messageTable()
    {
        Configuration c;
        c.LoadDefaults();
        c.ControllerData[38] = "746";
        c.ControllerData[39] = "210,999,250";
        c.ControllerData[40] = "";
        QStringList sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen << "746";
        c.ControllerData[41] = sixteen.join(',');
        int dialogs = 0;
        int askedNumber = 0;
        QString askedWords;
        FakeSpeechEngine engine;
        MessageSpeech speech(engine);
        NoAudioOutput audio;
        Document doc(c);
        Voice w(
            c, doc,
            [&](int number, const QString& words) {
                ++dialogs;
                askedNumber = number;
                askedWords = words;
                return words;
            },
            speech, audio);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(" RPX-410 Voice Messages"));
        QVERIFY(Parts<QRadioButton>(w, "groupOptions")[0]->isChecked());
        QCOMPARE(Parts<QLabel>(w, "messageNumbers")[0]->text(), QStringLiteral("1"));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[0]->text(),
                 QStringLiteral("Rpx 4 Hundred 10 Repeater "));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[1]->text(),
                 QStringLiteral("[Outdoor_Temp] [Wind_Speed] [Rain_Report] [Wind_Peak] "));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[2]->text(), QStringLiteral("Repeater "));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[3]->text(), QStringLiteral("A  B "));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[4]->text(), QString());
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[5]->text(),
                 QString()); // 16 codes: blank row
        QCOMPARE(c.ControllerData[41], sixteen.join(','));

        // Cancel or an unchanged OK stores nothing: the odd entry keeps its text.
        w.onMessageClicked(3);
        QCOMPARE(dialogs, 1);
        QCOMPARE(askedNumber, 4);
        QCOMPARE(askedWords, QStringLiteral("A  B"));
        QCOMPARE(c.ControllerData[39], QStringLiteral("210,999,250"));

        // The group switch, and no redraw when the option is already chosen.
        w.onGroupChosen(1);
        QCOMPARE(Parts<QLabel>(w, "messageNumbers")[0]->text(), QStringLiteral("7"));
        QCOMPARE(Parts<QLabel>(w, "messageNumbers")[5]->text(), QStringLiteral("12"));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[1]->text(), QStringLiteral("Link On "));
        Parts<ClickableLabel>(w, "messageCells")[1]->setText("scribble");
        w.onGroupChosen(1);
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[1]->text(), QStringLiteral("scribble"));
        w.LoadMessages();
    }

    void editingStoresCodes()
    {
        Configuration c;
        c.LoadDefaults();
        QString next;
        int askedNumber = 0;
        QString askedWords;
        FakeSpeechEngine engine;
        MessageSpeech speech(engine);
        NoAudioOutput audio;
        Document doc(c);
        Voice w(
            c, doc,
            [&](int number, const QString& words) {
                askedNumber = number;
                askedWords = words;
                return next;
            },
            speech, audio);
        w.show();
        w.onGroupChosen(1);
        next = "Link Off Repeater";
        w.onMessageClicked(2); // third row of group 7 to 12: message 9
        QCOMPARE(askedNumber, 9);
        QCOMPARE(askedWords, QStringLiteral("Link Off"));
        QCOMPARE(c.ControllerData[44], QStringLiteral("561,654,746"));
        next = "Repeater";
        w.onMessageClicked(0);
        QCOMPARE(c.ControllerData[42], QStringLiteral("746"));
        next = "";
        w.onMessageClicked(1);
        QCOMPARE(c.ControllerData[43], QString());
        next = "A Unknown B";
        w.onMessageClicked(3);
        QCOMPARE(c.ControllerData[45], QStringLiteral("210,,250"));
        for (int e = 36; e <= 41; ++e)
            QCOMPARE(c.ControllerData[size_t(e)], QString::fromLatin1(DefaultEntries()[size_t(e)]));
        QCOMPARE(Voice::CountSpaces("A B"), 1);
        QCOMPARE(Voice::CountSpaces("A "), 0);
    }

    void wordConstruction()
    {
        WordDialogRig d;
        d.open(3, "");
        QCOMPARE(d.dialog.windowTitle(), QStringLiteral(" Voice Synthesizer Editor Dialog Box"));
        QCOMPARE(Parts<QLabel>(d.dialog, "headings")[0]->text(),
                 QStringLiteral("Word Construction For Message 3"));
        QVERIFY(!Part<PickList>(d.dialog, "allWordsList")->waiting());
        QVERIFY(Part<QPushButton>(d.dialog, "backspaceButton")->isEnabled());
        d.add({"Repeater"});
        QCOMPARE(d.dialog.Words(), QStringLiteral("Repeater"));
        QStringList more;
        for (int i = 0; i < 14; ++i)
            more << "Link";
        d.add(more);
        QCOMPARE(d.dialog.ConstructionWordCount, 15);
        d.add({"Off"});
        QCOMPARE(d.ui.beeps, 1);
        QCOMPARE(d.ui.messages.size(), 1);
        QCOMPARE(d.ui.messages[0].text, QStringLiteral("Error, Max entry is 15 words/characters"));
        QCOMPARE(d.ui.messages[0].title, QStringLiteral("Entry Error"));
        QCOMPARE(d.ui.messages[0].icon, MsgIcon::None);
        QCOMPARE(d.dialog.Words().count(' '), 14);
        Part<QPushButton>(d.dialog, "backspaceButton")->click(); // frees a place
        d.add({"Off"});
        QVERIFY(d.dialog.Words().endsWith("Link Off"));
        QCOMPARE(d.ui.messages.size(), 1);
        Part<QPushButton>(d.dialog, "okButton")->click();
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.message(), d.dialog.Words());
    }

    void clearOfAFullMessageStartsItAnew()
    {
        // Clear of a message of 15 words: a new message of 15 words can be built.
        WordDialogRig d;
        QStringList fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen << "Link";
        d.open(2, "");
        d.add(fifteen);
        QCOMPARE(d.dialog.ConstructionWordCount, 15);
        Part<QPushButton>(d.dialog, "clearButton")->click();
        QCOMPARE(d.dialog.ConstructionWordCount, 0);
        d.add(fifteen);
        QCOMPARE(d.dialog.Words(), fifteen.join(' '));
        QCOMPARE(d.ui.beeps, 0);
        QVERIFY(d.ui.messages.isEmpty());
    }

    void backspace_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("byKey");   // the Backspace key in the list, not the button
        QTest::addColumn<QString>("said"); // what a screen reader hears (its start)
        for (const bool key : {false, true}) {
            const char* how = key ? "key" : "button";
            QTest::addRow("three words, %s", how)
                << "A B C"
                << "A B" << 0 << key << "Removed C. Message 1: A B, ";
            QTest::addRow("one word, %s", how)
                << "A"
                << "A" << 1 << key << "Backspace keeps the message's only word; Clear takes it.";
            QTest::addRow("empty, %s", how)
                << ""
                << "" << 1 << key << "The message has no words to take away.";
        }
    }

    void backspace()
    {
        QFETCH(QString, words);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        QFETCH(bool, byKey);
        QFETCH(QString, said);
        WordDialogRig d;
        d.open(1, "");
        d.dialog.SetWords(words);
        HeardAnnouncements heard;
        if (byKey) {
            Part<PickList>(d.dialog, "allWordsList")->setFocus();
            QTest::keyClick(Part<PickList>(d.dialog, "allWordsList"), Qt::Key_Backspace);
        } else {
            Part<QPushButton>(d.dialog, "backspaceButton")->click();
        }
        QCOMPARE(d.dialog.Words(), after);
        QCOMPARE(d.ui.beeps, beeps);
        const QStringList heardNow = heard.take();
        QCOMPARE(heardNow.size(), 1);
        QVERIFY2(heardNow[0].startsWith(said), qPrintable(heardNow[0]));
    }

    void listsWaitingForClearStayReadable()
    {
        // Waiting until Clear, the lists are still reached by Tab and read: text at 4.5:1 or
        // more against their background, a screen reader told why a pick is not taken, the
        // reason shown, and a pick refused with a beep.
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a);
            const double lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        WordDialogRig d;
        d.open(1, "Rpx 4");
        CwWindowRig cw;
        for (PickList* list : {Part<PickList>(d.dialog, "allWordsList"),
                               Part<PickList>(*cw.form, "characterList")}) {
            QVERIFY(list->waiting());
            QVERIFY(list->isEnabled());
            QVERIFY(list->focusPolicy() & Qt::TabFocus);
            const QPalette& p = list->palette();
            const double ratio = contrast(p.color(QPalette::Active, QPalette::Text),
                                          p.color(QPalette::Active, QPalette::Base));
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
            QVERIFY(list->accessibleDescription().contains("press Clear"));
        }
        d.dialog.show();
        QVERIFY(Part<QLabel>(d.dialog, "waitingNote")->isVisible());
        QCOMPARE(Part<QLabel>(d.dialog, "waitingNote")->text(),
                 QStringLiteral("Waiting: press Clear to build a new message from these words, "
                                "or move the cursor into the message to change it word by "
                                "word."));
        QCOMPARE(Part<QPushButton>(d.dialog, "backspaceButton")->toolTip(),
                 Part<QLabel>(d.dialog, "waitingNote")->text());
        QVERIFY(!Part<QPushButton>(d.dialog, "backspaceButton")->isEnabled());
        // Enter on a word while waiting: refused, with a beep, the message unchanged.
        d.clock.advance(500);
        const int beeps = d.ui.beeps;
        Part<PickList>(d.dialog, "allWordsList")->setCurrentRow(3);
        QTest::keyClick(Part<PickList>(d.dialog, "allWordsList"), Qt::Key_Return);
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx 4"));
        QCOMPARE(d.ui.beeps, beeps + 1);
        Part<QPushButton>(d.dialog, "clearButton")->click();
        Part<QPushButton>(*cw.form, "clearButton")->click();
        for (PickList* list : {Part<PickList>(d.dialog, "allWordsList"),
                               Part<PickList>(*cw.form, "characterList")}) {
            QVERIFY(!list->waiting());
            QVERIFY(list->accessibleDescription().isEmpty());
        }
        QVERIFY(!Part<QLabel>(d.dialog, "waitingNote")->isVisible());
        QVERIFY(Part<QPushButton>(d.dialog, "backspaceButton")->toolTip().isEmpty());
        QTest::keyClick(Part<PickList>(d.dialog, "allWordsList"), Qt::Key_Return);
        QCOMPARE(d.dialog.Words(), Part<PickList>(d.dialog, "allWordsList")->item(3)->text());
    }

    void cwBackspace_data()
    {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("after");
        QTest::newRow("letters") << QStringList{"C", "Q"} << "C";
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"E"} << "";
    }

    void cwBackspace()
    {
        QFETCH(QStringList, picked);
        QFETCH(QString, after);
        CwWindowRig cw;
        CwWindow& w = *cw.form;
        Part<QPushButton>(w, "clearButton")->click();
        for (const QString& ch : picked)
            emit Part<PickList>(w, "characterList")
                ->picked(
                    Part<PickList>(w, "characterList")->findItems(ch, Qt::MatchExactly).first());
        Part<PickList>(w, "characterList")->setFocus();
        QTest::keyClick(Part<PickList>(w, "characterList"), Qt::Key_Backspace);
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), after);
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QString::number(after.size()));
        // Room again for the character taken away.
        emit Part<PickList>(w, "characterList")
            ->picked(Part<PickList>(w, "characterList")->findItems("K", Qt::MatchExactly).first());
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), after + "K");
    }

    void cwBeforeClear()
    {
        // The window opens with the stored message and no value cell: the keyboard starts on
        // OK, so Enter keeps the message (it cleared it when Clear had the focus). Before
        // Clear a pick is refused and Backspace shortens nothing, and the window says why, as
        // the word dialog does.
        CwWindowRig cw;
        CwWindow& w = *cw.form;
        w.hide();
        cw.c.cwMessage() = QStringLiteral("CQ DE +#?(.;,:-/");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(Part<QPushButton>(w, "okButton")));
        QVERIFY(Part<QLabel>(w, "waitingNote")->isVisible());
        QCOMPARE(Part<QLabel>(w, "waitingNote")->text(),
                 QStringLiteral("Waiting: press Clear to build a new CW message from these "
                                "characters."));
        Part<PickList>(w, "characterList")->setFocus();
        QTest::keyClick(Part<PickList>(w, "characterList"), Qt::Key_Backspace);
        QTest::keyClick(Part<PickList>(w, "characterList"), Qt::Key_Backspace);
        QTest::keyClick(Part<PickList>(w, "characterList"), Qt::Key_Return); // a pick, refused
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("CQ DE +#?(.;,:-/"));
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("16"));
        Part<QPushButton>(w, "okButton")->setFocus();
        QTest::keyClick(Part<QPushButton>(w, "okButton"), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(cw.c.cwMessage(), QStringLiteral("CQ DE +#?(.;,:-/")); // stored as it was
        // After Clear the note goes and picks are taken.
        w.show();
        Part<QPushButton>(w, "clearButton")->click();
        QVERIFY(!Part<QLabel>(w, "waitingNote")->isVisible());
        Part<PickList>(w, "characterList")->setFocus();
        Part<PickList>(w, "characterList")->setCurrentRow(0);
        QTest::keyClick(Part<PickList>(w, "characterList"), Qt::Key_Return);
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(),
                 Part<PickList>(w, "characterList")->item(0)->text());
    }

    void existingMessageAndLists()
    {
        WordDialogRig d;
        d.open(1, "Rpx 4");
        QVERIFY(Part<PickList>(d.dialog, "allWordsList")->waiting());
        QVERIFY(Part<PickList>(d.dialog, "callLettersList")->waiting());
        QVERIFY(!Part<QPushButton>(d.dialog, "backspaceButton")->isEnabled());
        Part<QRadioButton>(d.dialog, "callLettersOption")->click();
        QVERIFY(Part<PickList>(d.dialog, "callLettersList")->isVisible());
        QVERIFY(!Part<PickList>(d.dialog, "allWordsList")->isVisible());
        QCOMPARE(Part<PickList>(d.dialog, "callLettersList")->count(), 36);
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx 4"));
        Part<QPushButton>(d.dialog, "clearButton")->click();
        QVERIFY(!Part<PickList>(d.dialog, "callLettersList")->waiting());
        QVERIFY(Part<QPushButton>(d.dialog, "backspaceButton")->isEnabled());
        emit Part<PickList>(d.dialog, "callLettersList")
            ->picked(Part<PickList>(d.dialog, "callLettersList")->item(0));
        QCOMPARE(d.dialog.Words(), QStringLiteral("A"));
        Part<QPushButton>(d.dialog, "cancelButton")->click();
        QCOMPARE(d.dialog.message(), QStringLiteral("Rpx 4"));
        // The chosen table stays for the next showing.
        d.open(2, "");
        QVERIFY(Part<QRadioButton>(d.dialog, "callLettersOption")->isChecked());
        QVERIFY(Part<PickList>(d.dialog, "callLettersList")->isVisible());
    }

    void wordDialogArming()
    {
        WordDialogRig d;
        d.open(1, "Rpx", false);
        Part<QPushButton>(d.dialog, "okButton")->click();
        Part<QPushButton>(d.dialog, "clearButton")->click();
        Part<QPushButton>(d.dialog, "cancelButton")->click();
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx"));
        d.clock.advance(499);
        QVERIFY(!d.dialog.ClicksReady);
        d.clock.advance(1);
        QVERIFY(d.dialog.ClicksReady);
        Part<QPushButton>(d.dialog, "okButton")->click();
        QVERIFY(!d.dialog.isVisible());
        // The window's close button acts as Cancel and leaves the dialog for the next edit.
        d.open(2, "Link");
        Part<QPushButton>(d.dialog, "clearButton")->click();
        d.dialog.close();
        QCOMPARE(d.dialog.message(), QStringLiteral("Link"));
        QCOMPARE(Part<PickList>(d.dialog, "allWordsList")->count(), 343);
    }

    void onePickPerGesture_data()
    {
        QTest::addColumn<bool>("singleClickActivates");
        QTest::addColumn<QString>("gesture");
        for (const bool single : {false, true}) {
            for (const char* gesture : {"click", "double click", "Return", "Enter", "Space"})
                QTest::addRow("%s, %s", single ? "single-click desktop" : "double-click desktop",
                              gesture)
                    << single << QString::fromLatin1(gesture);
        }
    }

    void onePickPerGesture()
    {
        // Whatever the desktop, one gesture adds one word or character, and a key that picks
        // does not also confirm the window.
        QFETCH(bool, singleClickActivates);
        QFETCH(QString, gesture);
        ActivationStyle style(singleClickActivates);

        WordDialogRig d;
        d.open(1, "");
        Part<PickList>(d.dialog, "allWordsList")->setStyle(&style);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        QListWidgetItem* word = Part<PickList>(d.dialog, "allWordsList")->item(5);
        Gesture(Part<PickList>(d.dialog, "allWordsList"), word, gesture);
        QCOMPARE(d.dialog.Words(), word->text());
        QCOMPARE(d.dialog.ConstructionWordCount, 1);
        QVERIFY(d.dialog.isVisible());

        CwWindowRig cw;
        Configuration& c = cw.c;
        CwWindow& w = *cw.form;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Part<QPushButton>(w, "clearButton")->click();
        Part<PickList>(w, "characterList")->setStyle(&style);
        Gesture(Part<PickList>(w, "characterList"),
                Part<PickList>(w, "characterList")->findItems("C", Qt::MatchExactly).first(),
                gesture);
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("C"));
        QCOMPARE(w.CWCharCount, 1);
        QVERIFY(w.isVisible());
        QCOMPARE(c.ControllerData[35], QStringLiteral("RPX410/R")); // OK was not pressed
    }

    void restoredWindowsKeepTheEditInProgress()
    {
        // A window brought back from the minimized state is not shown anew by the program.
        WordDialogRig d;
        d.open(4, "");
        d.add({"Repeater", "Link"});
        MinimizeAndRestore(&d.dialog);
        QCOMPARE(d.dialog.Words(), QStringLiteral("Repeater Link"));
        QCOMPARE(d.dialog.ConstructionWordCount, 2);
        QVERIFY(d.dialog.ClicksReady);
        QVERIFY(!Part<PickList>(d.dialog, "allWordsList")->waiting());
        d.dialog.hide();
        d.open(4, "Rpx"); // shown by the program: starts from the message again
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx"));

        CwWindowRig cw;
        CwWindow& w = *cw.form;
        Part<QPushButton>(w, "clearButton")->click();
        emit Part<PickList>(w, "characterList")
            ->picked(Part<PickList>(w, "characterList")->findItems("Q", Qt::MatchExactly).first());
        Parts<QComboBox>(w, "beepChoices")[2]->setCurrentIndex(6);
        MinimizeAndRestore(&w);
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("Q"));
        QVERIFY(!Part<PickList>(w, "characterList")->waiting());
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[2]->currentIndex(), 6);
        w.hide();
        w.show();
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("RPX410/R"));
    }

    void cwLengthFollowsMessageAndSpeed()
    {
        CwWindowRig cw;
        EditorSettings& settings = cw.settings;
        CwWindow& w = *cw.form;
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(), MorseLengthText("RPX410/R", 20));
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(),
                 QStringLiteral("%1 s at 20 WPM").arg(MorseSeconds("RPX410/R", 20), 0, 'f', 1));
        w.onClearClicked();
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(), QStringLiteral("0.0 s at 20 WPM"));
        QCOMPARE(Part<QLabel>(w, "durationLabel")->accessibleName(),
                 QStringLiteral("CW Buffer Size = 0 characters, sent in 0.0 s at 20 WPM"));
        emit Part<PickList>(w, "characterList")
            ->picked(Part<PickList>(w, "characterList")->findItems("E", Qt::MatchExactly).first());
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(),
                 QStringLiteral("0.1 s at 20 WPM")); // one dot, 60 ms
        // A screen reader hears the characters held and the time on air as one.
        for (QLabel* part : {Part<QLabel>(w, "durationLabel"), Part<QLabel>(w, "lengthLabel")})
            QCOMPARE(part->accessibleName(),
                     QStringLiteral("CW Buffer Size = 1 character, sent in 0.1 s at 20 WPM"));
        emit Part<PickList>(w, "characterList")
            ->picked(Part<PickList>(w, "characterList")->findItems("T", Qt::MatchExactly).first());
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(),
                 MorseLengthText("ET", 20)); // 1 + 3 + 3 units
        w.hide();
        settings.CwSpeedWpm = 5; // changed in Setup
        w.show();
        QCOMPARE(Part<QLabel>(w, "durationLabel")->text(), MorseLengthText("RPX410/R", 5));
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->accessibleName(),
                 "CW Buffer Size = 8 characters, sent in " + MorseLengthText("RPX410/R", 5));
        // On the screen the count stands after its caption, as the window has always shown it.
        const QList<QLabel*> labels = w.findChildren<QLabel*>();
        const auto caption = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("CW Buffer Size = ");
        });
        QVERIFY(caption != labels.end());
        QVERIFY((*caption)->isVisible());
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("8"));
        QVERIFY((*caption)->geometry().right() <=
                Part<QLabel>(w, "lengthLabel")->geometry().left());
        QCOMPARE((*caption)->parentWidget(), Part<QLabel>(w, "lengthLabel")->parentWidget());
        QVERIFY(Part<QLabel>(w, "previewNote")->text().contains("approximates the controller"));
    }

    void playButtonsWithoutAnAudioDevice()
    {
        CwWindowRig cw;
        NoAudioOutput& audio = cw.noAudio;
        CwWindow& w = *cw.form;
        QList<QPushButton*> buttons{Part<QPushButton>(w, "playMessageButton")};
        for (QPushButton* b : Parts<QPushButton>(w, "beepPlayButtons"))
            buttons << b;
        for (QPushButton* b : buttons) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), audio.reason());
            QVERIFY(b->toolTip().contains("No audio output device"));
        }
    }

    void playWithoutTheSoundModule()
    {
        // This test program's folder holds no sound and printing module: Play is disabled
        // and says why, and a play asked for all the same ends at once.
        QVERIFY(!DeviceModuleMissing().isEmpty());
        ModuleAudioOutput audio;
        QVERIFY(!audio.available());
        QVERIFY(audio.reason().contains("sound and printing module"));
        CwWindowRig cw(&audio);
        QVERIFY(!Part<QPushButton>(*cw.form, "playMessageButton")->isEnabled());
        QCOMPARE(Part<QPushButton>(*cw.form, "playMessageButton")->toolTip(), audio.reason());
        int stopped = 0;
        connect(&audio, &AudioOutput::stopped, this, [&] { ++stopped; });
        audio.play(std::vector<std::int16_t>(800, 0), 8000);
        QCOMPARE(stopped, 1);
        QVERIFY(!audio.playing());
    }

    void theSoundModuleItself()
    {
        // The module as the editor loads it, from the programs' folder. On a machine without
        // an audio output (or a build without QtMultimedia) it says so; with one, a short
        // sound plays to its end.
        QString why;
        DeviceModule* module = LoadDeviceModuleFrom(RPX410_DEVICES, &why);
        QVERIFY2(module, qPrintable(why));
        QVERIFY(!LoadDeviceModuleFrom(RPX410_BIN_DIR "/missing-module", &why));
        QVERIFY(why.contains("cannot be loaded"));
        std::unique_ptr<SoundDevice> device = module->createSoundDevice();
        QVERIFY(device);
        bool finished = false;
        if (!device->available()) {
            QVERIFY2(device->reason().contains("No audio output device") ||
                         device->reason().contains("has no sound output"),
                     qPrintable(device->reason()));
            device->play(std::vector<std::int16_t>(80, 0), 8000, [&] { finished = true; });
            QVERIFY(finished); // nothing to play on: over at once
            return;
        }
        QVERIFY(device->reason().isEmpty());
        device->play(std::vector<std::int16_t>(800, 0), 8000, [&] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        // Stopped: no call afterwards.
        finished = false;
        device->play(std::vector<std::int16_t>(8000, 0), 8000, [&] { finished = true; });
        device->stop();
        QTest::qWait(1500);
        QVERIFY(!finished);
    }

    void printSaysWhereTheSheetWent()
    {
        // Printed: the module says where the sheet went, for the window to tell the owner.
        QString why;
        DeviceModule* module = LoadDeviceModuleFrom(RPX410_DEVICES, &why);
        QVERIFY2(module, qPrintable(why));
        if (!module->cannotPrint().isEmpty())
            QSKIP("nothing can be printed here");
        QPrinter probe;
        if (probe.outputFormat() != QPrinter::PdfFormat)
            QSKIP("this machine has a printer: a test does not print on it");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("hill site.pdf");
        QTextDocument document;
        document.setPlainText("sheet");
        auto run =
            WhenModal([] { return QApplication::activeModalWidget(); },
                      [&] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
        const QString where = module->printDocument(document, "Print Settings Sheet", pdf, nullptr);
        QVERIFY(run->ran);
        QCOMPARE(where, "the file " + QDir::toNativeSeparators(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void printOffersTheSheetsOwnName()
    {
        // The print dialog as the module shows it: where printing can only go to a file (no
        // printer on this machine), the file offered is the configuration's own name in its
        // folder, not ~/print.pdf.
        QString why;
        DeviceModule* module = LoadDeviceModuleFrom(RPX410_DEVICES, &why);
        QVERIFY2(module, qPrintable(why));
        if (!module->cannotPrint().isEmpty())
            QSKIP("nothing can be printed here");
        QTextDocument document;
        document.setPlainText("sheet");
        const QString pdf = QDir::temp().filePath("sites/site.pdf");
        QString offered;
        bool fileField = false;
        auto run = WhenModal(
            [] { return QApplication::activeModalWidget(); },
            [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                // The dialog's own field for the file (Qt's name for it).
                if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
                    fileField = true;
                    offered = field->text();
                }
                dialog->close();
            });
        QVERIFY(module->printDocument(document, "Print Settings Sheet", pdf, nullptr).isEmpty());
        QVERIFY(run->ran);
        if (!fileField)
            QSKIP("this print dialog has no field for a file");
        if (offered != pdf && !offered.endsWith("/site.pdf"))
            QFAIL(qPrintable("offered " + offered));
        QPrinter probe;
        if (probe.outputFormat() == QPrinter::PdfFormat)
            QCOMPARE(offered, pdf); // no printer: its folder too
    }

    void previewsThroughTheSystemsOutput()
    {
        // The CW window on the system's own output, through the sound and printing module as
        // the editor loads it. RPX410_EXPECT_AUDIO=yes or no says which this machine must have
        // (under Wine: an ALSA null device, or none); unset, the module says.
        std::unique_ptr<SoundDevice> probe;
        {
            QString why;
            DeviceModule* module = LoadDeviceModuleFrom(RPX410_DEVICES, &why);
            QVERIFY2(module, qPrintable(why));
            probe = module->createSoundDevice();
        }
        const bool hasDevice = probe->available();
        if (const QByteArray expect = qgetenv("RPX410_EXPECT_AUDIO"); !expect.isEmpty())
            QCOMPARE(hasDevice, expect == "yes");
        ModuleAudioOutput audio(RPX410_DEVICES);
        int stops = 0;
        connect(&audio, &AudioOutput::stopped, this, [&] { ++stops; });
        auto cw = std::make_unique<CwWindowRig>(&audio);
        QPushButton* play = Part<QPushButton>(*cw->form, "playMessageButton");
        QPushButton* beep = Parts<QPushButton>(*cw->form, "beepPlayButtons")[0];
        if (!hasDevice) {
#ifdef Q_OS_WIN
            // Windows asks the system before loading anything: disabled from the start.
            QVERIFY(!play->isEnabled());
#else
            if (play->isEnabled())
                play->click(); // the module is loaded, finds no device and says so
#endif
            for (QPushButton* b : {play, beep}) {
                QVERIFY(!b->isEnabled());
                QCOMPARE(b->toolTip(),
                         QStringLiteral("No audio output device: the preview cannot play here."));
            }
            QVERIFY(!audio.playing());
            return;
        }
        // Play, Stop, Play again.
        QVERIFY(play->isEnabled());
        play->click();
        QVERIFY(audio.playing());
        QCOMPARE(play->text(), QStringLiteral("Stop"));
        play->click();
        QVERIFY(!audio.playing());
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QCOMPARE(stops, 1);
        play->click();
        QVERIFY(audio.playing());
        // Another sound stops the first: only one plays.
        beep->click();
        QVERIFY(audio.playing());
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QCOMPARE(beep->text(), QStringLiteral("Stop"));
        // A courtesy beep (under half a second) played to its end.
        QTRY_COMPARE_WITH_TIMEOUT(beep->text(), QStringLiteral("Play"), 5000);
        QVERIFY(!audio.playing());
        QVERIFY(beep->isEnabled());
        // Closing the window while the message plays stops it; nothing ends later.
        play->click();
        QVERIFY(audio.playing());
        stops = 0;
        cw->form->close();
        QVERIFY(!audio.playing());
        QCOMPARE(stops, 1);
        cw.reset();
        QTest::qWait(300);
        QCOMPARE(stops, 1);
        // The output plays again in a window opened afterwards.
        cw = std::make_unique<CwWindowRig>(&audio);
        Parts<QPushButton>(*cw->form, "beepPlayButtons")[1]->click();
        QVERIFY(audio.playing());
        QTRY_VERIFY_WITH_TIMEOUT(!audio.playing(), 5000);
    }

    void theSystemsSpeechEngine()
    {
        // The engine the editor and rpx410 use (eSpeak NG; SAPI on Windows) speaks, or the
        // Voice window says why. RPX410_EXPECT_SPEECH=yes or no says which this machine must
        // give (under Wine SAPI starts but cannot speak into memory); unset, the engine says.
        SpeechEngine& engine = SystemSpeechEngine();
        const bool speaks = engine.available();
        const QByteArray expect = qgetenv("RPX410_EXPECT_SPEECH");
        if (!expect.isEmpty())
            QCOMPARE(speaks, expect == "yes");
        const QString why = engine.reason();
        Configuration c;
        c.LoadDefaults();
        MessageSpeech speech(engine);
        ListeningOutput listening;
        Document doc(c);
        Voice w(c, doc, KeepWords, speech, listening);
        w.show();
        if (speaks) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            const QList<SpeechVoice> voices = engine.voices();
            QVERIFY(!voices.isEmpty());
            for (const SpeechVoice& v : voices)
                QVERIFY2(IsVoiceName(v.name), qPrintable(v.name));
            const std::size_t usual = engine.speak("repeater", SpeechSettings{}).size();
            const auto rate = std::size_t(engine.sampleRate());
            QVERIFY2(usual > rate / 10 && usual < 3 * rate, qPrintable(QString::number(usual)));
            SpeechSettings fast;
            fast.rate = 300;
            QVERIFY(engine.speak("repeater", fast).size() < usual);
            QVERIFY2(Parts<QLabel>(w, "lengthLabels")[0]->text().startsWith("about "),
                     qPrintable(Parts<QLabel>(w, "lengthLabels")[0]->text()));
            QVERIFY(Parts<QPushButton>(w, "playButtons")[0]->isEnabled());
            Parts<QPushButton>(w, "playButtons")[0]->click();
            QCOMPARE(listening.played.size(), 1);
            return;
        }
        // One line: rpx410 prints it as it is.
        QVERIFY(!why.isEmpty());
        QVERIFY2(!why.contains('\n') && why.contains("cannot speak"), qPrintable(why));
#ifdef Q_OS_WIN
        // The step and the system's code, which a helper can look up.
        if (!expect.isEmpty()) {
            QVERIFY2(why.contains(QRegularExpression("[A-Za-z:]+ answered 0x[0-9a-f]{8}")),
                     qPrintable(why));
            // The engine started and listed its voices (Setup shows them) before it failed.
            const QList<SpeechVoice> voices = engine.voices();
            QVERIFY(!voices.isEmpty());
            for (const SpeechVoice& v : voices)
                QVERIFY2(IsVoiceName(v.name) && !v.description.isEmpty(), qPrintable(v.name));
        }
#endif
        QVERIFY(engine.speak("repeater", SpeechSettings{}).empty());
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[0]->text(), QString()); // not known
        for (QPushButton* b : Parts<QPushButton>(w, "playButtons")) {
            QVERIFY(!b->isEnabled());
            QVERIFY2(b->toolTip().startsWith(why), qPrintable(b->toolTip()));
        }
    }

    void voiceWindowSpeaksEachMessage()
    {
        Configuration c;
        c.LoadDefaults();
        FakeSpeechEngine engine;
        SpeechSettings settings;
        MessageSpeech speech(engine, [&] { return settings; });
        ListeningOutput audio;
        QString next;
        Document doc(c);
        Voice w(
            c, doc, [&](int, const QString&) { return next; }, speech, audio);
        w.show();
        // Each message's length is the length of what Play plays.
        const int id = FakeSamples({"Rpx", "4", "Hundred", "10", "Repeater"});
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[0]->text(), QStringLiteral("about 2.3 s"));
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[0]->text(), SpokenLengthText(id / 1000.0));
        QCOMPARE(Parts<ClickableLabel>(w, "messageCells")[0]->accessibleDescription(),
                 QStringLiteral("about 2.3 s"));
        {
            // A screen reader hears both after the cell's name: the words, then the length.
            QAccessibleInterface* cell =
                QAccessible::queryAccessibleInterface(Parts<ClickableLabel>(w, "messageCells")[0]);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Value), QStringLiteral("Rpx 4 Hundred 10 Repeater"));
            QCOMPARE(cell->text(QAccessible::Description),
                     QStringLiteral("Rpx 4 Hundred 10 Repeater, about 2.3 s"));
        }
        // The weather report is said with example values, and says so.
        QVERIFY2(Parts<QLabel>(w, "lengthLabels")[1]->text().endsWith(" s (examples)"),
                 qPrintable(Parts<QLabel>(w, "lengthLabels")[1]->text()));
        QVERIFY(Parts<QLabel>(w, "lengthLabels")[1]->toolTip().contains("example values"));
        QVERIFY(Parts<ClickableLabel>(w, "messageCells")[1]->accessibleDescription().endsWith(
            ", with example values"));
        QVERIFY(engine.spoken.contains("outdoor temperature 65 degrees"));

        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->accessibleName(),
                 QStringLiteral("Play message 1"));
        QVERIFY(Parts<QPushButton>(w, "playButtons")[0]->isEnabled());
        QVERIFY(Parts<QPushButton>(w, "playButtons")[0]->toolTip().isEmpty());
        Parts<QPushButton>(w, "playButtons")[0]->click();
        QCOMPARE(audio.played, QList<int>{id});
        QCOMPARE(audio.rates, QList<int>{1000});
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->text(), QStringLiteral("Stop"));
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[1]->text(), QStringLiteral("Play"));
        Parts<QPushButton>(w, "playButtons")[0]->click(); // Stop
        QVERIFY(!audio.on);
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->text(), QStringLiteral("Play"));

        // The second group: the first row is message 7.
        w.onGroupChosen(1);
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->accessibleName(),
                 QStringLiteral("Play message 7"));
        Parts<QPushButton>(w, "playButtons")[0]->click();
        QCOMPARE(audio.played.last(), FakeSamples({"Rpx", "4", "Hundred", "10", "Beacon"}));
        // Editing stops the sound (the word dialog has its own Play); the new message's length
        // follows at once.
        next = "Repeater [Pause_2]";
        w.onMessageClicked(0);
        QVERIFY(!audio.on);
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->text(), QStringLiteral("Play"));
        QCOMPARE(c.voiceMessage(7), QStringLiteral("746,961"));
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[0]->text(),
                 SpokenLengthText((FakeSamples({"Repeater"}) + kPauseMs[1]) / 1000.0));
        // An empty message shows no length.
        next = "";
        w.onMessageClicked(5);
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[5]->text(), QString());

        // The settings of the moment: a change in Setup is heard at the next Play.
        settings.rate = 100;
        settings.voice = "en-gb";
        Parts<QPushButton>(w, "playButtons")[0]->click();
        QCOMPARE(engine.used, settings);
        QVERIFY(audio.on);
        w.hide(); // leaving the window stops the sound
        QVERIFY(!audio.on);
        QCOMPARE(Parts<QPushButton>(w, "playButtons")[0]->text(), QStringLiteral("Play"));
    }

    // The first Play finds no device: every Play of the window is disabled, and the reason
    // is shown in the window (above its Play buttons), kept in the tooltips and said once.
    // A window that can play shows no reason.
    void reasonShownWhereTheOwnerLooks_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("device");
        for (const char* window : {"CW", "Voice", "word dialog"}) {
            QTest::addRow("%s, no device", window) << QString::fromLatin1(window) << false;
            QTest::addRow("%s, a device", window) << QString::fromLatin1(window) << true;
        }
    }
    void reasonShownWhereTheOwnerLooks()
    {
        QFETCH(QString, window);
        QFETCH(bool, device);
        DeviceGoneAtFirstPlay gone;
        ListeningOutput listening;
        AudioOutput& audio = device ? static_cast<AudioOutput&>(listening) : gone;
        Configuration c;
        c.LoadDefaults();
        c.voiceMessage(1) = "960";
        Document doc(c);
        FakeSpeechEngine engine(true);
        MessageSpeech speech(engine);
        std::unique_ptr<CwWindowRig> cw;
        std::unique_ptr<Voice> voice;
        std::unique_ptr<WordDialogRig> words;
        QList<QPushButton*> buttons;
        QLabel* reason = nullptr;
        QWidget* shown = nullptr;
        if (window == "CW") {
            cw = std::make_unique<CwWindowRig>(&audio);
            buttons << Part<QPushButton>(*cw->form, "playMessageButton");
            for (QPushButton* b : Parts<QPushButton>(*cw->form, "beepPlayButtons"))
                buttons << b;
            reason = Part<QLabel>(*cw->form, "playReasonLabel");
            shown = cw->form.get();
        } else if (window == "Voice") {
            voice = std::make_unique<Voice>(c, doc, KeepWords, speech, audio);
            voice->show();
            for (QPushButton* b : Parts<QPushButton>(*voice, "playButtons"))
                buttons << b;
            reason = Part<QLabel>(*voice, "playReasonLabel");
            shown = voice.get();
        } else {
            words = std::make_unique<WordDialogRig>(true, &audio);
            words->open(1, "");
            words->add({"Repeater"});
            buttons << Part<QPushButton>(words->dialog, "playButton");
            reason = Part<QLabel>(words->dialog, "playReasonLabel");
            shown = &words->dialog;
        }
        QVERIFY(reason->isHidden());
        QVERIFY(buttons[0]->isEnabled());
        HeardAnnouncements heard;
        buttons[0]->setFocus();
        buttons[0]->click();
        if (device) {
            QCOMPARE(listening.played.size(), 1);
            QVERIFY(reason->isHidden());
            QVERIFY(heard.said.isEmpty());
            return;
        }
        const QString why = "No audio output device: <none> was found.";
        QVERIFY(reason->isVisible());
        QCOMPARE(reason->text(), why);
        QCOMPARE(reason->textFormat(), Qt::PlainText);
        QCOMPARE(heard.take(), QStringList{why});
        for (QPushButton* b : buttons) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), why);
        }
        // Above the Play buttons or beside them, in the same column: where the owner looks.
        QVERIFY(reason->mapTo(shown, QPoint(0, 0)).y() > 0);
        // Shown again, the window still says it, and says it without a new announcement.
        shown->hide();
        shown->show();
        QVERIFY(reason->isVisible());
        QVERIFY(heard.said.isEmpty());
    }

    // The word cursor: Left, Right, Home, End and a click put it between words; a word picked
    // goes in there, Backspace takes the word before it, within the 15 words. Untouched, it
    // stays at the end: words are added and taken at the end, as always.
    void wordCursor_data()
    {
        QTest::addColumn<QString>("steps"); // space separated: keys, "+Word" picks, "click:N"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("note"); // where a new word goes; empty: at the end
        QTest::addColumn<int>("beeps");
        QTest::newRow("never moved: at the end") << "+Repeater"
                                                 << "Rpx 4 Hundred 10 Repeater"
                                                 << "" << 0;
        QTest::newRow("never moved: Backspace takes the last") << "Backspace"
                                                               << "Rpx 4 Hundred"
                                                               << "" << 0;
        QTest::newRow("Left twice, then a word")
            << "Left Left +Repeater"
            << "Rpx 4 Repeater Hundred 10"
            << "New words go after \u201cRepeater\u201d (word 3 of 5)." << 0;
        QTest::newRow("Home, then a word")
            << "Home +Repeater"
            << "Repeater Rpx 4 Hundred 10"
            << "New words go after \u201cRepeater\u201d (word 1 of 5)." << 0;
        QTest::newRow("Home: the note says so")
            << "Home"
            << "Rpx 4 Hundred 10"
            << "New words go at the start, before \u201cRpx\u201d." << 0;
        QTest::newRow("Left, then Backspace takes the word before")
            << "Left Backspace"
            << "Rpx 4 10"
            << "New words go after \u201c4\u201d (word 2 of 3)." << 0;
        QTest::newRow("Home, then Backspace: nothing before")
            << "Home Backspace"
            << "Rpx 4 Hundred 10"
            << "New words go at the start, before \u201cRpx\u201d." << 1;
        QTest::newRow("Left past the start stops there")
            << "Left Left Left Left Left Left +Repeater"
            << "Repeater Rpx 4 Hundred 10"
            << "New words go after \u201cRepeater\u201d (word 1 of 5)." << 0;
        QTest::newRow("Up and Down leave the words and the cursor as they are")
            << "Left Up Down +Repeater"
            << "Rpx 4 Hundred Repeater 10"
            << "New words go after \u201cRepeater\u201d (word 4 of 5)." << 0;
        QTest::newRow("Up at the end takes nothing") << "Up Down"
                                                     << "Rpx 4 Hundred 10"
                                                     << "" << 0;
        QTest::newRow("Right past the end stops there") << "Home End Right +Repeater"
                                                        << "Rpx 4 Hundred 10 Repeater"
                                                        << "" << 0;
        QTest::newRow("Right past the end, then Left: before the last word")
            << "Right Right Left +Repeater"
            << "Rpx 4 Hundred Repeater 10"
            << "New words go after \u201cRepeater\u201d (word 4 of 5)." << 0;
        QTest::newRow("a click on the first half of a word: before it")
            << "click:7 +Repeater"
            << "Rpx 4 Repeater Hundred 10"
            << "New words go after \u201cRepeater\u201d (word 3 of 5)." << 0;
        QTest::newRow("a click on the second half of a word: after it")
            << "click:12 +Repeater"
            << "Rpx 4 Hundred Repeater 10"
            << "New words go after \u201cRepeater\u201d (word 4 of 5)." << 0;
        QTest::newRow("the 15-word limit with the cursor moved")
            << "Home +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Repeater"
            << "Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx 4 Hundred 10"
            << "New words go after \u201cRpx\u201d (word 11 of 15)." << 1;
    }
    void wordCursor()
    {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        QFETCH(QString, note);
        QFETCH(int, beeps);
        WordDialogRig d;
        d.open(1, "");
        d.add({"Rpx", "4", "Hundred", "10"});
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx 4 Hundred 10"));
        QCOMPARE(d.dialog.WordCursor, 4);
        QVERIFY(Part<QLabel>(d.dialog, "cursorNote")->isHidden());
        d.perform(steps);
        QCOMPARE(d.dialog.Words(), message);
        QCOMPARE(Part<QLabel>(d.dialog, "cursorNote")->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(Part<QLabel>(d.dialog, "cursorNote")->text(), note);
        // The 15-word limit's message counts as its beep.
        QCOMPARE(d.ui.beeps, beeps);
        // The caret stands right after the word before it.
        const QStringList words = message.split(' ');
        const int caret = Part<QPlainTextEdit>(d.dialog, "wordBox")->textCursor().position();
        QCOMPARE(caret, int(words.mid(0, d.dialog.WordCursor).join(' ').size()));
        // OK takes the message as shown.
        Part<QPushButton>(d.dialog, "okButton")->click();
        QCOMPARE(d.dialog.message(), message);
    }

    void wordCursorSaysWhereItIs()
    {
        WordDialogRig d;
        d.open(2, "");
        d.add({"Rpx", "4"});
        HeardAnnouncements heard;
        QTest::keyClick(Part<QPlainTextEdit>(d.dialog, "wordBox"), Qt::Key_Left);
        QTest::keyClick(Part<QPlainTextEdit>(d.dialog, "wordBox"), Qt::Key_Left);
        QTest::keyClick(Part<QPlainTextEdit>(d.dialog, "wordBox"), Qt::Key_End);
        QCOMPARE(heard.take(), (QStringList{"New words go after \u201cRpx\u201d (word 1 of 2).",
                                            "New words go at the start, before \u201cRpx\u201d.",
                                            "At the end of the message."}));
        // Before Clear, with the cursor never moved, the words wait: a pick is refused and
        // changes nothing.
        WordDialogRig old;
        old.open(3, "Rpx 4");
        emit Part<PickList>(old.dialog, "allWordsList")->refused();
        QCOMPARE(old.dialog.Words(), QStringLiteral("Rpx 4"));
        Part<PickList>(old.dialog, "allWordsList")->setCurrentRow(0);
        QVERIFY(Part<PickList>(old.dialog, "allWordsList")->pickCurrent()); // refused, not added
        QCOMPARE(old.dialog.Words(), QStringLiteral("Rpx 4"));
        heard.take();
        // Moved into them, the message is changed where it stands, and that is said.
        QTest::keyClick(Part<QPlainTextEdit>(old.dialog, "wordBox"), Qt::Key_Home);
        QCOMPARE(heard.take(),
                 QStringList{"Changing this message word by word; Clear starts it anew. New "
                             "words go at the start, before \u201cRpx\u201d."});
    }

    // A message that is there when the dialog opens waits for Clear, as long as the owner
    // leaves the cursor at its end. Moved into it (Left, Home, a click between words), the
    // message is changed where it stands: a pick goes in at the cursor, Backspace takes the
    // word before it, within 15 words in all; the note says so. Clear still starts over.
    void changingAMessageInPlace_data()
    {
        QTest::addColumn<QString>("steps"); // keys, "+Word" picks, "click:N", "Clear"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("note"); // empty: none shown
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("waiting"); // the lists still wait for Clear
        const QString changing = "Changing this message word by word; Clear starts it anew. ";
        QTest::newRow("untouched: a pick waits for Clear") << "+Repeater"
                                                           << "Rpx 4 Hundred 10"
                                                           << "" << 1 << true;
        QTest::newRow("untouched: Backspace takes nothing") << "Backspace"
                                                            << "Rpx 4 Hundred 10"
                                                            << "" << 0 << true;
        QTest::newRow("End at the end, Right, Up, Down: still waiting")
            << "End Right Up Down +Repeater"
            << "Rpx 4 Hundred 10"
            << "" << 1 << true;
        QTest::newRow("a click after the last word: still waiting") << "click:16 +Repeater"
                                                                    << "Rpx 4 Hundred 10"
                                                                    << "" << 1 << true;
        QTest::newRow("Home, a word at the start")
            << "Home +Repeater"
            << "Repeater Rpx 4 Hundred 10"
            << changing + "New words go after \u201cRepeater\u201d (word 1 of 5)." << 0 << false;
        QTest::newRow("Left twice, a word in the middle")
            << "Left Left +Repeater"
            << "Rpx 4 Repeater Hundred 10"
            << changing + "New words go after \u201cRepeater\u201d (word 3 of 5)." << 0 << false;
        QTest::newRow("Left then End, a word at the end")
            << "Left End +Repeater"
            << "Rpx 4 Hundred 10 Repeater" << changing + "New words go at the end." << 0 << false;
        QTest::newRow("a click between words, a word there")
            << "click:7 +Repeater"
            << "Rpx 4 Repeater Hundred 10"
            << changing + "New words go after \u201cRepeater\u201d (word 3 of 5)." << 0 << false;
        QTest::newRow("Left, Backspace takes the word before the cursor")
            << "Left Backspace"
            << "Rpx 4 10" << changing + "New words go after \u201c4\u201d (word 2 of 3)." << 0
            << false;
        QTest::newRow("Left, Backspace to the start; the last word goes with Clear")
            << "Left Backspace Backspace Backspace Backspace"
            << "10" << changing + "New words go at the start, before \u201c10\u201d." << 1 << false;
        QTest::newRow("the limit counts the words already there")
            << "Home +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Rpx +Repeater"
            << "Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx Rpx 4 Hundred 10"
            << changing + "New words go after \u201cRpx\u201d (word 11 of 15)." << 1 << false;
        QTest::newRow("Clear still starts over") << "Home +Repeater Clear +Hundred"
                                                 << "Hundred"
                                                 << "" << 0 << false;
    }
    void changingAMessageInPlace()
    {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        QFETCH(QString, note);
        QFETCH(int, beeps);
        QFETCH(bool, waiting);
        WordDialogRig d;
        d.open(1, "Rpx 4 Hundred 10");
        d.perform(steps);
        QCOMPARE(d.dialog.Words(), message);
        QCOMPARE(Part<QLabel>(d.dialog, "cursorNote")->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(Part<QLabel>(d.dialog, "cursorNote")->text(), note);
        QCOMPARE(d.ui.beeps, beeps);
        QCOMPARE(Part<PickList>(d.dialog, "allWordsList")->waiting(), waiting);
        QCOMPARE(Part<QLabel>(d.dialog, "waitingNote")->isVisible(), waiting);
        QCOMPARE(Part<QPushButton>(d.dialog, "backspaceButton")->isEnabled(), !waiting);
        Part<QPushButton>(d.dialog, "okButton")->click();
        QCOMPARE(d.dialog.message(), message);
        // The next opening, on a message again, waits for Clear again.
        d.open(1, "Rpx 4");
        QVERIFY(Part<PickList>(d.dialog, "allWordsList")->waiting());
        QVERIFY(Part<QLabel>(d.dialog, "cursorNote")->isHidden());
    }

    // The dialog grows with what shows under the message (the waiting note, the cursor's
    // note, a message on more lines) where the screen has room: the word list keeps the
    // height it asks for instead of being squeezed to a few rows.
    void wordListKeepsItsRoom_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("moveCursor");
        QTest::newRow("a new message") << "" << false;
        QTest::newRow("a message waiting for Clear") << "Rpx 4 Hundred 10" << false;
        QTest::newRow("the cursor moved into it") << "Rpx 4 Hundred 10" << true;
        QTest::newRow("fifteen words, the cursor moved")
            << "Repeater Thunderstorm Eight Hundred Repeater Thunderstorm Eight Hundred "
               "Repeater Thunderstorm Eight Hundred Repeater Thunderstorm Eight"
            << true;
    }
    void wordListKeepsItsRoom()
    {
        QFETCH(QString, words);
        QFETCH(bool, moveCursor);
        WordDialogRig d;
        d.open(1, words);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        if (moveCursor) {
            Part<QPlainTextEdit>(d.dialog, "wordBox")->setFocus();
            QTest::keyClick(Part<QPlainTextEdit>(d.dialog, "wordBox"), Qt::Key_Home);
            QVERIFY(Part<QLabel>(d.dialog, "cursorNote")->isVisible());
        }
        QCoreApplication::processEvents();
        QTRY_VERIFY2(
            Part<PickList>(d.dialog, "allWordsList")->height() >=
                Part<PickList>(d.dialog, "allWordsList")->sizeHint().height(),
            qPrintable(QStringLiteral("the list is %1 px high, asks for %2; the dialog "
                                      "%3 px")
                           .arg(Part<PickList>(d.dialog, "allWordsList")->height())
                           .arg(Part<PickList>(d.dialog, "allWordsList")->sizeHint().height())
                           .arg(d.dialog.height())));
        QVERIFY(d.dialog.height() <= d.dialog.screen()->availableGeometry().height());
    }

    // After Clear the keyboard is where the next word is picked, and a stray Enter does not
    // store the emptied message: OK itself does.
    void enterAfterClear_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("focus"); // where Enter is pressed: "after Clear" or a button
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored"); // what the dialog gives back: the old words until OK
        QTest::addColumn<int>("beeps");
        QTest::newRow("Enter after Clear") << "Rpx 4"
                                           << "after Clear" << false << "Rpx 4" << 1;
        QTest::newRow("Enter in the emptied message") << "Rpx 4"
                                                      << "message" << false << "Rpx 4" << 1;
        // Enter presses the button that has the keyboard.
        QTest::newRow("Enter on Backspace: nothing to take away")
            << "Rpx 4"
            << "Backspace" << false << "Rpx 4" << 1;
        QTest::newRow("Enter on Clear clears again") << "Rpx 4"
                                                     << "Clear" << false << "Rpx 4" << 0;
        QTest::newRow("Enter on OK stores it empty") << "Rpx 4"
                                                     << "OK" << true << "" << 0;
        QTest::newRow("a new message left empty: Enter is OK") << ""
                                                               << "message" << true << "" << 0;
    }
    void enterAfterClear()
    {
        QFETCH(QString, old);
        QFETCH(QString, focus);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        QFETCH(int, beeps);
        WordDialogRig d;
        d.open(4, old);
        Part<QPushButton>(d.dialog, "clearButton")->setFocus();
        QTest::keyClick(Part<QPushButton>(d.dialog, "clearButton"), Qt::Key_Space);
        QCOMPARE(d.dialog.Words(), QString());
        // The keyboard went to "Find a word": typing there finds, Enter there picks.
        QCOMPARE(d.dialog.focusWidget(), Part<QLineEdit>(d.dialog, "searchField"));
        HeardAnnouncements heard;
        QWidget* target = focus == "after Clear" ? d.dialog.focusWidget()
                          : focus == "message"
                              ? static_cast<QWidget*>(Part<QPlainTextEdit>(d.dialog, "wordBox"))
                          : focus == "Backspace" ? Part<QPushButton>(d.dialog, "backspaceButton")
                          : focus == "Clear"     ? Part<QPushButton>(d.dialog, "clearButton")
                                                 : Part<QPushButton>(d.dialog, "okButton");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(!d.dialog.isVisible(), closed);
        QCOMPARE(d.dialog.message(), stored);
        QCOMPARE(d.ui.beeps, beeps);
        if (!closed) {
            QCOMPARE(d.dialog.Words(), QString());
            QVERIFY(!heard.take().isEmpty()); // why, not silence
        }
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("words");  // in the message afterwards
        QTest::addColumn<QString>("stored"); // what the dialog gives back: the old words until OK
        QTest::newRow("Backspace") << "Backspace" << false << "Rpx 4"
                                   << "W";
        QTest::newRow("Clear") << "Clear" << false << ""
                               << "W";
        QTest::newRow("Cancel") << "Cancel" << true << "Rpx 4 Hundred"
                                << "W";
        QTest::newRow("OK") << "OK" << true << "Rpx 4 Hundred"
                            << "Rpx 4 Hundred";
        QTest::newRow("Play") << "Play" << false << "Rpx 4 Hundred"
                              << "W";
    }
    void enterPressesTheFocusedButton()
    {
        // As on every desktop: Enter (and Space) press the button that has the keyboard;
        // only elsewhere is Enter OK.
        QFETCH(QString, button);
        QFETCH(bool, closed);
        QFETCH(QString, words);
        QFETCH(QString, stored);
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            ListeningOutput speaker; // Play can be pressed
            WordDialogRig d(true, &speaker);
            d.open(2, "W");
            Part<QPushButton>(d.dialog, "clearButton")->click();
            d.add({"Rpx", "4", "Hundred"});
            QPushButton* target = button == "Backspace"
                                      ? Part<QPushButton>(d.dialog, "backspaceButton")
                                  : button == "Clear"  ? Part<QPushButton>(d.dialog, "clearButton")
                                  : button == "Cancel" ? Part<QPushButton>(d.dialog, "cancelButton")
                                  : button == "Play"   ? Part<QPushButton>(d.dialog, "playButton")
                                                       : Part<QPushButton>(d.dialog, "okButton");
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
            QCOMPARE(!d.dialog.isVisible(), closed);
            QCOMPARE(d.dialog.Words(), words);
            QCOMPARE(d.dialog.message(), stored);
        }
    }

    void ctrlEnterIsOkFromAnywhere_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("Find a word") << "search";
        QTest::newRow("the word list") << "list";
        QTest::newRow("the message") << "message";
        QTest::newRow("Clear") << "Clear";
    }
    void ctrlEnterIsOkFromAnywhere()
    {
        // Enter picks a word where words are picked and presses the button that has the
        // keyboard; Ctrl+Enter stores the message from anywhere.
        QFETCH(QString, where);
        WordDialogRig d;
        d.open(3, "W");
        d.dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        Part<QPushButton>(d.dialog, "clearButton")->click();
        d.add({"Rpx", "Hundred"});
        QWidget* target =
            where == "search" ? static_cast<QWidget*>(Part<QLineEdit>(d.dialog, "searchField"))
            : where == "list" ? static_cast<QWidget*>(Part<PickList>(d.dialog, "allWordsList"))
            : where == "message"
                ? static_cast<QWidget*>(Part<QPlainTextEdit>(d.dialog, "wordBox"))
                : static_cast<QWidget*>(Part<QPushButton>(d.dialog, "clearButton"));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.message(), QStringLiteral("Rpx Hundred"));
    }

    void searchFieldAfterClear_data()
    {
        QTest::addColumn<QString>("steps"); // after Clear, in "Find a word"
        QTest::addColumn<QString>("words"); // the message afterwards
        QTest::addColumn<int>("beeps");
        // A word clicked while the lists waited for Clear is not the word Enter adds.
        QTest::newRow("a word clicked before Clear") << "Enter"
                                                     << "" << 1;
        QTest::newRow("typed, Enter") << "Hun Enter Tues Enter"
                                      << "Hundred Tuesday" << 0;
        // Down goes on from the word current in the list, and says it: Enter adds that one.
        QTest::newRow("Down, Enter") << "Down Enter"
                                     << "Sunday" << 0;
        // With nothing typed, Backspace takes the word before the cursor away.
        QTest::newRow("Backspace takes the last word")
            << "Hun Enter Tues Enter Wedn Enter Backspace"
            << "Hundred Tuesday" << 0;
        QTest::newRow("Backspace corrects the typing first") << "Hunx Backspace Enter"
                                                             << "Hundred" << 0;
        QTest::newRow("the message's one word stays") << "Hun Enter Backspace"
                                                      << "Hundred" << 1;
        // The word that is the text comes first: "R" is the letter, not "Rpx".
        QTest::newRow("a letter") << "R Enter"
                                  << "R" << 0;
        QTest::newRow("a letter in any case") << "r Enter W Enter"
                                              << "R W" << 0;
    }
    void searchFieldAfterClear()
    {
        QFETCH(QString, steps);
        QFETCH(QString, words);
        QFETCH(int, beeps);
        WordDialogRig d;
        d.open(1, "Rpx 4");
        // Clicked while waiting: refused, with a beep, and current in the list.
        const QList<QListWidgetItem*> storm =
            Part<PickList>(d.dialog, "allWordsList")->findItems("Storm", Qt::MatchExactly);
        QCOMPARE(storm.size(), 1);
        QListWidgetItem* clicked = storm[0];
        Part<PickList>(d.dialog, "allWordsList")->setCurrentItem(clicked);
        Gesture(Part<PickList>(d.dialog, "allWordsList"), clicked, "click");
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx 4"));
        const int before = d.ui.beeps;
        Part<QPushButton>(d.dialog, "clearButton")->setFocus();
        QTest::keyClick(Part<QPushButton>(d.dialog, "clearButton"), Qt::Key_Space);
        QCOMPARE(d.dialog.focusWidget(), Part<QLineEdit>(d.dialog, "searchField"));
        for (const QString& step : steps.split(' ')) {
            if (step == "Enter")
                QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Return);
            else if (step == "Down")
                QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Down);
            else if (step == "Backspace")
                QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Backspace);
            else
                QTest::keyClicks(Part<QLineEdit>(d.dialog, "searchField"), step);
        }
        QCOMPARE(d.dialog.Words(), words);
        QCOMPARE(d.ui.beeps - before, beeps);
        QVERIFY(d.dialog.isVisible());
    }

    void wordDialogCentredOnTheScreenAlsoAfterItGrows()
    {
        // The dialog stands in the middle of the screen as it opens, and again when it grows
        // (the note under the message appearing), whole on the screen.
        WordDialogRig d;
        d.open(2, "Rpx 4 Hundred 10 Repeater");
        const QRect area = d.dialog.screen()->availableGeometry();
        auto centred = [&] {
            // Its frame as the platform gives it; where it gives none, the usual frame the
            // dialog is placed for (8 px at the sides and below, 40 above).
            const QRect frame = d.dialog.frameGeometry() != d.dialog.geometry()
                                    ? d.dialog.frameGeometry()
                                    : d.dialog.geometry().adjusted(-8, -40, 8, 8);
            return std::abs(frame.center().x() - area.center().x()) <= 1 &&
                   (std::abs(frame.center().y() - area.center().y()) <= 1 ||
                    frame.top() == area.top());
        };
        QVERIFY(centred());
        d.dialog.resize(d.dialog.width(), d.dialog.minimumSizeHint().height() / 2);
        d.dialog.move(area.topLeft() + QPoint(30, 60));
        d.perform("Left"); // the cursor note appears: the dialog takes the height it needs
        QVERIFY(d.dialog.height() >= d.dialog.minimumSizeHint().height());
        QVERIFY2(centred(), qPrintable(QStringLiteral("at %1,%2 %3x%4")
                                           .arg(d.dialog.x())
                                           .arg(d.dialog.y())
                                           .arg(d.dialog.width())
                                           .arg(d.dialog.height())));
    }

    void tabFromOkReachesTheMessageThenTheSearch()
    {
        // The dialog opens on OK; Tab reaches the message (where the cursor moves between
        // words), Tab again "Find a word", then the words; Shift+Tab goes back the same way.
        ListeningOutput speaker; // Play can take the keyboard
        WordDialogRig d(true, &speaker);
        d.open(2, "Rpx 4");
        d.dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        QCOMPARE(d.dialog.focusWidget(), Part<QPushButton>(d.dialog, "okButton"));
        const QList<QWidget*> forward{Part<QPlainTextEdit>(d.dialog, "wordBox"),
                                      Part<QLineEdit>(d.dialog, "searchField"),
                                      Part<PickList>(d.dialog, "allWordsList"),
                                      Part<QRadioButton>(d.dialog, "allWordsOption"),
                                      Part<QPushButton>(d.dialog, "playButton"),
                                      Part<QPushButton>(d.dialog, "clearButton"),
                                      Part<QPushButton>(d.dialog, "cancelButton"),
                                      Part<QPushButton>(d.dialog, "okButton")};
        for (QWidget* next : forward) {
            QTest::keyClick(d.dialog.focusWidget(), Qt::Key_Tab);
            QCOMPARE(d.dialog.focusWidget(), next);
        }
        for (qsizetype i = forward.size() - 2; i >= 0; --i) {
            QTest::keyClick(d.dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(d.dialog.focusWidget(), forward[i]);
        }
    }

    void tabAfterClearReachesTheWordsInUse_data()
    {
        QTest::addColumn<QString>("table"); // the table chosen before Clear
        QTest::newRow("All Words") << "All Words";
        QTest::newRow("Call Letters") << "Call Letters";
        QTest::newRow("Special") << "Special";
    }
    void tabAfterClearReachesTheWordsInUse()
    {
        // From where Clear leaves the keyboard, Tab and Shift+Tab go through the words and
        // the buttons, and reach the tables only at the one chosen (Space there is no
        // surprise).
        QFETCH(QString, table);
        WordDialogRig d;
        d.open(1, "Rpx 4");
        QRadioButton* chosen = table == "All Words" ? Part<QRadioButton>(d.dialog, "allWordsOption")
                               : table == "Call Letters"
                                   ? Part<QRadioButton>(d.dialog, "callLettersOption")
                                   : Part<QRadioButton>(d.dialog, "specialOption");
        chosen->click();
        d.dialog.activateWindow();
        Part<QPushButton>(d.dialog, "clearButton")->click();
        QWidget* start = d.dialog.focusWidget();
        QVERIFY(start);
        for (const bool forward : {true, false}) {
            start->setFocus();
            for (int i = 0; i < 14; ++i) {
                QTest::keyClick(d.dialog.focusWidget(), Qt::Key_Tab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget* at = d.dialog.focusWidget();
                if (auto* radio = qobject_cast<QRadioButton*>(at))
                    QVERIFY2(radio == chosen, qPrintable(radio->text()));
                if (at == start)
                    break;
            }
            QCOMPARE(d.dialog.focusWidget(), start); // round, not stuck
        }
        // The arrows on the table chosen go to the others, and choose them.
        chosen->setFocus();
        QTest::keyClick(chosen, chosen == Part<QRadioButton>(d.dialog, "specialOption")
                                    ? Qt::Key_Up
                                    : Qt::Key_Down);
        QWidget* next = d.dialog.focusWidget();
        QVERIFY(next != chosen);
        QVERIFY(qobject_cast<QRadioButton*>(next)->isChecked());
        QVERIFY(!chosen->isChecked());
    }

    // The search field over the 343 words: typing shows the words that hold the text, the
    // one that begins with it current; Enter puts it in the message (not OK), and the field
    // is ready for the next word. Nothing found: Enter beeps.
    void searchFieldFindsAndPicks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current"); // empty: nothing found
        QTest::addColumn<int>("shown");
        QTest::newRow("the beginning of a word") << "hundr"
                                                 << "Hundred" << 1;
        // Of the words that begin with it, the first (Repeat before Repeater).
        QTest::newRow("the first that begins with it") << "rep"
                                                       << "Repeat" << 3;
        QTest::newRow("in any case") << "HUNDRED"
                                     << "Hundred" << 1;
        QTest::newRow("nothing") << "zzzq"
                                 << "" << 0;
        QTest::newRow("markup typed is text") << "<b>"
                                              << "" << 0;
    }
    void searchFieldFindsAndPicks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(int, shown);
        WordDialogRig d;
        d.open(1, "");
        Part<QRadioButton>(d.dialog, "callLettersOption")
            ->click(); // another list shown: the search shows All Words
        d.add({"Rpx"});
        QCOMPARE(Part<PickList>(d.dialog, "allWordsList")->count(), 343);
        Part<QLineEdit>(d.dialog, "searchField")->setFocus();
        QTest::keyClicks(Part<QLineEdit>(d.dialog, "searchField"), typed);
        QVERIFY(Part<PickList>(d.dialog, "allWordsList")->isVisible());
        QVERIFY(Part<QRadioButton>(d.dialog, "allWordsOption")->isChecked());
        int visible = 0;
        for (int row = 0; row < Part<PickList>(d.dialog, "allWordsList")->count(); ++row)
            visible += Part<PickList>(d.dialog, "allWordsList")->item(row)->isHidden() ? 0 : 1;
        QCOMPARE(visible, shown);
        QListWidgetItem* item = Part<PickList>(d.dialog, "allWordsList")->currentItem();
        QCOMPARE(item ? item->text() : QString(), current);
        QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Return);
        QVERIFY(d.dialog.isVisible()); // Enter did not press OK
        if (current.isEmpty()) {
            QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx"));
            QCOMPARE(d.ui.beeps, 1);
            QCOMPARE(Part<QLineEdit>(d.dialog, "searchField")->text(),
                     typed); // kept, to be corrected
            return;
        }
        QCOMPARE(d.dialog.Words(), "Rpx " + current);
        QCOMPARE(Part<QLineEdit>(d.dialog, "searchField")->text(), QString());
        for (int row = 0; row < Part<PickList>(d.dialog, "allWordsList")->count(); ++row)
            QVERIFY(!Part<PickList>(d.dialog, "allWordsList")
                         ->item(row)
                         ->isHidden()); // all words again
    }

    void searchFieldWordsBeforeFirstMatchesLater()
    {
        // A word that begins with the text comes before one that only holds it, wherever it
        // stands in the list; Down moves through the words found.
        WordDialogRig d;
        d.open(1, "");
        // "Again" holds "in" and comes first in the list; "In" begins with it.
        QTest::keyClicks(Part<QLineEdit>(d.dialog, "searchField"), "in");
        QListWidgetItem* first = Part<PickList>(d.dialog, "allWordsList")->currentItem();
        QVERIFY(first);
        QCOMPARE(first->text(), QStringLiteral("In"));
        QVERIFY(!Part<PickList>(d.dialog, "allWordsList")
                     ->findItems("Again", Qt::MatchExactly)[0]
                     ->isHidden());
        QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Down);
        QListWidgetItem* next = Part<PickList>(d.dialog, "allWordsList")->currentItem();
        QVERIFY(next && next != first && !next->isHidden());
        QVERIFY(next->text().contains("in", Qt::CaseInsensitive));
    }

    void playDisabledSayingWhy_data()
    {
        QTest::addColumn<bool>("speaks");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("why");
        QTest::newRow("no speech engine") << false << true << "No speech engine in this test.";
        QTest::newRow("no audio device") << true << false << "No audio output device";
        QTest::newRow("neither") << false << false << "No audio output device";
    }

    void playDisabledSayingWhy()
    {
        // Without the engine or without a device, every Play of the Voice window and of the
        // word dialog is disabled and its tooltip says why; lengths need only the engine.
        QFETCH(bool, speaks);
        QFETCH(bool, device);
        QFETCH(QString, why);
        Configuration c;
        c.LoadDefaults();
        c.voiceMessage(3) = "960,150";
        FakeSpeechEngine engine(speaks);
        MessageSpeech speech(engine);
        ListeningOutput listening;
        NoAudioOutput none;
        AudioOutput& audio = device ? static_cast<AudioOutput&>(listening) : none;
        Document doc(c);
        Voice w(c, doc, KeepWords, speech, audio);
        w.show();
        for (QPushButton* b : Parts<QPushButton>(w, "playButtons")) {
            QVERIFY(!b->isEnabled());
            QVERIFY2(b->toolTip().startsWith(why), qPrintable(b->toolTip()));
            b->click();
        }
        QVERIFY(listening.played.isEmpty());
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[0]->text().isEmpty(), !speaks);
        QCOMPARE(Parts<QLabel>(w, "lengthLabels")[2]->text(),
                 QStringLiteral("about 0.7 s")); // pauses alone
        WordDialogRig d(speaks, &audio);
        d.open(1, "");
        d.add({"Repeater"});
        QVERIFY(!Part<QPushButton>(d.dialog, "playButton")->isEnabled());
        QVERIFY2(Part<QPushButton>(d.dialog, "playButton")->toolTip().startsWith(why),
                 qPrintable(Part<QPushButton>(d.dialog, "playButton")->toolTip()));
        QCOMPARE(Part<QLabel>(d.dialog, "lengthLabel")->text(),
                 speaks ? QStringLiteral("Length: about 0.8 s")
                        : QStringLiteral("Length: not known (no speech engine)"));
    }

    void wordDialogSpeaksTheMessageBeingBuilt()
    {
        ListeningOutput audio;
        WordDialogRig d(true, &audio);
        d.open(1, "");
        QCOMPARE(Part<QLabel>(d.dialog, "lengthLabel")->text(),
                 QStringLiteral("Length: no words yet"));
        QVERIFY(!Part<QPushButton>(d.dialog, "playButton")->isEnabled());
        QCOMPARE(Part<QPushButton>(d.dialog, "playButton")->toolTip(),
                 QStringLiteral("The message has no words yet."));
        d.add({"Thank-You", "[Pause_4]", "[Wind_Speed]"});
        const int samples =
            FakeSamples({"thank you", "wind speed 12 miles per hour"}) + kPauseMs[3];
        QCOMPARE(Part<QLabel>(d.dialog, "lengthLabel")->text(),
                 QStringLiteral("Length: %1, with example values")
                     .arg(SpokenLengthText(samples / 1000.0)));
        QVERIFY(Part<QPushButton>(d.dialog, "playButton")->isEnabled());
        Part<QPushButton>(d.dialog, "playButton")->click();
        QCOMPARE(audio.played, QList<int>{samples});
        QCOMPARE(Part<QPushButton>(d.dialog, "playButton")->text(), QStringLiteral("Stop"));
        d.dialog.onBackspaceClicked(); // the length follows every change
        QCOMPARE(Part<QLabel>(d.dialog, "lengthLabel")->text(),
                 QStringLiteral("Length: %1")
                     .arg(SpokenLengthText((FakeSamples({"thank you"}) + kPauseMs[3]) / 1000.0)));
        d.dialog.onOkClicked(); // closing stops the sound
        QVERIFY(!d.dialog.isVisible());
        QVERIFY(!audio.on);
        QCOMPARE(d.dialog.message(), QStringLiteral("Thank-You [Pause_4]"));
    }

    void wordDialogSaysEachChange()
    {
        // A screen reader hears a refused pick and why, Clear, each word added with the whole
        // message and its length, and Backspace; Enter in the message is OK.
        WordDialogRig d;
        d.open(2, "Rpx Repeater");
        HeardAnnouncements heard;
        // Enter on a word while the lists wait for Clear: refused.
        Part<PickList>(d.dialog, "allWordsList")
            ->setCurrentItem(Part<PickList>(d.dialog, "allWordsList")
                                 ->findItems("Hundred", Qt::MatchExactly)
                                 .first());
        Part<PickList>(d.dialog, "allWordsList")->setFocus();
        QTest::keyClick(Part<PickList>(d.dialog, "allWordsList"), Qt::Key_Return);
        QCOMPARE(d.dialog.Words(), QStringLiteral("Rpx Repeater"));
        QCOMPARE(heard.take(),
                 QStringList{"Waiting: press Clear to build a new message from these words, or "
                             "move the cursor into the message to change it word by word."});
        Part<QPushButton>(d.dialog, "clearButton")->click();
        d.add({"Rpx", "Hundred"});
        Part<QPushButton>(d.dialog, "backspaceButton")->click();
        const QString one = SpokenLengthText(FakeSamples({"Rpx"}) / 1000.0);
        const QString two = SpokenLengthText(FakeSamples({"Rpx", "Hundred"}) / 1000.0);
        QCOMPARE(heard.take(),
                 (QStringList{"Cleared. Message 2: no words", "Added Rpx. Message 2: Rpx, " + one,
                              "Added Hundred. Message 2: Rpx Hundred, " + two,
                              "Removed Hundred. Message 2: Rpx, " + one}));
        // Enter in the message (anywhere but on a button or where it picks) is OK.
        Part<QPlainTextEdit>(d.dialog, "wordBox")->setFocus();
        QTest::keyClick(Part<QPlainTextEdit>(d.dialog, "wordBox"), Qt::Key_Return);
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.message(), QStringLiteral("Rpx"));
    }

    void foundWordsSayTheWordEnterAdds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys"); // moved through the words found, in Find a word
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("added"); // what Enter then puts in the message
        QTest::newRow("typed") << "hun"
                               << ""
                               << QStringList{"H, 44 found", "Hundred, 4 found", "Hundred, 2 found"}
                               << "Hundred";
        QTest::newRow("Down twice")
            << "1"
            << "Down Down" << QStringList{"1, 15 found", "10, 6 of 15", "11, 7 of 15"} << "11";
        QTest::newRow("Down, Up") << "1"
                                  << "Down Up"
                                  << QStringList{"1, 15 found", "10, 6 of 15", "1, 5 of 15"} << "1";
        QTest::newRow("Page Down, Page Up")
            << "e"
            << "PageDown PageUp" << QStringList{"E, 148 found"} << "";
        QTest::newRow("nothing found") << "xyz"
                                       << "" << QStringList{"X, 8 found"} << "";
    }
    void foundWordsSayTheWordEnterAdds()
    {
        // What is said of the word found, however it became current, is the word Enter adds.
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QStringList, said);
        QFETCH(QString, added);
        WordDialogRig d;
        d.open(1, "");
        HeardAnnouncements heard;
        Part<QLineEdit>(d.dialog, "searchField")->setFocus();
        QTest::keyClicks(Part<QLineEdit>(d.dialog, "searchField"), typed);
        for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
            const int k = key == "Down"       ? Qt::Key_Down
                          : key == "Up"       ? Qt::Key_Up
                          : key == "PageDown" ? Qt::Key_PageDown
                                              : Qt::Key_PageUp;
            QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key(k));
        }
        const QStringList heardNow = heard.take();
        QCOMPARE(heardNow.mid(0, said.size()), said);
        // The last word said is the current one, and Enter adds it.
        const QString last = heardNow.last();
        const QString word = last.startsWith("No word") ? QString() : last.section(", ", 0, 0);
        if (!added.isEmpty())
            QCOMPARE(word, added);
        QTest::keyClick(Part<QLineEdit>(d.dialog, "searchField"), Qt::Key_Return);
        QCOMPARE(d.dialog.Words(), word);
        if (!word.isEmpty())
            QVERIFY2(heard.take().value(0).startsWith("Added " + word + ". Message 1: " + word),
                     qPrintable(word));
    }

    void playBecomesStop()
    {
        ListeningOutput audio;
        CwWindowRig cw(&audio);
        EditorSettings& settings = cw.settings;
        CwWindow& w = *cw.form;
        QVERIFY(Part<QPushButton>(w, "playMessageButton")->isEnabled());
        Part<QPushButton>(w, "playMessageButton")->click();
        QCOMPARE(audio.played, QList<int>{MorseUnits("RPX410/R") * SamplesPerDot(20, 8000)});
        QCOMPARE(Part<QPushButton>(w, "playMessageButton")->text(), QStringLiteral("Stop"));
        Part<QPushButton>(w, "playMessageButton")->click(); // Stop
        QVERIFY(!audio.on);
        QCOMPARE(Part<QPushButton>(w, "playMessageButton")->text(), QStringLiteral("Play"));
        Parts<QComboBox>(w, "beepChoices")[0]->setCurrentIndex(5); // 800 - 1000
        settings.BeepToneMs = 200;
        Parts<QPushButton>(w, "beepPlayButtons")[0]->click();
        QCOMPARE(audio.played.last(), 2 * 8000 * 200 / 1000);
        QCOMPARE(Parts<QPushButton>(w, "beepPlayButtons")[0]->text(), QStringLiteral("Stop"));
        w.hide(); // leaving the window stops the sound
        QVERIFY(!audio.on);
        QCOMPARE(Parts<QPushButton>(w, "beepPlayButtons")[0]->text(), QStringLiteral("Play"));
    }

    void cwDefaults()
    {
        CwWindowRig cw;
        Configuration& c = cw.c;
        CwWindow& w = *cw.form;
        QCOMPARE(w.windowTitle(), QStringLiteral(" RPX-410 CW Message and Courtesy Beep"));
        QCOMPARE(Part<PickList>(w, "characterList")->count(), 47);
        QCOMPARE(Part<PickList>(w, "characterList")->item(38)->text(), QStringLiteral(" "));
        QCOMPARE(Part<PickList>(w, "characterList")->item(46)->data(Qt::UserRole).toInt(), 46);
        QVERIFY(Part<PickList>(w, "characterList")->waiting());
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("RPX410/R"));
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("8"));
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[0]->currentText(),
                 QStringLiteral(" 800 - 1000 "));
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[1]->currentText(),
                 QStringLiteral("1000 - None "));
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[2]->currentText(),
                 QStringLiteral(" 800 - None "));
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[3]->currentText(),
                 QStringLiteral(" 800 -  800 "));
        QCOMPARE(Parts<QLabel>(w, "beepCaptions")[0]->text(),
                 QStringLiteral("Repeater when not Linked "));
        const Entries before = c.ControllerData;
        Part<QPushButton>(w, "okButton")->click();
        QCOMPARE(c.ControllerData, before);
    }

    void cwEditing()
    {
        CwWindowRig cw;
        Configuration& c = cw.c;
        CwWindow& w = *cw.form;
        auto click = [&](const QString& ch) {
            const auto items = Part<PickList>(w, "characterList")->findItems(ch, Qt::MatchExactly);
            emit Part<PickList>(w, "characterList")->picked(items.first());
        };
        Part<QPushButton>(w, "clearButton")->click();
        QVERIFY(!Part<PickList>(w, "characterList")->waiting());
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("0"));
        click("C");
        click("Q");
        click(" ");
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("CQ "));
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("3"));
        for (int i = 0; i < 20; ++i)
            click("E");
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text().size(), 16);
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("16"));
        Parts<QComboBox>(w, "beepChoices")[3]->setCurrentIndex(
            Parts<QComboBox>(w, "beepChoices")[3]->findText("1000 -  800 "));
        Part<QPushButton>(w, "okButton")->click();
        QCOMPARE(c.ControllerData[34], QStringLiteral("6"));
        QCOMPARE(c.ControllerData[35], QStringLiteral("CQ EEEEEEEEEEEEE"));
        w.show();
        QVERIFY(Part<PickList>(w, "characterList")->waiting());
    }

    void cwWindowSaysEachChange()
    {
        // A screen reader hears each change to the message, a refused pick and why, and a
        // courtesy beep changed with Up or Down on the closed box.
        CwWindowRig cw;
        CwWindow& w = *cw.form;
        HeardAnnouncements heard;
        auto pick = [&](const QString& ch) {
            emit Part<PickList>(w, "characterList")
                ->picked(
                    Part<PickList>(w, "characterList")->findItems(ch, Qt::MatchExactly).first());
        };
        QVERIFY(Part<PickList>(w, "characterList")->waiting());
        emit Part<PickList>(w, "characterList")->refused();
        QCOMPARE(heard.take(),
                 QStringList{"Waiting: press Clear to build a new CW message from these "
                             "characters."});
        Part<QPushButton>(w, "clearButton")->click();
        pick("C");
        pick("Q");
        QTest::keyClick(&w, Qt::Key_Backspace);
        QCOMPARE(heard.take(),
                 (QStringList{"Cleared. CW message: empty", "Added C. CW message: C",
                              "Added Q. CW message: CQ", "Removed Q. CW message: C"}));
        // After Clear the keyboard is where the characters are picked.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(Part<PickList>(w, "characterList")));
        // The message can be reached by Tab and is read as what it is.
        QVERIFY(Part<QLabel>(w, "messageDisplay")->focusPolicy() & Qt::TabFocus);
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->accessibleName(),
                 QStringLiteral("CW message: C"));
        // A full message refuses the next character, saying why.
        for (int n = 1; n < 16; ++n)
            pick("E");
        heard.take();
        pick("E");
        QCOMPARE(Part<QLabel>(w, "messageDisplay")->text(), QStringLiteral("CEEEEEEEEEEEEEEE"));
        QCOMPARE(heard.take(), QStringList{"The CW message is full: 16 characters at the most."});
        // Backspace on an empty message says it is empty.
        Part<QPushButton>(w, "clearButton")->click();
        QTest::keyClick(&w, Qt::Key_Backspace);
        QCOMPARE(heard.take(), (QStringList{"Cleared. CW message: empty", "CW message: empty"}));

        QComboBox* beep = Parts<QComboBox>(w, "beepChoices")[0];
        beep->setFocus();
        QTRY_VERIFY(beep->hasFocus());
        QCOMPARE(beep->currentIndex(), 5); // " 800 - 1000 "
        QTest::keyClick(beep, Qt::Key_Down);
        QTest::keyClick(beep, Qt::Key_Down); // the last choice: nothing changes, nothing said
        QTest::keyClick(beep, Qt::Key_Up);
        QTest::keyClick(beep, Qt::Key_Up);
        QCOMPARE(heard.take(), (QStringList{"1000 - 800", "800 - 1000", "800 - 800"}));
        // Set by the program, or chosen in the open list, it is not announced.
        Part<QPushButton>(w, "clearButton")->setFocus();
        QTRY_VERIFY(Part<QPushButton>(w, "clearButton")->hasFocus());
        beep->setCurrentIndex(0);
        QCOMPARE(heard.take(), QStringList());
    }

    void cwEscapeSaysWhatIsNotChanged_data()
    {
        QTest::addColumn<QString>("built"); // characters added after Clear; "-": no Clear
        QTest::addColumn<int>("beep");      // the first beep's choice afterwards; -1: as stored
        QTest::addColumn<QString>("said");  // as the window closes; empty: nothing
        QTest::newRow("a message built") << "W1" << -1 << "CW message not changed";
        QTest::newRow("cleared only") << "" << -1 << "CW message not changed";
        QTest::newRow("a beep chosen") << "-" << 2 << "Courtesy beeps not changed";
        QTest::newRow("both") << "A" << 2 << "CW message and courtesy beeps not changed";
        QTest::newRow("nothing changed") << "-" << -1 << "";
    }

    void cwEscapeSaysWhatIsNotChanged()
    {
        // Escape keeps what is stored, as in the other windows; a screen reader hears that the
        // window's changes were not kept.
        QFETCH(QString, built);
        QFETCH(int, beep);
        QFETCH(QString, said);
        CwWindowRig cw;
        CwWindow& w = *cw.form;
        const Entries before = cw.c.ControllerData;
        if (built != "-") {
            Part<QPushButton>(w, "clearButton")->click();
            for (const QChar ch : built) {
                const auto items =
                    Part<PickList>(w, "characterList")->findItems(QString(ch), Qt::MatchExactly);
                QCOMPARE(items.size(), 1);
                emit Part<PickList>(w, "characterList")->picked(items[0]);
            }
        }
        if (beep >= 0)
            Parts<QComboBox>(w, "beepChoices")[0]->setCurrentIndex(beep);
        HeardAnnouncements heard;
        Part<QPushButton>(w, "okButton")->setFocus();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(cw.c.ControllerData, before);
        QCOMPARE(heard.take(), said.isEmpty() ? QStringList() : QStringList{said});
    }

    void cwHandEditedValues()
    {
        Configuration c;
        c.LoadDefaults();
        c.ControllerData[35] = "ABCDEFGHIJKLMNOPQRST"; // 20 characters
        c.ControllerData[31] = "9";
        c.ControllerData[32] = "x";
        EditorSettings settings;
        NoAudioOutput audio;
        Document doc(c);
        CwWindow w(c, doc, settings, audio);
        w.BuildCWCharacterList();
        w.BuildCourtesyBeepChoices();
        w.show();
        QCOMPARE(Part<QLabel>(w, "lengthLabel")->text(), QStringLiteral("20"));
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[0]->currentIndex(), 0);
        QCOMPARE(Parts<QComboBox>(w, "beepChoices")[1]->currentIndex(), 0);
        w.close(); // the close button stores nothing
        QCOMPARE(c.ControllerData[31], QStringLiteral("9"));
        w.show();
        Part<QPushButton>(w, "okButton")->click();
        QCOMPARE(c.ControllerData[35], QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(c.ControllerData[31], QStringLiteral("0"));
        QCOMPARE(c.ControllerData[32], QStringLiteral("0"));
        QCOMPARE(c.ControllerData[33], QStringLiteral("2"));
    }
};

RPX_TEST_MAIN(TestVoice)
#include "tst_voice.moc"
