// The undo history of the configuration being edited: each change a window makes is one step,
// named for what changed, and undo and redo put back exactly its entries.
#include "base/diskfile.h"
#include "base/diskfile_platform.h"
#include "config/configfile.h"
#include "document/document.h"
#include "document/editstep.h"
#include "document/recovery.h"
#include "support/files.h"
#ifdef Q_OS_LINUX
#include "support/smalldisk.h"
#endif
#include "support/testmain.h"

#include <functional>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace rpx;
using namespace rpx::test;

using Changes = QList<QPair<int, QString>>; // entry, new value

#ifdef Q_OS_UNIX
namespace {

// The contents of a lock as Qt writes it, naming a process that has ended (its first line), or
// the process pid.
QByteArray LockOfAnEndedProcess(const QByteArray& pid = {})
{
    // A real lock is taken and read so that the lines after the process number are what Qt itself
    // writes on this machine; only the first line is replaced. The folder and all in it go when
    // the function returns.
    QTemporaryDir dir;
    QLockFile real(dir.filePath("real.lock"));
    // A timeout of 0 does not wait. Here and below a failed step returns an empty array, which a
    // caller would write as an empty lock.
    if (!real.tryLock(0))
        return {};
    QFile f(dir.filePath("real.lock"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Read while the lock is held, since unlocking removes the file.
    QByteArray lines = f.readAll();
    real.unlock();
    // The rest is taken from the first line break on, the break included, so the new number can
    // simply be put before it: "4321\nname\nhost" with 99 becomes "99\nname\nhost".
    if (!pid.isEmpty())
        return pid + lines.mid(lines.indexOf('\n'));
    QProcess gone;
    // A short program is started and waited for, which yields a number that did belong to a
    // process and now belongs to an ended one.
    gone.start("true");
    if (!gone.waitForStarted())
        return {};
    // Asked before the wait, because QProcess answers 0 once the process has finished.
    const qint64 ended = gone.processId();
    gone.waitForFinished();
    return QByteArray::number(ended) + lines.mid(lines.indexOf('\n'));
}

} // namespace
#endif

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
        QTest::newRow("a voice message built") << Changes{{38, "561,656"}} << "Voice Message 3";
        QTest::newRow("the last entry of a configuration: Voice Message 12")
            << Changes{{47, "561,656"}} << "Voice Message 12";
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
        Document doc(config);
        doc.setRecoveryFolder({});
        QSignalSpy changed(&doc, &Document::changed);
        const Entries before = config.ControllerData;
        QList<EntryValue> values;
        Entries after = before;
        for (const auto& [entry, value] : changes) {
            values << EntryValue{entry, value};
            after[size_t(entry)] = value;
        }
        QCOMPARE(doc.change(values), !name.isEmpty());
        QCOMPARE(config.ControllerData, after); // made through the door, at once
        QCOMPARE(doc.canUndo(), !name.isEmpty());
        QCOMPARE(doc.undoName(), name);
        QCOMPARE(changed.size(), name.isEmpty() ? 0 : 1); // told as it happened, once
        QVERIFY(!doc.change(values));                     // the same values again: no second step
        if (name.isEmpty())
            return;
        // Undo puts back exactly those entries; redo makes the change again.
        QVERIFY(doc.undo());
        QCOMPARE(config.ControllerData, before);
        QCOMPARE(doc.redoName(), name);
        QVERIFY(!doc.canUndo());
        QVERIFY(doc.redo());
        QCOMPARE(config.ControllerData, after);
        QVERIFY(!doc.canRedo());
        QCOMPARE(changed.size(), 3);
    }

    void changesAtOnceAreStepsOfTheirOwn_data()
    {
        // Two owner's actions however close together: two steps, each named, each undone
        // alone. Entries outside the configuration, or named twice, are no part of a step.
        QTest::addColumn<Changes>("first");
        QTest::addColumn<Changes>("second");
        QTest::addColumn<QStringList>("names"); // the undo names, newest first
        QTest::newRow("two timers")
            << Changes{{20, "240"}} << Changes{{21, "30"}}
            << QStringList{"Remote Base Time-Out Timer", "Repeater Time-Out Timer"};
        QTest::newRow("the same timer twice")
            << Changes{{20, "240"}} << Changes{{20, "300"}}
            << QStringList{"Repeater Time-Out Timer", "Repeater Time-Out Timer"};
        QTest::newRow("a timer, then a message")
            << Changes{{20, "240"}} << Changes{{36, "561"}}
            << QStringList{"Voice Message 1", "Repeater Time-Out Timer"};
        QTest::newRow("an entry past the last, and one named twice")
            << Changes{{48, "x"}, {-1, "y"}, {20, "240"}} << Changes{{21, "30"}, {21, "45"}}
            << QStringList{"Remote Base Time-Out Timer", "Repeater Time-Out Timer"};
    }
    void changesAtOnceAreStepsOfTheirOwn()
    {
        QFETCH(Changes, first);
        QFETCH(Changes, second);
        QFETCH(QStringList, names);
        Configuration config;
        config.LoadDefaults();
        Document doc(config);
        doc.setRecoveryFolder({});
        const Entries before = config.ControllerData;
        auto values = [](const Changes& changes) {
            QList<EntryValue> out;
            for (const auto& [entry, value] : changes)
                out << EntryValue{entry, value};
            return out;
        };
        QVERIFY(doc.change(values(first)));
        const Entries middle = config.ControllerData;
        QVERIFY(doc.change(values(second))); // within the same instant
        QCOMPARE(doc.undoName(), names[0]);
        QVERIFY(doc.undo());
        QCOMPARE(config.ControllerData, middle);
        QCOMPARE(doc.undoName(), names[1]);
        QVERIFY(doc.undo());
        QCOMPARE(config.ControllerData, before);
        QVERIFY(!doc.undo());
    }

    void roundTripsOverSeveralSteps()
    {
        Configuration config;
        config.LoadDefaults();
        Document doc(config);
        doc.setRecoveryFolder({});
        // states[k] is the configuration after k steps, so four steps make five states, with the
        // defaults at 0.
        QList<Entries> states{config.ControllerData};
        // Entry 20 is changed twice with another entry in between: undoing the third step must
        // bring back 240 and not the default, so a step has to remember the value it replaced.
        const Changes steps{{20, "240"}, {36, "561"}, {20, "300"}, {2, "00000001"}};
        for (const auto& [entry, value] : steps) {
            QVERIFY(doc.change({{entry, value}}));
            states << config.ControllerData;
        }
        QCOMPARE(doc.undoName(), QStringLiteral("Zone 2"));
        // Starts at the last state but one, because the last is where the configuration already
        // stands.
        for (qsizetype k = states.size() - 2; k >= 0; --k) {
            QVERIFY(doc.undo());
            QCOMPARE(config.ControllerData, states[k]);
        }
        QVERIFY(!doc.undo());
        // Starts at 1, since state 0 is reached already and the first redo leads to state 1.
        for (qsizetype k = 1; k < states.size(); ++k) {
            QVERIFY(doc.redo());
            QCOMPARE(config.ControllerData, states[k]);
        }
        QVERIFY(!doc.redo());
        // Undo one step, then a new change: nothing is left to redo.
        QVERIFY(doc.undo());
        // The undone step, Zone 2, was waiting to be redone. A new change discards it, as redoing
        // it would apply it to a state it was not made from.
        QVERIFY(doc.change({{24, QStringLiteral("90")}}));
        QVERIFY(!doc.redo());
        QVERIFY(!doc.canRedo());
        QCOMPARE(doc.undoName(), QStringLiteral("Beacon Timer"));
    }

