// The recovery copy of unsaved changes: kept as they change, offered at the next start.
#include "support/editor.h"
#include "support/parts.h"

using namespace rpx;
using namespace rpx::test;

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void recoveryCopyFollowsTheChanges()
    {
        // Kept while there are unsaved changes, gone once saved or discarded at a question.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        const RecoveryCopy& copy = m.recoveryCopy();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QVERIFY(!copy.read().present);
        e.main().document().change({{int(20), QStringLiteral("240")}});
        RecoveryCopy::Found found = copy.read();
        QVERIFY(found.usable);
        QCOMPARE(found.entries[20], QStringLiteral("240"));
        QCOMPARE(found.file, e.dir.filePath("site.410"));
        m.Undo(); // back to what the file holds: nothing to recover
        QVERIFY(!copy.read().present);
        m.Redo();
        QVERIFY(copy.read().usable);
        QVERIFY(m.Save());
        QVERIFY(!copy.read().present);
        // Discarded at the question before another file opens.
        e.main().document().change({{int(21), QStringLiteral("30")}});
        QVERIFY(copy.read().usable);
        e.ui.answers << MsgAnswer::Cancel;
        QVERIFY(!m.SaveChangesFirst(MainWindow::Replacement::AnotherFile));
        QVERIFY(copy.read().usable); // Cancel keeps editing, and the copy
        e.ui.answers << MsgAnswer::No;
        QVERIFY(m.SaveChangesFirst(MainWindow::Replacement::AnotherFile));
        m.OpenConfigFile(e.writeDefaults("other.410"));
        QVERIFY(!copy.read().present);
        // Changes to the defaults are kept too, and a clean exit removes them.
        e.app->setup()->onLoadDefaultsClicked();
        e.main().document().change({{int(24), QStringLiteral("90")}});
        found = copy.read();
        QVERIFY(found.usable);
        QCOMPARE(found.origin, RecoveryCopy::Origin::Defaults);
        e.ui.answers << MsgAnswer::No;
        QVERIFY(m.close());
        QVERIFY(!copy.read().present);
    }

    void recoveryCopyOnAFullDisk()
    {
        // The copy cannot be written: said once in the status bar, and editing goes on.
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs to fill up needs root");
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        const QString disk = e.dir.filePath("disk");
        QVERIFY(QDir().mkdir(disk));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
            QSKIP("this machine does not let a tmpfs be mounted");
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        QVERIFY(QDir().mkdir(disk + "/recovery", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
        m.setRecoveryFolder(disk + "/recovery"); // the editor started before the disk filled
        {
            QFile filler(disk + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        m.OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(20), QStringLiteral("240")}});
        QVERIFY2(m.statusBar()->currentMessage().startsWith(
                     "The recovery copy of the unsaved changes cannot be kept: No space left on "
                     "device"),
                 qPrintable(m.statusBar()->currentMessage()));
        m.statusBar()->clearMessage();
        e.main().document().change({{int(21), QStringLiteral("30")}});
        QCOMPARE(m.statusBar()->currentMessage(), QString());             // said once
        QCOMPARE(e.app->config.ControllerData[21], QStringLiteral("30")); // editing goes on
        QVERIFY(e.ui.messages.isEmpty());
        QVERIFY(QDir(disk + "/recovery").entryList({"*.json"}, QDir::Files).isEmpty());
        // Readable whole in the status bar at the window's size at the first start.
        const QString said = QStringLiteral(
            "The recovery copy of the unsaved changes cannot be kept: No space left on device");
        m.resize(640, 480);
        m.show();
        m.statusBar()->showMessage(said);
        QCoreApplication::processEvents();
        const int room = m.statusBar()->width() - 16 -
                         (Part<QProgressBar>(m, "uploadProgress")->isVisible()
                              ? Part<QProgressBar>(m, "uploadProgress")->width()
                              : 0);
        QVERIFY2(m.statusBar()->fontMetrics().horizontalAdvance(said) < room,
                 qPrintable(QString("the message needs %1 pixels of %2")
                                .arg(m.statusBar()->fontMetrics().horizontalAdvance(said))
                                .arg(room)));
        m.statusBar()->clearMessage();
        QVERIFY(!Part<QProgressBar>(m, "uploadProgress")->isVisible()); // no upload runs
    }

    void manyLeftCopiesAskedAsOne_data()
    {
        QTest::addColumn<int>("answer"); // Recover (Yes), Discard (No), neither (Cancel)
        QTest::newRow("Recover the newest") << int(MsgAnswer::Yes);
        QTest::newRow("Discard them all") << int(MsgAnswer::No);
        QTest::newRow("neither") << int(MsgAnswer::Cancel);
    }

    void manyLeftCopiesAskedAsOne()
    {
        // More runs ended without a clean exit than anyone would answer one by one: one
        // question, about the newest.
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        for (const char* value : {"60", "61", "62", "63", "64"}) {
            RecoveryCopy run(folder);
            QString why;
            QVERIFY(run.write(Defaults({{24, value}}), site, RecoveryCopy::Origin::File,
                              FileDigest(site), &why));
            QTest::qWait(5); // a few milliseconds apart
        }
        Editor e({}, folder, {MsgAnswer(answer)});
        e.app->tip()->hide();
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith(
                     "Editors that ended without saving left 5 sets of unsaved changes. The "
                     "newest, from ") &&
                     e.ui.messages[0].text.contains(", are changes to site.410. Recover them?") &&
                     e.ui.messages[0].text.contains("Discard removes all 5 sets"),
                 qPrintable(e.ui.messages[0].text));
        const qsizetype left = QDir(folder).entryList({"*.json"}, QDir::Files).size();
        if (answer == int(MsgAnswer::Yes)) {
            QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("64"));
            QCOMPARE(e.main().CurrentFileName(), site);
            QCOMPARE(left, 5); // the others stay for the next start
        } else {
            QCOMPARE(e.main().CurrentFileName(), QString());
            QCOMPARE(left, answer == int(MsgAnswer::No) ? 0 : 5);
        }
    }

    void discardOfTheFirstCopyOffersTheNext()
    {
        // Two runs ended with changes: Discard of the older goes on to the newer.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QStringList copies;
        for (const char* value : {"60", "90"}) {
            RecoveryCopy run(folder);
            QString why;
            QVERIFY(run.write(Defaults({{24, value}}), site, RecoveryCopy::Origin::File,
                              FileDigest(site), &why));
            copies << run.path();
            QTest::qWait(5);
        }
        Editor e({}, folder, {MsgAnswer::No, MsgAnswer::Yes});
        e.app->tip()->hide();
        QCOMPARE(e.ui.messages.size(), 2);
        QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("90"));
        QVERIFY(!QFileInfo::exists(copies[0]));
        QVERIFY(QFileInfo::exists(copies[1])); // this run's own now
    }

    void copyWhoseLockIsAPipeIsNamed()
    {
        // A named pipe where a copy's lock belongs: the start neither hangs nor passes the
        // copy over in silence, and nothing there is touched.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        QString copy;
        {
            RecoveryCopy run(folder);
            QString why;
            QVERIFY(run.write(Defaults({{24, "60"}}), site, RecoveryCopy::Origin::File, {}, &why));
            copy = run.path();
        }
        const QString lock = copy.chopped(5) + ".lock";
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        Editor e({}, folder);
        e.app->tip()->hide();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text, "The recovery copy " + copy + " is not used: its lock " +
                                            lock +
                                            " cannot be examined: is a named pipe, not a file.");
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(PathExists(lock));
    }

    void recoveryOfferedAtStart_data()
    {
        QTest::addColumn<int>("answer"); // Recover (Yes), Discard (No), neither (Cancel)
        QTest::addColumn<bool>("fileMoved");
        QTest::addColumn<bool>("changedSince"); // another program wrote the file since
        QTest::newRow("Recover") << int(MsgAnswer::Yes) << false << false;
        QTest::newRow("Recover, the file gone") << int(MsgAnswer::Yes) << true << false;
        QTest::newRow("Recover, the file changed since") << int(MsgAnswer::Yes) << false << true;
        QTest::newRow("Discard") << int(MsgAnswer::No) << false << false;
        QTest::newRow("neither") << int(MsgAnswer::Cancel) << false << false;
        QTest::newRow("neither, then a file opened") << int(MsgAnswer::Cancel) << false << false;
        QTest::newRow("neither, then a clean exit") << int(MsgAnswer::Cancel) << false << false;
        QTest::newRow("Recover, the last changes not kept")
            << int(MsgAnswer::Yes) << false << false;
    }

    void recoveryOfferedAtStart()
    {
        // A run ended with unsaved changes to site.410 (the copy as it wrote it): the next
        // start offers them; recovered, they are unsaved changes to that file, and Save writes
        // them there.
        QFETCH(int, answer);
        QFETCH(bool, fileMoved);
        QFETCH(bool, changedSince);
        QTemporaryDir dir;
        const QString site = WriteConfig(dir.filePath("site.410"));
        Entries edited = Defaults({{20, "240"}, {38, "561,656"}});
        QString why;
        QString planted;
        {
            // The run that wrote it is gone: its lock goes with it, the copy stays.
            RecoveryCopy run(dir.filePath("recovery"));
            QVERIFY(run.write(edited, site, RecoveryCopy::Origin::File, FileDigest(site), &why));
            planted = run.path();
        }
        const bool behind = QByteArray(QTest::currentDataTag()).contains("not kept");
        const QDateTime written = RecoveryCopy::Read(planted).time;
        if (behind) { // its last write failed: the copy is older than the last change
            const QString older = planted.chopped(5) + ".behind.json";
            QVERIFY(QFile::rename(planted, older));
            planted = older;
        }
        if (fileMoved)
            QVERIFY(QFile::rename(site, dir.filePath("moved.410")));
        if (changedSince)
            WriteConfig(site, Defaults({{21, "30"}}));
        Editor e({}, dir.filePath("recovery"), {MsgAnswer(answer)});
        e.app->tip()->hide();
        RecordingUi& ui = e.ui;
        EditorApp& app = *e.app;
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].buttons, MsgButtons::RecoverDiscard);
        if (behind) {
            const QString time = written.toLocalTime().toString("HH:mm:ss");
            QCOMPARE(ui.messages[0].text,
                     "The editor ended with unsaved changes to site.410. The last changes, after " +
                         time + ", could not be kept. Recover the changes up to then?");
        } else {
            QVERIFY2(ui.messages[0].text.startsWith("The editor ended on ") &&
                         ui.messages[0].text.contains(" with unsaved changes to site.410. "
                                                      "Recover them?"),
                     qPrintable(ui.messages[0].text));
        }
        QCOMPARE(ui.messages[0].text.contains("is no longer where it was"), fileMoved);
        const RecoveryCopy::Found left = RecoveryCopy::Read(planted);
        if (answer == int(MsgAnswer::No)) {
            QVERIFY(!left.present);
            QCOMPARE(app.mainWindow->CurrentFileName(), QString());
            return;
        }
        if (answer == int(MsgAnswer::Cancel)) {
            QVERIFY(left.usable); // offered again at the next start
            QCOMPARE(app.mainWindow->CurrentFileName(), QString());
            const QString tag = QTest::currentDataTag();
            if (tag.endsWith("a file opened")) {
                app.mainWindow->OpenConfigFile(WriteConfig(dir.filePath("other.410")));
                QCOMPARE(app.mainWindow->CurrentFileName(), dir.filePath("other.410"));
            } else if (tag.endsWith("a clean exit")) {
                QVERIFY(app.mainWindow->close());
            }
            QVERIFY(RecoveryCopy::Read(planted).usable); // never removed by this run
            return;
        }
        QCOMPARE(app.config.ControllerData, edited);
        QCOMPARE(app.mainWindow->CurrentFileName(), site);
        QVERIFY(!app.config.DataUnchanged());                   // unsaved changes, as before
        QVERIFY(app.mainWindow->recoveryCopy().read().usable);  // until saved
        QVERIFY(!app.mainWindow->recoveryCopy().read().behind); // written again, whole
        if (changedSince)
            ui.answers << MsgAnswer::Yes; // "... was changed by another program ...": replace it
        QVERIFY(app.mainWindow->Save());
        QCOMPARE(ui.messages.size(), changedSince ? 2 : 1);
        if (changedSince)
            QVERIFY(ui.messages[1].text.contains("was changed by another program"));
        Entries disk;
        QVERIFY(ReadConfigFile(site, disk).ok);
        QCOMPARE(disk, edited);
        QVERIFY(!RecoveryCopy::Read(planted).present);
        QVERIFY(!app.mainWindow->recoveryCopy().read().present);
    }

    void twoEditorsAtOnceKeepTheirOwnCopies()
    {
        // When the single-copy lock cannot be used, two editors run side by side on one
        // recovery folder: neither offers, overwrites, saves away or discards the other's copy.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        Editor a({}, folder);
        a.app->tip()->hide();
        a.main().OpenConfigFile(WriteConfig(dir.filePath("a.410")));
        a.main().document().change({{int(20), QStringLiteral("240")}});
        const QString aCopy = a.main().recoveryCopy().path();
        QVERIFY(RecoveryCopy::Read(aCopy).usable);
        Editor b({}, folder, {MsgAnswer::No}); // Discard, were anything offered
        b.app->tip()->hide();
        QVERIFY(b.ui.messages.isEmpty()); // A runs: nothing to offer
        b.ui.answers.clear();
        b.main().OpenConfigFile(WriteConfig(dir.filePath("b.410")));
        b.main().document().change({{int(20), QStringLiteral("300")}});
        QVERIFY(b.main().recoveryCopy().path() != aCopy);
        QVERIFY(b.main().Save());
        QVERIFY(QFileInfo::exists(aCopy));
        QCOMPARE(RecoveryCopy::Read(aCopy).entries[20], QStringLiteral("240"));
        QCOMPARE(RecoveryCopy::Read(aCopy).file, dir.filePath("a.410"));
        QVERIFY(b.main().close());
        QVERIFY(RecoveryCopy::Read(aCopy).usable);
    }

    void recoveryCopyThatIsNotUsed()
    {
        // Cut short: named once, set aside, and the editor starts as usual.
        QTemporaryDir dir;
        QVERIFY(MakeOwnFolder(dir.filePath("recovery")));
        {
            QFile f(dir.filePath("recovery/recovery.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"version\": 1, \"entries\": [\"RPX-");
        }
        {
            Editor e({}, dir.filePath("recovery"));
            e.app->tip()->hide();
            QCOMPARE(e.ui.messages.size(), 1);
            QVERIFY2(e.ui.messages[0].text.contains("is not used: it is cut short or not a "
                                                    "recovery copy.\r\nIt is kept as "),
                     qPrintable(e.ui.messages[0].text));
            QVERIFY(QFileInfo::exists(dir.filePath("recovery/recovery.json.bad")));
        }
        Editor again({}, dir.filePath("recovery"));
        again.app->tip()->hide();
        QVERIFY(again.ui.messages.isEmpty()); // named once
    }
};

RPX_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
