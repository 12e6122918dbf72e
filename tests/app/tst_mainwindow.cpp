// The main window offscreen: start-up, the toolbar and the window table, the file flows
// (open, save, save as, revert, recent files, drops), the exit flow and the menus.
#include "support/editor.h"
#include "support/parts.h"

using namespace rpx;
using namespace rpx::test;

// Drives the real main window of an Editor through its actions, menu items, key presses and sent
// events, then compares what the fake services recorded, the configuration in memory and the files
// on disk. Answers to questions (e.ui.answers) and names for file dialogs (e.ui.files) are queued
// before the step that uses them, because that step runs through to its end before the test goes
// on. Slots ending in _data supply the rows of the test of the same name, and each row starts with
// new objects. Entries go by index: 20 is a timer whose default is 180.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Follows one start in the order the owner sees it. The tip's text is read before its OK hides
    // it, and the window is closed at the very end, so the checks on a running editor all come
    // before that.
    void startupInEmptyStore()
    {
        Editor e;
        MainWindow& m = e.main();
        QVERIFY(m.isVisible());
        QCOMPARE(m.windowTitle(), QStringLiteral("RPX-410 Repeater Controller Editor"));
        QVERIFY(e.app->tip()->isVisible());
        QCOMPARE(Part<QLabel>(*e.app->tip(), "tipText")->text(), HelpText(WindowKind::StartTip));
        // The owner's first step: the tip's OK closes it, and the main window is there.
        QTest::mouseClick(Part<QPushButton>(*e.app->tip(), "okButton"), Qt::LeftButton);
        QVERIFY(!e.app->tip()->isVisible());
        QVERIFY(m.isVisible());
        QCOMPARE(e.app->link->SerialPortNumber(), 1);
        QCOMPARE(m.CurrentFileName(), QString());
        // The recent-file actions exist from the start and are hidden while they have no file, so
        // the test asks whether they are visible and not how many there are. Their separator has
        // to be hidden with them.
        for (QAction* a : RecentFileActions(m))
            QVERIFY(!a->isVisible());
        QVERIFY(!Part<QAction>(m, "recentFilesSeparator")->isVisible());
        QVERIFY(EditingDisabled(m));
        // These commands must work with no configuration loaded: Setup leads to the defaults, File
        // opens a configuration, and Exit leaves. If they were disabled along with the editing
        // commands, the owner could not get out of this state.
        for (const char* key : {"Setup", "File", "Exit"})
            QVERIFY(m.Button(QString::fromLatin1(key))->isEnabled());
        QVERIFY(!e.saveEnabled());
        QCOMPARE(ButtonHelp(m).size(), 10);
        // The help texts and the pictures are two lists that run side by side, one pair for each
        // toolbar button. Index 8 is therefore Upload, the ninth button, whose text is compared
        // below; moving a button means moving its pair too.
        for (qsizetype i = 0; i < 10; ++i) {
            QVERIFY(ButtonHelp(m)[i]->isVisible());
            QVERIFY(!ButtonHelp(m, "buttonPicture")[i]->pixmap().isNull());
        }
        QCOMPARE(
            ButtonHelp(m)[8]->text(),
            QStringLiteral("Click to begin data upload into the RPX-410 repeater controller."));
        QCOMPARE(m.Button("Upload")->toolTip(), QStringLiteral("Upload Data To RPX-410"));
        QCOMPARE(Part<QLabel>(*e.app->about(), "versionLabel")->text(),
                 QStringLiteral(RPX410_VERSION));
        // A text box gives its plain text back with a bare line feed, while the help text holds CR
        // LF, so the expected text is converted before the comparison. The conversion is made on a
        // QString of its own, as replace changes the string it is called on.
        QCOMPARE(Part<QTextEdit>(*e.app->setup(), "helpText")->toPlainText(),
                 QString(HelpText(WindowKind::Setup))
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Closing right after start asks nothing.
        QVERIFY(m.close());
        QVERIFY(e.ui.messages.isEmpty());
    }

    // The toolbar alternates a separator and a button, twenty actions in all, and starts with a
    // separator. A button added without its separator shifts every position after it and fails
    // here.
    void toolbarLayout()
    {
        Editor e;
        const QStringList keys{"Setup", "File",      "Save",  "Codes",  "Timers",
                               "Zones", "CwMessage", "Voice", "Upload", "Exit"};
        const QList<QAction*> shown = e.main().findChild<QToolBar*>("toolbar")->actions();
        QCOMPARE(shown.size(), 20);
        // Positions count from 1: odd ones are separators, even ones are buttons. Position 2 gives
        // keys[2 / 2 - 1], which is Setup, and position 20 gives keys[9], which is Exit.
        for (int p = 1; p <= 20; ++p) {
            QAction* a = shown[p - 1];
            if (p % 2)
                QVERIFY2(a->isSeparator(), qPrintable(QString::number(p)));
            else
                QCOMPARE(a->objectName(), keys[p / 2 - 1]);
            // For a separator the first half is already true, so the icon is asked of buttons
            // only.
            QVERIFY(p % 2 || !a->icon().isNull());
        }
        // Each button its own picture; the program's icon is Upload's, wherever Upload is.
        const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
        // Compares each pair of buttons once, as q starts at the button after p; ten buttons make
        // 45 pairs. The icons are drawn to images first because QIcon has no comparison of its
        // own, and the image comparison looks at the pixels.
        for (int p = 2; p <= 20; p += 2) {
            for (int q = p + 2; q <= 20; q += 2)
                QVERIFY2(image(shown[p - 1]->icon()) != image(shown[q - 1]->icon()),
                         qPrintable(keys[p / 2 - 1] + " " + keys[q / 2 - 1]));
        }
        QCOMPARE(image(e.main().windowIcon()), image(e.main().Button("Upload")->icon()));
        // With no name given, findChild returns the first label it finds in the About dialog, so
        // the picture has to be found ahead of the text labels there. Images of different sizes
        // are never equal, which makes 48 by 48 part of what is checked.
        QCOMPARE(e.main().windowIcon().pixmap(48, 48).toImage(),
                 e.app->about()->findChild<QLabel*>()->pixmap().toImage());
    }

    // Every window of the table as the program makes it: its title, the guide's section F1
    // opens at, its command in the Controller menu with its keys.
    void everyWindowFromItsEntry_data()
    {
        // The kind travels through the table as an int and is cast back to WindowKind in the test.
        // An empty menuItem means that the window has no command in the Controller menu, and its
        // keys are then empty as well.
        QTest::addColumn<int>("kind");
        // Titles are compared character for character. Several of them begin with a blank, which
        // belongs to the expected text.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("keys");
        QTest::newRow("start tip") << int(WindowKind::StartTip) << "Program Start Tip"
                                   << "The main window"
                                   << ""
                                   << "";
        QTest::newRow("Setup") << int(WindowKind::Setup) << "RPX-410 Setup"
                               << "Setup"
                               << "&Setup..."
                               << "Ctrl+1";
        QTest::newRow("Codes") << int(WindowKind::Codes) << " RPX-410 Control Codes"
                               << "Control Codes"
                               << "C&ontrol Codes..."
                               << "Ctrl+2";
        QTest::newRow("Timers") << int(WindowKind::Timers) << " RPX-410 Timers"
                                << "Timers"
                                << "&Timers..."
                                << "Ctrl+3";
        QTest::newRow("Zones") << int(WindowKind::Zones) << " RPX-410 Zone Channels"
                               << "Zone Channels"
                               << "&Zone Channels..."
                               << "Ctrl+4";
        QTest::newRow("CW") << int(WindowKind::CwMessage) << " RPX-410 CW Message and Courtesy Beep"
                            << "CW Message and Courtesy Beeps"
                            << "C&W Message and Courtesy Beeps..."
                            << "Ctrl+5";
        QTest::newRow("Voice") << int(WindowKind::Voice) << " RPX-410 Voice Messages"
                               << "Voice Messages"
                               << "&Voice Messages..."
                               << "Ctrl+6";
        QTest::newRow("keypad") << int(WindowKind::Keypad) << "RPX-410"
                                << "The keypad"
                                << ""
                                << "";
        QTest::newRow("words") << int(WindowKind::Words) << " Voice Synthesizer Editor Dialog Box"
                               << "Word construction"
                               << ""
                               << "";
        QTest::newRow("About") << int(WindowKind::About) << "About RPX-410 Editor"
                               << "The main window"
                               << ""
                               << "";
    }
    void everyWindowFromItsEntry()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, section);
        QFETCH(QString, menuItem);
        QFETCH(QString, keys);
        Editor e;
        QDialog* window = e.app->window(WindowKind(kind));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(UserGuide::SectionFor(window), section);
        QAction* item = nullptr;
        // Separators have to be left out of the search: their text is empty, so for a row with an
        // empty menuItem they would count as the window's command.
        for (QAction* a : Part<QMenu>(e.main(), "controllerMenu")->actions()) {
            if (!a->isSeparator() && a->text() == menuItem)
                item = a;
        }
        // Checks both directions at once: a row that names an item must find it, and a row with
        // none must find nothing. The rows without an item end just below, as they have no
        // shortcut or command to try.
        QCOMPARE(item != nullptr, !menuItem.isEmpty());
        if (!item)
            return;
        QCOMPARE(item->shortcut(), QKeySequence(keys));
        // The item opens that window, a configuration being edited.
        e.app->setup()->onLoadDefaultsClicked();
        QVERIFY(item->isEnabled());
        // Set up before the item is triggered, since a modal window runs its own event loop and
        // trigger() does not return while it is up. The callback has nothing to do; that it ran
        // shows that this very window was the one that opened.
        const auto run = WhenModal([window] { return window; }, [] {});
        item->trigger();
        QVERIFY(run->ran);
    }

    void defaultsAndSaveButton()
    {
        Editor e;
        MainWindow& m = e.main();
        e.main().document().change({{int(20), QStringLiteral("999")}}); // unsaved edits are dropped
        e.app->setup()->onLoadDefaultsClicked();
        QVERIFY(EditingEnabled(m));
        // No file has been opened yet, so the defaults are named in the process's current folder.
        // Once a file has been opened its folder is used instead, as dialogFolderIsTheEditorsOwn
        // shows.
        QCOMPARE(m.CurrentFileName(),
                 QDir::toNativeSeparators(QDir::currentPath() + "/Default.410"));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        // Freshly loaded defaults count as saved, although no Default.410 has been written: Save
        // stays off until an entry differs from them.
        QVERIFY(!e.saveEnabled());
        QVERIFY(!m.Button("Save")->isEnabled());
        for (QAction* a : RecentFileActions(m))
            QVERIFY(!a->isVisible()); // the defaults do not enter the recent list
        // Whether there is something to save comes from comparing values, not from a flag set by
        // any edit: 181 in place of 180 turns Save on, and typing 180 again turns it off.
        e.main().document().change({{int(20), QStringLiteral("181")}});
        QVERIFY(e.saveEnabled());
        e.main().document().change({{int(20), QStringLiteral("180")}});
        QVERIFY(!e.saveEnabled());
        // The timer does it by itself within 100 ms.
        e.main().document().change({{int(21), QStringLiteral("1")}});
        QTRY_VERIFY_WITH_TIMEOUT(m.Button("Save")->isEnabled(), 1000);
    }

    // The column asked says whether the save question comes, written whether the edit reaches the
    // disk, and closes whether the window goes away. Only an edited configuration leads to a
    // question, and only Cancel keeps the window open.
    void exitFlow_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing loaded")
            << false << false << int(MsgAnswer::Yes) << false << false << true;
        QTest::newRow("loaded, unchanged")
            << true << false << int(MsgAnswer::Yes) << false << false << true;
        QTest::newRow("edited, Yes") << true << true << int(MsgAnswer::Yes) << true << true << true;
        QTest::newRow("edited, No") << true << true << int(MsgAnswer::No) << true << false << true;
        // Escape and the question's close button answer Cancel: nothing is lost.
        QTest::newRow("edited, Cancel")
            << true << true << int(MsgAnswer::Cancel) << true << false << false;
    }

    void exitFlow()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        QFETCH(bool, closes);
        Editor e;
        // Written in every row, also the one that loads nothing, because the end of the test opens
        // this file to see whether the edit got into it.
        const QString path = e.writeDefaults("site.410");
        if (loaded) {
            e.ui.files << path;
            e.main().Button("File")->trigger();
        }
        if (edited)
            e.main().document().change({{int(35), QStringLiteral("N0CALL")}});
        // An answer is queued only where a question is expected; the count of messages further
        // down then shows that no other question came.
        if (asked)
            e.ui.answers << MsgAnswer(answer);
        QCOMPARE(e.main().close(), closes);
        QCOMPARE(e.main().isVisible(), !closes);
        QCOMPARE(e.ui.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(e.ui.messages[0].text, SaveQuestion("site.410"));
            QCOMPARE(e.ui.messages[0].title, QStringLiteral("RPX-410 Repeater Controller Editor"));
            QCOMPARE(e.ui.messages[0].icon, MsgIcon::Question);
            QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoCancel);
        }
        // Tells the No row apart from the Yes row. After Yes the edit is in the file and nothing
        // is left to save; after No the window is gone, but the configuration in memory still
        // differs from the saved one.
        QCOMPARE(e.app->config.DataUnchanged(), !edited || written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().contains("N0CALL"), written);
        // Settings are written on every exit.
        QCOMPARE(e.store->value("EDITOR", "EditorVersion"), QStringLiteral(RPX410_VERSION));
    }

    // A save that fails must leave the edit marked as unsaved, both at the Save button and at
    // exit. If the failure counted as a save, the exit would let the owner's work go without a
    // word.
    void failedSaveKeepsChanges()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        // The folder does not exist, so the write itself fails. Only the name is changed here; the
        // configuration in memory stays as it was loaded.
        e.main().document().setFileName(e.dir.filePath("no/such/folder/site.410"));
        e.main().document().change({{int(20), QStringLiteral("200")}});
        e.main().Button("Save")->trigger();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].icon, MsgIcon::Critical);
        QVERIFY(e.ui.messages[0].text.contains(e.dir.filePath("no/such/folder/site.410")));
        QVERIFY(!e.app->config.DataUnchanged());
        // At exit, Yes with a failing save keeps the editor open.
        e.ui.answers << MsgAnswer::Yes;
        // Yes leads to a save, the save fails, and close() has to report that the window did not
        // close.
        QVERIFY(!e.main().close());
        QVERIFY(e.main().isVisible());
        QVERIFY(!e.app->config.DataUnchanged());
        // Three messages in order: the failure of the Save button, the question at exit, and the
        // failure of the save that Yes started. The last has index 2.
        QCOMPARE(e.ui.messages.size(), 3);
        QCOMPARE(e.ui.messages[2].icon, MsgIcon::Critical);
    }

    // The column messages lists what is shown after the question about unsaved changes, in order.
    // Some failures give two messages, the internal error first and then the general open error.
    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QStringList>("messages");
        // The file has too many lines but is small: 102 lines of 3 bytes make 306 bytes, far below
        // the 40000 of the row called too long. That is why it is refused with the open error
        // alone, without the internal error that goes with size.
        QByteArray lines102;
        for (int i = 0; i < 102; ++i)
            lines102 += "x\r\n";
        QTest::newRow("wrong extension")
            << "site.txt" << QByteArray("RPX-410\r\n") << QStringList{kOpenError};
        // The extension must be .410 exactly; a name that merely contains it is refused.
        QTest::newRow("410 and more")
            << "site.4100" << QByteArray("RPX-410\r\n") << QStringList{kOpenError};
        QTest::newRow("missing file")
            << "gone.410" << QByteArray() << QStringList{Internal(53), kOpenError};
        QTest::newRow("too long") << "big.410" << QByteArray(40000, 'x')
                                  << QStringList{Internal(6), kOpenError};
        QTest::newRow("102 lines") << "long.410" << lines102 << QStringList{kOpenError};
    }

    // Opens a good file, edits it and then fails to open a second one. The failure must leave
    // everything as it was: the data, the saved copy, the name shown and the recent files.
    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messages);
        Editor e;
        const QString previous = e.writeDefaults("previous.410");
        e.ui.files << previous;
        e.main().OpenFile();
        e.main().document().change({{int(20), QStringLiteral("555")}});
        // Both copies are kept, because after the edit they differ: entry 20 is 180 in the saved
        // data and 555 in the live data. A failed open that touched either of them would show.
        const Entries saved = e.app->config.SavedData;
        const Entries data = e.app->config.ControllerData;

        const QString path = content.isEmpty() ? e.dir.filePath(name) : e.write(name, content);
        // The question comes before the file dialog, which is why its text speaks of another file
        // and names only the one being left.
        e.ui.answers << MsgAnswer::No; // the unsaved edit may go
        e.ui.files << path;
        e.main().OpenFile();
        QCOMPARE(e.messageTexts(),
                 QStringList{
                     "Open another file?\r\n\r\nThe changes to previous.410 are not saved yet."} +
                     messages);
        QCOMPARE(e.ui.messages.last().title, QStringLiteral("RPX-410 File Open"));
        QCOMPARE(e.ui.messages.last().icon, MsgIcon::Critical);
        // After an open the panel shows the path with a blank in front. Save As shows it without
        // one, as saveAs checks.
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(), " " + previous);
        QCOMPARE(e.app->config.SavedData, saved);
        QCOMPARE(e.app->config.ControllerData, data);
        // The file that failed to open does not enter the recent list: the first place still holds
        // the earlier file and the second is empty.
        QCOMPARE(e.app->settings.recentFiles[0], previous);
        QVERIFY(e.app->settings.recentFiles[1].isEmpty());
    }

    void openRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("named pipe") << "pipe"
                                    << "it is a named pipe, not a file";
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("link to a device") << "device"
                                          << "it is a device, not a file";
    }

    void openRefusesWhatIsNotAFile()
    {
        // Refused without being read: reading a pipe would hang the editor.
        QFETCH(QString, kind);
        QFETCH(QString, says);
        Editor e;
        // All three things are given a proper .410 name, so the check of the extension lets them
        // through and the refusal has to come from what they are.
        const QString path = e.dir.filePath("site.410");
        // mkfifo is a system call and takes the name as bytes, so the path is encoded the way Qt
        // encodes file names.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir(e.dir.path()).mkdir("site.410"));
        else
            QVERIFY(QFile::link("/dev/zero", path));
        e.ui.files << path;
        e.main().OpenFile();
        // One message holds both the general error and the reason, and nothing becomes the current
        // file.
        QCOMPARE(e.messageTexts(), QStringList{kOpenError + says});
        QVERIFY(e.main().CurrentFileName().isEmpty());
    }

    void fileChangedOnDiskBeforeSave_data()
    {
        // What another program did to the open file before the editor saves it, and the
        // answer to the question (if one is asked).
        QTest::addColumn<QString>("meanwhile"); // rewrite, same, touch, remove
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<QString>("onDisk"); // the Repeater Time-Out Timer on disk afterwards
        // The editor's own edit sets entry 20 to 240 and the other program writes 999, so the
        // number left on disk tells whose version won.
        QTest::newRow("rewritten, Yes replaces it")
            << "rewrite" << true << int(MsgAnswer::Yes) << false << "240";
        QTest::newRow("rewritten, Cancel keeps the other's work")
            << "rewrite" << true << int(MsgAnswer::Cancel) << false << "999";
        QTest::newRow("rewritten, No saves elsewhere")
            << "rewrite" << true << int(MsgAnswer::No) << false << "999";
        QTest::newRow("rewritten, at Exit, Cancel keeps both")
            << "rewrite" << true << int(MsgAnswer::Cancel) << true << "999";
        // The question depends on what the file holds, not on whether it was written: the same
        // bytes again, or a new time alone in the next row, do not lead to one.
        QTest::newRow("rewritten with the same bytes: no question")
            << "same" << false << 0 << false << "240";
        QTest::newRow("touched only: no question") << "touch" << false << 0 << false << "240";
        QTest::newRow("removed: saved again, no question")
            << "remove" << false << 0 << false << "240";
    }

    // Opens a file, edits it, lets another program act on it and then saves, by Save or by way of
    // the exit. Afterwards the file is read back from the disk, since the editor's own state would
    // not show whose work is in it.
    void fileChangedOnDiskBeforeSave()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, viaExit);
        QFETCH(QString, onDisk);
        Editor e;
        const QString path = e.writeDefaults("site.410");
        e.main().OpenConfigFile(path);
        e.main().document().change({{int(20), QStringLiteral("240")}});
        if (meanwhile == "rewrite") {
            WriteConfig(path, Defaults({{20, "999"}}));
        } else if (meanwhile == "same") {
            WriteConfig(path, Defaults());
        } else if (meanwhile == "touch") {
            QFile f(path);
            // setFileTime works only on an open file. ReadWrite leaves the content alone, where
            // opening for writing only would empty the file. The new time is 60 seconds ahead, so
            // it differs from the old one however coarsely the file system keeps times.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                  QFileDevice::FileModificationTime));
        } else {
            QVERIFY(QFile::remove(path));
        }
        const QString elsewhere = e.dir.filePath("elsewhere.410");
        // Answers are used in the order they are queued. At exit the question about unsaved
        // changes comes first, and the one about the changed file only once the save has begun.
        if (viaExit)
            e.ui.answers << MsgAnswer::Yes; // save the changes at Exit
        if (asked)
            e.ui.answers << MsgAnswer(answer);
        if (asked && MsgAnswer(answer) == MsgAnswer::No)
            e.ui.files << elsewhere;
        // Save succeeds after Yes and also after No, because No writes the configuration to
        // another file; only Cancel makes it return false. At exit, Cancel stops the save and with
        // it the closing.
        if (viaExit)
            QCOMPARE(e.main().close(), !asked || MsgAnswer(answer) == MsgAnswer::Yes);
        else
            QCOMPARE(e.main().Save(), !asked || MsgAnswer(answer) != MsgAnswer::Cancel);
        // Counts just the question about the changed file. The exit question is in the same list
        // and would otherwise be counted as well.
        const QStringList questions = e.messageTexts().filter("changed by another program");
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(questions[0].contains(path));
        Entries disk;
        QVERIFY(ReadConfigFile(path, disk).ok);
        QCOMPARE(disk[20], onDisk);
        if (asked && MsgAnswer(answer) == MsgAnswer::No) {
            // After No the edit is in the other file, which becomes the current one, while the
            // first file keeps what the other program wrote.
            QVERIFY(ReadConfigFile(elsewhere, disk).ok);
            QCOMPARE(disk[20], QStringLiteral("240"));
            QCOMPARE(e.main().CurrentFileName(), elsewhere);
        }
        if (!asked || MsgAnswer(answer) == MsgAnswer::Yes) {
            // Saved: the next Save asks nothing, as the file is the editor's own again.
            e.main().document().change({{int(20), QStringLiteral("300")}});
            QVERIFY(e.main().Save());
            QCOMPARE(e.messageTexts().filter("changed by another program").size(), asked ? 1 : 0);
        }
    }

    // A filter is a list of descriptions and patterns separated by bars. Qt wants the pattern in
    // brackets after the description and a double semicolon between filters. A description may
    // already hold its pattern, with both brackets or only the closing one, and it must still be
    // shown only once.
    void fileDialogFiltersShowTheirPatternsOnce_data()
    {
        QTest::addColumn<QString>("filter"); // as the program asks for it
        QTest::addColumn<QString>("shown");  // as Qt's file dialog is given it
        QTest::newRow("configuration files") << "RPX-410 File(s) *.410)|*.410"
                                             << "RPX-410 File(s) (*.410)";
        QTest::newRow("PDF") << "PDF Document|*.pdf"
                             << "PDF Document (*.pdf)";
        QTest::newRow("patterns in brackets") << "Sound (*.wav)|*.wav"
                                              << "Sound (*.wav)";
        QTest::newRow("two") << "RPX-410 File(s) *.410)|*.410|All files|*"
                             << "RPX-410 File(s) (*.410);;All files (*)";
    }

    void fileDialogFiltersShowTheirPatternsOnce()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        // QtFilter is static, so the rows need neither an editor nor a dialog.
        QCOMPARE(WidgetUiServices::QtFilter(filter), shown);
    }

    void openAndSave()
    {
        Editor e;
        const QString path = e.writeDefaults("site.410");
        e.ui.files << path;
        e.main().Button("File")->trigger();
        QCOMPARE(e.ui.dialogs.size(), 1);
        QCOMPARE(e.ui.dialogs[0].filter, QStringLiteral("RPX-410 File(s) *.410)|*.410"));
        QCOMPARE(e.ui.dialogs[0].kind, FileDialogRequest::Kind::Open);
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(), " " + path);
        QVERIFY(EditingEnabled(e.main()));
        QVERIFY(e.app->config.DataUnchanged());
        QVERIFY(e.ui.messages.isEmpty());
        // The list holds each change of the wait cursor: put on once and taken off once. A cursor
        // left on after the file was read would lack the false.
        QCOMPARE(e.ui.waitCursor, (QList<bool>{true, false}));

        e.main().document().change({{int(22), QStringLiteral("300")}});
        QVERIFY(e.saveEnabled());
        e.main().Button("Save")->trigger();
        QVERIFY(!e.saveEnabled());
        // Reads the file into new entries, so the value compared comes from the disk and not from
        // the editor's memory.
        Entries back;
        QVERIFY(ReadConfigFile(path, back).ok);
        QCOMPARE(back[22], QStringLiteral("300"));
    }

    // Ctrl+S is the File menu's Save: nothing happens to an unchanged file (a file written by
    // another program, with its own line ends, stays byte for byte); a change is saved.
    void saveKeyLeavesAnUnchangedFileAlone()
    {
        Editor e;
        // The tip is put away so that the main window can become the active one; shortcuts reach
        // only the active window, which is waited for before the first key.
        e.app->tip()->hide();
        QByteArray own;
        // Builds the same defaults with a bare line feed after each value. If the editor wrote the
        // file again, its CR LF would change the bytes even with equal values, so the comparison
        // after Ctrl+S notices any write.
        for (const QString& value : Defaults())
            own += value.toLatin1() + "\n"; // the editor writes CR LF
        const QString path = e.write("site.410", own);
        MainWindow& m = e.main();
        m.OpenConfigFile(path);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QVERIFY(!e.saveEnabled());
        // The key goes to the window itself instead of triggering the action, so the shortcut is
        // tested along with the command.
        QTest::keySequence(m.windowHandle(), QKeySequence::Save);
        QCOMPARE(e.bytesOf(path), own);
        QVERIFY(e.ui.messages.isEmpty());
        e.main().document().change({{int(22), QStringLiteral("300")}});
        QVERIFY(e.saveEnabled());
        QTest::keySequence(m.windowHandle(), QKeySequence::Save);
        QVERIFY(e.bytesOf(path) != own);
        Entries back;
        QVERIFY(ReadConfigFile(path, back).ok);
        QCOMPARE(back[22], QStringLiteral("300"));
        QVERIFY(!e.saveEnabled());
    }

    void saveFollowsEachStepAsItComes()
    {
        // Save, Revert and the title's mark follow each step the moment it is made, with no
        // pass of the event loop between: Ctrl+S right after a keypad's Enter saves it.
        Editor e;
        e.app->tip()->hide();
        const QString path = e.writeDefaults("site.410");
        MainWindow& m = e.main();
        m.OpenConfigFile(path);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        // One step of the burst: what names it when a check fails, act performs it, and changes
        // says whether the configuration differs from the saved file afterwards.
        struct Step {
            const char* what;
            std::function<void()> act;
            bool changes;
        };
        // The steps go to and fro on purpose. Entry 20 goes to 240, back by undo, to 240 by redo
        // and to 180 by hand; then entries 21 and 22 change one after the other, the second while
        // there is already something to save.
        const QList<Step> steps{
            {"a timer entered",
             [&] {
                 m.document().change({{20, QStringLiteral("240")}});
             },
             true},
            {"undone", [&] { QTest::keySequence(m.windowHandle(), QKeySequence::Undo); }, false},
            {"redone", [&] { QTest::keySequence(m.windowHandle(), QKeySequence("Ctrl+Y")); }, true},
            {"typed back to its saved value",
             [&] {
                 m.document().change({{20, QStringLiteral("180")}});
             },
             false},
            {"another timer",
             [&] {
                 m.document().change({{21, QStringLiteral("30")}});
             },
             true},
            {"a third, still changed",
             [&] {
                 m.document().change({{22, QStringLiteral("300")}});
             },
             true},
        };
        // The title's mark is set when it changes, not again at each step.
        struct Marks : QObject {
            // Counts each change of the window's modified mark. The filter returns false, so the
            // window still gets the event and can redraw its title.
            int set = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                set += event->type() == QEvent::ModifiedChange ? 1 : 0;
                return false;
            }
        } marks;
        // Put in place after the file was opened, so that only the changes made by the steps are
        // counted.
        m.installEventFilter(&marks);
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(e.saveEnabled() == step.changes, step.what);
            QVERIFY2(m.Button("Revert")->isEnabled() == step.changes, step.what);
            QVERIFY2(m.isWindowModified() == step.changes, step.what);
            // The recovery copy follows the same rule as Save: it is there exactly while there are
            // unsaved changes. A step that returns to the saved values must also remove it, or the
            // copy would hold changes that no longer exist.
            QVERIFY2(m.recoveryCopy().read().present == step.changes, step.what);
        }
        // The first five steps each turn the mark over. The sixth finds it on and leaves it, so
        // six steps give five changes.
        QCOMPARE(marks.set, 5);                                   // on, off, on, off, on
        QTest::keySequence(m.windowHandle(), QKeySequence::Save); // in the same burst
        // Saving takes the mark off again, which is the sixth change.
        QCOMPARE(marks.set, 6);
        Entries back;
        QVERIFY(ReadConfigFile(path, back).ok);
        QCOMPARE(back[21], QStringLiteral("30"));
        QCOMPARE(back[22], QStringLiteral("300"));
        QVERIFY(!e.saveEnabled());
        QVERIFY(!m.isWindowModified());
        QVERIFY(!m.recoveryCopy().read().present);
    }

    void idleWindowDoesNothing_data()
    {
        QTest::addColumn<bool>("withChange");
        QTest::newRow("a file open") << false;
        QTest::newRow("a file open with a change") << true;
    }
    void idleWindowDoesNothing()
    {
        // While nothing happens nothing is set again: not the title, not its mark, not a
        // command's state, not the settings file.
        QFETCH(bool, withChange);
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        if (withChange)
            m.document().change({{20, QStringLiteral("240")}});
        // Opening and editing may set off work that ends a little later. The wait comes before the
        // counter is attached, so that work is not taken for activity of an idle window.
        QTest::qWait(700); // what a change or an opening sets off has settled
        struct Counter : QObject {
            int events = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                const QEvent::Type t = event->type();
                // The filter sees what is sent to the main window itself: a title or mark set
                // again, or a timer of the window going off. An action is not a widget, so changes
                // to actions are counted through their signal below.
                if (t == QEvent::WindowTitleChange || t == QEvent::ModifiedChange ||
                    t == QEvent::Timer)
                    ++events;
                return false;
            }
        } counter;
        m.installEventFilter(&counter);
        // The counter is given as the connection's context. It is destroyed before the editor, and
        // Qt then drops the connections, so an action that changes while the editor closes does
        // not call into a counter that is gone.
        for (QAction* a : m.findChildren<QAction*>())
            connect(a, &QAction::changed, &counter, [&counter] { ++counter.events; });
        const QDateTime settingsWritten = QFileInfo(e.store->fileName()).lastModified();
        // Long enough for repeated work with a period of up to a second and a half to show at
        // least once.
        QTest::qWait(1500);
        QCOMPARE(counter.events, 0);
        QCOMPARE(QFileInfo(e.store->fileName()).lastModified(), settingsWritten);
        QCOMPARE(m.isWindowModified(), withChange);
    }

    void cancelledDialogsChangeNothing()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        const QString before = Part<ReadOutLabel>(e.main(), "fileNamePanel")->text();
        // An empty value stands for a cancelled dialog: the first is for OpenFile, the second for
        // SaveAs. The defaults were loaded before because SaveAs opens no dialog without a current
        // file name.
        e.ui.files << std::nullopt << std::nullopt; // the user cancels both
        e.main().OpenFile();
        e.main().SaveAs();
        QCOMPARE(e.ui.dialogs.size(), 2);
        QVERIFY(e.ui.messages.isEmpty());
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(), before);
    }

    // Goes through Save As with no file, with a wrong extension and with a good name. The edit
    // made before the refused attempt has to survive it and arrive in the copy.
    void saveAs()
    {
        Editor e;
        e.main().SaveAs(); // no file current: nothing happens
        QVERIFY(e.ui.dialogs.isEmpty());

        const QString path = e.writeDefaults("site.410");
        e.ui.files << path;
        e.main().OpenFile();
        e.main().document().change({{int(24), QStringLiteral("90")}});

        const QString wrong = e.dir.filePath("copy.txt");
        e.ui.files << wrong;
        e.main().SaveAs();
        QCOMPARE(e.ui.dialogs.last().kind, FileDialogRequest::Kind::Save);
        // Asking before an existing file is replaced is left to the file dialog, so the request
        // must say so.
        QVERIFY(e.ui.dialogs.last().confirmOverwrite);
        QCOMPARE(e.messageTexts(), QStringList{"Error, Filename must contain the extension .410."});
        QCOMPARE(e.ui.messages[0].title, QStringLiteral("File Save Error"));
        // The refusal comes before anything is written, and the file that was open stays the
        // current one.
        QVERIFY(!QFile::exists(wrong));
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(), " " + path);

        const QString copy = e.dir.filePath("copy.410");
        e.ui.files << copy;
        e.main().SaveAs();
        QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->text(), copy);
        // A copy saved under a new name counts as the saved state, so there is nothing left to
        // save although the first file never got the edit.
        QVERIFY(e.app->config.DataUnchanged());
        Entries back;
        QVERIFY(ReadConfigFile(copy, back).ok);
        QCOMPARE(back[24], QStringLiteral("90"));
        QCOMPARE(e.app->settings.recentFiles[0], path); // Save As does not enter the list
        QVERIFY(e.app->settings.recentFiles[1].isEmpty());
    }

    void recentFiles()
    {
        Editor e;
        QStringList paths;
        for (const char* n : {"A.410", "B.410", "C.410", "D.410"})
            paths << e.writeDefaults(QString::fromLatin1(n));
        // Opened from A to D, so the newest, D, ends up first in the menu and A last.
        for (const QString& p : paths)
            e.main().OpenConfigFile(p);
        MainWindow& m = e.main();
        // A hidden action gives an empty text in place of its caption, so the list keeps its four
        // places and a gap shows where it is.
        auto captions = [&] {
            QStringList out;
            for (QAction* a : RecentFileActions(m))
                out << (a->isVisible() ? a->text() : QString());
            return out;
        };
        auto caption = [](int k, const QString& p) { return RecentFileCaption(k, p); };
        QCOMPARE(captions(), (QStringList{caption(1, paths[3]), caption(2, paths[2]),
                                          caption(3, paths[1]), caption(4, paths[0])}));
        QVERIFY(Part<QAction>(m, "recentFilesSeparator")->isVisible());
        // Counts from 0, so 2 is the third item, B. A file that is already in the list does not
        // move to the front when it is opened again.
        m.onRecentFileChosen(2); // B again: the order stays
        QCOMPARE(e.main().CurrentFileName(), paths[1]);
        QCOMPARE(e.app->settings.recentFiles[2], paths[1]);
        const QString fifth = e.writeDefaults("E.410");
        e.main().OpenConfigFile(fifth);
        // A file not yet in the list goes to the front and the oldest falls out: D, C, B, A
        // becomes E, D, C, B.
        QCOMPARE(e.app->settings.recentFiles,
                 (std::array<QString, 4>{fifth, paths[3], paths[2], paths[1]}));
        // A file that no longer exists gives the open error and stays in the list.
        QFile::remove(paths[3]);
        // Place 1 now holds D, the file just deleted. Keeping it in the list lets the owner try
        // again when the file is back.
        m.onRecentFileChosen(1);
        QCOMPARE(e.ui.messages.last().text, kOpenError);
        QCOMPARE(e.app->settings.recentFiles[1], paths[3]);
    }

    // Two editors on one settings file: each File menu shows the other's files merged in as
    // soon as it writes, and a file opened again in one (its own list held it; the file's no
    // longer does) is listed again.
    void recentFilesOfTwoEditors()
    {
        QTemporaryDir shared;
        const QString ini = shared.filePath("RPX410.ini");
        // Both editors are given the same settings file but have their own windows and their own
        // lists in memory, as two running programs would.
        Editor a(ini);
        Editor b(ini);
        auto captions = [](Editor& e) {
            QStringList out;
            for (QAction* action : RecentFileActions(e.main()))
                out << (action->isVisible() ? action->text() : QString());
            return out;
        };
        const QString mine = a.writeDefaults("mine.410");
        a.main().OpenConfigFile(mine);
        QStringList others;
        // Four files fill all four places, so the file that the first editor opened is pushed out
        // of the list on disk while that editor still has it in its own.
        for (const char* n : {"w.410", "x.410", "y.410", "z.410"}) {
            others << b.writeDefaults(QString::fromLatin1(n));
            b.main().OpenConfigFile(others.last());
        }
        a.main().OpenConfigFile(mine); // A's own list holds it; the file's pushed it out
        // The reopened file comes first, followed by the second editor's three newest: z, y and x.
        // The oldest, w, no longer fits into the four places.
        const QStringList expected{RecentFileCaption(1, mine), RecentFileCaption(2, others[3]),
                                   RecentFileCaption(3, others[2]),
                                   RecentFileCaption(4, others[1])};
        QCOMPARE(captions(a), expected);
        QCOMPARE(a.app->settings.recentFiles[0], mine);
        EditorSettings onFile;
        // Loads the list through a store of its own, so it is what stands in the file and not what
        // either editor remembers. Both lists are joined to one string, which makes a failure show
        // them whole.
        LoadEditorSettings(*SettingsStore::AtFile(ini), onFile);
        QCOMPARE(QStringList(onFile.recentFiles.begin(), onFile.recentFiles.end()).join(" "),
                 QStringList(a.app->settings.recentFiles.begin(), a.app->settings.recentFiles.end())
                     .join(" "));
    }

    void unsavedEditsBeforeReplacing_data()
    {
        // Each question says what is about to happen, with buttons named for what they do;
        // only the exit asks the exit question.
        QTest::addColumn<QString>("action"); // what would replace the configuration
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("savedToDisk");
        QTest::addColumn<QString>("question");
        QTest::addColumn<MsgButtons>("buttons");
        const QString later = QStringLiteral("\r\n\r\nThe changes to site.410 are not saved yet.");
        const QList<QPair<const char*, QString>> actions = {
            {"File button", "Open another file?" + later},
            {"recent file", "Open other.410?" + later},
            {"defaults", "Replace the configuration with the defaults?" + later},
            {"dropped file", "Open other.410?" + later},
        };
        // Each of the four actions is tried with each of four outcomes, which gives 16 rows. Where
        // the save fails, Yes has the same result as Cancel: the configuration stays.
        for (const auto& [action, question] : actions) {
            QTest::addRow("%s, Save", action) << action << int(MsgAnswer::Yes) << false << true
                                              << true << question << MsgButtons::SaveDiscardCancel;
            QTest::addRow("%s, Discard", action)
                << action << int(MsgAnswer::No) << false << true << false << question
                << MsgButtons::SaveDiscardCancel;
            QTest::addRow("%s, Cancel", action)
                << action << int(MsgAnswer::Cancel) << false << false << false << question
                << MsgButtons::SaveDiscardCancel;
            QTest::addRow("%s, Save but the save fails", action)
                << action << int(MsgAnswer::Yes) << true << false << false << question
                << MsgButtons::SaveDiscardCancel;
        }
        // The file being edited, opened again: saving first would read back the same.
        const QString again =
            QStringLiteral("Open site.410 again from disk? Your changes to it will be lost.");
        // No Save is offered here, only discarding or cancelling, so these two actions have two
        // rows each. Opening the file under another spelling must be recognised as the same case.
        for (const char* action : {"recent file: the one open", "dropped file: the one open"}) {
            QTest::addRow("%s, Discard", action) << action << int(MsgAnswer::No) << false << true
                                                 << false << again << MsgButtons::DiscardCancel;
            QTest::addRow("%s, Cancel", action)
                << action << int(MsgAnswer::Cancel) << false << false << false << again
                << MsgButtons::DiscardCancel;
        }
    }

    void unsavedEditsBeforeReplacing()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, replaced);
        QFETCH(bool, savedToDisk);
        QFETCH(QString, question);
        QFETCH(MsgButtons, buttons);
        Editor e;
        const QString other = e.writeDefaults("other.410");
        const QString site = e.writeDefaults("site.410");
        e.main().OpenConfigFile(other);
        // Opened second, so site.410 is the current file and has place 0 in the recent list, and
        // other.410 has place 1. The calls to onRecentFileChosen below rely on this order.
        e.main().OpenConfigFile(site); // other is now the second recent file
        // Only the folder is wrong; the file keeps its name, so the question still speaks of
        // site.410 as in the other rows. The real site.410 stays on disk and is read at the end.
        if (saveFails)
            e.main().document().setFileName(e.dir.filePath("gone/site.410"));
        e.main().document().change({{int(35), QStringLiteral("N0CALL")}});

        e.ui.answers << MsgAnswer(answer);
        if (action == "File button") {
            // A name is queued only if the dialog is to appear. After Cancel or a failed save the
            // action ends before it asks for a file.
            if (replaced)
                e.ui.files << other;
            e.main().Button("File")->trigger();
        } else if (action == "recent file") {
            e.main().onRecentFileChosen(1);
        } else if (action == "recent file: the one open") {
            e.main().onRecentFileChosen(0);
        } else if (action == "dropped file") {
            e.main().OpenDroppedFile(other);
        } else if (action == "dropped file: the one open") {
            e.main().OpenDroppedFile(e.dir.filePath("./site.410")); // another spelling of it
        } else {
            e.app->setup()->onLoadDefaultsClicked();
        }
        QVERIFY(!e.ui.messages.isEmpty());
        QCOMPARE(e.ui.messages[0].text, question);
        QCOMPARE(e.ui.messages[0].title, QStringLiteral("RPX-410 Repeater Controller Editor"));
        QCOMPARE(e.ui.messages[0].buttons, buttons);
        QCOMPARE(e.ui.messages[0].icon, MsgIcon::Question);
        if (saveFails) {
            QCOMPARE(e.ui.messages.size(), 2);
            QCOMPARE(e.ui.messages[1].title, QStringLiteral("File Save Error"));
        } else {
            QCOMPARE(e.ui.messages.size(), 1);
        }
        // The test file's call sign stays in entry 35 exactly as long as the configuration was not
        // replaced. A replacement starts as saved, so DataUnchanged has the same value.
        QCOMPARE(e.app->config.ControllerData[35] != QStringLiteral("N0CALL"), replaced);
        QCOMPARE(e.app->config.DataUnchanged(), replaced);
        // Left out where the save fails, because there the current name is the one in the folder
        // that does not exist.
        if (!replaced && !saveFails)
            QCOMPARE(e.main().CurrentFileName(), site);
        Entries onDisk;
        QVERIFY(ReadConfigFile(site, onDisk).ok);
        QCOMPARE(onDisk[35] == QStringLiteral("N0CALL"), savedToDisk);
    }

    // An empty savedTo means that nothing is saved. In the row without a file of that name the
    // defaults are written without a question; in the others someone else's file has the name the
    // editor chose by itself.
    void defaultsNameAnExistingFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("savedTo");
        QTest::newRow("no file of that name") << false << -1 << "Default.410";
        QTest::newRow("replace it") << true << int(MsgAnswer::Yes) << "Default.410";
        QTest::newRow("another name") << true << int(MsgAnswer::No) << "copy.410";
        QTest::newRow("cancel") << true << int(MsgAnswer::Cancel) << "";
    }

    void defaultsNameAnExistingFile()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, savedTo);
        Editor e;
        e.ui.files << e.writeDefaults("site.410");
        e.main().OpenFile(); // the defaults go into the folder last browsed
        // The content is no configuration, so the bytes compared at the end show at once whether
        // the file was replaced.
        const QString theirs = exists ? e.write("Default.410", "someone else's\r\n") : QString();
        e.app->setup()->onLoadDefaultsClicked();
        // Loading the defaults only gives the configuration this name; whether the file exists
        // matters when it is first saved.
        QCOMPARE(e.main().CurrentFileName(),
                 QDir::toNativeSeparators(e.dir.filePath("Default.410")));
        e.main().document().change({{int(35), QStringLiteral("N0CALL")}});
        if (answer >= 0)
            e.ui.answers << MsgAnswer(answer);
        if (savedTo == "copy.410")
            e.ui.files << e.dir.filePath("copy.410");
        e.main().Button("Save")->trigger();

        QCOMPARE(e.ui.messages.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            // After the answer No the current file is already copy.410, while the question was
            // about Default.410. Either path may therefore be the one in the text.
            QVERIFY(e.ui.messages[0].text.contains(e.main().CurrentFileName()) ||
                    e.ui.messages[0].text.contains(e.dir.filePath("Default.410")));
            QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoCancel);
        }
        QFile defaultFile(e.dir.filePath("Default.410"));
        if (savedTo == "Default.410") {
            Entries back;
            QVERIFY(ReadConfigFile(defaultFile.fileName(), back).ok);
            QCOMPARE(back[35], QStringLiteral("N0CALL"));
        } else if (exists) {
            QVERIFY(defaultFile.open(QIODevice::ReadOnly));
            QCOMPARE(defaultFile.readAll(), QByteArray("someone else's\r\n"));
        }
        // After Cancel the edit remains unsaved; after the other outcomes it is in a file,
        // whichever name that has.
        QCOMPARE(e.app->config.DataUnchanged(), !savedTo.isEmpty());
        if (savedTo.isEmpty())
            return;
        QCOMPARE(QDir::fromNativeSeparators(e.main().CurrentFileName()), e.dir.filePath(savedTo));
        // The question comes once: the next Save writes at once.
        const qsizetype asked = e.ui.messages.size();
        e.main().document().change({{int(35), QStringLiteral("N1CALL")}});
        e.main().Button("Save")->trigger();
        QCOMPARE(e.ui.messages.size(), asked);
        QVERIFY(e.app->config.DataUnchanged());
    }

    void dialogFolderIsTheEditorsOwn()
    {
        Editor e;
        const QString cwd = QDir::currentPath();
        QTemporaryDir elsewhere;
        // The file is copied to a second folder, so that the folder opened from differs both from
        // the editor's own and from the process's.
        QFile::copy(e.writeDefaults("site.410"), elsewhere.filePath("site.410"));
        e.ui.files << elsewhere.filePath("site.410") << std::nullopt;
        e.main().OpenFile();
        e.main().OpenFile();
        // The first dialog starts in the process's folder, the second in the folder of the file
        // opened by the first. The second is cancelled, as only the place where it starts matters.
        QCOMPARE(e.ui.dialogs[0].startFolder, cwd);
        QCOMPARE(e.ui.dialogs[1].startFolder, elsewhere.path());
        QCOMPARE(QDir::currentPath(), cwd); // the process's folder is left alone
        e.app->setup()->onLoadDefaultsClicked();
        // The same remembered folder is used for the name given to the defaults.
        QCOMPARE(e.main().CurrentFileName(),
                 QDir::toNativeSeparators(elsewhere.filePath("Default.410")));
    }

    void systemFoldersAreNotRemembered_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("documents"); // the next dialog opens in the documents folder
        QTest::newRow("/proc") << "/proc/x.pdf" << true;
        QTest::newRow("below /proc") << "/proc/self/x.pdf" << true;
        QTest::newRow("/sys") << "/sys/kernel/x.410" << true;
        QTest::newRow("/dev") << "/dev/x.410" << true;
        // HOME is replaced by the test's own folder when the row runs, since that path is not
        // known while the table is built. This is the one row where the folder chosen has to be
        // remembered.
        QTest::newRow("a folder of the user's") << "HOME/x.410" << false;
    }

    void systemFoldersAreNotRemembered()
    {
        // A file dialog that opens in /proc can hang the editor (it reads /proc/kmsg).
        QFETCH(QString, chosen);
        QFETCH(bool, documents);
        Editor e;
        chosen.replace("HOME", e.dir.path());
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder is made if need be, as a folder that does not exist is not used for
        // a dialog.
        QDir().mkpath(docs);
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.ui.files << chosen << std::nullopt;
        e.main().ExportSheetPdf();
        if (e.ui.messages.size() == 1) // the export failed; that is not what is tested here
            e.ui.messages.clear();
        // Whatever the export did not use is removed, so that the cancelled dialog queued next is
        // sure to be the one that OpenFile gets.
        e.ui.files.clear();
        e.ui.files << std::nullopt;
        e.main().OpenFile();
        QCOMPARE(e.ui.dialogs.last().startFolder,
                 documents ? docs : QFileInfo(chosen).absolutePath());
        // A system folder gives way to the documents folder even though another fallback is passed
        // in; the fallback is used for a folder that does not exist.
        QCOMPARE(MainWindow::BrowsableFolder("/proc", "/elsewhere"), docs);
        QCOMPARE(MainWindow::BrowsableFolder(e.dir.filePath("missing"), "/elsewhere"),
                 QStringLiteral("/elsewhere"));
    }

    void revertToSaved_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("entry");     // the entry changed
        QTest::addColumn<QString>("value"); // its value afterwards
        QTest::newRow("Yes: the file as saved") << int(MsgAnswer::Yes) << 20 << "180";
        QTest::newRow("No: the changes stay") << int(MsgAnswer::No) << 20 << "240";
        QTest::newRow("Yes, the first entry") << int(MsgAnswer::Yes) << 0 << "RPX-410";
        QTest::newRow("Yes, Voice Message 12, the last entry")
            << int(MsgAnswer::Yes) << 47 << "595,012";
    }

    void revertToSaved()
    {
        QFETCH(int, answer);
        QFETCH(int, entry);
        QFETCH(QString, value);
        const std::size_t at = std::size_t(entry);
        // Entry 47 holds a voice message, a list of word numbers, so it is changed to another such
        // list. For the other entries 240 will do, as it differs from both RPX-410 and 180.
        const QString changed = entry == 47 ? QStringLiteral("100,101") : QStringLiteral("240");
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        // Revert needs both a file to go back to and a change to undo; each is missing once before
        // the edit turns it on.
        QVERIFY(!m.Button("Revert")->isEnabled()); // no file
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QVERIFY(!m.Button("Revert")->isEnabled()); // no changes
        e.main().document().change({{int(at), changed}});
        QVERIFY(m.Button("Revert")->isEnabled());
        e.ui.answers << MsgAnswer(answer);
        m.Button("Revert")->trigger();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text, "Discard the unsaved changes and go back to " +
                                            e.dir.filePath("site.410") + " as it is saved?");
        QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoSafeNo); // Enter keeps them
        QCOMPARE(e.app->config.ControllerData[at], answer == int(MsgAnswer::Yes) ? value : changed);
        // Going back starts without the old steps, so Undo has nothing to offer after Yes. After
        // No the edit and its undo step both remain, and so does the recovery copy checked next.
        QCOMPARE(m.Button("Undo")->isEnabled(), answer != int(MsgAnswer::Yes)); // a new history
        QCOMPARE(m.recoveryCopy().read().present, answer != int(MsgAnswer::Yes));
        QCOMPARE(m.Button("Revert")->isEnabled(), answer != int(MsgAnswer::Yes));
        // A configuration from the defaults has no saved file to go back to.
        if (answer == int(MsgAnswer::Yes)) {
            // Tried only after Yes, when nothing is unsaved and the defaults load without a
            // question. The edit then enables Save but not Revert, as Default.410 was never read
            // or written.
            e.app->setup()->onLoadDefaultsClicked();
            e.main().document().change({{int(20), QStringLiteral("300")}});
            QVERIFY(!m.Button("Revert")->isEnabled());
        }
    }

    void revertOfAFileThatCannotBeRead_data()
    {
        // The file cannot be read now: whether another program changed it cannot be known, so
        // the editor says why and offers what it opened or saved.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("says");
        QTest::newRow("no permission to read it, Yes")
            << "mode000" << int(MsgAnswer::Yes) << "cannot be read: Permission denied.";
        QTest::newRow("no permission to read it, No")
            << "mode000" << int(MsgAnswer::No) << "cannot be read: Permission denied.";
        QTest::newRow("a named pipe in its place, Yes")
            << "pipe" << int(MsgAnswer::Yes) << "cannot be read: it is a named pipe, not a file.";
        // Gone is not unreadable: the ordinary question, and the snapshot (Save writes it
        // there again).
        QTest::newRow("the file gone, Yes") << "gone" << int(MsgAnswer::Yes) << "";
    }

    void revertOfAFileThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(QString, says);
        // File permissions do not hold root back, so the read would succeed and the row would test
        // nothing.
        if (kind == "mode000" && ::geteuid() == 0)
            QSKIP("root reads any file; this row runs as an ordinary user (tst_editor_as_user)");
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        const QString site = e.writeDefaults("site.410");
        m.OpenConfigFile(site);
        e.main().document().change({{int(20), QStringLiteral("240")}});
        if (kind == "pipe") {
            QVERIFY(QFile::remove(site));
            QCOMPARE(::mkfifo(QFile::encodeName(site).constData(), 0600), 0);
        } else if (kind == "gone") {
            QVERIFY(QFile::remove(site));
        } else {
            // An empty set takes every permission away, so the file is still there but cannot be
            // opened for reading.
            QVERIFY(QFile::setPermissions(site, {}));
        }
        // A failed check returns from the test at once, so the permissions are given back by a
        // guard that runs on each way out. It is made after the editor and thus runs before the
        // editor's folder is cleared away. In the row where the file is gone the call has no
        // effect.
        auto readable = qScopeGuard(
            [&] { QFile::setPermissions(site, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        e.ui.answers << MsgAnswer(answer);
        // The return value says whether the configuration went back, so it is false when the owner
        // keeps the changes.
        QCOMPARE(m.RevertToSaved(), answer == int(MsgAnswer::Yes));
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text,
                 says.isEmpty()
                     ? "Discard the unsaved changes and go back to " + site + " as it is saved?"
                     : "The file " + site + " " + says +
                           "\r\nDiscard the unsaved changes and go back to the configuration "
                           "as the editor opened or saved it?");
        QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoSafeNo); // Enter keeps them
        // The file could not supply the 180 in any of these rows; it comes from the copy the
        // editor keeps of what it opened or saved.
        QCOMPARE(e.app->config.ControllerData[20],
                 answer == int(MsgAnswer::Yes) ? QStringLiteral("180") : QStringLiteral("240"));
        QCOMPARE(m.CurrentFileName(), site);
    }

    void filesDroppedOnTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("says"); // empty: no message
        QTest::newRow("a .410 file") << "hill.410" << true << "";
        // The name has to be kept as it is written: the current file name is compared with the
        // path exactly, so a change of case would fail.
        QTest::newRow("a .410 file named in upper case") << "HILL.410" << true << "";
        QTest::newRow("a text file")
            << "notes.txt" << false << "notes.txt: the file name must end in .410";
        QTest::newRow("a folder named .410") << "folder.410" << false << "is a folder, not a file";
    }

    void filesDroppedOnTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, opened);
        QFETCH(QString, says);
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        // Each file that can be opened carries 300 in entry 20, which differs from the default of
        // 180 and so proves that this file was loaded.
        QString path = e.dir.filePath(name);
        if (name == "folder.410")
            QVERIFY(QDir().mkdir(path));
        else if (name.endsWith(".txt"))
            e.write(name, "not a configuration");
        else
            WriteConfig(path, Defaults({{20, "300"}}));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&m, &enter);
        // The drag is accepted in every row, also for a text file and a folder. The refusal comes
        // after the drop, as a message that tells the owner the reason.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m, &drop);
        // The window may deal with the file after the drop event has returned, so the test waits
        // until there is either a message or a current file.
        QTRY_VERIFY(!e.ui.messages.isEmpty() || !m.CurrentFileName().isEmpty());
        QCOMPARE(m.CurrentFileName() == path, opened);
        if (opened)
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("300"));
        QCOMPARE(e.ui.messages.isEmpty(), says.isEmpty());
        if (!says.isEmpty())
            QVERIFY2(e.ui.messages[0].text.startsWith("RPX-410 File Open Error!") &&
                         e.ui.messages[0].text.contains(says),
                     qPrintable(e.ui.messages[0].text));
    }

    void nameWithANulIsRefused_data()
    {
        // "/etc/passwd\0.410": the system reads a name up to its NUL, so such a name would
        // open another file than the one named. Refused on every way a name comes in.
        QTest::addColumn<QString>("way");
        QTest::newRow("handed over by a second start") << "handover";
        QTest::newRow("dropped") << "drop";
        QTest::newRow("a recent file in the settings") << "recent";
    }

    void nameWithANulIsRefused()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        // What the name reaches up to its NUL: a configuration the owner never named.
        const QString reached = WriteConfig(dir.filePath("passwd"), Defaults({{20, "300"}}));
        // The length is given because the literal begins with a NUL and would otherwise count as
        // empty: one NUL and the four characters of .410 make 5 bytes.
        const QByteArray raw = QFile::encodeName(reached) + QByteArray("\0.410", 5);
        if (way == "handover") {
            RunningCopy running;
            QVERIFY(running.listening());
            QLocalSocket socket;
            socket.connectToServer(running.dir.filePath("rpx410-editor.socket"));
            QVERIFY(socket.waitForConnected(5000));
            const auto n = quint32(raw.size());
            QByteArray request;
            // A request starts with the length of the name in four bytes, the highest first, so a
            // name of 300 bytes gives 0, 0, 1, 44. The name follows, and then the word go with a
            // line feed. The length lets a NUL travel inside the name.
            request.append(char(n >> 24))
                .append(char(n >> 16))
                .append(char(n >> 8))
                .append(char(n));
            socket.write(request + raw + "go\n");
            QVERIFY(socket.waitForBytesWritten(5000));
            // The running copy ends the connection when it is done with the request. Only then is
            // it certain that no acknowledgement is still on its way.
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 5000);
            QVERIFY(!socket.readAll().contains("ok")); // a bad request: not acknowledged
            QTest::qWait(100);
            QCOMPARE(running.handed, QStringList());
            return;
        }
        const QString ini = dir.filePath("settings.ini");
        if (way == "recent") {
            // Stored before the editor is made, as the editor reads its recent files when it
            // starts. Percent-encoding keeps the NUL as %00 in the settings file, and the slashes
            // are left as they are.
            auto store = SettingsStore::AtFile(ini);
            store->setValue("EDITOR", "HoldFile1",
                            "file://" + QString::fromLatin1(raw.toPercentEncoding("/")));
        }
        Editor e(ini);
        e.app->tip()->hide();
        MainWindow& m = e.main();
        if (way == "drop") {
            QMimeData data;
            data.setUrls({QUrl("file://" + QString::fromLatin1(raw.toPercentEncoding("/")))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&m, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&m, &drop);
        } else {
            // The entry is listed like any other; it is refused when the owner chooses it.
            QVERIFY(RecentFileActions(m)[0]->isVisible());
            RecentFileActions(m)[0]->trigger();
        }
        // Waits because the message for a dropped file may come after the event has returned.
        // Exactly one message is expected on either way.
        QTRY_COMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("RPX-410 File Open Error!") &&
                     e.ui.messages[0].text.contains("NUL"),
                 qPrintable(e.ui.messages[0].text));
        QCOMPARE(m.CurrentFileName(), QString());
        QCOMPARE(e.app->config.ControllerData[20], QString()); // nothing was loaded
    }

    void fileWhoseNameIsNotUtf8()
    {
        // "caf\xe9.410" from a Latin-1 system: dropped, it opens by its own bytes; it joins
        // the recent files and comes back from them after a restart; a second start hands it
        // over byte for byte; it is shown escaped.
        QTemporaryDir dir;
        // The name is put together as bytes, since a lone E9 is not valid UTF-8. The hexadecimal
        // escape ends at the dot, which is no hexadecimal digit.
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.410";
        QVERIFY(WriteConfigNamed(raw, Defaults({{20, "300"}})));
        // Removes the file by its bytes on each way out of the test. The guard is made after the
        // folder and so runs before the folder is deleted.
        auto removeIt = qScopeGuard([&] { ::unlink(raw.constData()); });
        const QString path = PathFromNative(raw);
        const QString ini = dir.filePath("settings.ini");
        {
            // The first editor lives in a block of its own, so it is gone before the second one
            // reads the same settings file. That makes the second a true restart.
            Editor e(ini);
            e.app->tip()->hide();
            MainWindow& m = e.main();
            QMimeData data; // as a file manager sends it: the name's bytes, percent-encoded
            data.setUrls({QUrl("file://" + QString::fromLatin1(raw.toPercentEncoding("/")))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&m, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&m, &drop);
            QTRY_VERIFY(!e.ui.messages.isEmpty() || !m.CurrentFileName().isEmpty());
            QVERIFY2(e.ui.messages.isEmpty(), qPrintable(e.messageTexts().join('\n')));
            QCOMPARE(m.CurrentFileName(), path);
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("300"));
            e.main().document().change({{int(20), QStringLiteral("240")}});
            QVERIFY(m.Save());
            // The settings may be written a moment after the file was opened, so the test waits
            // for the entry to appear on disk. It is stored as a file URL, where each byte of the
            // name can be kept by percent-encoding.
            QTRY_VERIFY(onDisk(ini).contains("HoldFile1=file://"));
        }
        Entries saved{};
        QVERIFY(ReadConfigFile(path, saved).ok);
        QCOMPARE(saved[20], QStringLiteral("240")); // written under its own name
        Editor again(ini);
        again.app->tip()->hide();
        QCOMPARE(again.app->settings.recentFiles[0], path);
        // On screen the byte is spelled out as a backslash, x, e and 9. This is for display only:
        // the path behind the entry is unchanged, and triggering it opens the file.
        QVERIFY2(RecentFileActions(again.main())[0]->text().endsWith("caf\\xe9.410"),
                 qPrintable(RecentFileActions(again.main())[0]->text()));
        RecentFileActions(again.main())[0]->trigger();
        QCOMPARE(again.main().CurrentFileName(), path);
        // What is handed to a running copy ends in the raw byte E9, not in the escaped spelling
        // and not in a UTF-8 form of the letter.
        QVERIFY(SingleInstance::Request(path).endsWith("/caf\xe9.410"));
    }

    void windowPlaceKeptBetweenStarts()
    {
        // Resized and moved, closed: the next start has the same size and place. A stored
        // value that is not a window's place leaves the default size.
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        QRect place;
        {
            Editor e(ini);
            e.app->tip()->hide();
            e.main().setGeometry(40, 60, 700, 520);
            // The geometry is read back from the window instead of taking the numbers above, so
            // the comparison is with what the window really had when it was closed.
            place = e.main().geometry();
            QVERIFY(e.main().close());
        }
        {
            Editor e(ini);
            QCOMPARE(e.main().geometry().size(), place.size());
            QCOMPARE(e.main().geometry().topLeft(), place.topLeft());
        }
        {
            // The settings object is destroyed at the end of the block, which writes the value to
            // the file before the next editor reads it.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("EDITOR/WindowGeometry", "not a window's place");
        }
        Editor e(ini);
        Editor fresh; // no stored place
        QCOMPARE(e.main().size(), fresh.main().size());
        // Without this the check before it would prove little: had the default size been the same
        // as the stored one, it would pass either way.
        QVERIFY(e.main().size() != place.size());
    }

    void fileMenuCaptions()
    {
        // The File menu's items as the owner's papers name them, in their order.
        Editor e;
        MainWindow& m = e.main();
        // A file is opened first so that the menu shows a recent file too, and its caption takes
        // part in the check of the letters.
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QStringList shown;
        for (QAction* a : Part<QMenu>(m, "fileMenu")->actions()) {
            if (!a->isSeparator() && a->isVisible())
                shown << a->text();
        }
        QCOMPARE(shown.mid(0, 3), (QStringList{"&Open RPX-410 File...", "Sa&ve RPX-410 File",
                                               "Sav&e RPX-410 File As..."}));
        QCOMPARE(shown.last(), QStringLiteral("E&xit"));
        // One mnemonic per letter.
        QSet<QChar> letters;
        // The letter after the first ampersand is compared in lower case, as a mnemonic does not
        // depend on case: Open gives o, the Save item v, the Save As item e. An item without an
        // ampersand, or with one at its very end, has no letter and is passed over.
        for (const QString& text : shown) {
            const qsizetype at = text.indexOf(u'&');
            if (at < 0 || at + 1 >= text.size())
                continue;
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
    }

    void helpMenuHoldsTheGuide()
    {
        Editor e;
        MainWindow& m = e.main();
        const QList<QAction*> bar = m.menuBar()->actions();
        // About is a plain command on the menu bar, not a menu, and has the last place; the Help
        // menu stands just before it.
        QCOMPARE(bar[bar.size() - 2], Part<QMenu>(m, "helpMenu")->menuAction());
        QCOMPARE(bar.last(), m.Button("About"));
        QCOMPARE(Part<QMenu>(m, "helpMenu")->title(), QStringLiteral("&Help"));
        QCOMPARE(m.Button("UserGuide")->text(), QStringLiteral("&User Guide"));
        QCOMPARE(m.Button("UserGuide")->shortcut(), QKeySequence(QKeySequence::HelpContents));
        // Every window's section is in the guide that is built in.
        const QString guide = UserGuide::Markdown();
        // F1 opens the guide at a section by its heading, so a heading renamed in the guide
        // without the window table would leave a window without its help.
        for (const char* heading :
             {"### The main window", "### Setup", "### Control Codes", "### Timers",
              "### Zone Channels", "### CW Message and Courtesy Beeps", "### Voice Messages",
              "### The keypad", "### Word construction"})
            QVERIFY2(guide.contains(QLatin1String(heading)), heading);
    }

    void controllerMenuFollowsTheToolbar()
    {
        Editor e;
        MainWindow& m = e.main();
        // Between Edit and Help.
        const QList<QAction*> bar = m.menuBar()->actions();
        QCOMPARE(bar.size(), 5);
        QCOMPARE(bar[0], Part<QMenu>(m, "fileMenu")->menuAction());
        QCOMPARE(bar[1], Part<QMenu>(m, "editMenu")->menuAction());
        QCOMPARE(bar[2], Part<QMenu>(m, "controllerMenu")->menuAction());
        QCOMPARE(bar[3], Part<QMenu>(m, "helpMenu")->menuAction());
        QCOMPARE(bar[4], m.Button("About"));
        QCOMPARE(Part<QMenu>(m, "controllerMenu")->title(), QStringLiteral("&Controller"));
        QCOMPARE(ControllerActions(m).size(), 7);
        QSet<QChar> mnemonics;
        // Each item needs a mnemonic and a shortcut. The letters go into a set, which keeps a
        // repeated one only once, so seven letters for seven items means that no two share one.
        for (QAction* a : ControllerActions(m)) {
            const qsizetype amp = a->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(a->text()));
            mnemonics.insert(a->text().at(amp + 1).toLower());
            QVERIFY(!a->shortcut().isEmpty());
        }
        QCOMPARE(mnemonics.size(), 7); // each its own
        // Each item is the toolbar button's own command: one action, one state.
        const QStringList keys{"Setup", "Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"};
        // Compares the pointers themselves, not the texts. As menu and toolbar hold the same
        // action, enabling or disabling it reaches both at once.
        for (qsizetype k = 0; k < keys.size(); ++k)
            QCOMPARE(ControllerActions(m)[k], m.Button(keys[k]));
        QVERIFY(m.Button("Setup")->isEnabled());
        QVERIFY(!m.Button("Upload")->isEnabled()); // nothing to upload yet
        e.app->setup()->onLoadDefaultsClicked();
        QVERIFY(m.Button("Upload")->isEnabled());
        QVERIFY(Part<QMenu>(m, "controllerMenu")->menuAction()->isEnabled());
        // The File menu's standard keys.
        QCOMPARE(m.Button("File")->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(m.Button("Save")->shortcut(), QKeySequence(QKeySequence::Save));
        // Qt's standard keys depend on the platform and the desktop and may be missing there. The
        // usual combinations are therefore looked for by name among all the keys of the command.
        QVERIFY(m.Button("SaveAs")->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
        QVERIFY(m.Button("Exit")->shortcuts().contains(QKeySequence("Ctrl+Q")));
        QVERIFY(m.Button("File")->shortcuts().contains(QKeySequence("Ctrl+O")));
        QVERIFY(m.Button("Save")->shortcuts().contains(QKeySequence("Ctrl+S")));
    }

    // A voice message clicked in the editor opens the word dialog on that message: its number
    // and its words; OK stores what was built, Cancel leaves the message as it was.
    void voiceMessageOpensTheWordDialogOnIt()
    {
        Editor e;
        e.app->tip()->hide();
        e.app->setup()->onLoadDefaultsClicked();
        // Message n is stored in entry 35 + n: message 3 is entry 38, and message 12 is entry 47,
        // the last.
        e.main().document().change({{38, QStringLiteral("746")}}); // message 3: "Repeater"
        Voice* voice = e.app->voice();
        voice->show();
        WordDialog* words = e.app->wordDialog();
        QString heading;
        QString shown;
        // The dialog can be read only while it is up, and the click that opens it does not return
        // before it closes. The callback therefore notes the heading and the words and then
        // presses Cancel, which lets the click below come back.
        auto run = WhenModal([words] { return words; },
                             [&] {
                                 heading = Parts<QLabel>(*words, "headings")[0]->text();
                                 shown = words->Words();
                                 Part<QPushButton>(*words, "cancelButton")->click();
                             });
        voice->onMessageClicked(2); // the third of messages 1 to 6
        QVERIFY(run->ran);
        QCOMPARE(heading, QStringLiteral("Word Construction For Message 3"));
        QCOMPARE(shown, QStringLiteral("Repeater"));
        // Cancel was pressed, so the entry must still hold the number given to it above.
        QCOMPARE(e.app->config.ControllerData[size_t(38)], QStringLiteral("746"));
        // Another message next: the dialog takes that one, not the last.
        run = WhenModal([words] { return words; },
                        [&] {
                            heading = Parts<QLabel>(*words, "headings")[0]->text();
                            shown = words->Words();
                            Part<QPushButton>(*words, "cancelButton")->click();
                        });
        voice->onMessageClicked(0);
        QVERIFY(run->ran);
        QCOMPARE(heading, QStringLiteral("Word Construction For Message 1"));
        // The dialog is one object used for all messages. Words left over from message 3 would
        // show here as Repeater.
        QVERIFY2(shown != QStringLiteral("Repeater"), qPrintable(shown));
        voice->hide();
    }

    void helpTexts()
    {
        // These windows have no help text of their own and must give an empty one, not that of
        // some other window.
        for (const WindowKind none : {WindowKind::Keypad, WindowKind::Words, WindowKind::About})
            QCOMPARE(HelpText(none), QString());
        const QStringList seven = HelpText(WindowKind::Voice).split("\r\n");
        // Three lines come before the messages and each of the twelve has one line, which makes
        // 15. The first message is therefore at index 3 and the twelfth at index 14, the last.
        QCOMPARE(seven.size(), 4 + 12 - 1);
        QCOMPARE(seven[2], QStringLiteral("MESSAGE TABLE"));
        QCOMPARE(seven[3], QStringLiteral("  1. Repeater ID Message"));
        QCOMPARE(seven.last(), QStringLiteral("12. Message 12"));
        // Whether a text ends with a line break, and a blank in front of one, belong to the exact
        // text; the checks here hold the places where a tidy-up would most easily change it.
        QVERIFY(HelpText(WindowKind::Setup).endsWith("\r\n"));
        QVERIFY(!HelpText(WindowKind::Codes).endsWith("\r\n"));
        QVERIFY(HelpText(WindowKind::Setup).contains("damage. \r\nSet the RPX-410 Dip Switch #8"));
        QVERIFY(HelpText(WindowKind::CwMessage)
                    .contains("\r\n+  =  \"AR\"  End of Message\r\n#  =  \"SK\"  End Of Work\r\n"));
        // The first line has 22 characters, and CR LF makes 24.
        QCOMPARE(HelpText(WindowKind::StartTip).left(24),
                 QStringLiteral("RPX-410 Windows Editor\r\n"));
    }

    void aboutBox()
    {
        Editor e;
        // Shown with show(), which returns at once, so the test can read the labels and press OK
        // without a callback.
        e.app->about()->show();
        QVERIFY(Part<QLabel>(*e.app->about(), "yearsLabel")
                    ->text()
                    .contains(QString::number(QDate::currentDate().year())));
        Part<QPushButton>(*e.app->about(), "okButton")->click();
        QVERIFY(!e.app->about()->isVisible());
        QCOMPARE(Part<QLabel>(*e.app->about(), "versionLabel")->text(),
                 QStringLiteral(RPX410_VERSION));
    }
};

RPX_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