    void changesFollowTheSavedState()
    {
        // Whether the configuration differs from what was saved is known as each step arrives:
        // a change undone, or a value typed back to its saved value, leaves nothing to save.
        QTemporaryDir dir;
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        QVERIFY(doc.open(WriteConfig(dir.filePath("site.410"))).ok);
        // The handler asks hasChanges() while the signal is being sent, so the answer must be up
        // to date before the signal goes out and not just after it.
        QList<bool> seen;
        connect(&doc, &Document::changed, &doc, [&] { seen << doc.hasChanges(); });
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        QVERIFY(doc.recovery().read().usable); // the copy written with the step
        QVERIFY(doc.undo());
        QVERIFY(!doc.recovery().read().present); // ... and removed at clean
        QVERIFY(doc.redo());
        // This is a new step in the history, yet the values equal the file's again. Whether there
        // is something to save therefore follows the values, not the number of steps.
        QVERIFY(doc.change({{20, QStringLiteral("180")}})); // typed back to its saved value
        QVERIFY(!doc.recovery().read().present);
        // In order: changed to 240, undone, redone, typed back to 180.
        QCOMPARE(seen, (QList<bool>{true, false, true, false}));
        QVERIFY(doc.canUndo()); // still a step the owner may take back
    }

    void recoveryCopyReadsBackAsWritten()
    {
        QTemporaryDir dir;
        // Neither "data" nor "recovery" exists yet; the first write has to make both.
        RecoveryCopy copy(dir.filePath("data/recovery"));
        QVERIFY(!copy.read().present);
        // An equals sign and a letter outside ASCII, which a careless separator or encoding would
        // spoil on the way to disk and back.
        Entries entries = Defaults({{20, "240"}, {35, "A=B=é"}});
        QString why;
        // The digest is arbitrary bytes and not text, so it too has to come back byte for byte.
        QVERIFY2(copy.write(entries, "/srv/site.410", RecoveryCopy::Origin::File,
                            QByteArray("\x01\x02"), &why),
                 qPrintable(why));
        const RecoveryCopy::Found found = copy.read();
        QVERIFY(found.present);
        QVERIFY2(found.usable, qPrintable(found.problem));
        QCOMPARE(found.entries, entries);
        QCOMPARE(found.file, QStringLiteral("/srv/site.410"));
        QCOMPARE(found.origin, RecoveryCopy::Origin::File);
        QCOMPARE(found.digest, QByteArray("\x01\x02"));
        // The time is compared within a minute, as it is taken inside write() and the test cannot
        // know it exactly.
        QVERIFY(qAbs(found.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
#ifdef Q_OS_UNIX
        // The user's alone: the folder made 0700, the file 0600.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("data/recovery")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(copy.path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
#endif
        // A name of this run's own, and its lock beside it while the copy stands.
        QVERIFY2(QFileInfo(copy.path()).fileName().startsWith("copy-") &&
                     copy.path().endsWith(".json"),
                 qPrintable(copy.path()));
        // Five characters are the length of ".json", so the lock has the copy's name with another
        // ending.
        QVERIFY(QFileInfo::exists(copy.path().chopped(5) + ".lock"));
        // Removing the copy takes its lock along, while path() goes on naming the same place.
        copy.remove();
        QVERIFY(!copy.read().present);
        QVERIFY(!QFileInfo::exists(copy.path().chopped(5) + ".lock"));
    }

    void recoveryCopiesNeverUsed_data()
    {
        // What may stand at the copy's place: never loaded; set aside (".bad") only when it
        // is a file of the user's own, otherwise left exactly as it is.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("cut short") << "cut"
                                   << "cut short or not a recovery copy" << true;
        QTest::newRow("47 texts") << "47"
                                  << "cut short or not a recovery copy" << true;
        QTest::newRow("49 texts") << "49"
                                  << "cut short or not a recovery copy" << true;
        QTest::newRow("a text with a line break") << "crlf"
                                                  << "cut short or not a recovery copy" << true;
        QTest::newRow("a text with a carriage return alone")
            << "cr"
            << "cut short or not a recovery copy" << true;
        QTest::newRow("a text with a line feed alone")
            << "lf"
            << "cut short or not a recovery copy" << true;
        QTest::newRow("a text a .410 file cannot hold")
            << "euro"
            << "cut short or not a recovery copy" << true;
        QTest::newRow("naming a file that is no configuration")
            << "notes"
            << "cut short or not a recovery copy" << true;
        QTest::newRow("naming no file") << "nofile"
                                        << "cut short or not a recovery copy" << true;
        QTest::newRow("naming only \".410\"") << "bare"
                                              << "cut short or not a recovery copy" << true;
        QTest::newRow("a relative file name") << "relative"
                                              << "cut short or not a recovery copy" << true;
        QTest::newRow("an origin it does not know") << "origin"
                                                    << "cut short or not a recovery copy" << true;
        QTest::newRow("a number among the texts") << "number"
                                                  << "cut short" << true;
        QTest::newRow("not JSON") << "garbage"
                                  << "cut short" << true;
        QTest::newRow("a link") << "link"
                                << "it is a link" << false;
        QTest::newRow("a named pipe") << "pipe"
                                      << "named pipe" << false;
        QTest::newRow("a folder") << "folder"
                                  << "folder" << false;
        QTest::newRow("another user's") << "other"
                                        << "belongs to another user" << false;
    }

    void recoveryCopiesNeverUsed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(bool, setAside);
#ifdef Q_OS_UNIX
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("a file of another user needs root to make");
#else
        if (kind == "other" || kind == "pipe" || kind == "link")
            QSKIP("named pipes, links and files of another user are made here with POSIX");
#endif
        QTemporaryDir dir;
        RecoveryCopy copy(dir.filePath("recovery"));
        QString why;
        QVERIFY(copy.write(Defaults(), "/srv/site.410", RecoveryCopy::Origin::File, {}, &why));
        QFile f(copy.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();
        QVERIFY(QFile::remove(copy.path()));
        auto write = [&](const QByteArray& bytes) {
            QFile out(copy.path());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
        // The good copy with one thing changed, written as valid JSON.
        auto changed = [&](const std::function<void(QJsonObject&)>& change) {
            QJsonObject root = QJsonDocument::fromJson(good).object();
            change(root);
            write(QJsonDocument(root).toJson());
        };
        auto entries = [&](const std::function<void(QJsonArray&)>& change) {
            changed([&](QJsonObject& root) {
                QJsonArray values = root.value("entries").toArray();
                change(values);
                root.insert("entries", values);
            });
        };
        if (kind == "cut") {
            write(good.left(good.size() / 2));
        } else if (kind == "47") {
            entries([](QJsonArray& values) { values.removeLast(); });
        } else if (kind == "49") {
            entries([](QJsonArray& values) { values.append("0"); });
        } else if (kind == "crlf") {
            entries([](QJsonArray& values) { values.replace(20, "240\r\n999"); });
        } else if (kind == "cr") {
            entries([](QJsonArray& values) { values.replace(9, "482\r6193"); });
        } else if (kind == "lf") {
            entries([](QJsonArray& values) { values.replace(47, "561\n656"); });
        } else if (kind == "euro") {
            entries([](QJsonArray& values) { values.replace(1, QString::fromUtf8("\u20ac")); });
        } else if (kind == "notes") {
            changed([&](QJsonObject& root) { root.insert("file", dir.filePath("notes.txt")); });
        } else if (kind == "nofile") {
            changed([](QJsonObject& root) { root.insert("file", ""); });
        } else if (kind == "bare") {
            changed([&](QJsonObject& root) { root.insert("file", dir.filePath(".410")); });
        } else if (kind == "relative") {
            changed([](QJsonObject& root) { root.insert("file", "site.410"); });
        } else if (kind == "origin") {
            changed([](QJsonObject& root) { root.insert("origin", "network"); });
        } else if (kind == "number") {
            QByteArray bytes = good;
            bytes.replace("\"RPX-410\"", "410");
            write(bytes);
        } else if (kind == "garbage") {
            write("\x7f"
                  "ELF");
        } else if (kind == "link") {
            QFile target(dir.filePath("elsewhere.json"));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(good);
            target.close();
            QVERIFY(QFile::link(dir.filePath("elsewhere.json"), copy.path()));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(copy.path()));
        } else {
#ifdef Q_OS_UNIX
            const QByteArray name = QFile::encodeName(copy.path());
            if (kind == "pipe") {
                QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            } else {
                write(good);
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
            }
#endif
        }
        const RecoveryCopy::Found found = copy.read();
        QVERIFY(found.present);
        QVERIFY(!found.usable);
        QVERIFY2(found.problem.contains(problem), qPrintable(found.problem));
        const QString aside = RecoveryCopy::SetAside(copy.path());
        QCOMPARE(!aside.isEmpty(), setAside);
        QCOMPARE(QFileInfo::exists(copy.path()) || QFileInfo(copy.path()).isSymLink(), !setAside);
        copy.remove(); // removes only a copy of its own
        QCOMPARE(QFileInfo::exists(copy.path()) || QFileInfo(copy.path()).isSymLink(), !setAside);
        if (kind == "link")
            QVERIFY(QFileInfo::exists(dir.filePath("elsewhere.json")));
    }

    void everyFlowBeginsANewHistory_data()
    {
        // After an edit (one undo step, a recovery copy), each flow that replaces the
        // configuration leaves nothing to undo and nothing to recover.
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("madeUp"); // the name afterwards is made up
        QTest::newRow("open") << "open" << false;
        QTest::newRow("revert") << "revert" << false;
        QTest::newRow("revert, a file of 20 lines") << "revert short" << false;
        QTest::newRow("defaults") << "defaults" << true;
        QTest::newRow("an upload record") << "record" << true;
    }

    void everyFlowBeginsANewHistory()
    {
        QFETCH(QString, flow);
        QFETCH(bool, madeUp);
        QTemporaryDir dir;
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        // Entry 24 differs from the default, so a revert to the file can be told from a load of
        // the defaults.
        const QString site = WriteConfig(dir.filePath("site.410"), Defaults({{24, "90"}}));
        if (flow == "revert short") {
            // The reader takes the lines a short file has onto the values before it: entry
            // 20 has no line and keeps 180.
            const QList<QByteArray> lines = FileBytes(Defaults({{9, "7654321"}})).split('\n');
            QFile f(site);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 20; ++i)
                f.write(lines[i] + '\n');
            f.close();
            // The reader leaves entries without a line as they are, so the configuration must hold
            // the defaults before the file is opened for entry 20 to be 180.
            config.LoadDefaults();
        }
        QVERIFY(doc.open(site).ok);
        QCOMPARE(doc.fileName(), site);
        // Makes sure there is a step and a copy to lose; without them the checks after the flow
        // would pass for nothing.
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        QVERIFY(doc.recovery().read().usable);
        QVERIFY(doc.canUndo());
        if (flow == "open")
            QVERIFY(doc.open(WriteConfig(dir.filePath("other.410"))).ok);
        else if (flow.startsWith("revert"))
            doc.revert();
        else if (flow == "defaults")
            doc.loadDefaults("4826193", dir.filePath("Default.410"));
        else
            doc.openRecord(Defaults({{21, "30"}}), dir.filePath("Uploaded-1.410"));
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.canRedo());
        // The values just loaded are the new saved state, even for the defaults and a record,
        // which have no file of their own yet.
        QVERIFY(!doc.hasChanges());
        QVERIFY(!doc.recovery().read().present);
        QCOMPARE(doc.nameMadeUp(), madeUp);
        if (flow.startsWith("revert")) {
            QCOMPARE(config.ControllerData[20], QStringLiteral("180")); // as it was opened
            // In the short file entry 24 has no line, so entry 9 shows that the file's own values
            // came back.
            QCOMPARE(config.ControllerData[flow == "revert" ? 24 : 9],
                     QString(flow == "revert" ? "90" : "7654321"));
            QVERIFY(!doc.nameMadeUp());
            QCOMPARE(doc.fileName(), site);
        }
    }

