// The owner's tools from the main window: the check, the comparison, the upload history,
// the settings sheet, and the upload from the toolbar with what is said of it.
#include "support/editor.h"
#include "support/parts.h"

using namespace rpx;
using namespace rpx::test;

class TestOwnerTools : public QObject {
    Q_OBJECT

private slots:
    void fileMenuOfTheOwnersTools()
    {
        Editor e;
        MainWindow& m = e.main();
        for (QAction* a :
             {m.Button("Check"), m.Button("Compare"), m.Button("Print"), m.Button("Export")})
            QVERIFY(!a->isEnabled()); // nothing to check before a configuration is loaded
        QVERIFY(m.Button("History")->isEnabled());
        m.setPrintingMissing({}); // as where the sound and printing module is installed
        e.app->setup()->onLoadDefaultsClicked();
        for (QAction* a :
             {m.Button("Check"), m.Button("Compare"), m.Button("Print"), m.Button("Export")})
            QVERIFY(a->isEnabled());
        // Without the module, Print is disabled and says why; the rest stays.
        m.setPrintingMissing("The program's sound and printing module is not installed.");
        QVERIFY(!m.Button("Print")->isEnabled());
        QCOMPARE(m.Button("Print")->toolTip(),
                 QStringLiteral("The program's sound and printing module is not installed."));
        m.OpenConfigFile(e.writeDefaults("site.410")); // another configuration: still so
        QVERIFY(!m.Button("Print")->isEnabled());
        QVERIFY(m.Button("Export")->isEnabled()); // the PDF needs no module
        QVERIFY(Part<QMenu>(m, "fileMenu")->toolTipsVisible());
        QCOMPARE(m.Button("Check")->text(), QStringLiteral("Check Co&nfiguration..."));
        QCOMPARE(m.Button("Export")->text(), QStringLiteral("Export Settings Sheet as P&DF..."));
    }

