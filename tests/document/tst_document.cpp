// The undo history of the configuration being edited: each change a window makes is one step,
// named for what changed, and undo and redo put back exactly its entries.
#include "document/edithistory.h"
#include "support/files.h"
#include "support/testmain.h"

#include <QTest>

using namespace rpx;
using namespace rpx::test;

using Changes = QList<QPair<int, QString>>; // entry, new value

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void eachChangeIsOneStep_data()
    {
        // What a window writes at one of its moments, and the name of the step it makes.
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QString>("name"); // empty: no step
        QTest::newRow("a timer from the keypad")
            << Changes{{20, "240"}} << "Repeater Time-Out Timer";
        QTest::newRow("a short timer") << Changes{{28, "25"}} << "Courtesy Beep To PTT Drop Timer";
        QTest::newRow("the unlock number") << Changes{{9, "1234567"}} << "Unlock Number";
        QTest::newRow("a control code") << Changes{{12, "5555"}} << "Pad Test Code";
        QTest::newRow("a voice message built")
            << Changes{{38, "561,656"}} << "Voice Message 3";
        QTest::newRow("the zone window left, one zone changed")
            << Changes{{2, "11111111"}} << "Zone 2";
        QTest::newRow("the zone window left, two zones changed")
            << Changes{{2, "11111111"}, {4, "00000000"}} << "Zones";
        QTest::newRow("the CW window's OK, message only")
            << Changes{{35, "RPX1"}} << "CW Message and Courtesy Beeps";
        QTest::newRow("the CW window's OK, message and a beep")
            << Changes{{35, "RPX1"}, {33, "6"}} << "CW Message and Courtesy Beeps";
        QTest::newRow("a keypad entry cancelled: the same value stored again")
            << Changes{{20, "180"}} << "";
        QTest::newRow("nothing written") << Changes{} << "";
    }

    void eachChangeIsOneStep()
    {
        QFETCH(Changes, changes);
        QFETCH(QString, name);
        Configuration config;
        config.LoadDefaults();
        EditHistory history(config);
        const Entries before = config.ControllerData;
        for (const auto& [entry, value] : changes)
            config.ControllerData[size_t(entry)] = value;
        const Entries after = config.ControllerData;
        QCOMPARE(history.noteChanges(), !name.isEmpty());
        QCOMPARE(history.canUndo(), !name.isEmpty());
        QCOMPARE(history.undoName(), name);
        QVERIFY(!history.noteChanges()); // looked at once: no second step
        if (name.isEmpty())
            return;
        // Undo puts back exactly those entries; redo makes the change again.
        QVERIFY(history.undo());
        QCOMPARE(config.ControllerData, before);
        QCOMPARE(history.redoName(), name);
        QVERIFY(!history.canUndo());
        QVERIFY(history.redo());
        QCOMPARE(config.ControllerData, after);
        QVERIFY(!history.canRedo());
    }

    void roundTripsOverSeveralSteps()
    {
        Configuration config;
        config.LoadDefaults();
        EditHistory history(config);
        QList<Entries> states{config.ControllerData};
        const Changes steps{{20, "240"}, {36, "561"}, {20, "300"}, {2, "00000001"}};
        for (const auto& [entry, value] : steps) {
            config.ControllerData[size_t(entry)] = value;
            QVERIFY(history.noteChanges());
            states << config.ControllerData;
        }
        QCOMPARE(history.undoName(), QStringLiteral("Zone 2"));
        for (qsizetype k = states.size() - 2; k >= 0; --k) {
            QVERIFY(history.undo());
            QCOMPARE(config.ControllerData, states[k]);
        }
        QVERIFY(!history.undo());
        for (qsizetype k = 1; k < states.size(); ++k) {
            QVERIFY(history.redo());
            QCOMPARE(config.ControllerData, states[k]);
        }
        QVERIFY(!history.redo());
        // Undo one step, then a new change: nothing is left to redo.
        QVERIFY(history.undo());
        config.ControllerData[24] = QStringLiteral("90");
        QVERIFY(!history.redo()); // the new change is a step of its own
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undoName(), QStringLiteral("Beacon Timer"));
    }

    void aChangeNotLookedAtIsUndoneFirst()
    {
        Configuration config;
        config.LoadDefaults();
        EditHistory history(config);
        config.ControllerData[20] = QStringLiteral("240");
        QVERIFY(history.noteChanges());
        config.ControllerData[21] = QStringLiteral("30"); // not looked at yet
        QVERIFY(history.undo());
        QCOMPARE(config.ControllerData[21], QStringLiteral("180")); // its default, back
        QCOMPARE(config.ControllerData[20], QStringLiteral("240"));
        QCOMPARE(history.undoName(), QStringLiteral("Repeater Time-Out Timer"));
    }

    void restartForgetsEverything()
    {
        // A file opened, the defaults loaded, a record opened, Revert: nothing to undo across.
        Configuration config;
        config.LoadDefaults();
        EditHistory history(config);
        config.ControllerData[20] = QStringLiteral("240");
        QVERIFY(history.noteChanges());
        QVERIFY(history.undo());
        config.LoadDefaults();
        config.ControllerData[9] = QStringLiteral("7654321"); // as a file read would
        history.restart();
        QVERIFY(!history.canUndo());
        QVERIFY(!history.canRedo());
        QVERIFY(!history.noteChanges()); // what was read is no change
        QCOMPARE(history.undoName(), QString());
    }
};

RPX_TEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