    void revertAfterTheFileChangedOnDisk()
    {
        // Revert goes back to what the editor opened, whatever another program wrote since;
        // the window asks first when the file changed (changedOnDisk).
        QTemporaryDir dir;
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        const QString site = WriteConfig(dir.filePath("site.410"), Defaults({{24, "90"}}));
        QVERIFY(doc.open(site).ok);
        QVERIFY(!doc.changedOnDisk());
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        // The file is written by another hand while the document holds an unsaved change.
        WriteConfig(site, Defaults({{24, "60"}}));
        QVERIFY(doc.changedOnDisk());
        doc.revert();
        QCOMPARE(config.ControllerData[20], QStringLiteral("180"));
        // 90 was in the file when it was opened, 60 is there now. Getting 90 shows that revert()
        // uses the values kept in memory and does not read the file again.
        QCOMPARE(config.ControllerData[24], QStringLiteral("90"));
        QVERIFY(!doc.hasChanges());
    }

    void eachRunKeepsItsOwnCopy()
    {
        // Two editors at once, one folder: each writes its own copy, and what one saves,
        // discards or exits never touches the other's. A run's copy is offered only once the
        // run is gone.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString a410 = WriteConfig(dir.filePath("a.410"));
        const QString b410 = WriteConfig(dir.filePath("b.410"));
        Configuration configA;
        Configuration configB;
        // On the heap, so that this editor can be ended in the middle of the test while the other
        // goes on.
        auto a = std::make_unique<Document>(configA);
        Document b(configB);
        a->setRecoveryFolder(folder);
        b.setRecoveryFolder(folder);
        QVERIFY(a->open(a410).ok);
        QVERIFY(b.open(b410).ok);
        QVERIFY(a->change({{20, QStringLiteral("240")}}));
        QVERIFY(b.change({{20, QStringLiteral("300")}}));
        QVERIFY(a->recovery().path() != b.recovery().path());
        QCOMPARE(a->recovery().read().entries[20], QStringLiteral("240"));
        QCOMPARE(b.recovery().read().entries[20], QStringLiteral("300"));
        // Neither is offered while both run.
        QVERIFY(b.recovery().takeLeftCopies().empty());
        QVERIFY(RecoveryCopy(folder).takeLeftCopies().empty());
        // Saving removes B's own copy, as its changes are in the file now, and leaves A's alone.
        QVERIFY(b.save(b410).ok);
        QVERIFY(!b.recovery().read().present);
        QCOMPARE(a->recovery().read().entries[20], QStringLiteral("240"));
        // The orderly exit, as opposed to the kill below: closed() may clear up after B and nobody
        // else.
        b.closed();
        QVERIFY(a->recovery().read().usable);
        // A is killed: its copy stays, and is offered (once) to the next start.
        const QString aCopy = a->recovery().path();
        // Destroyed without closed(): the lock is let go, but the copy remains.
        a.reset();
        QVERIFY(QFileInfo::exists(aCopy));
        RecoveryCopy next(folder);
        {
            std::vector<RecoveryCopy::Left> left = next.takeLeftCopies();
            QCOMPARE(left.size(), std::size_t(1));
            QCOMPARE(left[0].found.path, aCopy);
            QCOMPARE(left[0].found.file, a410);
            QCOMPARE(left[0].found.entries[20], QStringLiteral("240"));
            // Held while it is offered: an editor started meanwhile does not offer it.
            QCOMPARE(RecoveryCopy::Hold(left[0]), RecoveryCopy::HoldResult::Held);
            QVERIFY(RecoveryCopy(folder).takeLeftCopies().empty());
        } // neither Recover nor Discard: given back, still there
        QVERIFY(QFileInfo::exists(aCopy));
        // The run that does not own it never removes it: a clean exit of B, a new run's own
        // remove and closed.
        next.remove();
        Document c(configB);
        c.setRecoveryFolder(folder);
        c.closed();
        QVERIFY(QFileInfo::exists(aCopy));
        // Discard removes it, and its lock.
        std::vector<RecoveryCopy::Left> left = next.takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        RecoveryCopy::Discard(left[0]);
        QVERIFY(!QFileInfo::exists(aCopy));
        // Hidden files are counted too: no copy, lock or temporary file may remain in the folder.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void leftCopiesOldestFirstAndAdopted()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QStringList written;
        for (const char* value : {"60", "90", "120"}) {
            // Each pass is an editor of its own that ends at the closing brace and leaves its copy
            // behind.
            RecoveryCopy run(folder);
            QString why;
            QVERIFY2(run.write(Defaults({{24, value}}), site, RecoveryCopy::Origin::File, {}, &why),
                     qPrintable(why));
            written << run.path();
            // Keeps the times of the copies apart, since the list below is expected in order of
            // age.
            QTest::qWait(5); // copies a few milliseconds apart
        }
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(3));
        QCOMPARE(left[0].found.entries[24], QStringLiteral("60"));
        QCOMPARE(left[1].found.entries[24], QStringLiteral("90"));
        QCOMPARE(left[2].found.entries[24], QStringLiteral("120"));
        // Recovered: the copy is this run's own from now on, and leaves when saved.
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(folder);
        // The middle copy is chosen, so a mix-up with the first or the last would show.
        doc.recover(left[1], "4826193");
        QCOMPARE(config.ControllerData[24], QStringLiteral("90"));
        // The document goes on with the recovered file itself and makes no second one beside it.
        // If this run is killed too, there is still one copy of these changes.
        QCOMPARE(doc.recovery().path(), written[1]);
        QVERIFY(doc.change({{25, QStringLiteral("7")}}));
        // Read from the old path: the next change was written into the adopted copy.
        QCOMPARE(RecoveryCopy::Read(written[1]).entries[25], QStringLiteral("7"));
        QVERIFY(doc.save(site).ok);
        QVERIFY(!QFileInfo::exists(written[1]));
        // Saving removes the adopted copy alone; the other two still wait for the owner's
        // decision.
        QVERIFY(QFileInfo::exists(written[0]));
        QVERIFY(QFileInfo::exists(written[2]));
    }

    void recoveredChangesKeepAMadeUpName_data()
    {
        // A copy of changes to the defaults or to a record: the first Save asks before it
        // replaces a file of that name.
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("madeUp");
        QTest::newRow("a file") << int(RecoveryCopy::Origin::File) << false;
        QTest::newRow("the defaults") << int(RecoveryCopy::Origin::Defaults) << true;
        QTest::newRow("an upload record") << int(RecoveryCopy::Origin::Record) << true;
    }

    void recoveredChangesKeepAMadeUpName()
    {
        QFETCH(int, origin);
        QFETCH(bool, madeUp);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        // The file exists in all three rows, so whether Save asks depends on the origin and not on
        // the disk.
        const QString name = WriteConfig(dir.filePath("Default.410"), Defaults({{21, "30"}}));
        {
            RecoveryCopy run(folder);
            QString why;
            // The digest is that of the file as it stands, so the file does not count as changed
            // by another program, and the row with a file's origin gets no question.
            QVERIFY(run.write(Defaults({{20, "240"}}), name, RecoveryCopy::Origin(origin),
                              FileDigest(name), &why));
        }
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(folder);
        doc.recover(left[0], "4826193");
        QCOMPARE(doc.nameMadeUp(), madeUp);
        const std::optional<QString> question = doc.saveQuestion();
        QCOMPARE(question.has_value(), madeUp);
        if (question)
            QVERIFY2(question->contains("already exists"), qPrintable(*question));
        // The saved state under the recovered changes: the file as it is (its 21 is 30), or
        // the defaults; Revert goes back to it, every one of the 48 entries.
        QCOMPARE(config.ControllerData[20], QStringLiteral("240"));
        // With a file's origin the values come from that file: entry 20 returns to 180 and entry
        // 21 to 30. With the other two the file of the same name is ignored and entry 21 is 180
        // like the rest of the defaults.
        doc.revert();
        const Entries expected = madeUp ? Defaults() : Defaults({{21, "30"}});
        for (std::size_t i = 0; i < kConfigEntries; ++i)
            QCOMPARE(config.ControllerData[i], expected[i]);
        QVERIFY(!doc.hasChanges());
    }

    void savedDefaultsBelongToTheirFile()
    {
        // The defaults saved as site.410 are that file's from then on: a later copy says so,
        // and recovered, it is saved there without asking to replace the owner's own file.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = dir.filePath("site.410");
        Configuration config;
        {
            Document doc(config);
            doc.setRecoveryFolder(folder);
            doc.loadDefaults("4826193", dir.filePath("Default.410"));
            QCOMPARE(doc.origin(), RecoveryCopy::Origin::Defaults);
            // save() to a path turns the document into that file's: the origin and the name change
            // together, and the copies written afterwards carry both.
            QVERIFY(doc.save(site).ok);
            QCOMPARE(doc.origin(), RecoveryCopy::Origin::File);
            QVERIFY(!doc.nameMadeUp());
            QVERIFY(doc.change({{20, QStringLiteral("240")}}));
            // What counts here is what the copy on disk says, because the next run knows nothing
            // else about this one.
            const RecoveryCopy::Found copy = doc.recovery().read();
            QCOMPARE(copy.origin, RecoveryCopy::Origin::File);
            QCOMPARE(copy.file, site);
        } // killed
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        Configuration again;
        Document doc(again);
        doc.setRecoveryFolder(folder);
        // Had the copy still said "defaults", the name would count as made up and Save would ask
        // before replacing the owner's own file.
        doc.recover(left[0], "4826193");
        QVERIFY(!doc.nameMadeUp());
        QCOMPARE(doc.saveQuestion(), std::nullopt);
    }

    void copyWrittenOnlyAsAFileOfTheUsersOwn_data()
    {
        // What may stand at this run's copy's name when it writes: refused as reading refuses
        // it, and left exactly as it was.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("the user's own link to a file of theirs") << "link"
                                                                 << "it is a link";
        QTest::newRow("a link to nothing") << "dangling"
                                           << "it is a link";
        QTest::newRow("a named pipe") << "pipe"
                                      << "named pipe";
        QTest::newRow("a folder") << "folder"
                                  << "folder";
        QTest::newRow("another user's file") << "other"
                                             << "belongs to another user";
    }

    void copyWrittenOnlyAsAFileOfTheUsersOwn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