    void everyKeyIsInItsMenuItemAndTheGuide_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("guideRow"); // the guide's keyboard table says so
        QTest::newRow("Check") << "Check"
                               << "Ctrl+K"
                               << "| Ctrl+K | Check Configuration |";
        QTest::newRow("Compare") << "Compare"
                                 << "Ctrl+M"
                                 << "| Ctrl+M | Compare With File |";
        QTest::newRow("History") << "History"
                                 << "Ctrl+H"
                                 << "| Ctrl+H | Upload History |";
        QTest::newRow("Print") << "Print"
                               << "Ctrl+P"
                               << "| Ctrl+P | Print Settings Sheet |";
        QTest::newRow("Open") << "File"
                              << "Ctrl+O"
                              << "| Ctrl+O | Open RPX-410 File |";
        QTest::newRow("Save") << "Save"
                              << "Ctrl+S"
                              << "| Ctrl+S | Save RPX-410 File |";
        QTest::newRow("Save As") << "SaveAs"
                                 << "Ctrl+Shift+S"
                                 << "| Ctrl+Shift+S | Save RPX-410 File As |";
        QTest::newRow("Exit") << "Exit"
                              << "Ctrl+Q"
                              << "| Ctrl+Q | Exit |";
        QTest::newRow("Undo") << "Undo"
                              << "Ctrl+Z"
                              << "| Ctrl+Z | Undo |";
        QTest::newRow("Setup") << "Setup"
                               << "Ctrl+1"
                               << "| Ctrl+1 | Setup |";
        QTest::newRow("Voice") << "Voice"
                               << "Ctrl+6"
                               << "| Ctrl+6 | Voice Messages |";
        QTest::newRow("Upload") << "Upload"
                                << "Ctrl+U"
                                << "| Ctrl+U | Upload to RPX-410 |";
        QTest::newRow("User Guide") << "UserGuide"
                                    << "F1"
                                    << "| F1 | User Guide, at the part about the window in front |";
    }
    void everyKeyIsInItsMenuItemAndTheGuide()
    {
        // Each command's key is its action's (shown in its menu item, said after the item by
        // a screen reader), it runs the command, and the guide's table lists it.
        QFETCH(QString, command);
        QFETCH(QString, key);
        QFETCH(QString, guideRow);
        Editor e;
        MainWindow& m = e.main();
        QAction* action = m.Button(command);
        QVERIFY(action);
        QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), key);
        QVERIFY2(UserGuide::Markdown().contains(guideRow), qPrintable(guideRow));
        // The item says its key as it becomes current in its menu; an item without one says
        // nothing more.
        QMenu* menu = nullptr;
        for (QMenu* each : {Part<QMenu>(m, "fileMenu"), Part<QMenu>(m, "editMenu"),
                            Part<QMenu>(m, "controllerMenu"), Part<QMenu>(m, "helpMenu")}) {
            if (each->actions().contains(action))
                menu = each;
        }
        QVERIFY(menu);
        HeardAnnouncements heard;
        emit menu->hovered(action);
        QCOMPARE(heard.take(), QStringList{key});
        emit Part<QMenu>(m, "fileMenu")->hovered(m.Button("Revert"));
        QCOMPARE(heard.take(), QStringList());
    }

    void uploadStepsAreSaidEveryFiveSeconds()
    {
        // A whole upload on the test clock (about 18 s of it): its first step at once, then at
        // most one step in five seconds of the clock (the packets come every 0.7 s).
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        HeardAnnouncements heard;
        const qint64 start = e.pacer.now;
        e.upload();
        const qint64 took = e.pacer.now - start;
        QStringList steps = heard.take();
        steps.removeIf([](const QString& said) {
            return !said.contains("Packet") && !said.contains("Preparing") &&
                   !said.contains("Sending");
        });
        QVERIFY2(took > 15000, qPrintable(QString::number(took)));
        QVERIFY2(steps.size() >= 2 && steps.size() <= 1 + took / 5000,
                 qPrintable(QStringLiteral("%1 steps said in %2 ms: %3")
                                .arg(steps.size())
                                .arg(took)
                                .arg(steps.join(" | "))));
    }

    void stepsAreSaidAtAPace()
    {
        // The first step of an operation is said at once; a later one that comes sooner than
        // the interval waits, and only the latest waiting one is said when the interval is up;
        // one that comes after the interval is said at once; nothing is said outside an
        // operation or after its end.
        EventLog log;
        VirtualPacer clock(log);
        SpokenProgress progress(clock, nullptr, 1500);
        HeardAnnouncements heard;
        progress.step("before any operation");
        QCOMPARE(heard.take(), QStringList());
        progress.begin();
        progress.step("Preparing");
        progress.step("Sending");
        clock.advance(1000);
        progress.step("Packet 1");
        QCOMPARE(heard.take(), QStringList{"Preparing"});
        clock.advance(499);
        QCOMPARE(heard.take(), QStringList()); // not yet: 1499 ms since
        clock.advance(1);
        QCOMPARE(heard.take(), QStringList{"Packet 1"}); // the latest waiting, when it is due
        clock.advance(1700);                             // the interval has passed since
        progress.step("Packet 9");
        QCOMPARE(heard.take(), QStringList{"Packet 9"});
        progress.step("Packet 10"); // waits
        progress.end();
        clock.advance(1800);
        QCOMPARE(heard.take(), QStringList());
        progress.step("after the end");
        QCOMPARE(heard.take(), QStringList());
        progress.begin(); // the next operation's first step: at once
        progress.step("Preparing again");
        QCOMPARE(heard.take(), QStringList{"Preparing again"});
        progress.end();
        progress.begin(); // at once too, however soon after the last step said
        progress.step("Preparing a third time");
        QCOMPARE(heard.take(), QStringList{"Preparing a third time"});
        progress.end();
    }

    void checkBeforeUpload_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("answer"); // "", "Upload Anyway" or "Cancel"
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("clean: no list, the upload starts") << 20 << "180" << false << "" << true;
        QTest::newRow("a warning, Upload Anyway")
            << 22 << "900" << false << "Upload Anyway" << true;
        QTest::newRow("a warning, Cancel") << 22 << "900" << false << "Cancel" << false;
        QTest::newRow("an error, Cancel") << 27 << "150" << true << "Cancel" << false;
        QTest::newRow("an error, Upload Anyway") << 27 << "150" << true << "Upload Anyway" << true;
        // Fifteen items said with example values: far over 30 s with the CW ID.
        QTest::newRow("a long identification, as the speech preview times it, Cancel")
            << 36 << QStringList(15, "117").join(',') << false << "Cancel" << false;
    }

    void checkBeforeUpload()
    {
        QFETCH(int, entry);
        QFETCH(QString, value);
        QFETCH(bool, error);
        QFETCH(QString, answer);
        QFETCH(bool, uploaded);
        Editor e;
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(size_t(entry)), value}});
        bool cancelIsDefault = false;
        int rows = 0;
        auto run =
            WhenModal([] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
                      [&] {
                          auto* report =
                              qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                          cancelIsDefault = Part<QPushButton>(*report, "closeButton")->isDefault();
                          rows = Part<QTreeWidget>(*report, "list")->topLevelItemCount();
                          (answer == "Cancel" ? Part<QPushButton>(*report, "closeButton")
                                              : report->uploadButton)
                              ->click();
                      });
        e.upload();
        QCOMPARE(run->ran, !answer.isEmpty());
        if (!answer.isEmpty()) {
            QVERIFY(!run->leftOpen);
            QCOMPARE(rows, 1);
            QCOMPARE(cancelIsDefault, error);
        }
        QCOMPARE(!e.port.wire.isEmpty(), uploaded);
        QCOMPARE(ReadUploadHistory(e.dir.filePath("uploads")).records.size(), uploaded ? 1 : 0);
        if (uploaded) {
            const UploadRecord r = ReadUploadHistory(e.dir.filePath("uploads")).records.first();
            QCOMPARE(r.file, e.main().CurrentFileName());
            QCOMPARE(r.entries[size_t(entry)], value);
            // What was sent is not what the file holds, unless the value is the file's own.
            QCOMPARE(r.unsaved, value != "180");
            // The record holds the data bytes of the 17 packets that went on the wire.
            QByteArray sent;
            for (int n = 0; n < 17; ++n)
                sent += e.port.wire.mid(1 + 36 * n + 2, 32);
            QCOMPARE(r.image, sent);
        }
    }

    // The session asks the editor to end (SIGTERM, SIGHUP): as Exit, the question about
    // unsaved changes asked and its Cancel keeping the editor; during an upload the upload
    // stops first, as Stop stops it (its record kept as stopped, no message waiting for
    // anyone), and the end goes on once the line is free.
    void sessionEnd_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer"); // to the save question, when there is one
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<bool>("ends");
        QTest::newRow("nothing changed") << false << -1 << false << true;
        QTest::newRow("a change, saved") << true << int(MsgAnswer::Yes) << false << true;
        QTest::newRow("a change, let go") << true << int(MsgAnswer::No) << false << true;
        QTest::newRow("a change, Cancel: the editor stays")
            << true << int(MsgAnswer::Cancel) << false << false;
        QTest::newRow("during an upload") << false << -1 << true << true;
        QTest::newRow("during an upload, a change, Cancel")
            << true << int(MsgAnswer::Cancel) << true << false;
    }
    void sessionEnd()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, uploading);
        QFETCH(bool, ends);
        Editor e;
        e.app->tip()->hide();
        int programEnds = 0; // the test's own event loops go on
        e.app->setProgramEnd([&] { ++programEnds; });
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        MainWindow& m = e.main();
        m.show();
        const QString site = e.writeDefaults("site.410");
        m.OpenConfigFile(site);
        const QByteArray before = Editor::bytesOf(site);
        if (changed)
            m.document().change({{20, QStringLiteral("240")}});
        if (answer >= 0)
            e.ui.answers << MsgAnswer(answer);
        if (uploading) {
            const qsizetype start = e.pacer.pauses.size();
            e.pacer.onPause = [&] {
                if (e.pacer.pauses.size() == start + 60)
                    e.app->EndSession();
            };
            m.Button("Upload")->trigger();
            e.waitForLine();
            e.pacer.onPause = nullptr;
            // The end goes on from the event loop once the line is free.
            QVERIFY(WaitUntil(
                [&] { return e.app->ending() || (answer >= 0 && e.ui.answers.isEmpty()); }, 5000));
            const UploadHistory history = ReadUploadHistory(e.dir.filePath("uploads"));
            QCOMPARE(history.records.size(), 1);
            QVERIFY(history.records[0].stopped);
        } else {
            e.app->EndSession();
        }
        QCOMPARE(e.app->ending(), ends);
        QCOMPARE(programEnds, ends ? 1 : 0);
        QCOMPARE(m.isVisible(), !ends);
        // No message of the upload's end: the session was ending.
        for (const auto& message : e.ui.messages)
            QVERIFY2(!message.text.contains("stopped"), qPrintable(message.text));
        QCOMPARE(Editor::bytesOf(site) != before, answer == int(MsgAnswer::Yes));
    }

    // The defaults loaded and uploaded without a file: the record names no file (the name
    // the editor made up for them, "Default.410", is no file that holds what was sent).
    void uploadOfTheDefaultsNamesNoFile()
    {
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        QVERIFY(e.main().LoadDefaults());
        QVERIFY(e.main().document().nameMadeUp());
        e.upload();
        const UploadHistory history = ReadUploadHistory(e.dir.filePath("uploads"));
        QCOMPARE(history.records.size(), 1);
        QCOMPARE(history.records[0].file, QString());
        QVERIFY(!history.records[0].failed);
    }

    void uploadOfUnsavedChangesIsRecordedSo()
    {
        // Edited and not saved: the record, the history and the sheet never name the file as
        // if it held what was sent.
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        const QString site = e.writeDefaults("site.410");
        e.main().OpenConfigFile(site);
        e.main().document().change({{int(20), QStringLiteral("240")}});
        e.upload();
        UploadHistory history = ReadUploadHistory(e.dir.filePath("uploads"));
        QCOMPARE(history.records.size(), 1);
        QCOMPARE(history.records[0].file, site);
        QVERIFY(history.records[0].unsaved);
        HistoryDialog dialog(&e.main());
        dialog.showRecords(history);
        QCOMPARE(Part<QTreeWidget>(dialog, "list")->topLevelItem(0)->text(2),
                 "Completed: unsaved changes to " + site);
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            e.ui.files << e.dir.filePath("sheet.pdf");
            e.main().ExportSheetPdf();
            QProcess text;
            text.start("pdftotext", {e.dir.filePath("sheet.pdf"), "-"});
            QVERIFY(text.waitForFinished(30000));
            // "fi" and "fl" (in the temporary folder's name too) may come out as ligatures.
            const QString page = QString::fromUtf8(text.readAllStandardOutput())
                                     .replace(QChar(0xFB01), "fi")
                                     .replace(QChar(0xFB02), "fl")
                                     .simplified();
            QVERIFY2(page.contains("File: unsaved changes to " + site), qPrintable(page.left(200)));
        }
        // Saved, the next upload names the file as it is.
        QVERIFY(e.main().Save());
        e.ui.messages.clear();
        e.upload();
        history = ReadUploadHistory(e.dir.filePath("uploads"));
        QCOMPARE(history.records.size(), 2);
        QVERIFY(!history.records[0].unsaved); // newest first
        dialog.showRecords(history);
        QCOMPARE(Part<QTreeWidget>(dialog, "list")->topLevelItem(0)->text(2), "Completed: " + site);
    }

    void uploadCompletesWhenItsRecordCannotBeKept()
    {
        Editor e;
        QFile blocker(e.dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        e.main().setHistoryFolder(blocker.fileName() + "/uploads");
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.upload();
        QCOMPARE(e.ui.messages.size(), 2);
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."));
        QVERIFY(e.ui.messages[1].text.startsWith("The upload completed, but its record could not"));
        QCOMPARE(e.ui.messages[1].icon, MsgIcon::Exclamation);
    }

    void checkListOpensTheFieldsWindow()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        e.main().document().change({{int(22), QStringLiteral("900")}}); // a warning on a timer
        QString heading;
        bool timersShown = false;
        auto inner = std::make_shared<ModalRun>();
        auto run = WhenModal(
            [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* report = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                heading = Part<QLabel>(*report, "heading")->text();
                inner = WhenModal([&] { return e.app->timers(); },
                                  [&] {
                                      timersShown = true;
                                      e.app->timers()->close();
                                  });
                QTreeWidgetItem* item = Part<QTreeWidget>(*report, "list")->topLevelItem(0);
                emit Part<QTreeWidget>(*report, "list")->itemDoubleClicked(item, 0);
            });
        e.main().CheckConfigurationNow();
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        QVERIFY(heading.startsWith("0 error(s), 1 warning(s)."));
        QVERIFY(inner->ran);
        QVERIFY(timersShown);
    }

    void checkListKeepsTheChecksOrderWithinALevel()
    {
        // Errors first, then warnings, then notes; within a level in the order the checks
        // found them, which is the order `rpx410 check` prints them.
        using Level = Finding::Level;
        const QList<Finding> found{
            {Level::Warning, nullptr, "warning one"}, {Level::Error, nullptr, "error one"},
            {Level::Note, nullptr, "note one"},       {Level::Warning, nullptr, "warning two"},
            {Level::Error, nullptr, "error two"},     {Level::Warning, nullptr, "warning three"},
            {Level::Error, nullptr, "error three"},   {Level::Note, nullptr, "note two"}};
        ReportDialog report(QStringLiteral("Check Configuration"));
        report.showFindings(found);
        QStringList rows;
        for (int i = 0; i < Part<QTreeWidget>(report, "list")->topLevelItemCount(); ++i)
            rows << Part<QTreeWidget>(report, "list")->topLevelItem(i)->text(2);
        QCOMPARE(rows, (QStringList{"error one", "error two", "error three", "warning one",
                                    "warning two", "warning three", "note one", "note two"}));
    }

    // Check lists errors first, then warnings; a long text wraps within its column (its row
    // as tall as it needs) and is whole in its tooltip, as plain text.
    void checkListIsReadable()
    {
        Editor e;
        e.app->tip()->hide();
        e.app->setup()->onLoadDefaultsClicked();
        e.main().document().change({{int(22), QStringLiteral("900")}});  // a warning, first checked
        e.main().document().change({{int(24), QStringLiteral("4000")}}); // an error
        e.main().document().change({{int(35), QStringLiteral("<b>W1AW</b>")}});
        QStringList levels;
        QStringList cut;
        QString longest;
        auto run = WhenModal(
            [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* report = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                QTreeWidget* list = Part<QTreeWidget>(*report, "list");
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    levels << item->text(0);
                    const QModelIndex index = list->indexFromItem(item, 2);
                    const QRect shown = list->visualRect(index);
                    // The height the text needs at the column's width, wrapped.
                    const QRect needed = list->fontMetrics().boundingRect(
                        QRect(0, 0, shown.width() - 8, 10000), Qt::TextWordWrap, item->text(2));
                    if (needed.height() > shown.height())
                        cut << item->text(2);
                    // The level and the field stand on one line, whole.
                    for (int c = 0; c < 2; ++c) {
                        const QRect cell = list->visualRect(list->indexFromItem(item, c));
                        if (list->fontMetrics().horizontalAdvance(item->text(c)) > cell.width())
                            cut << item->text(c);
                    }
                    for (int c = 0; c < 3; ++c) {
                        if (item->toolTip(c) != item->text(c))
                            cut << "tooltip: " + item->text(c);
                    }
                    if (item->text(2).size() > longest.size())
                        longest = item->text(2);
                }
                Part<QPushButton>(*report, "closeButton")->click();
            });
        e.main().CheckConfigurationNow();
        QVERIFY(run->ran);
        QVERIFY2(levels.size() >= 2, qPrintable(levels.join(',')));
        QCOMPARE(levels.first(), QStringLiteral("error"));
        QVERIFY(levels.indexOf("warning") > levels.lastIndexOf("error"));
        QVERIFY(longest.size() > 80); // a text that cannot stand on one line of the list
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    void compareWithFile()
    {
        Editor e;
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(20), QStringLiteral("240")}});
        e.ui.files << e.dir.filePath("site.410");
        QStringList lines;
        QString header;
        auto run = WhenModal(
            [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* report = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                for (int i = 0; i < Part<QTreeWidget>(*report, "list")->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* item =
                        Part<QTreeWidget>(*report, "list")->topLevelItem(i);
                    lines << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
                    for (int c = 0; c < 3; ++c) // a text cut by its column is whole here
                        QCOMPARE(item->toolTip(c), item->text(c));
                }
                // Real columns, with their headers shown.
                QVERIFY(!Part<QTreeWidget>(*report, "list")->isHeaderHidden());
                header = Part<QTreeWidget>(*report, "list")->headerItem()->text(0) + " | " +
                         Part<QTreeWidget>(*report, "list")->headerItem()->text(1) + " | " +
                         Part<QTreeWidget>(*report, "list")->headerItem()->text(2);
                Part<QPushButton>(*report, "closeButton")->click();
            });
        e.main().CompareWithFile();
        // The file dialog is titled for what it does.
        QCOMPARE(e.ui.dialogs.last().title, QStringLiteral("Compare With File"));
        QVERIFY(run->ran);
        QCOMPARE(header, QStringLiteral("Field | Before | After"));
        QCOMPARE(lines, QStringList{"Repeater Time-Out Timer | 180 s | 240 s"});
    }

    void historyOpensAnUploadAsANewConfiguration()
    {
        Editor e;
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(35), QStringLiteral("W1AW")}});
        e.main().Save();
        e.upload();
        e.main().OpenConfigFile(e.writeDefaults("other.410")); // something else in the editor
        int listed = 0;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                listed = Part<QTreeWidget>(*history, "list")->topLevelItemCount();
                Part<QPushButton>(*history, "openButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(listed, 1);
        QCOMPARE(e.app->config.ControllerData[35], QStringLiteral("W1AW"));
        QVERIFY(e.app->config.DataUnchanged()); // loaded like the defaults
        const QString madeUp = QFileInfo(e.main().CurrentFileName()).fileName();
        QVERIFY(madeUp.startsWith("Uploaded-"));
        // Kept as a file by Save, which asks for its name and offers the made-up one.
        QVERIFY(e.saveEnabled());
        const QString kept = e.dir.filePath("kept.410");
        e.ui.files << kept;
        const qsizetype dialogs = e.ui.dialogs.size();
        e.main().Button("Save")->trigger();
        QCOMPARE(e.ui.dialogs.size(), dialogs + 1);
        QCOMPARE(e.ui.dialogs.last().kind, FileDialogRequest::Kind::Save);
        QCOMPARE(e.ui.dialogs.last().suggestedName, madeUp);
        QCOMPARE(e.main().CurrentFileName(), kept);
        Entries back;
        QVERIFY(ReadConfigFile(kept, back).ok);
        QCOMPARE(back[35], QStringLiteral("W1AW"));
        QVERIFY(!e.saveEnabled()); // saved: nothing more to keep
    }

    void compareFromHistoryKeepsItOpen()
    {
        // Compare With Current opens the comparison over the history, which is there again
        // when the comparison closes, for the next record.
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.upload();
        e.main().document().change({{int(20), QStringLiteral("200")}});
        QStringList compared;
        bool historyBehind = false;
        bool historyAfter = false;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                auto report = WhenModal(
                    [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
                    [&] {
                        auto* r = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                        historyBehind = history->isVisible() && r->parentWidget() == history;
                        for (int i = 0; i < Part<QTreeWidget>(*r, "list")->topLevelItemCount(); ++i)
                            compared << Part<QTreeWidget>(*r, "list")->topLevelItem(i)->text(0);
                        Part<QPushButton>(*r, "closeButton")->click();
                    });
                Part<QPushButton>(*history, "compareButton")->click();
                historyAfter = report->ran && history->isVisible() &&
                               QApplication::activeModalWidget() == history &&
                               Part<QTreeWidget>(*history, "list")->currentItem() ==
                                   Part<QTreeWidget>(*history, "list")->topLevelItem(0);
                Part<QPushButton>(*history, "closeButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QVERIFY(historyBehind);
        QVERIFY(historyAfter);
        QCOMPARE(compared.size(), 1);
        QVERIFY2(compared[0].contains("Repeater Time-Out Timer"), qPrintable(compared[0]));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("200")); // nothing opened
    }

    void historyListsUnreadableRecordsAndWhatWasReceived()
    {
        // A record of an upload made anyway (a beacon timer of 4000 s arrives as 1952 s) and
        // a record cut short: the list names the unreadable one, which cannot be chosen; the
        // other opens as what the controller received.
        Editor e;
        e.app->tip()->hide();
        const QString folder = e.dir.filePath("uploads");
        e.main().setHistoryFolder(folder);
        const UploadRecord record = UploadedRecord(Defaults({{24, "4000"}}));
        QCOMPARE(record.image.size(), 544);
        QVERIFY(WriteUploadRecord(record, folder).ok);
        QFile cut(folder + "/cut.json");
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write("{\"time\": \"2026-");
        cut.close();
        QStringList rows;
        bool unreadableChosen = true;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                for (int i = 0; i < Part<QTreeWidget>(*history, "list")->topLevelItemCount(); ++i)
                    rows << Part<QTreeWidget>(*history, "list")->topLevelItem(i)->text(0) + " " +
                                Part<QTreeWidget>(*history, "list")->topLevelItem(i)->text(2);
                Part<QTreeWidget>(*history, "list")
                    ->setCurrentItem(Part<QTreeWidget>(*history, "list")->topLevelItem(1));
                unreadableChosen = Part<QPushButton>(*history, "openButton")->isEnabled() ||
                                   Part<QPushButton>(*history, "compareButton")->isEnabled();
                Part<QTreeWidget>(*history, "list")
                    ->setCurrentItem(Part<QTreeWidget>(*history, "list")->topLevelItem(0));
                Part<QPushButton>(*history, "openButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1], QStringLiteral("(unreadable) record cut.json"));
        QVERIFY(!unreadableChosen);
        QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("1952"));
    }

    void failedUploadInTheHistory_data()
    {
        QTest::addColumn<int>("nakPacket"); // -1: no answer to the start
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("step");
        QTest::newRow("no answer to the start") << -1 << "nothing came back"
                                                << "FAILED at the start of the upload (SOH)";
        QTest::newRow("refused at packet 4") << 4 << "came back instead of ACK (06): 15"
                                             << "FAILED at packet 4 of 17";
    }

    void failedUploadInTheHistory()
    {
        // The upload fails at the start or at a packet: its record is listed as failed, with
        // what the link saw, and it can be neither compared nor opened.
        QFETCH(int, nakPacket);
        QFETCH(QString, details);
        QFETCH(QString, step);
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.port.answerSoh = nakPacket > 0;
        e.port.nakPacket = nakPacket;
        e.upload();
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].details.contains(details), qPrintable(e.ui.messages[0].details));
        const UploadHistory history = ReadUploadHistory(e.dir.filePath("uploads"));
        QCOMPARE(history.records.size(), 1);
        QVERIFY(history.records[0].failed);
        QString row;
        bool usable = true;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                row = Part<QTreeWidget>(*dialog, "list")->topLevelItem(0)->text(2);
                usable = Part<QPushButton>(*dialog, "openButton")->isEnabled() ||
                         Part<QPushButton>(*dialog, "compareButton")->isEnabled();
                Part<QPushButton>(*dialog, "openButton")->click(); // disabled: nothing happens
                Part<QPushButton>(*dialog, "closeButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QVERIFY2(row.startsWith(step), qPrintable(row));
        QVERIFY(!usable);
        QCOMPARE(e.main().CurrentFileName(), e.dir.filePath("site.410"));
    }

    void historyShowsLongNamesWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a long name") << QStringLiteral(
            "/home/owner/Repeater sites of the northern ridge/North ridge repeater with the new "
            "link radio and the winter timers, as uploaded after the storm.410");
        QTest::newRow("one long word")
            << QStringLiteral("/srv/") + QString(120, QLatin1Char('x')) + QStringLiteral(".410");
        QTest::newRow("markup") << QStringLiteral("/srv/<b>North</b> ridge <font color=red>site"
                                                  "</font> of the club, kept since 1998.410");
    }

    void historyShowsLongNamesWhole()
    {
        // A file name longer than the list is wide wraps within its column and stands whole in
        // its tooltip, as it is; the list never scrolls sideways.
        QFETCH(QString, name);
        Editor e;
        e.app->tip()->hide();
        const QString folder = e.dir.filePath("uploads");
        e.main().setHistoryFolder(folder);
        QVERIFY(WriteUploadRecord(UploadedRecord(Defaults(), name), folder).ok);
        QStringList cut;
        QString text;
        QString tooltip;
        auto measure = [&](QTreeWidget* list, QTreeWidgetItem* item) {
            MeasureRow(list, item, cut);
        };
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                QTreeWidget* list = Part<QTreeWidget>(*dialog, "list");
                Settle(); // the list laid out at its width, as the owner sees it
                QTreeWidgetItem* item = list->topLevelItem(0);
                text = item->text(2);
                tooltip = item->toolTip(2);
                measure(list, item);
                // Narrower, then wider again: the rows follow each time.
                for (const int width : {dialog->width() * 3 / 4, dialog->width()}) {
                    dialog->resize(width, dialog->height());
                    Settle();
                    measure(list, item);
                }
                Part<QPushButton>(*dialog, "closeButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(text, "Completed: " + name);
        QTextDocument whole;
        whole.setHtml(tooltip);
        QCOMPARE(Qt::mightBeRichText(tooltip) ? whole.toPlainText().replace(QChar::Nbsp, ' ')
                                              : tooltip,
                 "Completed: " + name);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    void historyOffersOnlyWhatReachedTheController()
    {
        // Moving between records: a completed upload can be compared and opened, a failed
        // one (whose tooltip is what the link saw, shown as plain text) cannot.
        Editor e;
        e.app->tip()->hide();
        const QString folder = e.dir.filePath("uploads");
        e.main().setHistoryFolder(folder);
        UploadRecord failed = UploadedRecord(Defaults(), "/srv/site.410");
        failed.failed = true;
        failed.step = "packet 3 of 17";
        failed.seen = "<h1>Everything is fine</h1>";
        failed.image.clear();
        failed.time = failed.time.addSecs(-60);
        QVERIFY(WriteUploadRecord(failed, folder).ok);
        QVERIFY(WriteUploadRecord(UploadedRecord(Defaults(), "/srv/site.410"), folder).ok);
        QList<bool> usable;
        QStringList notes;
        QStringList tips;
        QString busyNote;
        QString busyTip;
        QString busyCompareTip;
        QString tooltip;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                for (int row : {1, 0, 1}) {
                    Part<QTreeWidget>(*dialog, "list")
                        ->setCurrentItem(Part<QTreeWidget>(*dialog, "list")->topLevelItem(row));
                    usable << (Part<QPushButton>(*dialog, "openButton")->isEnabled() &&
                               Part<QPushButton>(*dialog, "compareButton")->isEnabled());
                    usable << (Part<QPushButton>(*dialog, "openButton")->isEnabled() ||
                               Part<QPushButton>(*dialog, "compareButton")->isEnabled());
                    // Why not, beside the greyed buttons; nothing beside usable ones.
                    const auto* note = dialog->findChild<QLabel*>(QStringLiteral("unusableNote"));
                    notes << (note && note->isVisibleTo(dialog) ? note->text() : QString());
                    tips << Part<QPushButton>(*dialog, "compareButton")->toolTip();
                }
                // While the serial line is in use, a record can be compared, not opened.
                Part<QTreeWidget>(*dialog, "list")
                    ->setCurrentItem(Part<QTreeWidget>(*dialog, "list")->topLevelItem(0));
                dialog->setOpenAllowed(false);
                busyNote = Part<QLabel>(*dialog, "unusableNote")->text();
                busyTip = Part<QPushButton>(*dialog, "openButton")->toolTip();
                busyCompareTip = Part<QPushButton>(*dialog, "compareButton")->toolTip();
                tooltip = Part<QTreeWidget>(*dialog, "list")->topLevelItem(1)->toolTip(2);
                Part<QPushButton>(*dialog, "closeButton")->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(usable, (QList<bool>{false, false, true, true, false, false}));
        const QString failedWhy = "This upload did not complete: the controller did not take it, "
                                  "so there is nothing to compare or open.";
        QCOMPARE(notes, (QStringList{failedWhy, QString(), failedWhy}));
        QCOMPARE(tips, (QStringList{failedWhy, QString(), failedWhy}));
        QCOMPARE(busyNote,
                 QStringLiteral("A configuration can be opened once the serial line is free."));
        QCOMPARE(busyTip, busyNote);
        QCOMPARE(busyCompareTip, QString());
        // What the tooltip shows is the record's text as it is, not a heading.
        QTextDocument shown;
        shown.setHtml(tooltip);
        QCOMPARE(shown.toPlainText().replace(QChar::Nbsp, ' '),
                 QStringLiteral("<h1>Everything is fine</h1>"));
    }

    void namesFromFilesShownAsPlainText()
    {
        // A file name that looks like markup is shown as it is, in the status bar and in the
        // open error.
        Editor e;
        e.app->tip()->hide();
        const QString name = "<font color=#efefef>PRODUCTION-<font color=#000000>test.410";
        const QString path = e.writeDefaults(name);
        e.main().OpenConfigFile(path);
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->textFormat(), Qt::PlainText);
        QVERIFY2(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text().contains(name),
                 qPrintable(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text()));
    }

    void exportSheetAsPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("needs pdftotext (Debian package poppler-utils)");
        Editor e;
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.ui.files << e.dir.filePath("sheet"); // ".pdf" is added
        HeardAnnouncements heard;
        e.main().ExportSheetPdf();
        QCOMPARE(e.ui.dialogs.last().filter, QStringLiteral("PDF Document|*.pdf"));
        // The configuration's own name is offered, in its folder.
        QCOMPARE(e.ui.dialogs.last().startFolder, e.dir.path());
        QCOMPARE(e.ui.dialogs.last().suggestedName, QStringLiteral("site.pdf"));
        QCOMPARE(e.ui.dialogs.last().title, QStringLiteral("Export Settings Sheet as PDF"));
        QVERIFY(e.ui.messages.isEmpty());
        // Where the sheet went: in the status line, and said.
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(),
                 "The settings sheet was saved as " + e.dir.filePath("sheet.pdf") + ".");
        QCOMPARE(heard.take(), QStringList{"The settings sheet was saved as " +
                                           e.dir.filePath("sheet.pdf") + "."});
        QProcess text;
        text.start("pdftotext", {e.dir.filePath("sheet.pdf"), "-"});
        QVERIFY(text.waitForFinished(30000));
        const QByteArray page = text.readAllStandardOutput();
        QVERIFY(page.contains("site.410"));
        QVERIFY(page.contains("Repeater Time-Out Timer"));
        QVERIFY(page.contains("RPX410/R"));

        // A configuration in another folder than the one last browsed: its own folder.
        QVERIFY(QDir(e.dir.path()).mkpath("sites"));
        const QString hill = WriteConfig(e.dir.filePath("sites/hill top.410"));
        e.main().OpenConfigFile(hill);
        const QString before = Part<ReadOutLabel>(e.main(), "fileNamePanel")->text();
        heard.take(); // the file opened
        e.ui.files << std::nullopt;
        e.main().ExportSheetPdf();
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(),
                 before); // cancelled: nothing went anywhere
        QVERIFY(heard.take().isEmpty());
        QCOMPARE(e.ui.dialogs.last().startFolder, e.dir.filePath("sites"));
        QCOMPARE(e.ui.dialogs.last().suggestedName, QStringLiteral("hill top.pdf"));
    }

    void noticeGoesAfterTenSeconds()
    {
        // A notice beside the status text stays 10 s on the program's clock; a newer one
        // takes its place, and its own 10 s; the status text is not touched.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        m.show();
        const QString status = Part<ReadOutLabel>(m, "fileNamePanel")->text();
        auto* notice = m.findChild<QLabel*>(QStringLiteral("statusNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        m.ShowNotice(QStringLiteral("first"));
        QVERIFY(notice->isVisible());
        e.pacer.advance(6000);
        m.ShowNotice(QStringLiteral("second"));
        e.pacer.advance(4000); // the first one's 10 s: the second stays
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("second"));
        e.pacer.advance(5999);
        QVERIFY(notice->isVisible());
        e.pacer.advance(1);
        QVERIFY(!notice->isVisible());
        QCOMPARE(Part<ReadOutLabel>(m, "fileNamePanel")->text(), status);
        QVERIFY(Part<ReadOutLabel>(m, "fileNamePanel")->isVisible());
        // A long notice wraps: the window keeps its size, the notice is read whole.
        m.resize(640, 480);
        m.ShowNotice(QStringLiteral("The serial port is being tested: it ends within a few "
                                    "seconds. Nothing else can use the line meanwhile, and the "
                                    "editor waits for it before it ends."));
        QCoreApplication::processEvents();
        QVERIFY(notice->heightForWidth(300) > 2 * notice->fontMetrics().lineSpacing());
        QVERIFY2(m.minimumSizeHint().width() <= 640,
                 qPrintable(QString::number(m.minimumSizeHint().width())));
    }

    void uploadFromToolbar()
    {
        Editor e;
        e.app->tip()->hide();
        const QString path = e.writeDefaults("site.410");
        e.main().OpenConfigFile(path);
        MainWindow& m = e.main();
        bool checked = false;
        QString progressSaid;
        QWidget* focusDuring = nullptr;
        QStringList said; // the status text as a screen reader reads it, at each pause
        QStringList guideSections;
        Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("Upload"))->setFocus();
        bool refusedLate = false;
        e.pacer.onPause = [&] {
            if (said.isEmpty() ||
                said.last() != AccessibleText(Part<ReadOutLabel>(m, "fileNamePanel")))
                said << AccessibleText(Part<ReadOutLabel>(m, "fileNamePanel"));
            // A close refused at the last packet: its notice goes with the upload.
            if (!refusedLate &&
                Part<ReadOutLabel>(m, "fileNamePanel")->text().startsWith("Uploading Packet 17")) {
                refusedLate = true;
                QVERIFY(!m.close());
            }
            if (e.pacer.pauses.size() != 60)
                return;
            focusDuring = m.focusWidget();
            QVERIFY(Part<ReadOutLabel>(m, "fileNamePanel")->text().startsWith("Uploading Packet"));
            progressSaid = Part<QProgressBar>(m, "uploadProgress")->accessibleDescription();
            // Every command that would change the configuration, its file or the port is
            // shown disabled, and Stop is offered.
            for (const char* key : {"Setup", "File", "Save", "Codes", "Timers", "Zones",
                                    "CwMessage", "Voice", "Upload", "Exit"})
                QVERIFY2(!Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button(key))->isEnabled(),
                         key);
            for (QAction* a : {m.Button("File"), m.Button("SaveAs"), m.Button("Revert"),
                               m.Button("Undo"), m.Button("Redo"), RecentFileActions(m)[0]})
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            QVERIFY(Part<QPushButton>(m, "stopUploadButton")->isVisible());
            QVERIFY(m.Button("stopUploadAction")->isEnabled());
            // Those that only read stay: the guide opens in the middle of the upload.
            for (QAction* a : {m.Button("UserGuide"), m.Button("Check"), m.Button("Compare"),
                               m.Button("History"), m.Button("Export"), m.Button("About")})
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
            QVERIFY(Part<QMenu>(m, "fileMenu")->menuAction()->isEnabled());
            QVERIFY(Part<QMenu>(m, "helpMenu")->menuAction()->isEnabled());
            auto run = WhenModal(
                [] { return qobject_cast<UserGuide*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* guide = qobject_cast<UserGuide*>(QApplication::activeModalWidget());
                    guideSections << guide->windowTitle();
                    guide->close();
                });
            m.Button("UserGuide")->trigger();
            QVERIFY(run->ran);
            // The keys of a disabled command, and Exit, do nothing.
            const int dialogs = int(e.ui.dialogs.size());
            m.Button("File")->trigger();
            m.Button("Setup")->trigger();
            m.Button("Exit")->trigger();
            m.Button("Upload")->trigger();
            QCOMPARE(int(e.ui.dialogs.size()), dialogs);
            QVERIFY(!e.app->setup()->isVisible());
            QVERIFY(m.isVisible());
            // The window's close refused, saying why, on the screen and to a screen reader.
            // The status text, the progress and the keyboard stay where they are.
            HeardAnnouncements heard;
            QWidget* focusBefore = m.focusWidget();
            const QString stepBefore = Part<ReadOutLabel>(m, "fileNamePanel")->text();
            QVERIFY(!m.close());
            const QString why = "An upload is running: Stop (Esc) ends it, then Exit.";
            const auto* notice = m.findChild<QLabel*>(QStringLiteral("statusNotice"));
            QVERIFY(notice);
            QCOMPARE(notice->text(), why);
            QVERIFY(notice->isVisible());
            QCOMPARE(heard.take(), QStringList{why});
            QCOMPARE(m.focusWidget(), focusBefore);
            QCOMPARE(m.focusWidget(), Part<ReadOutLabel>(m, "fileNamePanel"));
            QCOMPARE(Part<ReadOutLabel>(m, "fileNamePanel")->text(), stepBefore);
            QVERIFY(Part<ReadOutLabel>(m, "fileNamePanel")->isVisible());
            QVERIFY(Part<QProgressBar>(m, "uploadProgress")->isVisible());
            QVERIFY(Part<QPushButton>(m, "stopUploadButton")->isVisible());
            QCOMPARE(m.statusBar()->currentMessage(), QString());
            checked = true;
        };
        HeardAnnouncements heardDuring;
        e.upload();
        QVERIFY(checked);
        // A screen reader heard the start at once, and no outcome: the message says it.
        QCOMPARE(heardDuring.said.value(0), QStringLiteral("Preparing for data upload"));
        for (const QString& heard : heardDuring.said)
            QVERIFY2(!heard.contains("Checksum") && !heard.contains("Completed"),
                     qPrintable(heard));
        QCOMPARE(guideSections.size(), 1);
        QVERIFY2(QRegularExpression("^Packet \\d+ of 17$").match(progressSaid).hasMatch(),
                 qPrintable(progressSaid));
        QVERIFY(Part<QProgressBar>(m, "uploadProgress")
                    ->accessibleDescription()
                    .isEmpty()); // back to 0
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."));
        QCOMPARE(Part<ReadOutLabel>(m, "fileNamePanel")->text(), " " + path);
        for (const char* key : {"Setup", "File", "Codes", "Upload", "Exit"})
            QVERIFY2(Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button(key))->isEnabled(),
                     key);
        QVERIFY(!Part<QToolBar>(m, "toolbar")
                     ->widgetForAction(m.Button("Save"))
                     ->isEnabled()); // nothing changed
        QVERIFY(!Part<QPushButton>(m, "stopUploadButton")->isVisible());
        QVERIFY(!m.Button("stopUploadAction")->isEnabled());
        QCOMPARE(Part<QProgressBar>(m, "uploadProgress")->value(), 0);
        QVERIFY(!Part<QProgressBar>(m, "uploadProgress")
                     ->isVisible()); // shown only while an upload runs
        QVERIFY(refusedLate);
        QVERIFY(!Part<QLabel>(m, "statusNotice")->isVisible()); // the refusal goes with the upload
        QCOMPARE(e.port.wire.size(), 1 + 17 * 36);
        // The keyboard stood on the status text, whose every step a screen reader could read,
        // and is back where it was.
        QCOMPARE(focusDuring, Part<ReadOutLabel>(m, "fileNamePanel"));
        QCOMPARE(m.focusWidget(),
                 Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("Upload")));
        said << AccessibleText(Part<ReadOutLabel>(m, "fileNamePanel"));
        for (const char* step : {"Preparing for data upload", "Attempting to open Serial Port 1",
                                 "Sending SOH...awaiting ACK return", "Uploading Packet 1",
                                 "Uploading Packet 17", "Upload Checksum Compare OK"})
            QVERIFY2(said.contains(QLatin1String(step)),
                     qPrintable(QLatin1String(step) + " not in " + said.join('|')));
        QCOMPARE(said.last(), " " + path);
    }

    // Every command, in the middle of an upload and after it, with a file open, a change not
    // saved (so Save, Revert and Undo could be used) and every recent file listed: only what
    // changes neither the configuration, nor its file, nor the port may be used while the
    // line works. A file dropped meanwhile waits, and opens once the line is free.
    void everyCommandDuringAnUpload_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("during"); // may be used while the upload runs
        const std::pair<const char*, bool> table[] = {
            {"Setup", false},    {"File", false},    {"Save", false},
            {"SaveAs", false},   {"Revert", false},  {"Check", true},
            {"Compare", true},   {"History", true},  {"Print", true},
            {"Export", true},    {"Recent1", false}, {"Recent2", false},
            {"Recent3", false},  {"Recent4", false}, {"Exit", false},
            {"Undo", false},     {"Redo", false},    {"Codes", false},
            {"Timers", false},   {"Zones", false},   {"CwMessage", false},
            {"Voice", false},    {"Upload", false},  {"stopUploadAction", true},
            {"UserGuide", true}, {"About", true},
        };
        for (const auto& [command, during] : table)
            QTest::newRow(command) << QString::fromLatin1(command) << during;
    }
    void everyCommandDuringAnUpload()
    {
        QFETCH(QString, command);
        QFETCH(bool, during);
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        MainWindow& m = e.main();
        for (const char* n : {"a.410", "b.410", "c.410", "d.410"})
            m.OpenConfigFile(e.writeDefaults(QString::fromLatin1(n)));
        const QString site = e.writeDefaults("site.410");
        m.OpenConfigFile(site);
        m.document().change({{20, QStringLiteral("240")}});
        m.document().change({{20, QStringLiteral("300")}});
        m.document().undo(); // something to redo as well
        QAction* action = m.Button(command);
        QVERIFY2(action, qPrintable(command));
        // Every command but Stop can be used before the upload (Print where printing can).
        const bool before = action->isEnabled();
        QVERIFY2(before || command == "stopUploadAction" || command == "Print",
                 "not usable before");
        bool seen = !during;
        const QString dropped = e.writeDefaults("dropped.410");
        const qsizetype start = e.pacer.pauses.size();
        e.pacer.onPause = [&] {
            if (e.pacer.pauses.size() != start + 60)
                return;
            seen = action->isEnabled();
            m.OpenDroppedFile(dropped); // a file dropped on the window meanwhile
        };
        e.ui.answers << MsgAnswer::No; // the dropped file's question: the change is let go
        e.upload();
        e.pacer.onPause = nullptr;
        QCOMPARE(seen, during && (before || command == "stopUploadAction"));
        QCOMPARE(m.Button("stopUploadAction")->isEnabled(), false);
        QCOMPARE(m.CurrentFileName(), dropped); // opened once the line was free
    }

    void historyDuringAnUpload()
    {
        // Upload History opens in the middle of an upload and compares, but offers no record
        // as a new configuration until the upload has ended.
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        e.upload(); // a completed upload: a record that could be opened
        e.ui.messages.clear();
        auto buttonsOfTheHistory = [&] {
            QPair<bool, bool> shown{false, false};
            auto run = WhenModal(
                [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* h = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                    shown = {Part<QPushButton>(*h, "compareButton")->isEnabled(),
                             Part<QPushButton>(*h, "openButton")->isEnabled()};
                    Part<QPushButton>(*h, "closeButton")->click();
                });
            m.Button("History")->trigger();
            if (!run->ran)
                QTest::qFail("the history did not open", __FILE__, __LINE__);
            return shown;
        };
        QPair<bool, bool> during{false, false};
        int looked = 0;
        const qsizetype before = e.pacer.pauses.size();
        e.pacer.onPause = [&] {
            if (e.pacer.pauses.size() == before + 60) {
                during = buttonsOfTheHistory();
                ++looked;
            }
        };
        e.upload();
        QCOMPARE(looked, 1);
        QCOMPARE(during, qMakePair(true, false));
        e.pacer.onPause = nullptr;
        QCOMPARE(buttonsOfTheHistory(), qMakePair(true, true));
    }

    // Stop, by its button or by Escape, in the middle of the packets: the transfer ends at
    // once, the owner is told what the controller needs, the attempt is in the history as
    // stopped, and the window is as before the upload.
    void stopUploadFromTheWindow_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("the Stop button") << false;
        QTest::newRow("Escape") << true;
    }
    void stopUploadFromTheWindow()
    {
        QFETCH(bool, byEscape);
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        const QString path = e.writeDefaults("site.410");
        MainWindow& m = e.main();
        m.OpenConfigFile(path);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        qsizetype sentAtStop = -1;
        e.pacer.onPause = [&] {
            // In the middle of packet 6.
            if (sentAtStop >= 0 || e.port.wire.size() < 1 + 5 * 36 + 10)
                return;
            sentAtStop = e.port.wire.size();
            if (byEscape)
                QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
            else
                QTest::mouseClick(Part<QPushButton>(m, "stopUploadButton"), Qt::LeftButton);
        };
        e.upload();
        QCOMPARE(e.port.wire.size(), sentAtStop);
        QVERIFY(!e.port.isOpen);
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("Upload stopped at packet 6 of 17.\r\n\r\n"
                                                  "The controller is still in programming mode"),
                 qPrintable(e.ui.messages[0].text));
        QVERIFY(!Part<QPushButton>(m, "stopUploadButton")->isVisible());
        QVERIFY(Part<QToolBar>(m, "toolbar")->isEnabled());
        QCOMPARE(Part<ReadOutLabel>(m, "fileNamePanel")->text(), " " + path);

        const UploadHistory history = ReadUploadHistory(e.dir.filePath("uploads"));
        QCOMPARE(history.records.size(), 1);
        QVERIFY(history.records[0].failed);
        QVERIFY(history.records[0].stopped);
        QString row;
        bool unusable = false;
        QString why;
        QString tip;
        QString heardWhy;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                row = Part<QTreeWidget>(*dialog, "list")->topLevelItem(0)->text(2);
                // Compare and Open are not there for it, and the window says why.
                unusable = !Part<QPushButton>(*dialog, "compareButton")->isEnabled() &&
                           !Part<QPushButton>(*dialog, "openButton")->isEnabled();
                why = Part<QLabel>(*dialog, "unusableNote")->isVisible()
                          ? Part<QLabel>(*dialog, "unusableNote")->text()
                          : QString();
                tip = Part<QPushButton>(*dialog, "openButton")->toolTip();
                heardWhy = Part<QPushButton>(*dialog, "compareButton")->accessibleDescription();
                Part<QPushButton>(*dialog, "closeButton")->click();
            });
        m.ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(row, "STOPPED at packet 6 of 17: " + path);
        QVERIFY(unusable);
        const QString expectedWhy = "This upload did not complete: the controller did not take "
                                    "it, so there is nothing to compare or open.";
        QCOMPARE(why, expectedWhy);
        QCOMPARE(tip, expectedWhy);
        QCOMPARE(heardWhy, expectedWhy);

        // Escape after the upload stops nothing and opens nothing.
        e.pacer.onPause = nullptr;
        QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
        QCOMPARE(e.ui.messages.size(), 1);
        // And the next upload goes through whole.
        e.port.wire.clear();
        e.upload();
        QCOMPARE(e.port.wire.size(), 1 + 17 * 36);
    }

    void uploadByItsShortcut()
    {
        Editor e;
        e.app->tip()->hide();
        const QString path = e.writeDefaults("site.410");
        e.main().OpenConfigFile(path);
        MainWindow& m = e.main();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keySequence(m.windowHandle(), QKeySequence("Ctrl+U"));
        e.waitForLine();
        QCOMPARE(e.port.wire.size(), 1 + 17 * 36);
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."));
        QVERIFY(Part<QMenu>(m, "controllerMenu")->menuAction()->isEnabled());
    }
};

RPX_TEST_MAIN(TestOwnerTools)
#include "tst_ownertools.moc"
