// The Setup dialog and the settings: what is stored, when it is written, a settings file
// that cannot be kept, the port search and the cable test.
#include "support/editor.h"
#include "support/parts.h"

using namespace rpx;
using namespace rpx::test;

class TestSetup : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a window with the opening words of its help and of its keyboard paragraph. An
    // empty byKeyboard means that the help must have no such paragraph at all, which is the case
    // for Setup alone. The window column holds the key that the test compares with, so the row
    // named CW carries "CwMessage".
    void eachWindowShowsItsOwnHelp_data()
    {
        // Windows are built on first use: each must get its own help text.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("byKeyboard"); // how the help says the keyboard reaches it
        QTest::newRow("Setup") << "Setup"
                               << "Getting Started"
                               << "";
        QTest::newRow("Codes") << "Codes"
                               << "Control Code And Prefix Number"
                               << "Tab to a code cell or to the unlock number cell and press "
                                  "Space or Enter to open the key pad";
        QTest::newRow("Timers") << "Timers"
                                << "Timer Settings"
                                << "Tab to a timer cell and press Space or Enter";
        QTest::newRow("Zones") << "Zones"
                               << "Zone Channels"
                               << "Ctrl+Tab goes to the next zone";
        QTest::newRow("CW") << "CwMessage"
                            << "CW Message"
                            << "Tab to the table of characters";
        QTest::newRow("Voice") << "Voice"
                               << "The controller supports 12 voice messages of up to 15 words"
                               << "Tab to a message cell and press Space or Enter";
    }

    // All six windows name their help part "helpText", so the lookup must start from the right
    // window. The chain of conditions ends in Voice without testing for it: a new row whose window
    // name matches no branch would be checked against the Voice help.
    void eachWindowShowsItsOwnHelp()
    {
        QFETCH(QString, window);
        QFETCH(QString, begins);
        QFETCH(QString, byKeyboard);
        Editor e;
        QTextEdit* help = window == "Setup"       ? Part<QTextEdit>(*e.app->setup(), "helpText")
                          : window == "Codes"     ? Part<QTextEdit>(*e.app->codes(), "helpText")
                          : window == "Timers"    ? Part<QTextEdit>(*e.app->timers(), "helpText")
                          : window == "Zones"     ? Part<QTextEdit>(*e.app->zones(), "helpText")
                          : window == "CwMessage" ? Part<QTextEdit>(*e.app->cw(), "helpText")
                                                  : Part<QTextEdit>(*e.app->voice(), "helpText");
        QVERIFY2(help->toPlainText().startsWith(begins), qPrintable(help->toPlainText()));
        // The window's own text stays whole; the keyboard's way follows it.
        const QString text = help->toPlainText();
        if (byKeyboard.isEmpty()) {
            QVERIFY(!text.contains("By keyboard"));
        } else {
            // The two newlines are part of the search, so the keyboard text has to be a paragraph
            // of its own. A position above 0 shows that the window's own text comes before it;
            // indexOf gives -1 when the paragraph is missing. The check for "mouse" starts at the
            // paragraph, so the window's own text may still mention the mouse.
            const qsizetype at = text.indexOf("\n\nBy keyboard: " + byKeyboard);
            QVERIFY2(at > 0, qPrintable(text));
            QVERIFY2(!text.mid(at + 2).contains("mouse"), qPrintable(text.mid(at)));
        }
    }

    // The kind column selects how the test builds the obstacle and also how it checks it
    // afterwards, by exact name or by a part of it: "folder" inside a longer name puts the
    // settings file in a subfolder, and a leading "other" marks what needs root. A new kind must
    // fit these tests, because an unknown name ends up in the branch that makes a link.
    void settingsFileThatCannotBeKept_data()
    {
        // What stands where the settings file belongs: the editor neither hangs nor silently
        // keeps nothing; it says once why its settings cannot be kept, and leaves it as it is.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a named pipe") << "pipe"
                                      << "is a named pipe, not a file";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a file";
        QTest::newRow("another user's link") << "link"
                                             << "is a link that another user made";
        QTest::newRow("another user's file, writable by all") << "other"
                                                              << "belongs to another user";
        QTest::newRow("the user's own file, writable by all")
            << "0666"
            << "may be written by other users (mode 0666)";
        QTest::newRow("the user's own file, writable by the group")
            << "0620"
            << "may be written by other users (mode 0620)";
        QTest::newRow("in a folder others may write") << "folder0777"
                                                      << "which other users may write";
        QTest::newRow("in a folder the group may write") << "folder0770"
                                                         << "which other users may write";
        QTest::newRow("far too large") << "large"
                                       << "far larger than the editor's settings ever are";
        QTest::newRow("in another user's folder") << "otherfolder"
                                                  << "which belongs to another user";
    }

    // Builds the obstacle, runs one editor on it from start to clean exit, and then proves that
    // nothing there was changed. The editor has to work with its defaults meanwhile, which is why
    // the planted settings hold a port and an unlock number that differ from the defaults.
    void settingsFileThatCannotBeKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        // Giving something to another user takes root. The prefix "other" covers both "other" and
        // "otherfolder"; the rows that only change modes run for an ordinary user too.
        if ((kind == "link" || kind.startsWith("other")) && ::geteuid() != 0)
            QSKIP("a link, file or folder of another user needs root to make");
        QTemporaryDir dir;
        // True for folder0777, folder0770 and otherfolder, where the file itself is ordinary and
        // its folder is the obstacle. The plain kind "folder" is left out, since there a folder
        // stands in place of the file.
        const bool inFolder = kind.contains("folder") && kind != "folder";
        const QString ini = dir.filePath(inFolder ? "RPX410/RPX410.ini" : "RPX410.ini");
        const QString target = dir.filePath("precious.txt");
        // Another user's settings: their unlock number and their port must not be used.
        const QByteArray foreign = "[EDITOR]\nFactoryUnlockNumber=1111111\nSerialPort=4\n";
        auto writeForeign = [&] {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreign);
        };
        if (inFolder) {
            QVERIFY(QDir().mkdir(dir.filePath("RPX410")));
            writeForeign();
            const QByteArray folder = QFile::encodeName(dir.filePath("RPX410"));
            // The mode is set by chmod and not left to mkdir, whose result depends on the umask of
            // the process running the test.
            QCOMPARE(::chmod(folder.constData(), kind == "folder0770" ? 0770 : 0777), 0);
            if (kind == "otherfolder") {
                // The write permission for others is taken away again before the folder changes
                // hands, so that ownership is the one thing left to object to. Otherwise the
                // message could be about the mode, and this row would no longer test the owner.
                QCOMPARE(::chmod(folder.constData(), 0755), 0);
                QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
            }
        } else if (kind == "other" || kind == "0666" || kind == "0620") {
            writeForeign();
            const QByteArray name = QFile::encodeName(ini);
            // The kind "other" gets mode 0666 as well as another owner, and its row expects the
            // message about the owner. So when both are wrong the owner has to be the reason
            // given.
            QCOMPARE(::chmod(name.constData(), kind == "0620" ? 0620 : 0666), 0);
            if (kind == "other")
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        } else if (kind == "large") {
            // 44 MB once took a 10 s start and 456 MB of memory, rewritten at each change.
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreign);
            // One line of 1,048,576 semicolons and a newline follow the 50 bytes of settings, so
            // the file is 1,048,627 bytes long. The valid settings come first: an editor that read
            // only the beginning would pick up port 4 and fail the check for port 1 below.
            f.write(QByteArray(1 << 20, ';') + '\n');
            f.close();
            // Mode 0600 leaves the size as the only possible objection, since a file that others
            // may write is refused for that reason.
            QCOMPARE(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == "pipe") {
            // Opening a named pipe for reading normally blocks until something opens it for
            // writing, and nothing here does. An editor that opened the path before finding out
            // what it is would hang the test at this point.
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(ini));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[EDITOR]\nSerialPort=4\n");
            f.close();
            QVERIFY(QFile::link(target, ini));
            // lchown changes the owner of the link itself, where chown would follow it to the
            // target. The target stays with the user who runs the test, so the link is what the
            // editor must refuse.
            QCOMPARE(::lchown(QFile::encodeName(ini).constData(), 65534, 65534), 0);
        }
        {
            Editor e(ini);
            QCOMPARE(e.ui.messages.size(), 1);
            QVERIFY2(e.ui.messages[0].text.startsWith(
                         "The editor's settings cannot be kept: " + ini + " ") &&
                         e.ui.messages[0].text.contains(says),
                     qPrintable(e.ui.messages[0].text));
            // Port 1 is the default. The planted files, and the target of the link, ask for port
            // 4, so a 4 here would mean that a refused file had been read after all.
            QCOMPARE(e.app->link->SerialPortNumber(), 1); // the defaults, nothing read
            e.app->setup()->onLoadDefaultsClicked();
            // The built-in unlock number and not the 1111111 of the planted file. Loading the
            // defaults is the step that puts the number into the controller data, so the check has
            // to come after it.
            QCOMPARE(e.app->config.ControllerData[9], QStringLiteral("4826193"));
            QVERIFY(e.main().close()); // writes its settings at exit: nowhere
        }
        if (inFolder || kind == "other" || kind == "0666" || kind == "0620") {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), foreign); // left exactly as it was
            return;
        }
        if (kind == "large") {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Comparing the size is enough to notice a rewrite that drops or shortens the long
            // line, without holding the whole file against a second copy.
            QCOMPARE(f.size(), qint64(foreign.size() + (1 << 20) + 1)); // left as it was
            return;
        }
        if (kind == "link") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("[EDITOR]\nSerialPort=4\n"));
        }
        // Counts what is in the folder to show that the editor left nothing beside the obstacle,
        // such as a copy set aside. The link row has two entries, the link and its target; the
        // pipe and folder rows have one. QDir::System is needed because QDir lists a named pipe
        // only with that filter.
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 kind == "link" ? 2 : 1);
    }

    // Changes three things in one run, waits until each has reached the file, and drops the editor
    // without closing it. The QTRY checks keep the event loop running, so a write may follow its
    // change after a short delay; setupOkWritesAtOnce below is the stricter case without any
    // waiting.
    void settingsWrittenWhenTheyChange()
    {
        // The port Find chose, a file opened and the window's place are in the settings file
        // as soon as they change: a kill afterwards loses none of them.
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        QString site;
        QRect place;
        {
            Editor e(ini);
            e.app->tip()->hide();
            MainWindow& m = e.main();
            m.show();
            QVERIFY(QTest::qWaitForWindowExposed(&m));
            e.app->link->SetSerialPortNumber(2); // as Find Serial Port does
            site = e.writeDefaults("site.410");
            m.OpenConfigFile(site);
            m.setGeometry(60, 70, 600, 400);
            place = m.geometry();
            // On disk (another QSettings of this process would see what is only pending).
            QTRY_VERIFY(onDisk(ini).contains("SerialPort=2\n"));
            QTRY_VERIFY(onDisk(ini).contains("HoldFile1=" + QFile::encodeName(site) + "\n"));
            QTRY_VERIFY(onDisk(ini).contains("WindowGeometry="));
            struct stat st {};
            // The mask keeps the nine permission bits and drops the file type that st_mode also
            // carries. Mode 0600 matters for the next start too, because a settings file that the
            // group or others may write is refused.
            QCOMPARE(::stat(QFile::encodeName(ini).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0600u); // the user's alone
        }                                       // killed: no close, no exit
        Editor again(ini);
        again.app->tip()->hide();
        QCOMPARE(again.app->link->SerialPortNumber(), 2);
        QCOMPARE(again.app->settings.recentFiles[0], site);
        // Only the size is compared. The position is left open, as the place where a window lands
        // can be adjusted when it is restored or shown.
        QCOMPARE(again.main().geometry().size(), place.size());
        QVERIFY(again.ui.messages.isEmpty());
    }

    // Setup's OK writes what it stores at once: an editor killed right after it keeps the
    // port and the start-up choice. Cancel writes nothing.
    void setupOkWritesAtOnce_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    // Picks port 3, ends the dialog by OK or by Cancel, and reads the file straight away. The
    // check must stay a plain QCOMPARE: a QTRY variant would run the event loop and let a delayed
    // write pass.
    void setupOkWritesAtOnce()
    {
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        {
            Editor e(ini);
            e.app->tip()->hide();
            Setup& s = *e.app->setup();
            s.show();
            Parts<QRadioButton>(s, "portOptions")[2]->setChecked(true);
            // Taken after the choice and before the button, this shows that selecting a port
            // writes nothing by itself, so whatever appears afterwards is the work of OK.
            const QByteArray before = onDisk(ini);
            QVERIFY(!before.contains("SerialPort=3"));
            if (ok)
                Part<QPushButton>(s, "okButton")->click();
            else
                s.reject();
            // No event loop, no other change: what is on disk now is what a kill would leave.
            QCOMPARE(onDisk(ini).contains("SerialPort=3\n"), ok);
        } // killed: no close, no exit
    }

    // Leaves a recovery copy behind, as a run that ended with unsaved changes would, and lets a
    // new editor recover it. The file was never opened by hand in that editor, so its place at the
    // top of the recent files can only come from the recovery.
    void recoveredFileJoinsTheRecentFiles()
    {
        QTemporaryDir dir;
        const QString site = WriteConfig(dir.filePath("site.410"));
        {
            // The scope matters: when run goes out of scope its lock goes too and the copy stays.
            // With run still alive the copy would count as that of a working editor, and the start
            // would not offer it.
            RecoveryCopy run(dir.filePath("recovery"));
            QString why;
            QVERIFY(run.write(Defaults({{20, "240"}}), site, RecoveryCopy::Origin::File,
                              FileDigest(site), &why));
        }
        const QString ini = dir.filePath("settings.ini");
        {
            // The listener is made before the editor because the question is asked and answered
            // while the Editor is being constructed. That is also why the answer Yes is handed to
            // the constructor and not added to ui.answers afterwards.
            HeardAnnouncements heard;
            Editor e(ini, dir.filePath("recovery"), {MsgAnswer::Yes});
            e.app->tip()->hide();
            // A screen reader hears that changes are pending, for which file.
            QVERIFY2(heard.said.contains(
                         "Recovered the unsaved changes to site.410. They are not saved yet."),
                     qPrintable(heard.said.join(" | ")));
            QCOMPARE(e.app->settings.recentFiles[0], site);
            QTRY_VERIFY(onDisk(ini).contains("HoldFile1=" + QFile::encodeName(site) + "\n"));
        }
    }

    // Starts on settings that can be read, makes them impossible to write, and then makes changes.
    // Root ignores permission bits, so root gets a read-only mount and an ordinary user gets
    // reduced modes; the checks after that are the same for both.
    void settingsThatCannotBeWritten()
    {
        // A settings folder and file the editor may read but not write: it says once that the
        // settings cannot be kept, and why, and goes on.
        QTemporaryDir dir;
        const QString folder = dir.filePath("config");
        QVERIFY(QDir().mkdir(folder));
        bool mounted = false;
        // Scope guards and locals are undone in reverse order: first the editor, then the
        // permissions, then this mount, and the temporary folder last. The folder could not be
        // removed while something is still mounted in it. The flag is captured by reference, so a
        // test that skips or fails before mounting does not unmount anything.
        auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute("umount", {folder});
        });
        if (::geteuid() == 0) {
            // Root may write whatever the modes say: a file system mounted read-only.
            if (QProcess::execute(
                    "mount", {"-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", folder}) != 0)
                QSKIP("this machine does not let a tmpfs be mounted");
            mounted = true;
        }
        const QString ini = folder + "/RPX410.ini";
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[EDITOR]\nSerialPort=3\n");
        }
        // This comes after the settings file is written, since neither way allows writing it
        // later. The unprivileged way takes the write permission from the folder as well as the
        // file, because with a writable folder the file could still be replaced by a new one.
        if (mounted)
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
        else
            QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner) &&
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Gives the folder its write permission back however the test ends; without it the
        // temporary folder could not delete the file inside.
        auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        });
        Editor e(ini);
        e.app->tip()->hide();
        QCOMPARE(e.app->link->SerialPortNumber(), 3); // read as usual
        e.app->link->SetSerialPortNumber(2);
        QTRY_COMPARE(e.ui.messages.size(), 1);
        QVERIFY2(
            e.ui.messages[0].text.startsWith("The editor's settings cannot be kept: ") &&
                e.ui.messages[0].text.contains(mounted ? "cannot be written" : "cannot be written"),
            qPrintable(e.ui.messages[0].text));
        // Another change means another attempt to write. The wait gives a delayed write time to
        // fail, since checking at once would pass before a second message could appear. The close
        // below tries the same for the write at exit.
        e.app->link->SetSerialPortNumber(4);
        QTest::qWait(300);
        QCOMPARE(e.ui.messages.size(), 1); // said once
        QVERIFY(e.main().close());
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(onDisk(ini), QByteArray("[EDITOR]\nSerialPort=3\n"));
    }

    // Starts the editor while there is still room, then fills the disk so that the next write
    // fails. The configuration files are made in the editor's own folder, outside the small disk,
    // so opening them succeeds and only the settings run out of space.
    void settingsOnAFullDisk()
    {
        // A disk with a few KiB left: opening files changes the recent files; the settings file
        // stays whole as it was (once emptied, losing the port and the unlock number), and the
        // failure is said once.
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        const SmallDisk small(disk, "1m");
        if (!small.whyNot().isEmpty())
            QSKIP(qPrintable(small.whyNot()));
        const QString ini = disk + "/RPX410.ini";
        const QByteArray before = "[EDITOR]\nSerialPort=3\nFactoryUnlockNumber=7654321\n"
                                  "ShowTipsAtStartup=False\n";
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // Sets mode 0600 whatever the umask was. A file that the group may write would be refused
        // at the start, and the check for no messages would fail before the disk is even filled.
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        Editor e(ini);
        QVERIFY(e.ui.messages.isEmpty());
        small.fill();
        e.main().OpenConfigFile(e.writeDefaults("first.410"));
        QTRY_COMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("The editor's settings cannot be kept: " + ini +
                                                  " cannot be written: No space left on device"),
                 qPrintable(e.ui.messages[0].text));
        e.main().OpenConfigFile(e.writeDefaults("second.410"));
        QTest::qWait(300);
        QCOMPARE(e.ui.messages.size(), 1); // said once
        // Every byte has to match, not just the port. Emptying the file first and then failing to
        // fill it again would lose the settings, so this holds only if a failed write leaves the
        // old contents in place.
        QCOMPARE(onDisk(ini), before);
        QCOMPARE(e.app->link->SerialPortNumber(), 3);
    }

    // The kept column marks the one place that must come back unchanged. It reaches to x = 740 and
    // y = 620, so the screen the tests run on needs at least that much free room from its origin.
    // In the other rows the window may be moved or shrunk in whatever way makes it fit.
    void savedPlaceFitsTheScreen_data()
    {
        // A place saved on a larger monitor, or written by hand: the window comes back whole
        // on the screen it lands on, its title bar, menus and status bar reachable.
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("kept"); // the saved place fits as it is
        QTest::newRow("20000 x 20000 at -15000, -9000")
            << QRect(-15000, -9000, 20000, 20000) << false;
        QTest::newRow("2500 x 1800 from a larger monitor") << QRect(0, 0, 2500, 1800) << false;
        QTest::newRow("far to the right and below") << QRect(5000, 4000, 640, 480) << false;
        QTest::newRow("its title bar above the screen") << QRect(100, -200, 500, 300) << false;
        QTest::newRow("a place that fits") << QRect(40, 60, 700, 560) << true;
    }

    void savedPlaceFitsTheScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        {
            // A plain widget that is never shown produces the saved place in Qt's own binary form,
            // stored as Base64 text. The editor therefore reads what a real session could have
            // left, even for a place that no screen here could show.
            QWidget window;
            window.setGeometry(saved);
            auto store = SettingsStore::AtFile(ini);
            store->setValue("EDITOR", "WindowGeometry",
                            QString::fromLatin1(window.saveGeometry().toBase64()));
            QVERIFY(store->sync());
        }
        Editor e(ini);
        e.app->tip()->hide();
        MainWindow& m = e.main();
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(room.contains(m.geometry()), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                             .arg(m.x())
                                                             .arg(m.y())
                                                             .arg(m.width())
                                                             .arg(m.height())
                                                             .arg(room.width())
                                                             .arg(room.height())));
        // geometry() leaves out the window frame, so lying inside the screen does not yet mean
        // that the title bar can be reached. The 8 pixels are a lower bound for the room above the
        // contents, not the height of a title bar.
        QVERIFY(m.geometry().top() >= room.top() + 8); // room for the title bar
        if (kept)
            QCOMPARE(m.geometry(), saved);
    }

    // One bad line must not cost the good ones on either side of it. The port stands before that
    // line, and the tips setting and the recent file after it, so all three are read only if
    // reading goes on past the bad line.
    void settingsFileWithAnUnreadableLine()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("RPX410.ini");
        const QByteArray original = "[EDITOR]\nSerialPort=3\nthis line has no equals sign\n"
                                    "ShowTipsAtStartup=False\nHoldFile1=/srv/site.410\n";
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        {
            Editor e(ini);
            // What could be read is used ...
            QCOMPARE(e.app->link->SerialPortNumber(), 3);
            QVERIFY(!e.app->tip()->isVisible());
            QCOMPARE(e.app->settings.recentFiles[0], QStringLiteral("/srv/site.410"));
            // ... the user is told once, and the file as it was is kept.
            QCOMPARE(e.ui.messages.size(), 1);
            QCOMPARE(e.ui.messages[0].icon, MsgIcon::Exclamation);
            QVERIFY(e.ui.messages[0].text.contains(ini + ".bad"));
            QFile bad(ini + ".bad");
            QVERIFY(bad.open(QIODevice::ReadOnly));
            QCOMPARE(bad.readAll(), original);
            // The clean exit writes the settings file anew. Without it the bad line could still be
            // there, and the second editor would have reason to complain again.
            QVERIFY(e.main().close());
        }
        Editor again(ini);
        QVERIFY(again.ui.messages.isEmpty()); // the file written at exit reads cleanly
        QCOMPARE(again.app->link->SerialPortNumber(), 3);
        QCOMPARE(again.app->settings.recentFiles[0], QStringLiteral("/srv/site.410"));
    }

    // An empty says column means that the user declined, so the test expects the question alone
    // and no port opened.
    void setupTestsTheCable_data()
    {
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("says"); // empty: not tested
        QTest::newRow("a loopback") << true << int(MsgAnswer::Yes) << "pass bytes";
        QTest::newRow("no loopback") << false << int(MsgAnswer::Yes) << "Nothing came back";
        QTest::newRow("not now") << true << int(MsgAnswer::No) << "";
    }

    // Tests the port selected in the dialog without pressing OK first. The link still has its
    // default, port 1, so the 3 in the question and in the list of opened ports shows that the
    // selection counts and not the stored setting.
    void setupTestsTheCable()
    {
        QFETCH(bool, loopback);
        QFETCH(int, answer);
        QFETCH(QString, says);
        Editor e;
        e.app->tip()->hide();
        // Port 9 is outside the four the dialog offers, so no controller answers during the test.
        // What comes back then depends on the loopback flag alone.
        e.port.answeringPort = 9;
        e.port.loopback = loopback;
        Setup& s = *e.app->setup();
        s.show();
        Parts<QRadioButton>(s, "portOptions")[2]->setChecked(true);
        e.ui.answers << MsgAnswer(answer);
        Part<QPushButton>(s, "testCableButton")->click();
        e.waitForLine();
        QVERIFY(e.ui.messages[0].text.contains("join pins 2 and 3 at the controller's end"));
        QVERIFY(e.ui.messages[0].text.contains("Test serial port 3 now?"));
        if (says.isEmpty()) {
            QCOMPARE(e.ui.messages.size(), 1);
            QVERIFY(e.port.opened.isEmpty());
            return;
        }
        QCOMPARE(e.ui.messages.size(), 2);
        QVERIFY2(e.ui.messages[1].text.contains(says), qPrintable(e.ui.messages[1].text));
        QCOMPARE(e.ui.messages[1].title, QStringLiteral("RPX-410 Cable Test"));
        QVERIFY(e.ui.messages[1].details.contains("/dev/fake3"));
        QCOMPARE(e.port.opened, QList<int>{3});
    }

    // The rows sit on both sides of the limit: 46 characters still fit whole, 47 are the first to
    // be cut, and 80 stands for a long path.
    void recentCaption_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("whole");
        QTest::newRow("46") << 46 << true;
        QTest::newRow("47") << 47 << false;
        QTest::newRow("80") << 80 << false;
    }

    void recentCaption()
    {
        QFETCH(int, length);
        QFETCH(bool, whole);
        QString path = "/";
        // The changing letters make each part of the path recognisable, so a caption cut at the
        // wrong place would not match by chance. With one repeated letter a cut shifted by a
        // character could go unnoticed.
        for (int i = 1; path.size() < length; ++i)
            path += QChar(u'a' + i % 26);
        QCOMPARE(path.size(), length);
        const QString c = RecentFileCaption(3, path);
        if (whole)
            QCOMPARE(c, "&3  " + path);
        else
            QCOMPARE(c, "&3 .." + path.right(46));
    }

    // Three editors use one settings file in turn. The first stores a value for each setting
    // through the dialog, the second changes only the voice, and the third checks that everything
    // has come back, in the settings, in the dialog and in the main window.
    void settingsSurviveRestart()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        QString file;
        {
            Editor e(ini);
            file = e.writeDefaults("site.410");
            e.main().OpenConfigFile(file);
            Setup& s = *e.app->setup();
            s.show();
            Parts<QRadioButton>(s, "portOptions")[2]->setChecked(true);
            Part<QCheckBox>(s, "showTipsCheck")->setChecked(false);
            Part<QCheckBox>(s, "showButtonHelpCheck")->setChecked(false);
            Part<QSpinBox>(s, "cwSpeedBox")->setValue(13);
            Part<QSpinBox>(s, "cwToneBox")->setValue(650);
            Part<QSpinBox>(s, "beepLengthBox")->setValue(90);
            Part<QSpinBox>(s, "speechRateBox")->setValue(200);
            QVERIFY(Part<QComboBox>(s, "speechVoiceBox")->isEnabled());
            QCOMPARE(Part<QComboBox>(s, "speechVoiceBox")->currentData().toString(),
                     QStringLiteral("en-us"));
            const int british =
                Part<QComboBox>(s, "speechVoiceBox")->findData(QStringLiteral("en-gb"));
            // findData gives -1 when the voice is not in the list, and setCurrentIndex(-1) would
            // quietly clear the choice. Checking here makes a missing voice fail where it is
            // looked up and not in a later comparison.
            QVERIFY(british >= 0);
            Part<QComboBox>(s, "speechVoiceBox")->setCurrentIndex(british);
            s.onOkClicked();
            QVERIFY(!s.isVisible());
            QCOMPARE(e.app->link->SerialPortNumber(), 3);
            QVERIFY(e.main().close());
            // The opened file is in the first editor's own folder, so a copy goes into the folder
            // that lasts for the whole test, and the recent entry is pointed at it. This has to
            // follow close(), which writes the settings itself and would put the old path back.
            QFile::copy(file, dir.filePath("site.410"));
            file = dir.filePath("site.410");
            e.store->setValue("EDITOR", "HoldFile1", file);
            e.store->sync();
        }
        {
            // A voice as Windows names it is kept as it is, blanks and all.
            FakeSpeechEngine engine;
            Editor windows(ini, {}, {}, &engine);
            Setup& s = *windows.app->setup();
            s.show();
            QCOMPARE(Part<QComboBox>(s, "speechVoiceBox")->currentData().toString(),
                     QStringLiteral("en-gb"));
            const int zira = Part<QComboBox>(s, "speechVoiceBox")
                                 ->findData(QStringLiteral("Microsoft Zira Desktop"));
            QVERIFY(zira >= 0);
            QCOMPARE(Part<QComboBox>(s, "speechVoiceBox")->itemText(zira),
                     QStringLiteral("English (United States) (Microsoft Zira Desktop)"));
            Part<QComboBox>(s, "speechVoiceBox")->setCurrentIndex(zira);
            s.onOkClicked();
            QCOMPARE(windows.app->settings.SpeechVoice, QStringLiteral("Microsoft Zira Desktop"));
            QVERIFY(windows.main().close()); // the settings are written as the editor closes
            QCOMPARE(windows.store->value("EDITOR", "SpeechVoice"),
                     QStringLiteral("Microsoft Zira Desktop"));
            // Loads into fresh settings from the same store, because storing a name is only half
            // of it: the check made on loading must also accept a voice with blanks in its name,
            // or the choice would be lost at the next start.
            EditorSettings read;
            LoadEditorSettings(*windows.store, read);
            QCOMPARE(read.SpeechVoice, QStringLiteral("Microsoft Zira Desktop"));
            windows.store->setValue("EDITOR", "SpeechVoice", "en-gb"); // as the rest expects
            windows.store->sync();
        }
        Editor again(ini);
        QCOMPARE(again.app->link->SerialPortNumber(), 3);
        QCOMPARE(again.app->settings.CwSpeedWpm, 13);
        QCOMPARE(again.app->settings.CwToneHz, 650);
        QCOMPARE(again.app->settings.BeepToneMs, 90);
        again.app->setup()->show();
        QCOMPARE(Part<QSpinBox>(*again.app->setup(), "cwSpeedBox")->value(), 13);
        QCOMPARE(again.app->settings.SpeechRate, 200);
        QCOMPARE(again.app->settings.SpeechVoice, QStringLiteral("en-gb"));
        QCOMPARE(Part<QSpinBox>(*again.app->setup(), "speechRateBox")->value(), 200);
        QCOMPARE(Part<QComboBox>(*again.app->setup(), "speechVoiceBox")->currentData().toString(),
                 QStringLiteral("en-gb"));
        // Leaves the dialog without OK, so that the checks below see what the restart restored and
        // not something the dialog has just stored.
        again.app->setup()->reject();
        QVERIFY(!again.app->tip()->isVisible());
        QVERIFY(!ButtonHelp(again.main())[0]->isVisible());
        QVERIFY(RecentFileActions(again.main())[0]->isVisible());
        QCOMPARE(RecentFileActions(again.main())[0]->text(), RecentFileCaption(1, file));
        QCOMPARE(again.store->value("EDITOR", "ShowTipsAtStartup"), QStringLiteral("False"));
        QCOMPARE(again.store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
        QCOMPARE(again.store->value("EDITOR", "WorkingDirectory"), QDir::currentPath());
    }

    // Ports 1 to 4 are accepted, and 0, 5 and text give port 1. The two settings are judged
    // separately: in the last row port 2 is kept although the option beside it holds "-1". Only
    // "False" turns the tips off in these rows.
    void invalidStoredValues_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<int>("expectPort");
        QTest::addColumn<bool>("expectTips");
        QTest::newRow("valid") << "4"
                               << "False" << 4 << false;
        QTest::newRow("port 0") << "0"
                                << "True" << 1 << true;
        QTest::newRow("port 5") << "5"
                                << "true" << 1 << true;
        QTest::newRow("port text") << "COM2"
                                   << "yes" << 1 << true;
        QTest::newRow("option -1") << "2"
                                   << "-1" << 2 << true;
    }

    // Loads directly from a store, without an editor, so no window or message takes part. The
    // settings object starts out with its own defaults, and the version is checked as well because
    // it comes from the program and not from the store.
    void invalidStoredValues()
    {
        QFETCH(QString, port);
        QFETCH(QString, tips);
        QFETCH(int, expectPort);
        QFETCH(bool, expectTips);
        QTemporaryDir dir;
        auto store = SettingsStore::AtFile(dir.filePath("s.ini"));
        store->setValue("EDITOR", "SerialPort", port);
        store->setValue("EDITOR", "ShowTipsAtStartup", tips);
        EditorSettings s;
        LoadEditorSettings(*store, s);
        QCOMPARE(s.SerialPortNumber, expectPort);
        QCOMPARE(s.ShowTipsAtStartup, expectTips);
        QCOMPARE(s.EditorVersion, QStringLiteral(RPX410_VERSION));
    }

    // The rows mark the edges: rates 80 and 300 are taken, 79 and 301 give 160; a voice name of 64
    // characters is taken, one of 65 gives "en-us". Blanks, commas and parentheses are allowed
    // since Windows names contain them, while slashes, backslashes, line breaks, angle brackets, a
    // leading dash and a final dash or dot are not. A bad rate does not affect a good voice, as
    // the row with 301 shows.
    void speechSettings_data()
    {
        // What the voice preview's settings may hold; anything else gives the default.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("expectRate");
        QTest::addColumn<QString>("expectVoice");
        QTest::newRow("valid") << "120"
                               << "en-gb-scotland" << 120 << "en-gb-scotland";
        QTest::newRow("absent") << "(absent)"
                                << "(absent)" << 160 << "en-us";
        QTest::newRow("too slow, a path") << "79"
                                          << "../../etc/passwd" << 160 << "en-us";
        QTest::newRow("too fast, a Windows voice")
            << "301"
            << "Microsoft David Desktop" << 160 << "Microsoft David Desktop";
        QTest::newRow("a Windows speech platform voice")
            << "80"
            << "Microsoft Server Speech Text to Speech Voice (en-US, Helen)" << 80
            << "Microsoft Server Speech Text to Speech Voice (en-US, Helen)";
        QTest::newRow("text, an option") << "fast"
                                         << "--voice=x" << 160 << "en-us";
        QTest::newRow("longest name") << "300" << QString(64, 'e') << 300 << QString(64, 'e');
        QTest::newRow("too long a name") << "300" << QString(65, 'e') << 300 << "en-us";
        QTest::newRow("a Windows path") << "160"
                                        << "..\\..\\Windows\\x" << 160 << "en-us";
        QTest::newRow("dots alone") << "160"
                                    << ".." << 160 << "en-us";
        QTest::newRow("ending in a dash") << "160"
                                          << "en-" << 160 << "en-us";
        QTest::newRow("ending in a dot") << "160"
                                         << "en." << 160 << "en-us";
        QTest::newRow("a slash inside") << "160"
                                        << "en/../../../etc/passwd" << 160 << "en-us";
        QTest::newRow("a backslash inside") << "160"
                                            << "en\\..\\..\\x" << 160 << "en-us";
        QTest::newRow("a newline") << "160"
                                   << "en\nus" << 160 << "en-us";
        QTest::newRow("markup") << "160"
                                << "<b>en</b>" << 160 << "en-us";
    }

    void speechSettings()
    {
        QFETCH(QString, rate);
        QFETCH(QString, voice);
        QFETCH(int, expectRate);
        QFETCH(QString, expectVoice);
        QTemporaryDir dir;
        auto store = SettingsStore::AtFile(dir.filePath("s.ini"));
        // For "(absent)" the key is not written at all, which is a different case from a key
        // holding an empty or bad value.
        if (rate != "(absent)")
            store->setValue("EDITOR", "SpeechRate", rate);
        if (voice != "(absent)")
            store->setValue("EDITOR", "SpeechVoice", voice);
        EditorSettings s;
        LoadEditorSettings(*store, s);
        QCOMPARE(s.SpeechRate, expectRate);
        QCOMPARE(s.SpeechVoice, expectVoice);
    }

    // Digits, star, hash and the letters A to C count as keys, so "12*#ABC" is a valid seven while
    // "123456D" is not. An absent key is normal and passes without a message; a key that is
    // present but empty is named like any other bad value.
    void factoryUnlockNumberSetting_data()
    {
        // The setting is used only when it holds exactly seven keypad keys; otherwise the
        // built-in number, and the setting named once (never its value).
        QTest::addColumn<QString>("stored"); // "(absent)": no such key
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<bool>("named");
        QTest::newRow("seven digits") << "7777777"
                                      << "7777777" << false;
        QTest::newRow("seven keypad keys") << "12*#ABC"
                                           << "12*#ABC" << false;
        QTest::newRow("absent") << "(absent)"
                                << "4826193" << false;
        QTest::newRow("too short") << "12"
                                   << "4826193" << true;
        QTest::newRow("letters the keypad lacks") << "abcdefg"
                                                  << "4826193" << true;
        QTest::newRow("eight keys") << "12345678"
                                    << "4826193" << true;
        QTest::newRow("a D") << "123456D"
                             << "4826193" << true;
        QTest::newRow("empty") << ""
                               << "4826193" << true;
    }

    void factoryUnlockNumberSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString ini = dir.filePath("s.ini");
        {
            auto store = SettingsStore::AtFile(ini);
            // This key is written in every row, so "(absent)" tests a settings file that lacks the
            // one key and not a missing file. It also keeps the tips from opening.
            store->setValue("EDITOR", "ShowTipsAtStartup", "False");
            if (stored != "(absent)")
                store->setValue("EDITOR", "FactoryUnlockNumber", stored);
        }
        Editor e(ini);
        const QStringList said = e.messageTexts().filter("FactoryUnlockNumber");
        QCOMPARE(said.size(), named ? 1 : 0);
        // The empty row is left out because every string contains the empty string, so the check
        // could only fail there.
        if (named && !stored.isEmpty())
            QVERIFY2(!said[0].contains(stored), qPrintable(said[0]));
        e.app->setup()->onLoadDefaultsClicked();
        // Loads the defaults a second time on purpose: the fallback number is needed again, and
        // the count below shows that the setting is still named only once.
        e.app->setup()->onLoadDefaultsClicked();
        QCOMPARE(e.app->config.ControllerData[9], loaded);
        QCOMPARE(e.messageTexts().filter("FactoryUnlockNumber").size(), named ? 1 : 0); // once
    }

    // Shows both ways out of the dialog. A choice dropped by reject() must not reach the link, and
    // the next showing must start from the port in use and not from the buttons as they were left;
    // only OK passes the choice on.
    void setupPortSelection()
    {
        Editor e;
        e.app->link->SetSerialPortNumber(3);
        Setup& s = *e.app->setup();
        s.show();
        QVERIFY(Parts<QRadioButton>(s, "portOptions")[2]->isChecked());
        Parts<QRadioButton>(s, "portOptions")[0]->setChecked(true);
        s.reject(); // closed without OK
        QCOMPARE(e.app->link->SerialPortNumber(), 3);
        s.show();
        QVERIFY(Parts<QRadioButton>(s, "portOptions")[2]->isChecked()); // refreshed on activation
        Parts<QRadioButton>(s, "portOptions")[0]->setChecked(true);
        s.onOkClicked();
        QCOMPARE(e.app->link->SerialPortNumber(), 1);
    }

    // A device, unlike the port number, is stored as soon as it is entered: the store has it
    // before the dialog is left, and leaving by reject() does not take it back. Going back to the
    // first entry, the automatic one, leaves nothing stored for that port.
    void setupDeviceChoice()
    {
        Editor e;
        Setup& s = *e.app->setup();
        s.show();
        // Each device box says that it takes typing as well as a choice.
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(
                Parts<QComboBox>(s, "portDevices")[size_t(k)]->lineEdit()->accessibleDescription(),
                QStringLiteral("Choose a device with Down, or type its path."));
            QCOMPARE(Parts<QComboBox>(s, "portDevices")[size_t(k)]->toolTip(),
                     QStringLiteral("The serial device of port %1: choose one, or type its path")
                         .arg(k + 1));
            QCOMPARE(Parts<QComboBox>(s, "portDevices")[size_t(k)]->lineEdit()->placeholderText(),
                     QStringLiteral("Type a device path"));
        }
        QCOMPARE(Parts<QComboBox>(s, "portDevices")[1]->currentIndex(), 0); // automatic
        Parts<QComboBox>(s, "portDevices")[1]->setEditText("/dev/ttyUSB9");
        // Setting the text from code does not make the line edit report that editing is finished,
        // which normally happens on Enter or when the focus leaves. The test sends the signal
        // itself, as the storing depends on it.
        emit Parts<QComboBox>(s, "portDevices")[1]->lineEdit()->editingFinished();
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), QStringLiteral("/dev/ttyUSB9"));
        s.reject();
        s.show();
        QCOMPARE(Parts<QComboBox>(s, "portDevices")[1]->currentText(),
                 QStringLiteral("/dev/ttyUSB9 (not connected)"));
        Parts<QComboBox>(s, "portDevices")[1]->setCurrentIndex(0);
        // activated is sent only for a choice made by the user, not by setCurrentIndex, so it has
        // to be sent by hand here as well.
        emit Parts<QComboBox>(s, "portDevices")[1]->activated(0);
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), QString());
    }

    // Covers how devices are named and how they are remembered. The list shows a readable name
    // with the short device name in parentheses, while the store gets the stable path under by-id,
    // so a stored choice follows the adapter and not the number it was given.
    void setupNamesTheAdapters()
    {
        Editor e;
        const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        e.ports.list = {{"/dev/ttyS0", "", "", "", false, ""},
                        {"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", true, byId}};
        Setup& s = *e.app->setup();
        s.show();
        QComboBox* port1 = Parts<QComboBox>(s, "portDevices")[0];
        // Although /dev/ttyS0 comes first in the list of ports, the USB adapter is the automatic
        // choice for port 1 and is listed ahead of it. With a single adapter nothing is left for
        // port 3, whose automatic entry says so below.
        QCOMPARE(port1->itemText(0),
                 QStringLiteral("(automatic) FT232R USB UART, FTDI, A50285BI (ttyUSB0)"));
        QCOMPARE(port1->itemText(1), QStringLiteral("FT232R USB UART, FTDI, A50285BI (ttyUSB0)"));
        QCOMPARE(port1->itemText(2), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(Parts<QComboBox>(s, "portDevices")[2]->itemText(0),
                 QStringLiteral("(automatic: no device)"));
        // Chosen for port 3, the adapter is remembered by its stable name ...
        Parts<QComboBox>(s, "portDevices")[2]->setCurrentIndex(1);
        emit Parts<QComboBox>(s, "portDevices")[2]->activated(1);
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice3"), byId);
        s.reject();
        // ... so after a replug that gave it another path, port 3 still names it.
        e.ports.list[1].device = "/dev/ttyUSB1";
        s.show();
        QCOMPARE(Parts<QComboBox>(s, "portDevices")[2]->currentText(),
                 QStringLiteral("FT232R USB UART, FTDI, A50285BI (ttyUSB1)"));
        s.reject();
        // An adapter plugged in while the editor runs appears at the next showing.
        e.ports.list << PortDescription{"/dev/ttyACM0", "CDC Device", "Acme", "", true, ""};
        s.show();
        // This adapter has no serial number, and the name simply leaves that part out, without an
        // empty place between commas.
        QVERIFY(Parts<QComboBox>(s, "portDevices")[3]->findText("CDC Device, Acme (ttyACM0)") >= 0);
        // A path typed by hand is remembered by the stable name where there is one.
        Parts<QComboBox>(s, "portDevices")[1]->setEditText("/dev/ttyUSB1");
        emit Parts<QComboBox>(s, "portDevices")[1]->lineEdit()->editingFinished();
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), byId);
    }

    // Refuses every port with a prepared reason and starts an upload. The one message has to carry
    // the reason on after the device path, so the user learns which group the account lacks and
    // not merely that opening failed.
    void portRefusedForPermissionExplainsItself()
    {
        Editor e;
        e.port.openable.clear();
        e.port.refusal = QStringLiteral("Permission denied. This account may not use this serial "
                                        "port: the device belongs to the group \"dialout\".");
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.upload();
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Port 1 could not be opened.\r\n"
                                                 "/dev/fake1: Permission denied. This account"));
        QVERIFY(e.ui.messages[0].text.contains("\"dialout\""));
    }

    // The search gives control back between its steps, and the test uses these pauses to act as a
    // user would in the middle of it. onFindPortClicked() returns while the search still runs, so
    // the results are checked only after waitForLine().
    void setupFindsPort()
    {
        Editor e;
        e.port.answeringPort = 2;
        Setup& s = *e.app->setup();
        s.show();
        // Counts the two interventions below, and so also their order: the second waits for the
        // value 1. A QVERIFY that fails inside the lambda leaves only the lambda, before the count
        // goes up, and the check for 2 at the end shows whether both ran through.
        int during = 0;
        e.pacer.onPause = [&] {
            // While the search runs the window is live, but nothing starts more work on the
            // line, and neither Setup nor the main window closes.
            if (e.pacer.pauses.size() == 2) {
                QVERIFY(!Part<QPushButton>(s, "findPortButton")->isEnabled());
                QVERIFY(!Part<QPushButton>(s, "testCableButton")->isEnabled());
                QVERIFY(!Part<QPushButton>(s, "okButton")->isEnabled());
                QVERIFY(!Part<QPushButton>(s, "loadDefaultsButton")->isEnabled());
                // Called directly, since a disabled button would not pass a click on. A second
                // search must not begin: the opened ports checked at the end are 4, 3 and 2, each
                // once.
                s.onFindPortClicked();
                s.reject();
                QVERIFY(s.isVisible());
                QVERIFY(!e.main().close());
                QCOMPARE(Part<QLabel>(e.main(), "statusNotice")->text(),
                         "The serial port is being tested: it ends within a few seconds.");
                QVERIFY(!e.main().Button("Setup")->isEnabled());
                ++during;
            }
            // The owner picks another port while port 2 is probed: the port found shows.
            if (e.port.currentPort == 2 && !Parts<QRadioButton>(s, "portOptions")[3]->isChecked() &&
                during == 1) {
                Parts<QRadioButton>(s, "portOptions")[3]->click();
                ++during;
            }
        };
        int portWhenTold = 0;
        e.ui.onMessage = [&](const RecordingUi::Message&) {
            // The port in use is noted at the moment the message is shown. The starting value 0 is
            // not a valid port, so a message that never came could not be mistaken for port 1.
            portWhenTold = e.app->link->SerialPortNumber();
        };
        s.onFindPortClicked();
        e.waitForLine();
        QCOMPARE(during, 2);
        QCOMPARE(e.messageTexts(), QStringList{"Serial port 2 found. Port set.  "});
        QCOMPARE(portWhenTold, 1); // in use once the owner has read it
        // The port found wins over the option clicked during the search: option 4 was chosen while
        // port 2 was being probed, and the dialog must end up showing what the link now uses.
        QVERIFY(Parts<QRadioButton>(s, "portOptions")[1]->isChecked());
        QVERIFY(!Parts<QRadioButton>(s, "portOptions")[3]->isChecked());
        QCOMPARE(e.app->link->SerialPortNumber(), 2);
        QCOMPARE(e.app->settings.SerialPortNumber, 2);
        QCOMPARE(e.store->value("EDITOR", "SerialPort"), "2"); // kept at once
        // The search runs from the highest port down and stops at the first that answers, so port
        // 1 is not opened at all.
        QCOMPARE(e.port.opened, (QList<int>{4, 3, 2}));
        QVERIFY(Part<QPushButton>(s, "findPortButton")->isEnabled());
        QVERIFY(Part<QPushButton>(s, "okButton")->isEnabled());
        QVERIFY(e.main().Button("Setup")->isEnabled());
        s.reject();
    }
};

RPX_TEST_MAIN(TestSetup)
#include "tst_setup.moc"