#ifdef Q_OS_UNIX
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("a file of another user needs root to make");
#else
        if (kind != "folder")
            QSKIP("named pipes, links and files of another user are made here with POSIX");
#endif
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        QVERIFY(MakeOwnFolder(folder));
        RecoveryCopy copy(folder);
        const QString notes = dir.filePath("notes.txt");
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("my notes\n");
        }
        const QByteArray name = QFile::encodeName(copy.path());
        if (kind == "link") {
            QVERIFY(QFile::link(notes, copy.path()));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(dir.filePath("nothing.txt"), copy.path()));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(copy.path()));
        } else {
#ifdef Q_OS_UNIX
            if (kind == "pipe") {
                QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            } else {
                QVERIFY(QFile::copy(notes, copy.path()));
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
            }
#endif
        }
        QString why;
        QVERIFY(!copy.write(Defaults({{20, "240"}}), dir.filePath("site.410"),
                            RecoveryCopy::Origin::File, {}, &why));
        QVERIFY2(why.contains(problem), qPrintable(why));
        QFile f(notes);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("my notes\n"));
        QVERIFY(!QFileInfo::exists(dir.filePath("nothing.txt")));
#ifdef Q_OS_UNIX
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(notes).constData(), &st), 0);
        QVERIFY((st.st_mode & 0777) != 0600 || kind != "link"); // its mode as it was
        QCOMPARE(::lstat(name.constData(), &st), 0);            // still what was there
        QCOMPARE(S_ISLNK(st.st_mode), kind == "link" || kind == "dangling");
#endif
    }

    void recoveryFolderRule_data()
    {
        // The copies' folder: used only when it is the user's own with mode 0700 (made so
        // when missing); anything else is left as it is, and nothing is written there.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // empty: usable
        QTest::newRow("missing: made 0700") << "missing"
                                            << "";
        QTest::newRow("the user's own, 0700") << "own"
                                              << "";
        QTest::newRow("the user's own, open to all (0777)") << "0777"
                                                            << "open to other users";
        QTest::newRow("the user's own, readable by others (0755)") << "0755"
                                                                   << "open to other users";
        QTest::newRow("the user's own, open to the group (0750)") << "0750"
                                                                  << "open to other users";
        QTest::newRow("another user's, 0777") << "other"
                                              << "belongs to another user";
        QTest::newRow("a link to a folder of the user's own") << "link"
                                                              << "a link";
        QTest::newRow("a file") << "file"
                                << "not a folder";
    }

    void recoveryFolderRule()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
