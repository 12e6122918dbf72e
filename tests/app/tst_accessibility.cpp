// The windows by keyboard and screen reader: menus and keys, what is said as windows
// open and as things change, message boxes, names of every control, the user guide.
#include "support/editor.h"
#include "support/parts.h"

using namespace rpx;
using namespace rpx::test;

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void editorWindowsFromToolbar()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        QStringList shown;
        const QList<QPair<const char*, QDialog*>> windows{{"Codes", e.app->codes()},
                                                          {"Timers", e.app->timers()},
                                                          {"Zones", e.app->zones()},
                                                          {"CwMessage", e.app->cw()},
                                                          {"Voice", e.app->voice()}};
        for (const auto& [key, window] : windows) {
            QDialog* w = window;
            auto run = WhenModal([w] { return w; },
                                 [&shown, w] {
                                     shown << w->windowTitle();
                                     w->close();
                                 });
            e.main().Button(QString::fromLatin1(key))->trigger();
            QVERIFY(run->ran);
            QVERIFY(!run->leftOpen);
        }
        QCOMPARE(shown,
                 (QStringList{" RPX-410 Control Codes", " RPX-410 Timers", " RPX-410 Zone Channels",
                              " RPX-410 CW Message and Courtesy Beep", " RPX-410 Voice Messages"}));
        // The word construction dialog was filled at start-up.
        QCOMPARE(Part<PickList>(*e.app->wordDialog(), "allWordsList")->count(), 343);
        QCOMPARE(Part<PickList>(*e.app->cw(), "characterList")->count(), 47);
        QCOMPARE(Parts<QComboBox>(*e.app->cw(), "beepChoices")[3]->count(), 7);
    }

    void controllerMenuByKeyboard_data()
    {
        // Each window of the toolbar, and Upload, by its shortcut from the main window.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("title"); // the window it opens
        QTest::newRow("Setup") << "Setup"
                               << "&Setup..." << QKeySequence("Ctrl+1") << "RPX-410 Setup";
        QTest::newRow("Codes") << "Codes"
                               << "C&ontrol Codes..." << QKeySequence("Ctrl+2")
                               << " RPX-410 Control Codes";
        QTest::newRow("Timers") << "Timers"
                                << "&Timers..." << QKeySequence("Ctrl+3") << " RPX-410 Timers";
        QTest::newRow("Zones") << "Zones"
                               << "&Zone Channels..." << QKeySequence("Ctrl+4")
                               << " RPX-410 Zone Channels";
        QTest::newRow("CW") << "CwMessage"
                            << "C&W Message and Courtesy Beeps..." << QKeySequence("Ctrl+5")
                            << " RPX-410 CW Message and Courtesy Beep";
        QTest::newRow("Voice") << "Voice"
                               << "&Voice Messages..." << QKeySequence("Ctrl+6")
                               << " RPX-410 Voice Messages";
    }

    void controllerMenuByKeyboard()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, title);
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        QAction* item = m.Button(key);
        QVERIFY(item);
        QCOMPARE(item->text(), text);
        QCOMPARE(item->shortcut(), shortcut);
        e.app->setup()->onLoadDefaultsClicked();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QString shown;
        auto run =
            WhenModal([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                      [&shown] {
                          QWidget* w = QApplication::activeModalWidget();
                          shown = w->windowTitle();
                          w->close();
                      });
        // As the window system delivers the keys: shortcuts are looked up on their way in.
        QTest::keySequence(m.windowHandle(), shortcut);
        QVERIFY(run->ran);
        QCOMPARE(shown, title);
    }

    void summaryWindowsSayTheirSummary_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("row"); // the first row, as a screen reader hears it
        QTest::newRow("compare, the same") << "compare" << 0 << "The configurations are the same."
                                           << "";
        QTest::newRow("compare, one difference") << "compare" << 1 << "1 difference(s):"
                                                 << "Repeater Time-Out Timer, 180, 240";
        QTest::newRow("history, empty") << "history" << 0 << "No upload has been recorded yet."
                                        << "";
        QTest::newRow("history, one upload")
            << "history" << 1
            << "1 upload(s), newest first. What the controller holds is what its last upload sent."
            << "2026-12-14 10:30:00, /dev/ttyUSB0 (port 1), Completed: /home/op/site.410";
    }

    void summaryWindowsSayTheirSummary()
    {
        // Check, Compare and Upload History: the summary is the window's description, which a
        // screen reader reads as it opens, and the first row is current and said when the list
        // takes the keyboard, even when it is the only one.
        QFETCH(QString, window);
        QFETCH(int, rows);
        QFETCH(QString, summary);
        QFETCH(QString, row);
        Editor e;
        e.app->tip()->hide();
        HeardAnnouncements heard;
        std::unique_ptr<QDialog> dialog;
        QTreeWidget* list = nullptr;
        if (window == "compare") {
            auto* report = new ReportDialog(QStringLiteral("RPX-410 Compare"), &e.main());
            QList<Difference> differences;
            if (rows > 0)
                differences << Difference{"Repeater Time-Out Timer", "180", "240", false};
            report->showDifferences(differences,
                                    QStringLiteral("The configurations are the same."));
            list = Part<QTreeWidget>(*report, "list");
            dialog.reset(report);
        } else {
            auto* history = new HistoryDialog(&e.main());
            UploadHistory records;
            if (rows > 0) {
                UploadRecord r;
                r.time = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
                r.device = "/dev/ttyUSB0";
                r.port = 1;
                r.file = "/home/op/site.410";
                records.records << r;
            }
            history->showRecords(records);
            list = Part<QTreeWidget>(*history, "list");
            dialog.reset(history);
        }
        dialog->setWindowModality(Qt::NonModal); // shown without a modal loop
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->accessibleDescription(), summary);
        QCOMPARE(list->topLevelItemCount(), rows);
        // The first row is current before the list has had the keyboard.
        QCOMPARE(list->currentItem(), rows > 0 ? list->topLevelItem(0) : nullptr);
        QPushButton* button = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            button = !button && b->isEnabled() ? b : button;
        QVERIFY(button);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        heard.take();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(heard.take(), row.isEmpty() ? QStringList() : QStringList{row});
    }

    void messagesSayTheirTextAndDetails_data()
    {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("described");
        QTest::newRow("no details") << ""
                                    << "Serial Data Upload Fail.";
        QTest::newRow("details") << "Step: packet 3 of 17\nSeen: nothing"
                                 << "Serial Data Upload Fail. Details are available.";
    }

    void messagesSayTheirTextAndDetails()
    {
        // A message box is described by its text (what Orca reads of an alert), says when it
        // has details, and its details, once shown, take the keyboard as read-only text.
        QFETCH(QString, details);
        QFETCH(QString, described);
        WidgetUiServices ui;
        QString description;
        bool detailsRead = details.isEmpty();
        auto run =
            WhenModal([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                      [&] {
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          description = box->accessibleDescription();
                          for (QAbstractButton* b : box->buttons()) {
                              if (box->buttonRole(b) != QMessageBox::ActionRole)
                                  continue;
                              b->click();
                              auto* text = box->findChild<QTextEdit*>();
                              QTRY_VERIFY(text && text->hasFocus());
                              detailsRead = text->isReadOnly() &&
                                            (text->focusPolicy() & Qt::TabFocus) &&
                                            text->toPlainText() == details;
                          }
                          box->accept();
                      });
        if (details.isEmpty())
            ui.message(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle,
                       MsgIcon::Critical, MsgButtons::Ok);
        else
            ui.messageWithDetails(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle,
                                  MsgIcon::Critical, details);
        QVERIFY(run->ran);
        QCOMPARE(description, described);
        QVERIFY(detailsRead);
    }

    // Which answer Enter gives, and which Escape, in each kind of question: where Yes throws
    // something away (Revert's), Enter is No.
    void questionsAnswerEnterAndEscape_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes or No: Enter")
            << int(MsgButtons::YesNo) << int(Qt::Key_Return) << int(MsgAnswer::Yes);
        QTest::newRow("Yes or No: Escape")
            << int(MsgButtons::YesNo) << int(Qt::Key_Escape) << int(MsgAnswer::No);
        QTest::newRow("throwing away: Enter")
            << int(MsgButtons::YesNoSafeNo) << int(Qt::Key_Return) << int(MsgAnswer::No);
        QTest::newRow("throwing away: Escape")
            << int(MsgButtons::YesNoSafeNo) << int(Qt::Key_Escape) << int(MsgAnswer::No);
        QTest::newRow("throwing away: Tab to Yes, Enter")
            << int(MsgButtons::YesNoSafeNo) << int(Qt::Key_Tab) << int(MsgAnswer::Yes);
        QTest::newRow("save first: Enter")
            << int(MsgButtons::YesNoCancel) << int(Qt::Key_Return) << int(MsgAnswer::Yes);
        QTest::newRow("save first: Escape")
            << int(MsgButtons::YesNoCancel) << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
        QTest::newRow("Save, Discard, Cancel: Enter")
            << int(MsgButtons::SaveDiscardCancel) << int(Qt::Key_Return) << int(MsgAnswer::Yes);
        QTest::newRow("Save, Discard, Cancel: Escape")
            << int(MsgButtons::SaveDiscardCancel) << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
        QTest::newRow("Save, Discard, Cancel: Discard")
            << int(MsgButtons::SaveDiscardCancel) << int(Qt::Key_Tab) << int(MsgAnswer::No);
        QTest::newRow("Discard or Cancel: Enter")
            << int(MsgButtons::DiscardCancel) << int(Qt::Key_Return) << int(MsgAnswer::Cancel);
        QTest::newRow("Discard or Cancel: Escape")
            << int(MsgButtons::DiscardCancel) << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
        QTest::newRow("Discard or Cancel: Discard")
            << int(MsgButtons::DiscardCancel) << int(Qt::Key_Tab) << int(MsgAnswer::No);
    }
    void questionsAnswerEnterAndEscape()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        WidgetUiServices ui;
        QStringList shown; // the buttons, by their text
        auto run = WhenModal(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                for (QAbstractButton* b : box->buttons())
                    if (b->isVisible())
                        shown << b->text().remove(u'&');
                shown.sort();
                if (key == Qt::Key_Tab) { // the other button chosen deliberately
                    QWidget* other =
                        box->button(buttons == int(MsgButtons::YesNoSafeNo) ? QMessageBox::Yes
                                                                            : QMessageBox::Discard);
                    other->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(other, Qt::Key_Return);
                    return;
                }
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
            });
        const MsgAnswer given =
            ui.message(QStringLiteral("Discard the unsaved changes and go back to /srv/site.410 as "
                                      "it is saved?"),
                       QStringLiteral("RPX-410 Repeater Controller Editor"), MsgIcon::Question,
                       MsgButtons(buttons));
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        QCOMPARE(int(given), answer);
        // Buttons named for what they do.
        const QStringList named =
            buttons == int(MsgButtons::SaveDiscardCancel) ? QStringList{"Cancel", "Discard", "Save"}
            : buttons == int(MsgButtons::DiscardCancel)   ? QStringList{"Cancel", "Discard"}
            : buttons == int(MsgButtons::YesNoCancel)     ? QStringList{"Cancel", "No", "Yes"}
                                                          : QStringList{"No", "Yes"};
        QCOMPARE(shown, named);
    }

    // A message box is wide enough for its title in a window manager's title bar (bold, with
    // its icon and buttons), however short its text; a title longer than the screen is not
    // made wider than the screen.
    void messageBoxesShowTheirWholeTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("the port search") << " RPX-410 Serial Port Test"
                                         << "Serial port 1 found. Port set.  ";
        QTest::newRow("an empty text") << " RPX-410 Serial Upload"
                                       << "";
        QTest::newRow("a title longer than the screen") << QString(400, u'W') << "OK";
    }
    void messageBoxesShowTheirWholeTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        WidgetUiServices ui;
        int width = 0;
        int screenWidth = 0;
        QString shownTitle;
        auto run =
            WhenModal([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                      [&] {
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          width = box->width();
                          screenWidth = box->screen()->availableGeometry().width();
                          shownTitle = box->windowTitle();
                          box->accept();
                      });
        ui.message(text, title, MsgIcon::Information, MsgButtons::Ok);
        QVERIFY(run->ran);
        QCOMPARE(shownTitle, title);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 3 * 32 + 40;
        if (needed < screenWidth - 320)
            QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
        else
            QVERIFY2(width <= screenWidth, qPrintable(QStringLiteral("%1").arg(width)));
    }

    void windowsOpenOverTheMainWindowWhereItIs()
    {
        // Each opening is centred over the main window where it is then, moved only as far as
        // the screen needs; not in the screen's corner, nor where it opened the last time.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        m.show();
        m.resize(360, 260);
        const QRect area = m.screen()->availableGeometry();
        for (const QPoint at : {QPoint(area.left() + 10, area.top() + 10),
                                QPoint(area.right() - 380, area.bottom() - 300),
                                QPoint(area.center().x() - 180, area.center().y() - 130)}) {
            m.move(at);
            QCoreApplication::processEvents();
            for (EditorWindow* w : {static_cast<EditorWindow*>(e.app->timers()),
                                    static_cast<EditorWindow*>(e.app->zones())}) {
                w->setWindowModality(Qt::NonModal);
                w->show();
                QCoreApplication::processEvents();
                // Its frame as the platform gives it; where it gives none, the usual frame the
                // window is placed for (8 px at the sides and below, 40 above).
                const QRect frame = w->frameGeometry() != w->geometry()
                                        ? w->frameGeometry()
                                        : w->geometry().adjusted(-8, -40, 8, 8);
                const QSize outer = frame.size();
                const QPoint centred =
                    m.frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
                const QPoint expected(
                    std::clamp(centred.x(), area.left(), area.right() + 1 - outer.width()),
                    std::clamp(centred.y(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - outer.height())));
                const QPoint frameAt = frame.topLeft();
                QVERIFY2((frameAt - expected).manhattanLength() <= 2,
                         qPrintable(QStringLiteral("%1 at %2,%3, expected %4,%5 (main at %6,%7)")
                                        .arg(w->windowTitle())
                                        .arg(frameAt.x())
                                        .arg(frameAt.y())
                                        .arg(expected.x())
                                        .arg(expected.y())
                                        .arg(at.x())
                                        .arg(at.y())));
                w->hide();
            }
        }
    }

    void helpKeysAreSaidByTheFirstWindowOnly()
    {
        // Where the help is ("Help: Shift+F1; guide: F1.") is said as the first editor window
        // opens; the next windows, and the same one again, say only what they are for.
        Editor e;
        e.app->tip()->hide();
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        const QList<QPair<EditorWindow*, QString>> windows{
            {e.app->timers(), "Timers: Space on a timer enters it."},
            {e.app->voice(), "Voice messages: Space on a message builds it word by word."},
            {e.app->timers(), "Timers: Space on a timer enters it."},
            {e.app->cw(), ""},
        };
        bool first = true;
        for (const auto& [w, purpose] : windows) {
            w->setWindowModality(Qt::NonModal);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            const QString said = w->accessibleDescription();
            QCOMPARE(said.endsWith(QLatin1String(" Help: Shift+F1; guide: F1.")), first);
            if (!purpose.isEmpty())
                QCOMPARE(said, first ? purpose + " Help: Shift+F1; guide: F1." : purpose);
            w->hide();
            first = false;
        }
        // Another editor (another main window) says it again in its first window.
        Editor other;
        other.app->tip()->hide();
        other.main().OpenConfigFile(other.writeDefaults("site.410"));
        other.app->codes()->setWindowModality(Qt::NonModal);
        other.app->codes()->show();
        QVERIFY(other.app->codes()->accessibleDescription().endsWith(
            QLatin1String(" Help: Shift+F1; guide: F1.")));
        other.app->codes()->hide();
    }

    void windowHelpIsSaidOnlyAsItOpens()
    {
        // A window's help is its description as it opens; once a dialog of its own (the
        // keypad) has had the keyboard, the window comes back without it, and has its purpose
        // again the next time it opens. Its notes are paragraphs, not loose labels.
        Editor e;
        e.app->tip()->hide();
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        Voice* w = e.app->voice();
        w->setWindowModality(Qt::NonModal); // shown without a modal loop
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
        const QString help = QStringLiteral(
            "Voice messages: Space on a message builds it word by word. Help: Shift+F1; "
            "guide: F1.");
        QCOMPARE(w->accessibleDescription(), help);
        QDialog other(w);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());
        other.hide();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
        QCOMPARE(w->accessibleDescription(), QString());
        w->hide();
        w->show();
        // What it is for again; where the help is was said once.
        QCOMPARE(w->accessibleDescription(),
                 QStringLiteral("Voice messages: Space on a message builds it word by word."));
        QAccessible::setActive(true);
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->text().split(' ', Qt::SkipEmptyParts).size() < 3 || !label->isVisible() ||
                label->inherits("rpx::ClickableLabel"))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            QVERIFY2(a->role() == QAccessible::Paragraph || !a->relations().isEmpty(),
                     qPrintable(label->text()));
        }
        w->hide();
    }

    void mainWindowSaysWhatItDid()
    {
        // A screen reader hears the file opened, each undo and redo by the field's name, a
        // save, a revert, and nothing for an undo with nothing to undo. The title names the
        // file and marks it while it is changed.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        HeardAnnouncements heard;
        QCOMPARE(m.windowTitle(), QStringLiteral("RPX-410 Repeater Controller Editor"));
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QCOMPARE(heard.take(), QStringList{"Opened site.410"});
        QCOMPARE(m.windowTitle(),
                 QStringLiteral("RPX-410 Repeater Controller Editor - site.410[*]"));
        QVERIFY(!m.isWindowModified());
        m.Undo();
        QCOMPARE(heard.take(), QStringList());
        e.main().document().change({{int(20), QStringLiteral("240")}});
        QVERIFY(m.isWindowModified());
        m.Undo();
        m.Redo();
        QCOMPARE(heard.take(), (QStringList{"Undone: Repeater Time-Out Timer",
                                            "Redone: Repeater Time-Out Timer"}));
        QVERIFY(m.Save());
        QCOMPARE(heard.take(), QStringList{"Saved site.410"});
        QVERIFY(!m.isWindowModified());
        e.main().document().change({{int(20), QStringLiteral("300")}});
        e.ui.answers << MsgAnswer::Yes;
        m.RevertToSaved();
        QCOMPARE(heard.take(), QStringList{"Back to site.410 as it was saved."});
        // A name with a line break, markup or "[*]" of its own is said and shown as it is.
        m.OpenConfigFile(e.writeDefaults("a\nb<i>[*].410"));
        QCOMPARE(heard.take(), QStringList{"Opened a\\x0ab<i>[*].410"});
        QCOMPARE(m.windowTitle(),
                 QStringLiteral("RPX-410 Repeater Controller Editor - a\\x0ab<i>[*][*].410[*]"));
    }

    void undoAndRedoByKeyboard()
    {
        // A timer entered (as the keypad stores it), then Ctrl+Z: the value is back, the Edit
        // menu names what it undid and redid, and the Timers window shows the undone value.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QVERIFY(!m.Button("Undo")->isEnabled());
        QVERIFY(!m.Button("Redo")->isEnabled());
        QCOMPARE(m.Button("Undo")->text(), QStringLiteral("&Undo"));
        e.main().document().change({{int(20), QStringLiteral("240")}}); // the keypad's entry
        QVERIFY(m.Button("Undo")->isEnabled());
        QCOMPARE(m.Button("Undo")->text(), QStringLiteral("&Undo Repeater Time-Out Timer"));
        QVERIFY(e.saveEnabled());
        m.activateWindow();
        QTest::keySequence(m.windowHandle(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        QVERIFY(!e.saveEnabled()); // back to what the file holds
        QCOMPARE(m.Button("Redo")->text(), QStringLiteral("&Redo Repeater Time-Out Timer"));
        QVERIFY(!m.Button("Undo")->isEnabled());
        e.app->timers()->show();
        QCOMPARE(Parts<ClickableLabel>(*e.app->timers(), "longCells")[0]->text(),
                 QStringLiteral("180"));
        e.app->timers()->hide();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        for (const char* key : {"Ctrl+Shift+Z", "Ctrl+Y"}) {
            QTest::keySequence(m.windowHandle(), QKeySequence(QString::fromLatin1(key)));
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("240"));
            QVERIFY(m.Button("Undo")->isEnabled());
            QTest::keySequence(m.windowHandle(), QKeySequence(QKeySequence::Undo));
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        }
        // A new file starts a new history.
        QTest::keySequence(m.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Y")));
        QVERIFY(m.Save());
        m.OpenConfigFile(e.writeDefaults("other.410"));
        QVERIFY(!m.Button("Undo")->isEnabled());
        QVERIFY(!m.Button("Redo")->isEnabled());
        QVERIFY(Part<QMenu>(m, "editMenu")->menuAction()->isEnabled());
        QCOMPARE(Part<QMenu>(m, "editMenu")->title(), QStringLiteral("Ed&it"));
    }

    void userGuideAtTheWindowInUse_data()
    {
        // F1 in a window opens the guide at that window's section; Help, User Guide too.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section");
        QTest::newRow("main window") << "main"
                                     << "The main window";
        QTest::newRow("Timers") << "Timers"
                                << "Timers";
        QTest::newRow("Control Codes") << "Codes"
                                       << "Control Codes";
        QTest::newRow("Zone Channels") << "Zones"
                                       << "Zone Channels";
        QTest::newRow("CW") << "CwMessage"
                            << "CW Message and Courtesy Beeps";
        QTest::newRow("Voice") << "Voice"
                               << "Voice Messages";
        QTest::newRow("Setup") << "Setup"
                               << "Setup";
        QTest::newRow("Check") << "Check"
                               << "Check";
        QTest::newRow("Compare") << "Compare"
                                 << "Compare";
        QTest::newRow("Upload History") << "History"
                                        << "Upload History";
    }

    void userGuideAtTheWindowInUse()
    {
        QFETCH(QString, window);
        QFETCH(QString, section);
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QString shown;
        QString title;
        QString topLine;
        bool inText = false;
        auto readGuide = [&] {
            return WhenModal(
                [] { return qobject_cast<UserGuide*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* guide = qobject_cast<UserGuide*>(QApplication::activeModalWidget());
                    QCoreApplication::processEvents();
                    shown = guide->currentSection();
                    title = guide->windowTitle();
                    // The section's heading is the view's first line, and the
                    // keyboard is in the text, which a screen reader reads
                    // with the arrows.
                    topLine = guide->text->cursorForPosition(QPoint(2, 2)).block().text();
                    inText = guide->text->hasFocus() &&
                             (guide->text->textInteractionFlags() & Qt::TextSelectableByKeyboard) &&
                             guide->text->isReadOnly();
                    guide->reject();
                });
        };
        if (window == "main") {
            auto run = readGuide();
            m.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&m));
            QTest::keyClick(m.windowHandle(), Qt::Key_F1);
            QVERIFY(run->ran);
        } else {
            std::unique_ptr<QDialog> own; // the owner's tools' windows are made as they open
            if (window == "Check") {
                auto* report = new ReportDialog(QStringLiteral("RPX-410 Configuration Check"), &m);
                report->showFindings({});
                own.reset(report);
            } else if (window == "Compare") {
                auto* report = new ReportDialog(QStringLiteral("RPX-410 Compare"), &m);
                report->showDifferences({}, QStringLiteral("The configurations are the same."));
                own.reset(report);
            } else if (window == "History") {
                own = std::make_unique<HistoryDialog>(&m);
            }
            QWidget* w = own                     ? static_cast<QWidget*>(own.get())
                         : window == "Timers"    ? static_cast<QWidget*>(e.app->timers())
                         : window == "Codes"     ? static_cast<QWidget*>(e.app->codes())
                         : window == "Zones"     ? static_cast<QWidget*>(e.app->zones())
                         : window == "CwMessage" ? static_cast<QWidget*>(e.app->cw())
                         : window == "Voice"     ? static_cast<QWidget*>(e.app->voice())
                                                 : static_cast<QWidget*>(e.app->setup());
            auto guide = readGuide();
            auto press =
                WhenModal([w] { return QApplication::activeModalWidget() == w ? w : nullptr; },
                          [&, w] {
                              QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
                              static_cast<QDialog*>(w)->reject();
                          });
            static_cast<QDialog*>(w)->exec();
            QVERIFY(press->ran);
            QVERIFY(guide->ran);
        }
        QCOMPARE(shown, section);
        QCOMPARE(title, QStringLiteral("RPX-410 User Guide"));
        QCOMPARE(topLine, section);
        QVERIFY(inText);
    }

    void editorWindowsOpenOnTheirFirstCell_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("purpose");   // what a screen reader says of it as it opens
        QTest::addColumn<QString>("helpStart"); // what Shift+F1 reads: the whole help
        QTest::newRow("Timers") << "Timers"
                                << "Timers: Space on a timer enters it."
                                << "Timer Settings The RPX-410 timer window displays";
        QTest::newRow("Control Codes") << "Codes"
                                       << "Codes and unlock number: Space on a code enters it."
                                       << "Control Code And Prefix Number To change a code";
        QTest::newRow("Voice Messages")
            << "Voice"
            << "Voice messages: Space on a message builds it word by word."
            << "The controller supports 12 voice messages";
        QTest::newRow("Zone Channels")
            << "Zones"
            << "Zones: Ctrl+Tab to the next zone, Space turns a channel on or off."
            << "Zone Channels The RPX-410 has four (4) zones";
        QTest::newRow("CW") << "CwMessage"
                            << "CW identification and courtesy beeps: Clear, then Enter on each "
                               "character."
                            << "CW Message Memory space is provided for a CW identification.";
    }

    void editorWindowsOpenOnTheirFirstCell()
    {
        // Focus starts on the first value cell (the CW window has none: OK, so that Enter keeps
        // the message); Tab goes through the window's controls in reading order and then to
        // OK, never to the help, which is the window's description.
        QFETCH(QString, window);
        Editor e;
        e.app->tip()->hide();
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        EditorWindow* w = window == "Timers"  ? static_cast<EditorWindow*>(e.app->timers())
                          : window == "Codes" ? static_cast<EditorWindow*>(e.app->codes())
                          : window == "Voice" ? static_cast<EditorWindow*>(e.app->voice())
                          : window == "Zones" ? static_cast<EditorWindow*>(e.app->zones())
                                              : static_cast<EditorWindow*>(e.app->cw());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* expected =
            window == "Timers"  ? Parts<ClickableLabel>(*e.app->timers(), "longCells")[0]
            : window == "Codes" ? Parts<ClickableLabel>(*e.app->codes(), "codeCells")[0]
            : window == "Voice" ? Parts<ClickableLabel>(*e.app->voice(), "messageCells")[0]
                                : nullptr;
        if (expected)
            QCOMPARE(QApplication::focusWidget(), expected);
        QVERIFY(QApplication::focusWidget() != Part<QTextEdit>(*w, "helpText"));
        if (window == "CwMessage") {
            QCOMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(Part<QPushButton>(*w, "okButton")));
            QTest::keyClick(Part<QPushButton>(*w, "okButton"),
                            Qt::Key_Tab); // from OK on to the window's controls
        }
        QVERIFY(QApplication::focusWidget() != Part<QPushButton>(*w, "okButton"));
        // Said as it opens: what it is for, and where its help is, not the whole help.
        QFETCH(QString, purpose);
        QFETCH(QString, helpStart);
        QCOMPARE(w->accessibleDescription(), purpose + " Help: Shift+F1; guide: F1.");
        // Shift+F1 reads the whole help, wherever the keyboard is in the window.
        {
            HeardAnnouncements heard;
            QTest::keySequence(w->windowHandle(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
            const QStringList said = heard.take();
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].startsWith(helpStart), qPrintable(said[0].left(80)));
            QCOMPARE(said[0], Part<QTextEdit>(*w, "helpText")->toPlainText().simplified());
            QVERIFY(said[0].contains("By keyboard:"));
        }
        // Tab walks the controls to OK: the help is never reached, and OK comes last.
        QList<QWidget*> walked{QApplication::focusWidget()};
        for (int n = 0; n < 200 && QApplication::focusWidget() != Part<QPushButton>(*w, "okButton");
             ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != Part<QTextEdit>(*w, "helpText"));
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked.last(), Part<QPushButton>(*w, "okButton"));
        if (window == "Timers") {
            // The cells top to bottom, then OK.
            Timers* t = e.app->timers();
            const QList<QWidget*> cells{Parts<ClickableLabel>(*t, "longCells")[0],
                                        Parts<ClickableLabel>(*t, "longCells")[1],
                                        Parts<ClickableLabel>(*t, "longCells")[2],
                                        Parts<ClickableLabel>(*t, "longCells")[3],
                                        Parts<ClickableLabel>(*t, "longCells")[4],
                                        Parts<ClickableLabel>(*t, "longCells")[5],
                                        Parts<ClickableLabel>(*t, "shortCells")[0],
                                        Parts<ClickableLabel>(*t, "shortCells")[1],
                                        Part<QPushButton>(*w, "okButton")};
            QCOMPARE(walked, cells);
        }
        w->hide();
    }

    void combosSayTheirChoice_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("name"); // empty: Qt's own combo box, named by Qt
        QTest::newRow("courtesy beep 1") << "beep1"
                                         << "Courtesy beep: Repeater when not Linked";
        QTest::newRow("courtesy beep 4") << "beep4"
                                         << "Courtesy beep: Link with Receive Only";
        QTest::newRow("speech voice") << "voice"
                                      << "Speech voice";
        QTest::newRow("serial port 2 (typed in)") << "port2"
                                                  << "Serial port 2 device";
        QTest::newRow("file dialog: files of type") << "fileTypeCombo"
                                                    << "";
        QTest::newRow("file dialog: look in") << "lookInCombo"
                                              << "";
    }

    void combosSayTheirChoice()
    {
        // A screen reader hears what a combo box is for and its current choice, as its value,
        // as its text and as the selected item of its list, and hears a new choice; Qt's own
        // combo boxes keep what Qt says of them.
        QFETCH(QString, combo);
        QFETCH(QString, name);
        QAccessible::setActive(true);
        Editor e;
        e.app->tip()->hide();
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        QComboBox* box = nullptr;
        std::unique_ptr<QFileDialog> files;
        if (combo.startsWith("beep")) {
            e.app->cw()->show();
            box = Parts<QComboBox>(*e.app->cw(), "beepChoices")[combo == "beep1" ? 0 : 3];
        } else if (combo == "voice" || combo == "port2") {
            e.app->setup()->show();
            box = combo == "voice" ? Part<QComboBox>(*e.app->setup(), "speechVoiceBox")
                                   : Parts<QComboBox>(*e.app->setup(), "portDevices")[1];
            if (combo == "port2")
                box->setEditText("/dev/ttyUSB1");
        } else {
            files = std::make_unique<QFileDialog>(&e.main(), "Open", e.dir.path(),
                                                  "RPX-410 files (*.410);;All files (*)");
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->show();
            box = files->findChild<QComboBox*>(combo);
        }
        QVERIFY(box);
        QVERIFY2(box->count() >= 1, qPrintable(combo));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::ComboBox);
        QVERIFY(!box->currentText().isEmpty());
        QCOMPARE(node->text(QAccessible::Value), box->currentText());
        if (name.isEmpty()) {
            // Qt names its own combo boxes by the choice (the label is a relation).
            QCOMPARE(node->text(QAccessible::Name), box->currentText());
            return;
        }
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(AccessibleText(box), box->currentText());
        if (box->isEditable()) {
            QCOMPARE(AccessibleText(box), QString("/dev/ttyUSB1"));
            return;
        }
        // Another choice: read as text, shown as the list's selected item.
        const int other = (box->currentIndex() + 1) % box->count();
        box->setCurrentIndex(other);
        QCOMPARE(node->text(QAccessible::Value), box->itemText(other));
        QCOMPARE(AccessibleText(box), box->itemText(other));
        QCOMPARE(node->text(QAccessible::Name), name);
        const QModelIndexList selected = box->view()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), other);
    }

    void mainWindowTakesTheKeyboard()
    {
        // The main window is a place a keyboard user stands in: its toolbar is reached by Tab,
        // F6 goes between the toolbar and the status text, and after a window over it closes
        // the keyboard is back in it.
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QWidget* setupButton = Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("Setup"));
        QWidget* fileButton = Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("File"));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), &m);
        setupButton->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fileButton);
        // The status text shows the keyboard is there: a frame in the highlight colour.
        auto framed = [&] {
            const QImage shown = Part<ReadOutLabel>(m, "fileNamePanel")->grab().toImage();
            const QColor highlight =
                Part<ReadOutLabel>(m, "fileNamePanel")->palette().color(QPalette::Highlight);
            return shown.pixelColor(shown.width() / 2, 1) == highlight &&
                   shown.pixelColor(1, shown.height() / 2) == highlight;
        };
        QVERIFY(!framed());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), Part<ReadOutLabel>(m, "fileNamePanel"));
        QVERIFY(framed());
        QCOMPARE(AccessibleText(Part<ReadOutLabel>(m, "fileNamePanel")),
                 " " + e.dir.filePath("site.410"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), setupButton);
        // Space on a toolbar button presses it; the window over the main one closes again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Save is off: File, Codes
        QCOMPARE(QApplication::focusWidget(),
                 Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("Codes")));
        auto run = WhenModal([&] { return e.app->codes(); },
                             [&] { QTest::keyClick(e.app->codes(), Qt::Key_Escape); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        // The window's focus is where it was, for when the window system makes it active again
        // (that is seen over the real accessibility bus, in the desktop test).
        QCOMPARE(m.focusWidget(), Part<QToolBar>(m, "toolbar")->widgetForAction(m.Button("Codes")));
    }

    void disabledTextReads_data()
    {
        // The desktop's colours: window, its text, and its disabled text.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("disabled");
        QTest::newRow("the style's own") << QColor() << QColor() << QColor();
        QTest::newRow("pale grey on light grey")
            << QColor("#efefef") << QColor("#000000") << QColor("#bebebe");
        QTest::newRow("almost invisible")
            << QColor("#efefef") << QColor("#000000") << QColor("#eeeeee");
        QTest::newRow("dark desktop")
            << QColor("#202020") << QColor("#ffffff") << QColor("#303030");
    }

    void disabledTextReads()
    {
        // Text on a disabled control that must still be read (the menu titles during an
        // upload, a disabled button that says why) reaches 4.5:1, and stays paler than enabled
        // text.
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, disabled);
        const QPalette before = QApplication::palette();
        auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        if (window.isValid()) {
            QPalette desktop = before;
            for (QPalette::ColorRole bg : {QPalette::Window, QPalette::Button, QPalette::Base})
                desktop.setColor(bg, window);
            for (QPalette::ColorRole fg :
                 {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                desktop.setColor(QPalette::Active, fg, text);
                desktop.setColor(QPalette::Inactive, fg, text);
                desktop.setColor(QPalette::Disabled, fg, disabled);
            }
            QApplication::setPalette(desktop);
        }
        Editor e; // the editor starts on the desktop's colours
        MainWindow& m = e.main();
        const QPalette bar = m.menuBar()->palette();
        QWidget* backspace = Part<QPushButton>(*e.app->wordDialog(), "backspaceButton");
        backspace->setEnabled(false);
        const QList<std::tuple<const char*, QPalette, QPalette::ColorRole, QPalette::ColorRole>>
            shown{{"menu titles", bar, QPalette::WindowText, QPalette::Window},
                  {"menu titles", bar, QPalette::ButtonText, QPalette::Button},
                  {"Backspace", backspace->palette(), QPalette::ButtonText, QPalette::Button},
                  {"a list", QApplication::palette(), QPalette::Text, QPalette::Base}};
        for (const auto& [what, palette, fg, bg] : shown) {
            const double ratio = Contrast(palette.color(QPalette::Disabled, fg),
                                          palette.color(QPalette::Disabled, bg));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(what).arg(ratio)));
            QVERIFY2(ratio < Contrast(palette.color(QPalette::Active, fg),
                                      palette.color(QPalette::Active, bg)),
                     what);
        }
    }

    void mnemonicsAreUnambiguous()
    {
        // Alt and a letter opens one menu of the menu bar; no item of a menu reports a letter
        // the menu bar uses (a screen reader says "Alt+C" for it), and none is used twice in
        // a menu.
        Editor e;
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410")); // a recent file listed too
        QSet<QString> bar;
        for (QAction* a : m.menuBar()->actions()) {
            const QString key = QKeySequence::mnemonic(a->text()).toString();
            QVERIFY2(!key.isEmpty() && !bar.contains(key), qPrintable(a->text()));
            bar.insert(key);
        }
        for (QMenu* menu : {Part<QMenu>(m, "fileMenu"), Part<QMenu>(m, "editMenu"),
                            Part<QMenu>(m, "controllerMenu"), Part<QMenu>(m, "helpMenu")}) {
            QSet<QString> used;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QString key = QKeySequence::mnemonic(a->text()).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
                QVERIFY2(!bar.contains(key), qPrintable(a->text() + " reports " + key));
                QVERIFY2(!used.contains(key), qPrintable(a->text() + " repeats " + key));
                used.insert(key);
            }
        }
    }

    void guideViewerHoldsTheWholeGuide()
    {
        // Nothing of the guide is taken for markup and lost: every heading is a heading of the
        // viewer, its placeholders are read as written, and its end is there.
        UserGuide guide;
        const QTextDocument* shown = guide.text->document();
        QStringList headings;
        for (QTextBlock b = shown->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() > 0)
                headings << b.text().trimmed();
        }
        QStringList written;
        for (const QString& line : UserGuide::Markdown().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('#')))
                written << line.section(QLatin1Char(' '), 1).trimmed();
        }
        QVERIFY(written.size() > 20);
        QCOMPARE(headings, written);
        const QString text = shown->toPlainText();
        QVERIFY(text.contains(QLatin1String("The editor ended on <date time> with unsaved changes "
                                            "to site.410. Recover them?")));
        QVERIFY(text.contains(QLatin1String("a code the vocabulary lacks as <999?>")));
        QVERIFY(text.contains(QLatin1String("File not found: the configuration file to open "
                                            "does not exist")));
        for (const char* heading : {"When the controller does not answer", "Error numbers",
                                    "Upload History", "Check", "Compare"})
            QVERIFY2(headings.contains(QLatin1String(heading)), heading);
    }

    void everyControlIsNamed_data()
    {
        // Every window as a screen reader meets it: each control that takes the focus has a
        // name a person would say (not only its value), and a value cell is a button.
        QTest::addColumn<QString>("window");
        for (const char* w : {"main", "setup", "codes", "timers", "zones", "keypad", "cw", "voice",
                              "words", "check", "compare", "history", "tip", "about"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        QAccessible::setActive(true);
        Editor e;
        e.app->tip()->hide();
        e.app->setup()->onLoadDefaultsClicked();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        QWidget* w = nullptr;
        std::unique_ptr<QWidget> owned;
        if (window == "main") {
            w = &e.main();
        } else if (window == "setup") {
            w = e.app->setup();
        } else if (window == "codes") {
            w = e.app->codes();
        } else if (window == "timers") {
            w = e.app->timers();
        } else if (window == "zones") {
            w = e.app->zones();
        } else if (window == "keypad") {
            w = &e.app->keypad()->Dialog();
        } else if (window == "cw") {
            w = e.app->cw();
        } else if (window == "voice") {
            w = e.app->voice();
        } else if (window == "words") {
            w = e.app->wordDialog();
        } else if (window == "check" || window == "compare") {
            auto* report = new ReportDialog(window, &e.main());
            if (window == "check")
                report->showFindings(CheckConfiguration(Defaults({{20, "4000"}})));
            else
                report->showDifferences(CompareFields(Defaults({{20, "240"}}), Defaults()), "same");
            owned.reset(report);
            w = report;
        } else if (window == "history") {
            WriteUploadRecord(UploadedRecord(Defaults()), e.dir.filePath("uploads"));
            auto* history = new HistoryDialog(&e.main());
            history->showRecords(ReadUploadHistory(e.dir.filePath("uploads")));
            owned.reset(history);
            w = history;
        } else if (window == "tip") {
            w = e.app->tip();
        } else {
            w = e.app->about();
        }
        w->setWindowModality(Qt::NonModal);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList problems;
        int focusable = 0;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (!node)
                return;
            const QAccessible::State state = node->state();
            QWidget* widget = qobject_cast<QWidget*>(node->object());
            const bool takesFocus = widget && widget->isVisible() && state.focusable &&
                                    widget->focusPolicy() != Qt::NoFocus;
            if (takesFocus) {
                ++focusable;
                const QString name = node->text(QAccessible::Name).trimmed();
                const QString value = node->text(QAccessible::Value).trimmed();
                const QString what = QStringLiteral("%1 (%2)").arg(
                    QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
                if (name.isEmpty())
                    problems << what + ": no name";
                else if (!value.isEmpty() && name == value &&
                         !qobject_cast<QAbstractItemView*>(widget) &&
                         node->role() != QAccessible::StatusBar)
                    problems << what + ": named by its value \"" + value + "\"";
                if (qobject_cast<ClickableLabel*>(widget) && node->role() != QAccessible::Button)
                    problems << what + ": pressed, but not a button";
            }
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(w));
        if (window == "main") {
            // Its commands are in the menus; what it shows is named.
            QCOMPARE(QAccessible::queryAccessibleInterface(
                         Part<QProgressBar>(e.main(), "uploadProgress"))
                         ->text(QAccessible::Name),
                     QStringLiteral("Upload progress"));
            QCOMPARE(Part<QProgressBar>(e.main(), "uploadProgress")->format(),
                     QStringLiteral("Packet %v of %m"));
            // The status text is read as it is, and said to be the status.
            QAccessibleInterface* status = QAccessible::queryAccessibleInterface(
                Part<ReadOutLabel>(e.main(), "fileNamePanel"));
            QCOMPARE(status->role(), QAccessible::StatusBar);
            QCOMPARE(status->text(QAccessible::Name),
                     Part<ReadOutLabel>(e.main(), "fileNamePanel")->text().trimmed());
            QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Status"));
            // A status text, not a field: selected with the mouse, no caret.
            QCOMPARE(Part<ReadOutLabel>(e.main(), "fileNamePanel")->textInteractionFlags(),
                     Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
            return;
        }
        QVERIFY(focusable > 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }
};

RPX_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
