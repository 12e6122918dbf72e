// The owner's tools on configurations: the checks (one fixture file per rule), the
// description in the windows' units, and the comparison.
#include "config/configfile.h"
#include "report/check.h"
#include "report/describe.h"
#include "report/spokenlength.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

// The macro has to expand to a string literal, because it is joined to "/check/" at compile time
// before QStringLiteral sees it.
QString Fixture(const QString& name)
{
    return QStringLiteral(RPX410_FIXTURES "/check/") + name;
}

} // namespace

// Exercises the configuration checks, the description and the comparison through Qt Test: a slot
// named with _data fills a table, and the slot of the same name then runs once per row. Columns
// are fetched by name and type, so a renamed or retyped column must change in both slots. Most
// cases start from Defaults() and replace a single entry by its number, so whatever is found or
// shown differently comes from that entry.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("level"); // empty: nothing found
        QTest::addColumn<QString>("field"); // the field's key; "file" for the file itself
        // The fixture's name serves as the row's tag as well as its data, so a failing row names
        // the file to look at.
        auto row = [](const char* fixture, const char* level, const char* field) {
            QTest::newRow(fixture) << QString::fromLatin1(fixture) << QString::fromLatin1(level)
                                   << QString::fromLatin1(field);
        };
        // The baseline of the table: the other fixtures are read over the same defaults and must
        // yield exactly one finding, which works only while the defaults yield none.
        row("defaults.410", "", "");
        // errors: the controller would not get what the window shows
        row("header.410", "error", "header");
        row("long-timer-too-big.410", "error", "timer.repeater_timeout");
        row("long-timer-not-a-number.410", "error", "timer.remote_base_timeout");
        row("long-timer-negative.410", "error", "timer.link_auto_disconnect");
        row("short-timer-100.410", "error", "timer.cor_drop_to_beep");
        row("beep-not-a-choice.410", "error", "beep.repeater_linked");
        row("code-unsendable-key.410", "error", "code.pad_test");
        row("code-too-long.410", "error", "code.weather_report");
        row("unlock-six-keys.410", "error", "code.unlock");
        row("cw-too-long.410", "error", "cw.message");
        row("cw-outside-set.410", "error", "cw.message");
        row("voice-sixteen-words.410", "error", "voice.3");
        row("voice-unknown-code.410", "error", "voice.4");
        row("voice-malformed.410", "error", "voice.5");
        // Two codes clash here, yet one finding is expected for the pair, placed on one of the two
        // fields.
        row("codes-equal.410", "error", "code.link_up");
        // With an exact match the finding is on the code and is an error; where the unlock code
        // merely begins with another code, it is a warning on code.unlock.
        row("unlock-equals-code.410", "error", "code.pad_test");
        // This finding belongs to no field, so its field pointer is null and checks() turns that
        // into "file".
        row("file-ends-early.410", "error", "file");
        // warnings: legal, but probably not meant
        row("long-timer-beyond-window.410", "warning", "timer.beacon");
        row("code-begins-another.410", "warning", "code.control_operator_prefix");
        row("unlock-begins-with-code.410", "warning", "code.unlock");
        row("id-timer-over-limit.410", "warning", "timer.repeater_id");
        row("time-out-zero.410", "warning", "timer.repeater_timeout");
        row("id-timer-empty.410", "warning", "timer.repeater_id");
        row("cw-empty.410", "warning", "cw.message");
        row("zone-pattern-short.410", "warning", "zone.2");
    }

    void checks()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, level);
        QFETCH(QString, field);
        // Read over the defaults, as the editor does after "Load Editor With Default Values".
        Entries data = Defaults();
        const FileResult read = ReadConfigFile(Fixture(fixture), data);
        // A fixture with wrong values must still be read successfully; the faults in it are for
        // CheckConfiguration to report, not the reader.
        QVERIFY2(read.ok, qPrintable(read.reason));
        CheckOptions options;
        // The entries were filled with the defaults beforehand, so they alone do not tell how much
        // the file itself supplied; the lines that were read are handed over for that.
        options.fileLines = read.lines;
        const QList<Finding> findings = CheckConfiguration(data, options);
        // A row without a level ends here, since findings[0] below does not exist for an empty
        // list.
        if (level.isEmpty()) {
            QVERIFY(findings.isEmpty());
            return;
        }
        QCOMPARE(findings.size(), 1); // that rule, and nothing else
        QCOMPARE(findings[0].levelText(), level);
        // The field pointer is tested first because a finding about the file as a whole has none.
        QCOMPARE(findings[0].field ? QString::fromLatin1(findings[0].field->key)
                                   : QStringLiteral("file"),
                 field);
        QVERIFY(!findings[0].text.isEmpty());
        // HasError must be false for a list that holds only a warning, not just for an empty one.
        QCOMPARE(HasError(findings), level == "error");
    }

    void idTimerLimitIsASetting_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<bool>("warned");
        // The limit itself is still allowed: 600 at 600 passes and 601 is the first value warned
        // about. The rows at 1200 show that the setting moves this edge, as 900 is then accepted.
        QTest::newRow("600 s at 600") << 600 << "600" << false;
        QTest::newRow("601 s at 600") << 600 << "601" << true;
        QTest::newRow("900 s at 600") << 600 << "900" << true;
        QTest::newRow("900 s at 1200") << 1200 << "900" << false;
        QTest::newRow("1200 s at 1200") << 1200 << "1200" << false;
        QTest::newRow("1201 s at 1200") << 1200 << "1201" << true;
    }

    void idTimerLimitIsASetting()
    {
        QFETCH(int, limit);
        QFETCH(QString, timer);
        QFETCH(bool, warned);
        CheckOptions options;
        options.idTimerLimitSeconds = limit;
        // Entry 22 is the timer with the key timer.repeater_id, as the comparison of the finding's
        // key confirms.
        const QList<Finding> findings = CheckConfiguration(Defaults({{22, timer}}), options);
        QCOMPARE(findings.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(findings[0].level, Finding::Level::Warning);
            QCOMPARE(QString::fromLatin1(findings[0].field->key),
                     QStringLiteral("timer.repeater_id"));
        }
    }

    void lengthChecks_data()
    {
        // The lengths as the speech preview gives them; the edges of the two warnings.
        QTest::addColumn<double>("idVoice");   // seconds; -1: not known
        QTest::addColumn<double>("cw");        // seconds of the CW ID
        QTest::addColumn<double>("beacon");    // seconds of the beacon message; -1: not known
        QTest::addColumn<QString>("timer");    // the beacon timer
        QTest::addColumn<QStringList>("keys"); // the fields warned about
        QTest::newRow("the defaults") << 2.9 << 7.0 << 2.9 << "60" << QStringList{};
        // The voice and the CW lengths are added: 23.0 + 7.0 is exactly 30 and passes, while 23.1
        // + 7.0 = 30.1 in the next row is warned about.
        QTest::newRow("30 s exactly") << 23.0 << 7.0 << 2.9 << "60" << QStringList{};
        QTest::newRow("30.1 s") << 23.1 << 7.0 << 2.9 << "60" << QStringList{"voice.1"};
        // The CW ID alone is over 30 s here, but without a known voice length there is no sum to
        // judge, so nothing is reported. The unknown beacon length is likewise not held against
        // its 1 s timer.
        QTest::newRow("not known") << -1.0 << 40.0 << -1.0 << "1" << QStringList{};
        // Equal lengths pass; the message has to be longer than its timer, as 10.1 s against 10 s
        // is in the next row.
        QTest::newRow("beacon as long as its timer") << 2.9 << 7.0 << 10.0 << "10" << QStringList{};
        QTest::newRow("beacon longer") << 2.9 << 7.0 << 10.1 << "10" << QStringList{"voice.7"};
        // A timer of 0 is left out of the comparison, although 10.1 s is longer than 0.
        QTest::newRow("beacon timer 0") << 2.9 << 7.0 << 10.1 << "0" << QStringList{};
        // The timer's own error is the sole finding: text that is not a number gives nothing to
        // compare the message with.
        QTest::newRow("beacon timer not a number")
            << 2.9 << 7.0 << 10.1 << "x" << QStringList{"timer.beacon"};
        // 40.0 + 7.0 = 47 s is over 30 s, and 99 s is over the timer's 60 s. The order of the keys
        // counts, because the lists are compared element by element.
        QTest::newRow("both") << 40.0 << 7.0 << 99.0 << "60" << QStringList{"voice.1", "voice.7"};
    }

    void lengthChecks()
    {
        QFETCH(double, idVoice);
        QFETCH(double, cw);
        QFETCH(double, beacon);
        QFETCH(QString, timer);
        QFETCH(QStringList, keys);
        SpokenLengths lengths;
        // A negative length leaves the element as SpokenLengths constructs it, which stands for
        // not known. The array counts from 0 and the keys from 1, so voice[0] is voice.1 and
        // voice[6] is voice.7.
        if (idVoice >= 0)
            lengths.voice[0] = idVoice;
        if (beacon >= 0)
            lengths.voice[6] = beacon;
        lengths.cwSeconds = cw;
        CheckOptions options;
        // The options hold only a pointer, so lengths has to live until CheckConfiguration has
        // returned.
        options.lengths = &lengths;
        QStringList warned;
        for (const Finding& f : CheckConfiguration(Defaults({{24, timer}}), options))
            warned << QString::fromLatin1(f.field->key);
        QCOMPARE(warned, keys);
        // Without lengths, neither check runs.
        QCOMPARE(CheckConfiguration(Defaults({{24, timer}})).size(), timer == "x" ? 1 : 0);
    }

    void noLengthWarningOverAnError()
    {
        // An identification message that is already an error (a code the controller does not
        // know) gets its error, not also the over-30-s warning.
        SpokenLengths lengths;
        // 40.0 + 7.0 = 47 s would bring the length warning by itself, so its absence below is due
        // to the error.
        lengths.voice[0] = 40.0;
        lengths.cwSeconds = 7.0;
        CheckOptions options;
        options.lengths = &lengths;
        // Entry 36 is the first voice message. Its code 275 is a known word and 999 is not.
        const QList<Finding> findings = CheckConfiguration(Defaults({{36, "275,999"}}), options);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(QString::fromLatin1(findings[0].field->key), QStringLiteral("voice.1"));
        QCOMPARE(findings[0].levelText(), QStringLiteral("error"));
    }

    void identificationText_data()
    {
        QTest::addColumn<double>("voice");
        QTest::addColumn<double>("cw");
        QTest::addColumn<int>("wpm");
        QTest::addColumn<QString>("text");
        // The total is the sum of both parts, 4.2 + 7.5 = 11.7, and keeps one decimal even for a
        // whole number, as 15.0 in the next row.
        QTest::newRow("short voice, long CW")
            << 4.2 << 7.5 << 25 << "about 11.7 s (voice ID about 4.2 s, CW ID 7.5 s at 25 WPM)";
        QTest::newRow("long voice, short CW")
            << 12.0 << 3.0 << 10 << "about 15.0 s (voice ID about 12.0 s, CW ID 3.0 s at 10 WPM)";
    }

    void identificationText()
    {
        QFETCH(double, voice);
        QFETCH(double, cw);
        QFETCH(int, wpm);
        QFETCH(QString, text);
        SpokenLengths lengths;
        lengths.voice[0] = voice;
        lengths.cwSeconds = cw;
        lengths.cwWpm = wpm;
        QCOMPARE(lengths.identificationText(), text);
    }

    void cwLengthAtTheSettingsSpeed_data()
    {
        // "RPX410/R" by the PARIS timing: its characters 96 dot lengths (R 7, P 11, X 11, 4 11,
        // 1 17, 0 19, / 13, R 7) and 7 gaps of 3, so 117 dot lengths of 1.2 / WPM seconds.
        QTest::addColumn<int>("wpm");
        QTest::addColumn<double>("seconds");
        // 117 dot lengths of 1.2 / 20 = 0.06 s make 7.02 s; half the speed doubles that and twice
        // the speed halves it.
        QTest::newRow("20 WPM") << 20 << 7.02;
        QTest::newRow("10 WPM") << 10 << 14.04;
        QTest::newRow("40 WPM") << 40 << 3.51;
    }

    void cwLengthAtTheSettingsSpeed()
    {
        QFETCH(int, wpm);
        QFETCH(double, seconds);
        // The fake engine keeps the test independent of the speech installed on the machine. It is
        // declared before speech, which is built on it, and so is destroyed after it.
        FakeSpeechEngine engine;
        MessageSpeech speech(engine);
        const SpokenLengths lengths = MeasureSpokenLengths(Defaults(), speech, wpm);
        QCOMPARE(lengths.cwWpm, wpm);
        // The tolerance absorbs rounding but not a miscounted dot: even at 40 WPM one dot lasts
        // 0.03 s.
        QVERIFY2(std::abs(lengths.cwSeconds - seconds) < 0.01,
                 qPrintable(QString::number(lengths.cwSeconds)));
    }

    void longTimerBytes_data()
    {
        // What the controller receives decides between nothing, a warning and an error.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("level");
        QTest::newRow("1800, the window's most") << "1800"
                                                 << "";
        QTest::newRow("1801") << "1801"
                              << "warning";
        QTest::newRow("2047, the bytes' most") << "2047"
                                               << "warning";
        // 2047 is 2^11 - 1, so 2048 is the first value that no longer fits and comes out as 0.
        QTest::newRow("2048 arrives as 0") << "2048"
                                           << "error";
        // An empty beacon timer is accepted, unlike an empty repeater ID timer, which the table of
        // fixtures expects to be warned about.
        QTest::newRow("empty beacon timer") << ""
                                            << "";
    }

    void longTimerBytes()
    {
        QFETCH(QString, value);
        QFETCH(QString, level);
        const QList<Finding> findings = CheckConfiguration(Defaults({{24, value}}));
        // No finding becomes an empty string, to match the rows that expect none; otherwise the
        // first finding's level is compared.
        QCOMPARE(findings.isEmpty() ? QString() : findings[0].levelText(), level);
    }

    void shownValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long timer") << "timer.repeater_timeout"
                                    << "180"
                                    << "180 s";
        // Short timers are stored in tenths of a second: 10 is shown as 1.0 s and 5 as 0.5 s,
        // while a long timer's 180 is whole seconds.
        QTest::newRow("short timer in seconds") << "timer.cor_drop_to_beep"
                                                << "10"
                                                << "1.0 s";
        QTest::newRow("short timer 0.5 s") << "timer.cor_drop_to_beep"
                                           << "5"
                                           << "0.5 s";
        QTest::newRow("timer not set") << "timer.beacon"
                                       << ""
                                       << "(not set)";
        QTest::newRow("timer text") << "timer.beacon"
                                    << "soon"
                                    << "\"soon\" (not a number)";
        // The stored number selects one of the tone pairs and is not a frequency; a number outside
        // the choices, such as 9 below, is shown as it is with a note.
        QTest::newRow("beep choice") << "beep.repeater_not_linked"
                                     << "5"
                                     << "800 - 1000";
        QTest::newRow("beep none") << "beep.repeater_linked"
                                   << "0"
                                   << "None - None";
        QTest::newRow("beep outside") << "beep.repeater_linked"
                                      << "9"
                                      << "9 (not a choice)";
        QTest::newRow("voice words") << "voice.1"
                                     << "275,004,456,010,746"
                                     << "Rpx 4 Hundred 10 Repeater";
        // An unknown code keeps its place among the words and is shown by its number, so the rest
        // of the message stays readable.
        QTest::newRow("voice unknown code") << "voice.1"
                                            << "275,999"
                                            << "Rpx <999?>";
        QTest::newRow("code as typed") << "code.unlock"
                                       << "48A*#19"
                                       << "48A*#19";
    }

    void shownValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // The pointer is checked before it is dereferenced, so a mistyped key in a row fails the
        // test instead of crashing it.
        const Field* f = FieldByKey(key);
        QVERIFY(f);
        QCOMPARE(ShownValue(*f, value), shown);
    }

    void describedAsTheWindowsGroup()
    {
        const QList<ShownLine> lines = Describe(Defaults());
        QStringList groups;
        for (const ShownLine& l : lines) {
            // Lines without a group are skipped, and each group is kept where it first appears, so
            // the comparison below checks the order of the groups too.
            if (!l.group.isEmpty() && !groups.contains(l.group))
                groups << l.group;
        }
        QCOMPARE(groups, (QStringList{"Control Codes", "Timers", "Zone Channels",
                                      "CW Message and Courtesy Beep", "Voice Messages"}));
        // 9 codes, 8 timers, 32 channels, CW and 4 beeps, 12 messages; then the header and
        // the 9 spare entries.
        QCOMPARE(lines.size(), 9 + 8 + 32 + 5 + 12 + 1 + 9);
        const QJsonObject json = DescribeJson(Defaults());
        const QJsonObject fields = json.value("fields").toObject();
        // The JSON has one field per zone where the lines have one per channel: the 32 channel
        // lines become 4 fields of 8 channels, so the 76 lines correspond to 76 - 32 + 4 = 48
        // fields.
        QCOMPARE(fields.size(), 48);
        QCOMPARE(fields.value("timer.cor_drop_to_beep").toObject().value("seconds").toDouble(),
                 1.0);
        QCOMPARE(fields.value("zone.1").toObject().value("channels").toArray().size(), 8);
    }

    void comparison_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("same") << 20 << "180" << QStringList{};
        QTest::newRow("timer") << 20 << "240"
                               << QStringList{"Repeater Time-Out Timer: 180 s \u2192 240 s"};
        // A zone is compared channel by channel: only the third digit differs from the default, so
        // one line names that channel instead of showing both patterns.
        QTest::newRow("channel") << 2 << "10110001"
                                 << QStringList{
                                        "Zone 2, 3. Link Receive Only Enable: off \u2192 on"};
        // Both texts mean 180 s, so showing them as seconds would hide the difference; they are
        // quoted as written instead.
        QTest::newRow("written otherwise, the same value")
            << 20 << "0180"
            << QStringList{"Repeater Time-Out Timer: \"180\" \u2192 \"0180\" (the same value)"};
        // The first eight digits equal the default's, and the ninth character does not change the
        // zone's value.
        QTest::newRow("zone written otherwise")
            << 1 << "10011101x"
            << QStringList{"Zone 1: \"10011101\" \u2192 \"10011101x\" (the same value)"};
        QTest::newRow("spare entry")
            << 18 << "77" << QStringList{"Control Code 9 (spare): (not set) \u2192 77"};
    }

    void comparison()
    {
        QFETCH(int, entry);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        // The first configuration is the old side, left of the arrow, and the second the new one.
        QCOMPARE(CompareConfigurations(Defaults(), Defaults({{entry, value}})), lines);
    }
};

// A class with Q_OBJECT in a .cpp file needs its generated moc code included after the class
// definition, which is what the last line does.
RPX_TEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