#ifndef Q_OS_UNIX
        QSKIP("modes and owners are POSIX's");
#else
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("a folder of another user needs root to make");
        QTemporaryDir dir;
        const QString folder = dir.filePath("RPX410/recovery");
        // The parent always exists, so only the last folder is in question.
        QVERIFY(QDir().mkpath(dir.filePath("RPX410")));
        const QByteArray name = QFile::encodeName(folder);
        if (kind == "own" || kind == "0777" || kind == "0755" || kind == "0750" ||
            kind == "other") {
            QVERIFY(QDir().mkdir(folder));
            const mode_t mode = kind == "own"    ? 0700
                                : kind == "0755" ? 0755
                                : kind == "0750" ? 0750
                                                 : 0777;
            // Set with chmod after the folder is made, as the mode given to mkdir would be
            // narrowed by the process's umask.
            QCOMPARE(::chmod(name.constData(), mode), 0);
            if (kind == "other")
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        } else if (kind == "link") {
            // The folder behind the link has mode 0700 and is the user's, so it would do by
            // itself; only the link is in the way.
            QVERIFY(QDir().mkdir(dir.filePath("elsewhere"), QFileDevice::ReadOwner |
                                                                QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner));
            QVERIFY(QFile::link(dir.filePath("elsewhere"), folder));
        } else if (kind == "file") {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString why;
        // The folder is judged twice, here directly and below by a copy's write, so the rule holds
        // also for an editor that goes straight to writing.
        QCOMPARE(MakeOwnFolder(folder, &why), problem.isEmpty());
        QVERIFY2(why.contains(problem), qPrintable(why));
        RecoveryCopy copy(folder);
        QString written;
        QCOMPARE(copy.write(Defaults(), dir.filePath("site.410"), RecoveryCopy::Origin::File, {},
                            &written),
                 problem.isEmpty());
        if (!problem.isEmpty()) {
            QVERIFY2(written.contains(problem), qPrintable(written));
            QVERIFY(!QFileInfo::exists(copy.path()));
            // Nothing is read from a refused folder either: other users could have put copies
            // there.
            QVERIFY(copy.takeLeftCopies().empty());
            struct stat st {};
            QCOMPARE(::lstat(name.constData(), &st), 0); // left as it was
            if (kind == "0777" || kind == "other")
                QCOMPARE(st.st_mode & 07777, 0777u);
            return;
        }
        struct stat st {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        // The mask 07777 takes in the set-id and sticky bits as well, so the mode is exactly 0700.
        QCOMPARE(st.st_mode & 07777, 0700u);
#endif
    }

    void recoveryFolderFallsBackToTheCache()
    {
        // The data folder's "recovery" taken by another user (or opened to all): the copies go
        // to the user's cache folder; neither usable, there is none, and the first change
        // says why.
#ifndef Q_OS_UNIX
        QSKIP("modes are POSIX's");
#else
        QTemporaryDir dir;
        const QString app = QCoreApplication::applicationName(); // the program's folders' name
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", data);
            qputenv("XDG_CACHE_HOME", cache);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        QVERIFY(QDir().mkpath(dir.filePath("data/" + app + "/recovery")));
        QCOMPARE(
            ::chmod(QFile::encodeName(dir.filePath("data/" + app + "/recovery")).constData(), 0777),
            0);
        QString why;
        QCOMPARE(RecoveryCopy::DefaultFolder(&why), dir.filePath("cache/" + app + "/recovery"));
        QVERIFY(IsPrivateFolder(dir.filePath("cache/" + app + "/recovery")));
        QVERIFY(QDir().mkpath(dir.filePath("cache/" + app)));
        QVERIFY(QDir(dir.filePath("cache/" + app)).removeRecursively());
        QVERIFY(QDir().mkpath(dir.filePath("cache/" + app + "/recovery")));
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath("cache/" + app + "/recovery")).constData(),
                         0755),
                 0);
        QCOMPARE(RecoveryCopy::DefaultFolder(&why), QString());
        QVERIFY2(why.contains("data/" + app + "/recovery: open to other users (mode 0777)") &&
                     why.contains("cache/" + app + "/recovery: open to other users (mode 0755)"),
                 qPrintable(why));
        // The document says so at the first change, once.
        Configuration config;
        Document doc(config);
        QVERIFY(doc.open(WriteConfig(dir.filePath("site.410"))).ok);
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        QVERIFY2(doc.takeRecoveryProblem().contains("open to other users (mode 0777)"),
                 "the folders' problem is said");
        QVERIFY(doc.change({{21, QStringLiteral("30")}}));
        QCOMPARE(doc.takeRecoveryProblem(), QString());
#endif
    }

    // The recovery copy's failure is said once while it lasts, and again when a write fails
    // after one that worked: the owner hears of each time the changes stop being kept.
    void copyFailureSaidOncePerFailure()
    {
#ifndef Q_OS_UNIX
        QSKIP("mounting a tmpfs is Linux's");
#else
        QTemporaryDir dir;
        SmallDisk disk(dir.filePath("disk"), QStringLiteral("64k"));
        if (!disk.whyNot().isEmpty())
            QSKIP(qPrintable(disk.whyNot()));
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("disk/recovery"));
        QVERIFY(doc.open(WriteConfig(dir.filePath("site.410"))).ok);
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        QCOMPARE(doc.takeRecoveryProblem(), QString());
        disk.fill();
        QVERIFY(doc.change({{20, QStringLiteral("300")}}));
        QVERIFY2(doc.takeRecoveryProblem().contains("No space left on device"), "said");
        QVERIFY(doc.change({{20, QStringLiteral("360")}}));
        QCOMPARE(doc.takeRecoveryProblem(), QString()); // the same failure: said once
        QVERIFY(disk.makeRoom());
        QVERIFY(doc.change({{20, QStringLiteral("420")}}));
        QCOMPARE(doc.takeRecoveryProblem(), QString()); // kept again
        disk.fill();
        QVERIFY(doc.change({{20, QStringLiteral("480")}}));
        QVERIFY2(doc.takeRecoveryProblem().contains("No space left on device"), "said again");
        QVERIFY(disk.makeRoom());
        doc.closed();
