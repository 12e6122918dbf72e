// The undo history of the configuration being edited: each change a window makes is one step,
// named for what changed, and undo and redo put back exactly its entries.
#include "document/document.h"
#include "document/edithistory.h"
#include "document/recovery.h"
#include "config/configfile.h"
#include "support/files.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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

    void recoveryCopyReadsBackAsWritten()
    {
        QTemporaryDir dir;
        RecoveryCopy copy(dir.filePath("data/recovery"));
        QVERIFY(!copy.read().present);
        Entries entries = Defaults({{20, "240"}, {35, "A=B\nC"}});
        QString why;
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
        QVERIFY(qAbs(found.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
#ifdef Q_OS_UNIX
        // The user's alone: the folder made 0700, the file 0600.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("data/recovery")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(copy.path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
#endif
        copy.remove();
        QVERIFY(!copy.read().present);
    }

    void recoveryCopiesNeverUsed_data()
    {
        // What may stand at the copy's place: never loaded; set aside (".bad") only when it
        // is a file of the user's own, otherwise left exactly as it is.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("cut short") << "cut" << "cut short or not a recovery copy" << true;
        QTest::newRow("47 texts") << "47" << "cut short or not a recovery copy" << true;
        QTest::newRow("a number among the texts") << "number" << "cut short" << true;
        QTest::newRow("not JSON") << "garbage" << "cut short" << true;
        QTest::newRow("a link") << "link" << "it is a link" << false;
        QTest::newRow("a named pipe") << "pipe" << "named pipe" << false;
        QTest::newRow("a folder") << "folder" << "folder" << false;
        QTest::newRow("another user's") << "other" << "belongs to another user" << false;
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
        if (kind == "cut") {
            write(good.left(good.size() / 2));
        } else if (kind == "47") {
            const QByteArray bytes = good;
            const qsizetype last = bytes.lastIndexOf(",\""); // the last entry taken away
            write(bytes.left(last) + "]}");
        } else if (kind == "number") {
            QByteArray bytes = good;
            bytes.replace("\"RPX-410\"", "410");
            write(bytes);
        } else if (kind == "garbage") {
            write("\x7f" "ELF");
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
        const QString aside = copy.setAside();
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
        const QString site = WriteConfig(dir.filePath("site.410"), Defaults({{24, "90"}}));
        QVERIFY(doc.open(site).ok);
        QCOMPARE(doc.fileName(), site);
        config.ControllerData[20] = QStringLiteral("240");
        QVERIFY(doc.noteChanges());
        QVERIFY(doc.recovery().read().usable);
        QVERIFY(doc.history().canUndo());
        if (flow == "open")
            QVERIFY(doc.open(WriteConfig(dir.filePath("other.410"))).ok);
        else if (flow == "revert")
            QVERIFY(doc.revert().ok);
        else if (flow == "defaults")
            doc.loadDefaults("4826193", dir.filePath("Default.410"));
        else
            doc.openRecord(Defaults({{21, "30"}}), dir.filePath("Uploaded-1.410"));
        QVERIFY(!doc.history().canUndo());
        QVERIFY(!doc.history().canRedo());
        QVERIFY(!doc.hasChanges());
        QVERIFY(!doc.recovery().read().present);
        QCOMPARE(doc.nameMadeUp(), madeUp);
        if (flow == "revert")
            QCOMPARE(config.ControllerData[20], QStringLiteral("180")); // the file as saved
    }

    void saveAndItsQuestions_data()
    {
        QTest::addColumn<QString>("start");  // "file" or "defaults"
        QTest::addColumn<bool>("occupied");  // a file at the name already, or changed since
        QTest::addColumn<QString>("asks");   // empty: no question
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
        config.ControllerData[20] = QStringLiteral("240");
        QVERIFY(doc.noteChanges());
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
        QVERIFY(doc.history().canUndo()); // undo after a save is allowed
        Entries disk;
        QVERIFY(ReadConfigFile(path, disk).ok);
        QCOMPARE(disk[20], QStringLiteral("240"));
        // A failed save changes nothing: the name, the changes and the copy stay.
        config.ControllerData[22] = QStringLiteral("300");
        QVERIFY(doc.noteChanges());
        QVERIFY(!doc.save(dir.filePath("no/such/folder/x.410")).ok);
        QCOMPARE(doc.fileName(), path);
        QVERIFY(doc.hasChanges());
        QVERIFY(doc.recovery().read().usable);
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