#endif
    }

    void copyFallsBehindOnAFullDisk()
    {
        // A write that fails leaves the copy that stands marked as older than the last
        // change; the next write that works makes it current again.
#ifndef Q_OS_UNIX
        QSKIP("mounting a tmpfs is Linux's");
#else
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs to fill up needs root");
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        QVERIFY(QDir().mkdir(disk));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
            QSKIP("this machine does not let a tmpfs be mounted");
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString path;
        {
            RecoveryCopy copy(disk + "/recovery");
            QString why;
            QVERIFY(
                copy.write(Defaults({{20, "240"}}), site, RecoveryCopy::Origin::File, {}, &why));
            const QDateTime first = copy.read().time;
            QVERIFY(!copy.read().behind);
            {
                QFile filler(disk + "/filler");
                QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
                const QByteArray block(512, 'x');
                while (filler.write(block) == block.size()) {
                }
            }
            QVERIFY(!copy.write(Defaults({{20, "240"}, {21, "30"}}), site,
                                RecoveryCopy::Origin::File, {}, &why));
            QVERIFY2(why.contains("No space left on device"), qPrintable(why));
            RecoveryCopy::Found found = copy.read();
            QVERIFY(found.usable);
            QVERIFY(found.behind);
            QCOMPARE(found.time, first);
            QCOMPARE(found.entries[20], QStringLiteral("240"));
            QCOMPARE(found.entries[21], QStringLiteral("180"));
            path = found.path;
        } // killed
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(disk + "/recovery").takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        QVERIFY(left[0].found.behind);
        QCOMPARE(left[0].found.path, path);
        // Room again: recovered and changed, the copy is current.
        QVERIFY(QFile::remove(disk + "/filler"));
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(disk + "/recovery");
        doc.recover(left[0], "4826193");
        QVERIFY(doc.change({{22, QStringLiteral("300")}}));
        const RecoveryCopy::Found now = doc.recovery().read();
        QVERIFY(!now.behind);
        QCOMPARE(now.entries[22], QStringLiteral("300"));
        QVERIFY(!QFileInfo::exists(path));
#endif
    }

    void leftoversOfKilledWrites_data()
    {
        // What a write killed between writing and renaming leaves: removed when it is the
        // program's own naming, the user's own file and nobody's write any more.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("age"); // seconds since written
        QTest::addColumn<bool>("removed");
        QTest::newRow("site.410.rpx410-NAkvas.tmp, an hour old")
            << "site.410.rpx410-NAkvas.tmp" << 3600 << true;
        QTest::newRow("site.410.rpx410-a1B2c3.tmp, two minutes old")
            << "site.410.rpx410-a1B2c3.tmp" << 120 << true;
        // Age separates a leftover from a save in progress: 0 and 59 seconds stay, 120 and 3600
        // go.
        QTest::newRow("written just now: perhaps a save going on")
            << "site.410.rpx410-NAkvas.tmp" << 0 << false;
        QTest::newRow("written 59 s ago") << "site.410.rpx410-NAkvas.tmp" << 59 << false;
        // Exactly six letters or digits are accepted, as the names are generated with that many.
        // Five, seven or another sign mean that something else made the file.
        QTest::newRow("seven letters") << "site.410.rpx410-NAkvasx.tmp" << 3600 << false;
        QTest::newRow("five letters") << "site.410.rpx410-NAkva.tmp" << 3600 << false;
        QTest::newRow("without its ending") << "site.410.rpx410-NAkvas" << 3600 << false;
        QTest::newRow("something after its ending")
            << "site.410.rpx410-NAkvas.tmp.old" << 3600 << false;
        QTest::newRow("the set-aside copy") << "site.410.bad" << 3600 << false;
        QTest::newRow("a mark in the name") << "site.410.rpx410-NA-vas.tmp" << 3600 << false;
        // Opening site.410 clears up after that file alone, not after its neighbours.
        QTest::newRow("another file's") << "other.410.rpx410-NAkvas.tmp" << 3600 << false;
        QTest::newRow("a folder of that name") << "dir:site.410.rpx410-NAkvas.tmp" << 3600 << false;
        QTest::newRow("a link of that name") << "link:site.410.rpx410-NAkvas.tmp" << 3600 << false;
        QTest::newRow("another user's") << "other:site.410.rpx410-NAkvas.tmp" << 3600 << false;
        // The owner's own files beside it, named as a person names a backup, and what an
        // earlier version's writes left (six letters or digits): never the editor's to remove.
        QTest::newRow("the owner's site.410.backup") << "site.410.backup" << 3600 << false;
        QTest::newRow("the owner's site.410.old123") << "site.410.old123" << 3600 << false;
        QTest::newRow("the owner's site.410.2026v1") << "site.410.2026v1" << 3600 << false;
        QTest::newRow("the owner's site.410.BACKUP") << "site.410.BACKUP" << 3600 << false;
        QTest::newRow("an earlier version's site.410.NAkvas") << "site.410.NAkvas" << 3600 << false;
    }

    void leftoversOfKilledWrites()
    {
        QFETCH(QString, name);
        QFETCH(int, age);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString kind = name.contains(':') ? name.section(':', 0, 0) : QString();
        const QString file = dir.filePath(name.section(':', -1));
#ifdef Q_OS_UNIX
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("a file of another user needs root to make");
#else
        if (kind == "link" || kind == "other")
            QSKIP("links and owners are POSIX's here");
#endif
        const QString notes = dir.filePath("notes.txt");
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (kind == "dir") {
            QVERIFY(QDir().mkdir(file));
        } else if (kind == "link") {
            QVERIFY(QFile::link(notes, file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RPX-410\r\n");
        }
        const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-age);
        {
            QFile f(kind == "link" ? notes : file);
            if (kind != "dir") {
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(then, QFileDevice::FileModificationTime));
            }
        }
#ifdef Q_OS_UNIX
        if (kind == "other")
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
#endif
        // Opening site.410 clears what its writes left.
        const QString site = WriteConfig(dir.filePath("site.410"));
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        QVERIFY(doc.open(site).ok);
        QCOMPARE(!QFileInfo::exists(file) && !QFileInfo(file).isSymLink(), removed);
        QVERIFY(QFileInfo::exists(notes));
        QVERIFY(QFileInfo::exists(site));
    }

#ifdef Q_OS_UNIX // named pipes, links and processes as POSIX has them
    void leftCopyAndWhatStandsAtItsLock_data()
    {
        // A copy's lock decides whether its editor still runs. One that names no running
        // editor does not hide the copy; one that is not a lock file at all is named, and
        // never opened (a named pipe would block the start for ever).
        QTest::addColumn<QString>("lock");    // what stands at the lock
        QTest::addColumn<int>("age");         // seconds since the lock was written
        QTest::addColumn<QString>("offered"); // "usable", "named" (not usable, said why) or "no"
        QTest::addColumn<QString>("says");
        QTest::newRow("no lock") << "none" << 0 << "usable"
                                 << "";
        QTest::newRow("an empty lock a day old: the power went") << "empty" << 86400 << "usable"
                                                                 << "";
        QTest::newRow("an empty lock 6 s old") << "empty" << 6 << "usable"
                                               << "";
        QTest::newRow("an empty lock 5 s old") << "empty" << 5 << "usable"
                                               << "";
        QTest::newRow("an empty lock written just now: an editor starting") << "empty" << 0 << "no"
                                                                            << "";
        QTest::newRow("an unreadable lock an hour old") << "garbage" << 3600 << "usable"
                                                        << "";
        QTest::newRow("a lock of a process that is gone") << "dead" << 0 << "usable"
                                                          << "";
        // After a restart another program may have taken the editor's process number.
        QTest::newRow("a lock whose process number another program has now")
            << "reused" << 0 << "usable"
            << "";
        QTest::newRow("a running editor's lock set 60 s back") << "live" << 60 << "no"
                                                               << "";
        QTest::newRow("a running editor's lock set a day back") << "live" << 86400 << "no"
                                                                << "";
        QTest::newRow("a named pipe") << "fifo" << 0 << "named"
                                      << "is a named pipe, not a file";
        QTest::newRow("a folder") << "folder" << 0 << "named"
                                  << "is a folder, not a file";
        QTest::newRow("a link") << "link" << 0 << "named"
                                << "is a link";
    }

    void leftCopyAndWhatStandsAtItsLock()
    {
        QFETCH(QString, lock);
        QFETCH(int, age);
        QFETCH(QString, offered);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString why;
        std::unique_ptr<RecoveryCopy> live;
        QString copy;
        if (lock == "live") {
            live = std::make_unique<RecoveryCopy>(folder);
            QVERIFY(live->write(Defaults(
                                    {{ 20,
                                       "240" }}),
                                site, RecoveryCopy::Origin::File, {}, &why));
            copy = live->path();
        } else {
            RecoveryCopy run(folder);
            QVERIFY(run.write(Defaults(
                                  {{ 20,
                                     "240" }}),
                              site, RecoveryCopy::Origin::File, {}, &why));
            copy = run.path();
        }
        const QString lockPath = copy.chopped(5) + ".lock";
        const QByteArray name = QFile::encodeName(lockPath);
        QProcess other; // a program running now, not an editor
        if (lock == "reused") {
            other.start("sleep", {"30"});
            QVERIFY(other.waitForStarted());
        }
        auto stopOther = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        if (lock == "empty" || lock == "garbage" || lock == "dead" || lock == "reused") {
            QByteArray content;
            if (lock == "garbage")
                content = "not a lock\n";
            if (lock == "dead")
                content = LockOfAnEndedProcess();
            if (lock == "reused")
                content = LockOfAnEndedProcess(QByteArray::number(other.processId()));
            QFile f(lockPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (lock == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (lock == "folder") {
            QVERIFY(QDir().mkdir(lockPath));
        } else if (lock == "link") {
            QVERIFY(QFile::link(dir.filePath("elsewhere"), lockPath));
        }
        if (age > 0 && (lock == "empty" || lock == "garbage" || lock == "live")) {
            QFile f(lockPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age),
                                  QFileDevice::FileModificationTime));
        }
        const std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        if (offered == "no") {
            QVERIFY(left.empty());
            QVERIFY(PathExists(lockPath)); // another editor's: left as it is
            return;
        }
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left[0].found.path, copy);
        QCOMPARE(left[0].found.usable, offered == "usable");
        if (offered == "named") {
            QVERIFY2(left[0].found.problem.contains(says) &&
                         left[0].found.problem.contains(lockPath),
                     qPrintable(left[0].found.problem));
            QVERIFY(PathExists(lockPath)); // left exactly as it is
            QVERIFY(PathExists(copy));
            return;
        }
        QCOMPARE(left[0].found.entries[20], QStringLiteral("240"));
        QVERIFY(!left[0].lock); // none held while listed
        RecoveryCopy::Left taken = left[0];
        QCOMPARE(RecoveryCopy::Hold(taken), RecoveryCopy::HoldResult::Held);
        // Held now: an editor started meanwhile does not offer it.
        QVERIFY(RecoveryCopy(folder).takeLeftCopies().empty());
    }

#endif

#ifdef Q_OS_LINUX // the descriptors of the process in /proc
    void manyLeftCopiesHoldOneLockAtATime()
    {
        // Copies left by many runs that ended: listing them holds no lock (with 1500 copies
        // and 1024 descriptors the editor once held 1011 locks and could not draw its question).
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        for (int k = 0; k < 40; ++k) {
            RecoveryCopy run(folder);
            QString why;
            QVERIFY(run.write(Defaults(
                                  {{ 24,
                                     QString::number(60 + k) }}),
                              site, RecoveryCopy::Origin::File, {}, &why));
        }
        auto openDescriptors = [] {
            return QDir("/proc/self/fd")
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        const qsizetype before = openDescriptors();
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(40));
        QCOMPARE(openDescriptors(), before);
        QVERIFY(std::all_of(left.begin(), left.end(),
                            [](const RecoveryCopy::Left& l) { return l.found.usable && !l.lock; }));
        QCOMPARE(left.front().found.entries[24], QStringLiteral("60"));
        QCOMPARE(left.back().found.entries[24], QStringLiteral("99"));
    }

#endif

#ifdef Q_OS_LINUX
    void staleLockOnAFullDisk()
    {
        // The run is gone, and the disk has no room for a lock of this run's: the copy is
        // offered all the same (Qt's own removal of a stale lock needs room for another file).
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        const SmallDisk small(disk, "64k");
        if (!small.whyNot().isEmpty())
            QSKIP(qPrintable(small.whyNot()));
        const QString folder = disk + "/recovery";
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString copy;
        {
            RecoveryCopy run(folder);
            QString why;
            QVERIFY(run.write(Defaults(
                                  {{ 20,
                                     "240" }}),
                              site, RecoveryCopy::Origin::File, {}, &why));
            copy = run.path();
        }
        {
            QFile f(copy.chopped(5) + ".lock");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(LockOfAnEndedProcess());
        }
        small.fill();
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        QVERIFY(left[0].found.usable);
        QCOMPARE(left[0].found.entries[20], QStringLiteral("240"));
        const RecoveryCopy::HoldResult held = RecoveryCopy::Hold(left[0]);
        QVERIFY(held == RecoveryCopy::HoldResult::Held ||
                held == RecoveryCopy::HoldResult::WithoutLock);
    }
#endif

#ifdef Q_OS_UNIX // locks of processes made and ended as POSIX systems do
    // A lock with no copy beside it (its run was killed before its first change) is removed
    // when the left copies are looked for, as is a copy's lock that names this very process
    // without this process holding it (an earlier run had the same number, as in a container);
    // a lock this process holds, or another running editor's, stays.
    void lockLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("copy");    // a copy beside the lock
        QTest::addColumn<bool>("removed"); // the lock is gone afterwards
        QTest::addColumn<bool>("offered"); // the copy is offered
        QTest::newRow("alone, its run gone") << "gone" << false << true << false;
        QTest::newRow("alone, naming this process") << "this" << false << true << false;
        QTest::newRow("with a copy, naming this process") << "this" << true << true << true;
        QTest::newRow("alone, its number taken by another program")
            << "running" << false << true << false;
        QTest::newRow("held by this process") << "held" << true << false << false;
        // A home shared by two machines: the other's editor may be running, which this
        // machine cannot tell: its copy is its own.
        QTest::newRow("alone, another machine's") << "elsewhere" << false << false << false;
        QTest::newRow("with a copy, another machine's") << "elsewhere" << true << false << false;
    }
    void lockLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, copy);
        QFETCH(bool, removed);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString why;
        std::unique_ptr<RecoveryCopy> held;
        QString lockPath;
        QProcess running;
        auto stop = qScopeGuard([&] {
            running.kill();
            running.waitForFinished();
        });
        if (kind == "held") {
            held = std::make_unique<RecoveryCopy>(folder);
            QVERIFY(held->write(Defaults(
                                    {{ 20,
                                       "240" }}),
                                site, RecoveryCopy::Origin::File, {}, &why));
            lockPath = held->path().chopped(5) + ".lock";
        } else {
            QVERIFY(MakeOwnFolder(folder));
            const QString id = "copy-20260101-000000000-0badcafe";
            lockPath = folder + "/" + id + ".lock";
            if (copy) {
                RecoveryCopy run(folder);
                QVERIFY(run.write(Defaults(
                                      {{ 20,
                                         "300" }}),
                                  site, RecoveryCopy::Origin::File, {}, &why));
                QVERIFY(QFile::rename(run.path(), folder + "/" + id + ".json"));
            }
            QByteArray content;
            if (kind == "gone")
                content = LockOfAnEndedProcess();
            if (kind == "this")
                content =
                    LockOfAnEndedProcess(QByteArray::number(QCoreApplication::applicationPid()));
            if (kind == "elsewhere") { // this process's number, on another machine
                content =
                    LockOfAnEndedProcess(QByteArray::number(QCoreApplication::applicationPid()));
                QList<QByteArray> lines = content.split('\n');
                QVERIFY(lines.size() >= 3);
                lines[2] = "repeater-club-laptop";
                content = lines.join('\n');
            }
            if (kind == "running") {
                running.start("sleep", {"30"});
                QVERIFY(running.waitForStarted());
                content = LockOfAnEndedProcess(QByteArray::number(running.processId()));
            }
            QVERIFY(!content.isEmpty());
            QFile f(lockPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(PathExists(lockPath));
        const std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(!PathExists(lockPath), removed);
        QCOMPARE(left.size(), std::size_t(offered ? 1 : 0));
        if (offered)
            QCOMPARE(left[0].found.entries[20], QStringLiteral("300"));
    }
#endif

    // Discard takes a left copy away whole: the copy, and the copy it fell behind to (a write
    // that failed renamed it), so that neither is offered at the next start.
    void discardTakesTheCopyThatFellBehind_data()
    {
        QTest::addColumn<bool>("current"); // a copy written again after it fell behind
        QTest::newRow("only the copy that fell behind") << false;
        QTest::newRow("the copy and the one that fell behind") << true;
    }
    void discardTakesTheCopyThatFellBehind()
    {
        QFETCH(bool, current);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString why;
        QString copy;
        {
            RecoveryCopy run(folder);
            QVERIFY(run.write(Defaults({{20, "300"}}), site, RecoveryCopy::Origin::File, {}, &why));
            copy = run.path();
            const QString behind = copy.chopped(5) + ".behind.json";
            QVERIFY(QFile::copy(copy, behind));
            if (!current)
                QVERIFY(QFile::remove(copy));
        } // killed: its copies stay
        std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(RecoveryCopy::Hold(left[0]), RecoveryCopy::HoldResult::Held);
        RecoveryCopy::Discard(left[0]);
        QVERIFY(RecoveryCopy(folder).takeLeftCopies().empty());
        QCOMPARE(QDir(folder).entryList({"*.json"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void leftoverOfTheWritersOwnNaming()
    {
        // What a write killed before its rename leaves is named as the cleaner looks for it.
        QTemporaryDir dir;
        const QString site = WriteConfig(dir.filePath("site.410"));
        const QString name = TemporaryName("site.410");
        QVERIFY2(
            QRegularExpression("^site\\.410\\.rpx410-[A-Za-z0-9]{6}\\.tmp$").match(name).hasMatch(),
            qPrintable(name));
        QVERIFY(TemporaryName("site.410") != name); // a new one each time
        const QString leftover = dir.filePath(name);
        {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RPX-410\r\n");
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120),
                                  QFileDevice::FileModificationTime));
        }
        QCOMPARE(RemoveWriteLeftovers(site, 60), 1);
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(site));
    }

    void leftoversOfAKilledCopyWrite()
    {
        // Beside a copy whose run is gone, what its writes left is removed when the copy is
        // taken; beside a running editor's copy nothing is touched.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        // This editor runs until the end of the test, so its lock is held during the listing.
        RecoveryCopy running(folder);
        QString why;
        QVERIFY(running.write(Defaults({{20, "240"}}), site, RecoveryCopy::Origin::File, {}, &why));
        QString gone;
        {
            RecoveryCopy run(folder);
            QVERIFY(run.write(Defaults({{20, "300"}}), site, RecoveryCopy::Origin::File, {}, &why));
            gone = run.path();
        }
        // Both copies get the same half-written file, made just now. The one beside the ended run
        // goes in spite of its youth, since a free lock already shows that nobody is writing; the
        // other could be a write in progress.
        for (const QString& copy : {gone, running.path()}) {
            QFile f(copy + ".rpx410-NAkvas.tmp");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"version\":");
        }
        const std::vector<RecoveryCopy::Left> left = RecoveryCopy(folder).takeLeftCopies();
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left[0].found.path, gone);
        QVERIFY(!QFileInfo::exists(gone + ".rpx410-NAkvas.tmp"));
        QVERIFY(QFileInfo::exists(running.path() + ".rpx410-NAkvas.tmp"));
        QVERIFY(QFileInfo::exists(gone));
    }

    void saveAndItsQuestions_data()
    {
        QTest::addColumn<QString>("start"); // "file" or "defaults"
        QTest::addColumn<bool>("occupied"); // a file at the name already, or changed since
        QTest::addColumn<QString>("asks");  // empty: no question
        QTest::newRow("the file as read") << "file" << false << "";
        QTest::newRow("the file changed by another program")
            << "file" << true << "was changed by another program";
        QTest::newRow("the defaults, no file there") << "defaults" << false << "";
        QTest::newRow("the defaults, a file there") << "defaults" << true << "already exists";
    }

    void saveAndItsQuestions()
    {
        QFETCH(QString, start);
        QFETCH(bool, occupied);
        QFETCH(QString, asks);
        QTemporaryDir dir;
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        const QString path = dir.filePath(start == "file" ? "site.410" : "Default.410");
        if (start == "file") {
            QVERIFY(doc.open(WriteConfig(path)).ok);
            if (occupied)
                WriteConfig(path, Defaults({{21, "30"}}));
        } else {
            if (occupied)
                WriteConfig(path, Defaults({{21, "30"}}));
            doc.loadDefaults("4826193", path);
        }
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        const std::optional<QString> question = doc.saveQuestion();
        QCOMPARE(question.has_value(), !asks.isEmpty());
        // The path as the owner reads it: the system's own separators, backslashes on Windows.
#ifdef Q_OS_WIN
        const QString shown = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
#else
        const QString shown = path;
#endif
        if (question)
            QVERIFY2(question->contains(asks) && question->contains(shown), qPrintable(*question));
        QVERIFY(doc.save(path).ok);
        QVERIFY(!doc.hasChanges());
        QVERIFY(!doc.nameMadeUp());
        QVERIFY(!doc.saveQuestion()); // saved: the file is the editor's now
        QVERIFY(!doc.recovery().read().present);
        QVERIFY(doc.canUndo());         // undo after a save is allowed
        QVERIFY(doc.steps().isClean()); // the stack knows where the file stands
        Entries disk;
        QVERIFY(ReadConfigFile(path, disk).ok);
        QCOMPARE(disk[20], QStringLiteral("240"));
        // A failed save changes nothing: the name, the changes and the copy stay.
        QVERIFY(doc.change({{22, QStringLiteral("300")}}));
        QVERIFY(!doc.steps().isClean());
        QVERIFY(!doc.save(dir.filePath("no/such/folder/x.410")).ok);
        QVERIFY(!doc.steps().isClean());
        QCOMPARE(doc.fileName(), path);
        QVERIFY(doc.hasChanges());
        QVERIFY(doc.recovery().read().usable);
    }

    void flowsLeaveNothingToUndo_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("a file opened") << "open";
        QTest::newRow("the defaults loaded") << "defaults";
        QTest::newRow("a record opened") << "record";
        QTest::newRow("reverted") << "revert";
        QTest::newRow("changes recovered") << "recover";
    }
    void flowsLeaveNothingToUndo()
    {
        // A file opened, the defaults loaded, a record opened, Revert: nothing to undo across,
        // and the window told.
        QFETCH(QString, flow);
        QTemporaryDir dir;
        Configuration config;
        Document doc(config);
        doc.setRecoveryFolder(dir.filePath("recovery"));
        QVERIFY(doc.open(WriteConfig(dir.filePath("site.410"))).ok);
        QVERIFY(doc.change({{20, QStringLiteral("240")}}));
        QVERIFY(doc.change({{21, QStringLiteral("30")}}));
        QVERIFY(doc.undo());
        QSignalSpy changed(&doc, &Document::changed);
        if (flow == "open")
            QVERIFY(doc.open(WriteConfig(dir.filePath("other.410"))).ok);
        else if (flow == "defaults")
            doc.loadDefaults("4826193", dir.filePath("Default.410"));
        else if (flow == "record")
            doc.openRecord(Defaults({{21, "30"}}), dir.filePath("Uploaded-1.410"));
        else if (flow == "revert")
            doc.revert();
        if (flow == "recover") {
            // Another run's changes, left when it was killed.
            Configuration other;
            {
                Document gone(other);
                gone.setRecoveryFolder(dir.filePath("left"));
                QVERIFY(gone.open(dir.filePath("site.410")).ok);
                QVERIFY(gone.change({{22, QStringLiteral("300")}}));
            }
            doc.setRecoveryFolder(dir.filePath("left"));
            std::vector<RecoveryCopy::Left> left = doc.recovery().takeLeftCopies();
            QCOMPARE(left.size(), std::size_t(1));
            changed.clear();
            doc.recover(left[0], "4826193");
            QCOMPARE(config.ControllerData[22], QStringLiteral("300"));
        }
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.canRedo());
        QCOMPARE(doc.undoName(), QString());
        // Recovered changes are unsaved: no step of the stack is the saved state.
        QCOMPARE(doc.steps().isClean(), flow != "recover");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(doc.hasChanges(), flow == "recover"); // the recovered changes, unsaved
        // A change and its undo come back to where the flow left the configuration.
        QVERIFY(doc.change({{23, QStringLiteral("45")}}));
        QVERIFY(doc.hasChanges());
        QVERIFY(doc.undo());
        QCOMPARE(doc.hasChanges(), flow == "recover");
        QCOMPARE(doc.steps().isClean(), flow != "recover");
    }
};

// As the test class has Q_OBJECT and is defined in this .cpp, its moc output is included after it.
RPX_TEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
