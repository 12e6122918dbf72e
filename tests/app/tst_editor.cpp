// The editor's windows offscreen: start-up, the file flows, settings and recent files, the
// Setup dialog, the exit flow and the upload from the toolbar.
#include "app/editorapp.h"
#include "app/aboutdialog.h"
#include "app/starttipdialog.h"
#include "app/windowtable.h"
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "app/reportdialog.h"
#include "app/setup.h"
#include "app/userguide.h"
#include "app/singleinstance.h"
#include "config/configfile.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "document/recovery.h"
#include "base/diskfile.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "report/check.h"
#include "report/describe.h"
#include "support/announcements.h"
#include "widgets/spokenprogress.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/smalldisk.h"
#include "support/modal.h"
#include "support/records.h"
#include "support/testmain.h"
#include "support/wait.h"
#include "upload/history.h"
#include "upload/uploadimage.h"
#include "upload/wire.h"
#include "voice/worddialog.h"
#include "voice/voice.h"
#include "widgets/accessibility.h"
#include "widgets/clickablelabel.h"
#include "widgets/editorwindow.h"
#include "widgets/picklist.h"
#include "widgets/widgetuiservices.h"

#include <atomic>
#include <thread>
#include <memory>
#include <QTextBlock>
#include <QTextDocument>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QGuiApplication>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QToolBar>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QDropEvent>
#include <QSettings>
#include <QUrl>
#include <QMimeData>
#include <QLocale>
#include <QScrollBar>
#include <QTextDocument>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

using namespace rpx;
using namespace rpx::test;

namespace {

// A file's bytes as they are on disk.
QByteArray onDisk(const QString& path)
{
    // An empty result stands both for an empty file and for one that cannot be opened, so it is
    // compared with content that is not empty, such as a settings line that has to be there.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One editor with recording services and its settings in a temporary folder.
struct Editor {
    // Members are destroyed in reverse order, so app goes before the port list, ui, port, pacer,
    // log and store it was built from, and the folder is deleted last. Declaring app further up
    // would leave it with references to destroyed objects while it shuts down.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    EventLog log;
    VirtualPacer pacer{log};
    FakePort port{log, pacer};
    RecordingUi ui{log};
    FakePortLister ports; // no dependency on the machine's own serial devices
    std::unique_ptr<EditorApp> app;
    // Not owned: an engine passed in must outlive the Editor. It is set in the initializer list
    // because start(), called from the constructor's body, already hands it on.
    SpeechEngine* speech = nullptr; // the system's unless given

    // recoveryFolder: where the recovery copy is (each editor its own unless given);
    // answers: to the questions asked at start.
    explicit Editor(const QString& settingsFile = {}, const QString& recoveryFolder = {},
                    const QList<MsgAnswer>& answers = {}, SpeechEngine* speechEngine = nullptr)
        : speech(speechEngine)
    {
        store = SettingsStore::AtFile(settingsFile.isEmpty() ? dir.filePath("settings.ini")
                                                             : settingsFile);
        start(recoveryFolder, answers);
    }
    void start(const QString& recoveryFolder = {}, const QList<MsgAnswer>& answers = {})
    {
        app = std::make_unique<EditorApp>(*store, ui, port, pacer, nullptr, &ports, speech);
        app->mainWindow->setRecoveryFolder(recoveryFolder.isEmpty() ? dir.filePath("recovery")
                                                                  : recoveryFolder);
        ui.answers << answers;
        app->Start();
    }
    // A test that failed in the middle of the line's work leaves it to end here: the test's
    // own steps are no longer run, and the pauses the line waits in are answered meanwhile.
    ~Editor()
    {
        pacer.onPause = nullptr;
        if (app && !WaitUntil([this] { return !app->wire->busy(); }, 30000))
            qWarning("the serial line's work did not end within 30 s");
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    MainWindow& main() { return *app->mainWindow; }
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QString writeDefaults(const QString& name) { return WriteConfig(dir.filePath(name)); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Whether Save is enabled; the File menu's Save and the button must agree on it.
    bool saveEnabled()
    {
        const bool button = main().Button("Save")->isEnabled();
        if (main().saveAction->isEnabled() != button)
            QTest::qFail("the File menu's Save and the toolbar's disagree", __FILE__, __LINE__);
        return button;
    }
    // Waits until the serial line is free again (the upload, the search or the cable test
    // ended, its end shown).
    void waitForLine()
    {
        QVERIFY2(WaitUntil([this] { return !app->wire->busy(); }, 20000),
                 "the serial line's work did not end within 20 s");
    }
    // The Upload command, as the toolbar's button gives it, to its end.
    void upload()
    {
        main().Button("Upload")->trigger();
        waitForLine();
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : ui.messages)
            out << m.text;
        return out;
    }
};

// A copy of the editor that holds the lock and listens, in a folder of its own: the paths
// handed over to it.
struct RunningCopy {
    // instance is built from dir.path() and must be declared after dir. Being destroyed first, it
    // is gone before the folder that holds its lock and socket is removed.
    QTemporaryDir dir;
    SingleInstance instance{dir.path()};
    QStringList handed;
    RunningCopy()
    {
        // instance is the context object as well as the sender, so the connection ends with it and
        // the lambda cannot be called once the list is being taken apart.
        QObject::connect(&instance, &SingleInstance::fileHandedOver, &instance,
                         [this](const QString& path) { handed << path; });
    }
    // Claims the lock first and listens only as its holder: the && keeps a copy that got another
    // answer from calling listen(). The result is a bool so that the test can fail at its own line
    // with QVERIFY.
    bool listening() { return instance.claim() == SingleInstance::Claim::First && instance.listen(); }
};

bool EditingEnabled(MainWindow& m)
{
    for (const char* key : {"Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"}) {
        if (!m.Button(QString::fromLatin1(key))->isEnabled())
            return false;
    }
    // Save itself only with something to save.
    return m.saveAsAction->isEnabled();
}

bool EditingDisabled(MainWindow& m)
{
    for (const char* key : {"Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"}) {
        if (m.Button(QString::fromLatin1(key))->isEnabled())
            return false;
    }
    return !m.saveAction->isEnabled() && !m.saveAsAction->isEnabled();
}

// The text every failed open begins with. Where the reason is known it follows directly after the
// trailing blank, as in kOpenError + "it is a folder, not a file"; otherwise the text stands
// alone.
const QString kOpenError = QStringLiteral("RPX-410 File Open Error!\r\n ");
// The question before unsaved changes are dropped, naming the file they belong to.
QString SaveQuestion(const QString& name)
{
    // Takes the bare file name, such as "site.410", not the path: the tests open a file by its
    // full path and expect just the name in the question.
    return QStringLiteral(" Do you want to save any changes? \r\n\r\nThe changes to %1 are not "
                          "saved yet.")
        .arg(name);
}

// The message that comes before the open error in some failures. In the rows of openFailures_data
// a missing file gives number 53 and an over-long one number 6, each followed by the open error
// itself.
QString Internal(int n)
{
    return QStringLiteral("Internal Error Reported. Error number %1. \r\n"
                          "Try another file or construct a new one by loading defaults.")
        .arg(n);
}

// The whole text of a control's text interface.
QString AccessibleText(QObject* object)
{
    // The marker text makes a control without a text interface fail a comparison visibly. An empty
    // string could be mistaken for a control that has an interface and simply shows nothing.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
    QAccessibleTextInterface* text = node ? node->textInterface() : nullptr;
    if (!text)
        return QStringLiteral("<no text>");
    return text->text(0, text->characterCount());
}

// Lets what is posted run: layouts, and the calls they queue in turn (no real time passes).
void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// What a History row shows of its file column, against the room its text needs: appended to
// cut when it is cut short, scrolls sideways or is taller than its lines.
void MeasureRow(QTreeWidget* list, QTreeWidgetItem* item, QStringList& cut)
{
    const QString text = item->text(2);
    const QRect shown = list->visualRect(list->indexFromItem(item, 2));
    const QRect needed = list->fontMetrics().boundingRect(
        QRect(0, 0, shown.width() - 8, 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    if (needed.height() > shown.height() || shown.right() > list->viewport()->width())
        cut << QStringLiteral("%1 x %2 shown, %3 x %4 needed")
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(needed.width())
                   .arg(needed.height());
    if (list->horizontalScrollBar()->isVisible())
        cut << QStringLiteral("a sideways scroll bar");
    // As tall as its lines, not more (a row measured at another width).
    if (shown.height() > needed.height() + list->fontMetrics().lineSpacing())
        cut << QStringLiteral("%1 px tall for %2 px of text").arg(shown.height()).arg(needed.height());
    for (int c = 0; c < 2; ++c) {
        const QRect cell = list->visualRect(list->indexFromItem(item, c));
        if (list->fontMetrics().horizontalAdvance(item->text(c)) > cell.width())
            cut << item->text(c);
    }
}

} // namespace

class TestEditor : public QObject {
    Q_OBJECT

private slots:
    void startupInEmptyStore()
    {
        Editor e;
        MainWindow& m = e.main();
        QVERIFY(m.isVisible());
        QCOMPARE(m.windowTitle(), QStringLiteral("RPX-410 Repeater Controller Editor"));
        QVERIFY(e.app->tip()->isVisible());
        QCOMPARE(e.app->tip()->tipText->text(), HelpText(WindowKind::StartTip));
        QCOMPARE(e.app->link->SerialPortNumber(), 1);
        QCOMPARE(m.CurrentFileName(), QString());
        for (QAction* a : m.recentFileActions)
            QVERIFY(!a->isVisible());
        QVERIFY(!m.recentFilesSeparator->isVisible());
        QVERIFY(EditingDisabled(m));
        for (const char* key : {"Setup", "File", "Exit"})
            QVERIFY(m.Button(QString::fromLatin1(key))->isEnabled());
        QVERIFY(!e.saveEnabled());
        QCOMPARE(m.helpLabels.size(), 10);
        for (qsizetype i = 0; i < 10; ++i) {
            QVERIFY(m.helpLabels[i]->isVisible());
            QVERIFY(!m.helpPictures[i]->pixmap().isNull());
        }
        QCOMPARE(
            m.helpLabels[8]->text(),
            QStringLiteral("Click to begin data upload into the RPX-410 repeater controller."));
        QCOMPARE(m.Button("Upload")->toolTip(), QStringLiteral("Upload Data To RPX-410"));
        QCOMPARE(e.app->about()->versionLabel->text(), QStringLiteral(RPX410_VERSION));
        QCOMPARE(e.app->setup()->helpText->toPlainText(),
                 QString(HelpText(WindowKind::Setup)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Closing right after start asks nothing.
        QVERIFY(m.close());
        QVERIFY(e.ui.messages.isEmpty());
    }

    void toolbarLayout()
    {
        Editor e;
        const QStringList keys{"Setup", "File",   "Save",  "Codes",  "Timers",
                               "Zones", "CwMessage", "Voice", "Upload", "Exit"};
        const QList<QAction*> shown = e.main().findChild<QToolBar*>("toolbar")->actions();
        QCOMPARE(shown.size(), 20);
        for (int p = 1; p <= 20; ++p) {
            QAction* a = shown[p - 1];
            if (p % 2)
                QVERIFY2(a->isSeparator(), qPrintable(QString::number(p)));
            else
                QCOMPARE(a->objectName(), keys[p / 2 - 1]);
            QVERIFY(p % 2 || !a->icon().isNull());
        }
        // Each button its own picture; the program's icon is Upload's, wherever Upload is.
        const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
        for (int p = 2; p <= 20; p += 2) {
            for (int q = p + 2; q <= 20; q += 2)
                QVERIFY2(image(shown[p - 1]->icon()) != image(shown[q - 1]->icon()),
                         qPrintable(keys[p / 2 - 1] + " " + keys[q / 2 - 1]));
        }
        QCOMPARE(image(e.main().windowIcon()), image(e.main().Button("Upload")->icon()));
        QCOMPARE(e.main().windowIcon().pixmap(48, 48).toImage(),
                 e.app->about()->findChild<QLabel*>()->pixmap().toImage());
    }

    // Every window of the table as the program makes it: its title, the guide's section F1
    // opens at, its command in the Controller menu with its keys.
    void everyWindowFromItsEntry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("keys");
        QTest::newRow("start tip") << int(WindowKind::StartTip) << "Program Start Tip"
                                   << "The main window" << "" << "";
        QTest::newRow("Setup") << int(WindowKind::Setup) << "RPX-410 Setup" << "Setup"
                               << "&Setup..." << "Ctrl+1";
        QTest::newRow("Codes") << int(WindowKind::Codes) << " RPX-410 Control Codes"
                               << "Control Codes" << "C&ontrol Codes..." << "Ctrl+2";
        QTest::newRow("Timers") << int(WindowKind::Timers) << " RPX-410 Timers" << "Timers"
                                << "&Timers..." << "Ctrl+3";
        QTest::newRow("Zones") << int(WindowKind::Zones) << " RPX-410 Zone Channels"
                               << "Zone Channels" << "&Zone Channels..." << "Ctrl+4";
        QTest::newRow("CW") << int(WindowKind::CwMessage)
                            << " RPX-410 CW Message and Courtesy Beep"
                            << "CW Message and Courtesy Beeps"
                            << "C&W Message and Courtesy Beeps..." << "Ctrl+5";
        QTest::newRow("Voice") << int(WindowKind::Voice) << " RPX-410 Voice Messages"
                               << "Voice Messages" << "&Voice Messages..." << "Ctrl+6";
        QTest::newRow("keypad") << int(WindowKind::Keypad) << "RPX-410" << "The keypad" << ""
                                << "";
        QTest::newRow("words") << int(WindowKind::Words) << " Voice Synthesizer Editor Dialog Box"
                               << "Word construction" << "" << "";
        QTest::newRow("About") << int(WindowKind::About) << "About RPX-410 Editor"
                               << "The main window" << "" << "";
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
        for (QAction* a : e.main().controllerMenu->actions()) {
            if (!a->isSeparator() && a->text() == menuItem)
                item = a;
        }
        QCOMPARE(item != nullptr, !menuItem.isEmpty());
        if (!item)
            return;
        QCOMPARE(item->shortcut(), QKeySequence(keys));
        // The item opens that window, a configuration being edited.
        e.app->setup()->onLoadDefaultsClicked();
        QVERIFY(item->isEnabled());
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
        QCOMPARE(m.CurrentFileName(),
                 QDir::toNativeSeparators(QDir::currentPath() + "/Default.410"));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        QVERIFY(!e.saveEnabled());
        QVERIFY(!m.saveAction->isEnabled());
        for (QAction* a : m.recentFileActions)
            QVERIFY(!a->isVisible()); // the defaults do not enter the recent list
        e.main().document().change({{int(20), QStringLiteral("181")}});
        QVERIFY(e.saveEnabled());
        e.main().document().change({{int(20), QStringLiteral("180")}});
        QVERIFY(!e.saveEnabled());
        // The timer does it by itself within 100 ms.
        e.main().document().change({{int(21), QStringLiteral("1")}});
        QTRY_VERIFY_WITH_TIMEOUT(m.Button("Save")->isEnabled(), 1000);
    }

    // asked tells whether the question about unsaved changes comes, written whether the edit
    // reaches the file, and closes whether the window goes. In the rows without a question the
    // answer column has no effect, since it is queued only when asked is true.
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
        const QString path = e.writeDefaults("site.410");
        if (loaded) {
            e.ui.files << path;
            e.main().Button("File")->trigger();
        }
        if (edited)
            e.main().document().change({{int(35), QStringLiteral("N0CALL")}});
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
        QCOMPARE(e.app->config.DataUnchanged(), !edited || written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().contains("N0CALL"), written);
        // Settings are written on every exit.
        QCOMPARE(e.store->value("EDITOR", "EditorVersion"), QStringLiteral(RPX410_VERSION));
    }

    // A save that fails must lose nothing, neither from the toolbar nor at exit. Both ways are
    // tried on the same editor with the same unwritable name, and after each the data must still
    // count as changed.
    void failedSaveKeepsChanges()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        // A missing folder makes the write fail for every user. Permissions alone would not do,
        // since they do not stop root.
        e.main().document().setFileName(e.dir.filePath("no/such/folder/site.410"));
        e.main().document().change({{int(20), QStringLiteral("200")}});
        e.main().Button("Save")->trigger();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].icon, MsgIcon::Critical);
        QVERIFY(e.ui.messages[0].text.contains(e.dir.filePath("no/such/folder/site.410")));
        QVERIFY(!e.app->config.DataUnchanged());
        // At exit, Yes with a failing save keeps the editor open.
        e.ui.answers << MsgAnswer::Yes;
        // Yes asks for a save, the save fails, and the exit is called off: closing now would throw
        // away changes the owner has just asked to keep.
        QVERIFY(!e.main().close());
        QVERIFY(e.main().isVisible());
        QVERIFY(!e.app->config.DataUnchanged());
        // Three messages by now: the failure of the Save button, then the question at exit and the
        // second failure. That is why index 2 is the critical one and index 1 is the question.
        QCOMPARE(e.ui.messages.size(), 3);
        QCOMPARE(e.ui.messages[2].icon, MsgIcon::Critical);
    }

    // Each row is a path that cannot be opened as a configuration, with the messages expected in
    // order. The rows for a wrong name hold content that begins like a real file, so the refusal
    // comes from the name.
    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QStringList>("messages");
        // 102 lines of three bytes are 306 bytes, far below the 40000 of the row before. This row
        // therefore fails for its number of lines and not for its size.
        QByteArray lines102;
        for (int i = 0; i < 102; ++i)
            lines102 += "x\r\n";
        QTest::newRow("wrong extension")
            << "site.txt" << QByteArray("RPX-410\r\n") << QStringList{kOpenError};
        // The extension has to end the name: .4100 contains .410 and is refused all the same.
        QTest::newRow("410 and more")
            << "site.4100" << QByteArray("RPX-410\r\n") << QStringList{kOpenError};
        QTest::newRow("missing file")
            << "gone.410" << QByteArray() << QStringList{Internal(53), kOpenError};
        QTest::newRow("too long") << "big.410" << QByteArray(40000, 'x')
                                  << QStringList{Internal(6), kOpenError};
        QTest::newRow("102 lines") << "long.410" << lines102 << QStringList{kOpenError};
    }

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
        const Entries saved = e.app->config.SavedData;
        const Entries data = e.app->config.ControllerData;

        const QString path = content.isEmpty() ? e.dir.filePath(name) : e.write(name, content);
        e.ui.answers << MsgAnswer::No; // the unsaved edit may go
        e.ui.files << path;
        e.main().OpenFile();
        QCOMPARE(e.messageTexts(),
                 QStringList{"Open another file?\r\n\r\nThe changes to previous.410 are not saved yet."} +
                     messages);
        QCOMPARE(e.ui.messages.last().title, QStringLiteral("RPX-410 File Open"));
        QCOMPARE(e.ui.messages.last().icon, MsgIcon::Critical);
        QCOMPARE(e.main().fileNamePanel->text(), " " + previous);
        QCOMPARE(e.app->config.SavedData, saved);
        QCOMPARE(e.app->config.ControllerData, data);
        QCOMPARE(e.app->settings.recentFiles[0], previous);
        QVERIFY(e.app->settings.recentFiles[1].isEmpty());
    }

    // The kind chooses what the test puts at the path, and says is the reason expected after the
    // open error. The three reasons differ, so the message must tell the kinds apart instead of
    // giving one general refusal.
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

    // Puts something other than a regular file behind a name that ends in .410, so that the check
    // of the extension passes and the refusal has to come from the kind of the thing itself.
    void openRefusesWhatIsNotAFile()
    {
        // Refused without being read: reading a pipe would hang the editor.
        QFETCH(QString, kind);
        QFETCH(QString, says);
        Editor e;
        const QString path = e.dir.filePath("site.410");
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir(e.dir.path()).mkdir("site.410"));
        else
            QVERIFY(QFile::link("/dev/zero", path));
        e.ui.files << path;
        e.main().OpenFile();
        QCOMPARE(e.messageTexts(), QStringList{kOpenError + says});
        // Nothing was loaded, so no name was taken over either. The link leads to a device that
        // supplies bytes without end, which a read to the end of the file would never finish.
        QVERIFY(e.main().CurrentFileName().isEmpty());
    }

    // Covers what the editor does when the file it opened is no longer the one on disk. The
    // question depends on the content: a new time stamp alone, or the same bytes written again,
    // must not raise it.
    void fileChangedOnDiskBeforeSave_data()
    {
        // What another program did to the open file before the editor saves it, and the
        // answer to the question (if one is asked).
        QTest::addColumn<QString>("meanwhile"); // rewrite, same, touch, remove
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("viaExit");
        // 240 is the editor's own edit, 999 the other program's and 180 the default, so the value
        // found at the end tells whose version is on disk.
        QTest::addColumn<QString>("onDisk"); // the Repeater Time-Out Timer on disk afterwards
        QTest::newRow("rewritten, Yes replaces it")
            << "rewrite" << true << int(MsgAnswer::Yes) << false << "240";
        QTest::newRow("rewritten, Cancel keeps the other's work")
            << "rewrite" << true << int(MsgAnswer::Cancel) << false << "999";
        QTest::newRow("rewritten, No saves elsewhere")
            << "rewrite" << true << int(MsgAnswer::No) << false << "999";
        QTest::newRow("rewritten, at Exit, Cancel keeps both")
            << "rewrite" << true << int(MsgAnswer::Cancel) << true << "999";
        QTest::newRow("rewritten with the same bytes: no question")
            << "same" << false << 0 << false << "240";
        QTest::newRow("touched only: no question") << "touch" << false << 0 << false << "240";
        QTest::newRow("removed: saved again, no question")
            << "remove" << false << 0 << false << "240";
    }

    // Opens a file, edits it, changes the file on disk in the way the row names, and then saves
    // directly or through the exit. The answers are queued in the order the questions come; the
    // file is read back at the end and, where the save went through, a second save checks that the
    // question does not return.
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
            // The same bytes written once more give the file a new time but not a new content.
            // Like the touched file in the next branch it has to pass without a question.
            WriteConfig(path, Defaults());
        } else if (meanwhile == "touch") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // A minute ahead makes the time differ for certain, even on a file system that keeps
            // times coarsely.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                  QFileDevice::FileModificationTime));
        } else {
            QVERIFY(QFile::remove(path));
        }
        const QString elsewhere = e.dir.filePath("elsewhere.410");
        // The exit asks first whether to save at all, then what to do about the changed file. The
        // Yes for the first question must therefore stand before the row's own answer in the list.
        if (viaExit)
            e.ui.answers << MsgAnswer::Yes; // save the changes at Exit
        if (asked)
            e.ui.answers << MsgAnswer(answer);
        // No means to save under another name, so a file dialog follows the question and needs its
        // answer as well.
        if (asked && MsgAnswer(answer) == MsgAnswer::No)
            e.ui.files << elsewhere;
        // Save returns true after Yes and after No, because the changes reach a file either way,
        // and false after Cancel. Closing is expected to succeed for Yes alone; the one row that
        // goes through the exit cancels, so the window stays.
        if (viaExit)
            QCOMPARE(e.main().close(), !asked || MsgAnswer(answer) == MsgAnswer::Yes);
        else
            QCOMPARE(e.main().Save(), !asked || MsgAnswer(answer) != MsgAnswer::Cancel);
        // Filtered by its wording, because the row that goes through the exit also shows the
        // general question about saving.
        const QStringList questions = e.messageTexts().filter("changed by another program");
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(questions[0].contains(path));
        // Whatever was answered, the file at the original path must still be readable as a whole
        // configuration.
        Entries disk;
        QVERIFY(ReadConfigFile(path, disk).ok);
        QCOMPARE(disk[20], onDisk);
        if (asked && MsgAnswer(answer) == MsgAnswer::No) {
            QVERIFY(ReadConfigFile(elsewhere, disk).ok);
            QCOMPARE(disk[20], QStringLiteral("240"));
            // After No the editor goes on with the new name, so that further saves go to the
            // owner's own copy and not to the file the other program wrote.
            QCOMPARE(e.main().CurrentFileName(), elsewhere);
        }
        if (!asked || MsgAnswer(answer) == MsgAnswer::Yes) {
            // Saved: the next Save asks nothing, as the file is the editor's own again.
            e.main().document().change({{int(20), QStringLiteral("300")}});
            QVERIFY(e.main().Save());
            QCOMPARE(e.messageTexts().filter("changed by another program").size(), asked ? 1 : 0);
        }
    }

    void fileDialogFiltersShowTheirPatternsOnce_data()
    {
        QTest::addColumn<QString>("filter"); // as the program asks for it
        QTest::addColumn<QString>("shown");  // as Qt's file dialog is given it
        QTest::newRow("configuration files") << "RPX-410 File(s) *.410)|*.410"
                                             << "RPX-410 File(s) (*.410)";
        QTest::newRow("PDF") << "PDF Document|*.pdf" << "PDF Document (*.pdf)";
        QTest::newRow("patterns in brackets") << "Sound (*.wav)|*.wav" << "Sound (*.wav)";
        QTest::newRow("two") << "RPX-410 File(s) *.410)|*.410|All files|*"
                             << "RPX-410 File(s) (*.410);;All files (*)";
    }

    void fileDialogFiltersShowTheirPatternsOnce()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QCOMPARE(WidgetUiServices::QtFilter(filter), shown);
    }

    // The ordinary way from the dialog through loading and editing to a save, with the request the
    // dialog gets, the panel text and the wait cursor checked on the way.
    void openAndSave()
    {
        Editor e;
        const QString path = e.writeDefaults("site.410");
        e.ui.files << path;
        e.main().Button("File")->trigger();
        QCOMPARE(e.ui.dialogs.size(), 1);
        QCOMPARE(e.ui.dialogs[0].filter, QStringLiteral("RPX-410 File(s) *.410)|*.410"));
        QCOMPARE(e.ui.dialogs[0].kind, FileDialogRequest::Kind::Open);
        // After opening, the panel shows the path with one blank in front of it. After Save As it
        // shows the path without the blank, as saveAs checks, so the two expectations must not be
        // unified.
        QCOMPARE(e.main().fileNamePanel->text(), " " + path);
        QVERIFY(EditingEnabled(e.main()));
        QVERIFY(e.app->config.DataUnchanged());
        QVERIFY(e.ui.messages.isEmpty());
        // Exactly one pair: the wait cursor is switched on for the loading and off again. A
        // missing false would leave the whole application with the override cursor.
        QCOMPARE(e.ui.waitCursor, (QList<bool>{true, false}));

        e.main().document().change({{int(22), QStringLiteral("300")}});
        QVERIFY(e.saveEnabled());
        e.main().Button("Save")->trigger();
        QVERIFY(!e.saveEnabled());
        // The file is read back through the parser, which shows that it is a complete
        // configuration and that the value stands at entry 22, not merely somewhere in the bytes.
        Entries back;
        QVERIFY(ReadConfigFile(path, back).ok);
        QCOMPARE(back[22], QStringLiteral("300"));
    }

    // Ctrl+S is the File menu's Save: nothing happens to an unchanged file (a file written by
    // another program, with its own line ends, stays byte for byte); a change is saved.
    void saveKeyLeavesAnUnchangedFileAlone()
    {
        Editor e;
        e.app->tip()->hide();
        QByteArray own;
        for (const QString& value : Defaults())
            own += value.toLatin1() + "\n"; // the editor writes CR LF
        const QString path = e.write("site.410", own);
        MainWindow& m = e.main();
        m.OpenConfigFile(path);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QVERIFY(!e.saveEnabled());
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
        struct Step {
            const char* what;
            std::function<void()> act;
            bool changes;
        };
        const QList<Step> steps{
            {"a timer entered", [&] { m.document().change({{20, QStringLiteral("240")}}); },
             true},
            {"undone", [&] { QTest::keySequence(m.windowHandle(), QKeySequence::Undo); }, false},
            {"redone", [&] { QTest::keySequence(m.windowHandle(), QKeySequence("Ctrl+Y")); },
             true},
            {"typed back to its saved value",
             [&] { m.document().change({{20, QStringLiteral("180")}}); }, false},
            {"another timer", [&] { m.document().change({{21, QStringLiteral("30")}}); }, true},
            {"a third, still changed", [&] { m.document().change({{22, QStringLiteral("300")}}); },
             true},
        };
        // The title's mark is set when it changes, not again at each step.
        struct Marks : QObject {
            int set = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                set += event->type() == QEvent::ModifiedChange ? 1 : 0;
                return false;
            }
        } marks;
        m.installEventFilter(&marks);
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(e.saveEnabled() == step.changes, step.what);
            QVERIFY2(m.revertAction->isEnabled() == step.changes, step.what);
            QVERIFY2(m.isWindowModified() == step.changes, step.what);
            QVERIFY2(m.recoveryCopy().read().present == step.changes, step.what);
        }
        QCOMPARE(marks.set, 5); // on, off, on, off, on
        QTest::keySequence(m.windowHandle(), QKeySequence::Save); // in the same burst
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
        QTest::qWait(700); // what a change or an opening sets off has settled
        struct Counter : QObject {
            int events = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                const QEvent::Type t = event->type();
                if (t == QEvent::WindowTitleChange || t == QEvent::ModifiedChange ||
                    t == QEvent::Timer)
                    ++events;
                return false;
            }
        } counter;
        m.installEventFilter(&counter);
        for (QAction* a : m.findChildren<QAction*>())
            connect(a, &QAction::changed, &counter, [&counter] { ++counter.events; });
        const QDateTime settingsWritten = QFileInfo(e.store->fileName()).lastModified();
        QTest::qWait(1500);
        QCOMPARE(counter.events, 0);
        QCOMPARE(QFileInfo(e.store->fileName()).lastModified(), settingsWritten);
        QCOMPARE(m.isWindowModified(), withChange);
    }

    // Cancels an open and a Save As on a loaded configuration and expects the window to be as it
    // was, with no message about either.
    void cancelledDialogsChangeNothing()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        const QString before = e.main().fileNamePanel->text();
        e.ui.files << std::nullopt << std::nullopt; // the user cancels both
        e.main().OpenFile();
        e.main().SaveAs();
        // Both dialogs really came up. Without this check a command that did nothing at all would
        // pass as one that was cancelled.
        QCOMPARE(e.ui.dialogs.size(), 2);
        QVERIFY(e.ui.messages.isEmpty());
        QCOMPARE(e.main().fileNamePanel->text(), before);
    }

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
        QVERIFY(e.ui.dialogs.last().confirmOverwrite);
        QCOMPARE(e.messageTexts(), QStringList{"Error, Filename must contain the extension .410."});
        QCOMPARE(e.ui.messages[0].title, QStringLiteral("File Save Error"));
        QVERIFY(!QFile::exists(wrong));
        QCOMPARE(e.main().fileNamePanel->text(), " " + path);

        const QString copy = e.dir.filePath("copy.410");
        e.ui.files << copy;
        e.main().SaveAs();
        QCOMPARE(e.main().fileNamePanel->text(), copy);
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
        for (const QString& p : paths)
            e.main().OpenConfigFile(p);
        MainWindow& m = e.main();
        auto captions = [&] {
            QStringList out;
            for (QAction* a : m.recentFileActions)
                out << (a->isVisible() ? a->text() : QString());
            return out;
        };
        auto caption = [](int k, const QString& p) { return RecentFileCaption(k, p); };
        QCOMPARE(captions(), (QStringList{caption(1, paths[3]), caption(2, paths[2]),
                                          caption(3, paths[1]), caption(4, paths[0])}));
        QVERIFY(m.recentFilesSeparator->isVisible());
        m.onRecentFileChosen(2); // B again: the order stays
        QCOMPARE(e.main().CurrentFileName(), paths[1]);
        QCOMPARE(e.app->settings.recentFiles[2], paths[1]);
        const QString fifth = e.writeDefaults("E.410");
        e.main().OpenConfigFile(fifth);
        QCOMPARE(e.app->settings.recentFiles,
                 (std::array<QString, 4>{fifth, paths[3], paths[2], paths[1]}));
        // A file that no longer exists gives the open error and stays in the list.
        QFile::remove(paths[3]);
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
        Editor a(ini);
        Editor b(ini);
        auto captions = [](Editor& e) {
            QStringList out;
            for (QAction* action : e.main().recentFileActions)
                out << (action->isVisible() ? action->text() : QString());
            return out;
        };
        const QString mine = a.writeDefaults("mine.410");
        a.main().OpenConfigFile(mine);
        QStringList others;
        for (const char* n : {"w.410", "x.410", "y.410", "z.410"}) {
            others << b.writeDefaults(QString::fromLatin1(n));
            b.main().OpenConfigFile(others.last());
        }
        a.main().OpenConfigFile(mine); // A's own list holds it; the file's pushed it out
        const QStringList expected{RecentFileCaption(1, mine), RecentFileCaption(2, others[3]),
                                   RecentFileCaption(3, others[2]), RecentFileCaption(4, others[1])};
        QCOMPARE(captions(a), expected);
        QCOMPARE(a.app->settings.recentFiles[0], mine);
        EditorSettings onFile;
        LoadEditorSettings(*SettingsStore::AtFile(ini), onFile);
        QCOMPARE(QStringList(onFile.recentFiles.begin(), onFile.recentFiles.end()).join(" "), QStringList(a.app->settings.recentFiles.begin(), a.app->settings.recentFiles.end()).join(" "));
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
        for (const char* action : {"recent file: the one open", "dropped file: the one open"}) {
            QTest::addRow("%s, Discard", action) << action << int(MsgAnswer::No) << false << true
                                                 << false << again << MsgButtons::DiscardCancel;
            QTest::addRow("%s, Cancel", action) << action << int(MsgAnswer::Cancel) << false
                                                << false << false << again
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
        e.main().OpenConfigFile(site); // other is now the second recent file
        if (saveFails)
            e.main().document().setFileName(e.dir.filePath("gone/site.410"));
        e.main().document().change({{int(35), QStringLiteral("N0CALL")}});

        e.ui.answers << MsgAnswer(answer);
        if (action == "File button") {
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
        QCOMPARE(e.app->config.ControllerData[35] != QStringLiteral("N0CALL"), replaced);
        QCOMPARE(e.app->config.DataUnchanged(), replaced);
        if (!replaced && !saveFails)
            QCOMPARE(e.main().CurrentFileName(), site);
        Entries onDisk;
        QVERIFY(ReadConfigFile(site, onDisk).ok);
        QCOMPARE(onDisk[35] == QStringLiteral("N0CALL"), savedToDisk);
    }

    // The defaults are loaded under the name Default.410, which may already belong to a file. The
    // rows cover a free name and the three answers to the question that comes when it is taken.
    void defaultsNameAnExistingFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // -1: no question
        // The name under which the edit is found at the end; empty when nothing was saved.
        QTest::addColumn<QString>("savedTo");
        QTest::newRow("no file of that name") << false << -1 << "Default.410";
        QTest::newRow("replace it") << true << int(MsgAnswer::Yes) << "Default.410";
        QTest::newRow("another name") << true << int(MsgAnswer::No) << "copy.410";
        QTest::newRow("cancel") << true << int(MsgAnswer::Cancel) << "";
    }

    // Loads the defaults next to a file of the same name and saves. The question has to come at
    // the first save and not at loading, and once it has been answered the name is the editor's
    // own.
    void defaultsNameAnExistingFile()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, savedTo);
        Editor e;
        e.ui.files << e.writeDefaults("site.410");
        e.main().OpenFile(); // the defaults go into the folder last browsed
        // The content is not a configuration, so the read-back below can tell a file that was
        // replaced from one that was left alone.
        const QString theirs = exists ? e.write("Default.410", "someone else's\r\n") : QString();
        e.app->setup()->onLoadDefaultsClicked();
        // The name is taken over even though such a file may exist. Nothing has been written at
        // this point, so nothing has to be asked yet.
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
            // After No the current file is already copy.410, so the first comparison cannot hold
            // in that row; the question is then checked against the path of Default.410 itself.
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
            // After No and after Cancel the other file must still hold its own bytes. The row
            // without a file saves to Default.410 and is handled by the branch above.
            QVERIFY(defaultFile.open(QIODevice::ReadOnly));
            QCOMPARE(defaultFile.readAll(), QByteArray("someone else's\r\n"));
        }
        QCOMPARE(e.app->config.DataUnchanged(), !savedTo.isEmpty());
        // Cancel saved nothing, so the rest, which is about the save after a successful one, does
        // not apply to it.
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

    // The editor remembers the folder last browsed in a place of its own and does not change the
    // current folder of the process, on which relative paths depend.
    void dialogFolderIsTheEditorsOwn()
    {
        Editor e;
        const QString cwd = QDir::currentPath();
        QTemporaryDir elsewhere;
        // The copy lies neither in the editor's folder nor in the current one, so the start folder
        // of the second dialog can only come from the file chosen in the first.
        QFile::copy(e.writeDefaults("site.410"), elsewhere.filePath("site.410"));
        e.ui.files << elsewhere.filePath("site.410") << std::nullopt;
        e.main().OpenFile();
        e.main().OpenFile();
        // The first dialog has nothing to remember and starts in the current folder. The second
        // starts where the first one's file was, and the defaults below take their name from the
        // same folder.
        QCOMPARE(e.ui.dialogs[0].startFolder, cwd);
        QCOMPARE(e.ui.dialogs[1].startFolder, elsewhere.path());
        QCOMPARE(QDir::currentPath(), cwd); // the process's folder is left alone
        e.app->setup()->onLoadDefaultsClicked();
        QCOMPARE(e.main().CurrentFileName(),
                 QDir::toNativeSeparators(elsewhere.filePath("Default.410")));
    }

    // documents tells whether the next dialog must fall back to the documents folder. The last row
    // is the counterpart: an ordinary folder has to be remembered.
    void systemFoldersAreNotRemembered_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("documents"); // the next dialog opens in the documents folder
        QTest::newRow("/proc") << "/proc/x.pdf" << true;
        QTest::newRow("below /proc") << "/proc/self/x.pdf" << true;
        QTest::newRow("/sys") << "/sys/kernel/x.410" << true;
        QTest::newRow("/dev") << "/dev/x.410" << true;
        // HOME is replaced by the editor's temporary folder in the test, which does not exist yet
        // when the rows are made.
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
        QDir().mkpath(docs);
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.ui.files << chosen << std::nullopt;
        e.main().ExportSheetPdf();
        if (e.ui.messages.size() == 1) // the export failed; that is not what is tested here
            e.ui.messages.clear();
        e.ui.files.clear();
        e.ui.files << std::nullopt;
        e.main().OpenFile();
        QCOMPARE(e.ui.dialogs.last().startFolder,
                 documents ? docs : QFileInfo(chosen).absolutePath());
        QCOMPARE(MainWindow::BrowsableFolder("/proc", "/elsewhere"), docs);
        QCOMPARE(MainWindow::BrowsableFolder(e.dir.filePath("missing"), "/elsewhere"),
                 QStringLiteral("/elsewhere"));
    }

    // The three answers to the question about the first file's changes. Whether the handed file
    // opens and what the first file holds must follow from the answer alone, not from the state of
    // the other process.
    void handOverAnsweredAfterTheSecondStartHasGone_data()
    {
        QTest::addColumn<int>("answer");    // to "Do you want to save any changes?"
        QTest::addColumn<bool>("opened");   // the handed file is the current one afterwards
        QTest::addColumn<QString>("saved"); // the timer in the first file afterwards
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << true << "240";
        QTest::newRow("No") << int(MsgAnswer::No) << true << "180";
        QTest::newRow("Cancel") << int(MsgAnswer::Cancel) << false << "180";
    }

    void handOverAnsweredAfterTheSecondStartHasGone()
    {
        // The running copy acknowledges a handed file before it asks anything, and opens it
        // from its event loop: the question may be answered long after the second start has
        // gone, and the editor then does what the answer says.
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(QString, saved);
        Editor e;
        e.app->tip()->hide(); // the start-up tip is modal: handed files wait for it
        const QString first = e.writeDefaults("first.410");
        const QString handed = WriteConfig(e.dir.filePath("handed.410"), Defaults({{20, "300"}}));
        e.main().OpenConfigFile(first);
        e.main().document().change({{int(20), QStringLiteral("240")}}); // an unsaved edit
        const QString folder = e.dir.filePath("run");
        QVERIFY(QDir().mkdir(folder));
        SingleInstance instance(folder);
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QVERIFY(instance.listen());
        connect(&instance, &SingleInstance::fileHandedOver, &e.main(), &MainWindow::OpenHandedFile);

        auto* second = new QLocalSocket;
        second->connectToServer(folder + "/rpx410-editor.socket");
        QVERIFY(second->waitForConnected(5000));
        second->write(SingleInstance::Request(handed));
        second->flush();
        // The second start has its answer before anything is asked...
        QTRY_VERIFY(second->bytesAvailable() >= 3);
        QCOMPARE(second->readAll(), QByteArray("ok\n"));
        const bool acknowledgedFirst = e.messageTexts().isEmpty();
        const QString handedQuestion =
            QStringLiteral("Open handed.410?\r\n\r\nThe changes to first.410 are not saved yet.");
        second->write("go\n");
        second->flush();
        e.ui.onMessage = [&](const RecordingUi::Message& m) {
            if (m.text != handedQuestion || !second)
                return;
            // ... and is gone while the question is up, as a modal question's loop runs.
            delete second;
            second = nullptr;
            QTest::qWait(200);
        };
        e.ui.answers << MsgAnswer(answer);
        QTRY_COMPARE(e.messageTexts().count(handedQuestion), 1);
        QVERIFY(acknowledgedFirst);
        QTest::qWait(50);
        QCOMPARE(e.main().CurrentFileName() == handed, opened);
        Entries disk;
        QVERIFY(ReadConfigFile(first, disk).ok);
        QCOMPARE(disk[20], saved);
        if (!opened)
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("240")); // kept
    }

    // The rows vary two things: what the path holds, and how the peer behaves or splits its sends.
    // The path has to arrive unchanged in every row that opens it.
    void handOverRequests_data()
    {
        // What a peer sends on the hand-over socket, and what the running copy opens. A path
        // arrives whole whatever it holds; a peer that has given up has nothing opened.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("peer"); // "confirms", "gives up", "never confirms"
        QTest::addColumn<bool>("opened");
        QTest::newRow("a path") << "/srv/site.410"
                                << "confirms" << true;
        // A line break inside the path must not end it. The request gives the length in front of
        // the name, as nameWithANulIsRefused builds it by hand, so no character has to serve as an
        // end mark.
        QTest::newRow("a newline in the name")
            << "/tmp/evil\n/tmp/b.410"
            << "confirms" << true;
        QTest::newRow("control characters and markup")
            << "/tmp/<b>\x1b]0;x\x07</b>\t.410"
            << "confirms" << true;
        QTest::newRow("non-ASCII") << "/home/j\u00fcrgen/Relais S\u00fcd.410"
                                   << "confirms" << true;
        QTest::newRow("sent, then gone before it is read") << "/srv/site.410"
                                                           << "gives up" << false;
        QTest::newRow("acknowledged, but gone before it confirms") << "/srv/site.410"
                                                                   << "never confirms" << false;
        QTest::newRow("the request and its confirmation in one send")
            << "/srv/site.410" << "all at once" << true;
        QTest::newRow("the path's last byte after a pause")
            << "/srv/site.410" << "last byte late" << true;
        // The byte E9 by itself is not valid UTF-8. PathFromNative keeps such a name in a QString
        // from which the same bytes can be made again.
        QTest::newRow("a name that is not UTF-8") << PathFromNative("/srv/caf\xe9.410")
                                                  << "confirms" << true;
    }

    // Speaks the protocol step by step: request, "ok", "go". Each peer kind stops or hurries at
    // another step, and the list of handed paths shows whether the running copy treated the
    // exchange as complete.
    void handOverRequests()
    {
        QFETCH(QString, path);
        QFETCH(QString, peer);
        QFETCH(bool, opened);
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        // A plain socket instead of SingleInstance::handOver, which goes through all the steps by
        // itself. Here each of them can be sent early, split or left out.
        QLocalSocket socket;
        socket.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray request = SingleInstance::Request(path);
        if (peer == "all at once") {
            // The confirmation is already in the stream before the request has been answered. It
            // has to count all the same, and the acknowledgement still has to be sent.
            socket.write(request + "go\n");
            QVERIFY(socket.waitForBytesWritten(5000));
            QTRY_COMPARE(handed, QStringList{path});
            QTRY_VERIFY(socket.bytesAvailable() >= 3);
            QCOMPARE(socket.readAll(), QByteArray("ok\n"));
            return;
        }
        if (peer == "last byte late") {
            // Everything but the path's last byte: no answer yet, nothing opened.
            socket.write(request.chopped(1));
            QVERIFY(socket.waitForBytesWritten(5000));
            // 200 ms in which the running copy could answer too early. Silence shows that it waits
            // for the number of bytes the request announced.
            QTest::qWait(200);
            QCOMPARE(socket.bytesAvailable(), 0);
            socket.write(request.right(1));
            // The request is complete now, so the row goes on as an ordinary hand-over through the
            // confirming branch below.
            peer = "confirms";
        } else {
            socket.write(request);
        }
        // Makes sure the request has left this side before the connection is broken, so that the
        // running copy finds a whole request from a peer that has already gone.
        QVERIFY(socket.waitForBytesWritten(5000));
        if (peer == "gives up") {
            socket.abort(); // before the running copy has read a byte of it
        } else {
            // Three bytes are the whole acknowledgement. Reading as soon as anything has arrived
            // could return a part of it.
            QTRY_VERIFY(socket.bytesAvailable() >= 3);
            QCOMPARE(socket.readAll(), QByteArray("ok\n"));
            if (peer == "confirms") {
                socket.write("go\n");
                QVERIFY(socket.waitForBytesWritten(5000));
            } else {
                // The copy has acknowledged and now waits for the confirmation; breaking off here
                // is what a second start does that ran out of time.
                socket.abort();
            }
        }
        // That nothing happens cannot be polled for, so the rows that expect no opening get a
        // fixed wait.
        QTest::qWait(200);
        QCOMPARE(handed, opened ? QStringList{path} : QStringList{});
    }

    // Two useless peers stay in the way of a real one. The hand-over at the end succeeds only if
    // neither of them holds the running copy up.
    void handOverFromAPeerThatSaysNothing()
    {
        // A connection that never sends a request, or one too long to be a path, is closed;
        // the running copy goes on taking hand-overs.
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        // Sends nothing for the rest of the test, so the hand-over further down has to get through
        // beside it.
        QLocalSocket silent;
        silent.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(silent.waitForConnected(5000));
        QLocalSocket flooding;
        flooding.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(flooding.waitForConnected(5000));
        // The first four bytes are the length of the request, highest byte first: 0x7fffffff,
        // about 2 GiB, which no path needs. The running copy has to break off instead of
        // collecting that much.
        flooding.write(QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(100 * 1024, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(flooding.state(), QLocalSocket::UnconnectedState, 5000);
        // The second start's own way (a request, the answer, the confirmation), from a thread
        // of its own while this one's event loop serves.
        const SingleInstance second(dir.path());
        QString why;
        // -1 means that the thread is still at work. The value is atomic because this thread polls
        // it while the other sets it; why is read only after the join.
        std::atomic<int> result{-1};
        std::thread start([&] { result = second.handOver("/tmp/a.410", &why) ? 1 : 0; });
        // Polling keeps this thread's event loop running, and that loop is what answers the
        // request. Joining straight away would stop it, and the hand-over would wait for an answer
        // that cannot come.
        QTRY_VERIFY(result != -1);
        start.join();
        QVERIFY2(result == 1, qPrintable(why));
        QTRY_COMPARE(handed, QStringList{"/tmp/a.410"});
    }

    // Opens more connections than the running copy keeps and counts the ones left standing. The
    // second half shows that the places become free again, so that the limit is not used up for
    // good.
    void handOverFloodedWithConnections()
    {
        // Forty connections that say nothing: sixteen wait, the rest are closed at once, and
        // the running copy still takes hand-overs once the flood has gone.
        RunningCopy running;
        QVERIFY(running.listening());
        // Held by pointer because a QLocalSocket, like any QObject, can be neither copied nor
        // moved into a vector.
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        for (int n = 0; n < 40; ++n) {
            flood.push_back(std::make_unique<QLocalSocket>());
            flood.back()->connectToServer(running.dir.filePath("rpx410-editor.socket"));
            QVERIFY(flood.back()->waitForConnected(5000));
            QTest::qWait(5); // accepted one by one
        }
        // A socket closed by the running copy leaves ConnectedState when this side's event loop
        // notices it, so the count comes down from 40 to 16 while it is polled.
        auto open = [&] {
            return std::count_if(flood.begin(), flood.end(), [](const auto& socket) {
                return socket->state() == QLocalSocket::ConnectedState;
            });
        };
        QTRY_COMPARE(open(), 16);
        // Destroying the sockets closes the sixteen that were kept waiting. Their places must be
        // usable again for the hand-over that follows.
        flood.clear();
        const SingleInstance second(running.dir.path());
        QString why;
        std::atomic<int> result{-1};
        std::thread start([&] { result = second.handOver("/tmp/a.410", &why) ? 1 : 0; });
        QTRY_VERIFY(result != -1);
        start.join();
        QVERIFY2(result == 1, qPrintable(why));
        QTRY_COMPARE(running.handed, QStringList{"/tmp/a.410"});
    }

    // Lowers the limit on open files until accepting a connection must fail, measures the
    // processor time spent in one second, and restores the limit. A listener that is told of a
    // waiting connection again and again would use up nearly the whole second.
    void handOverOutOfFileDescriptors()
    {
        // Connections wait while the editor has no file descriptor left: accepting pauses
        // instead of being tried again at once (it kept a core busy), and resumes afterwards.
        RunningCopy running;
        QVERIFY(running.listening());
        const QByteArray name = QFile::encodeName(running.dir.filePath("rpx410-editor.socket"));
        std::vector<int> peers;
        for (int n = 0; n < 4; ++n) {
            // Plain system sockets do no work in this process's event loop, so the time measured
            // below is not mixed with that of the test's own side.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address was zeroed, which supplies the terminating NUL. The path must fit
            // sun_path, so the temporary folder's name has to stay short.
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                     0);
            peers.push_back(fd);
        }
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        const int lowest = ::dup(0); // the lowest free descriptor: none at or above it
        ::close(lowest);
        rlimit tight = before;
        // The limit is one more than the highest number allowed. All numbers below lowest are
        // taken, since dup returns the first free one, so no new descriptor can be had.
        tight.rlim_cur = rlim_t(lowest);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        rusage start{};
        ::getrusage(RUSAGE_SELF, &start);
        QTest::qWait(1000); // the event loop, as the editor's: asleep while nothing happens
        rusage end{};
        ::getrusage(RUSAGE_SELF, &end);
        // Restored before the measured time is judged: a failure there leaves the test at once,
        // and the remaining tests would otherwise have no descriptors.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
        // The seconds are widened before the multiplication, and the microseconds are cut to whole
        // milliseconds: 1 s and 250900 us give 1250.
        auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        // User and system time are added, because a loop of failing system calls spends much of
        // its time in the kernel.
        const qint64 busy = ms(end.ru_utime) - ms(start.ru_utime) + ms(end.ru_stime) -
                            ms(start.ru_stime);
        QVERIFY2(busy < 400, qPrintable(QString("%1 ms of processor time in 1 s").arg(busy)));
        // Descriptors again: the waiting peers are served.
        const QByteArray request = SingleInstance::Request("/tmp/late.410") + "go\n";
        // The first of the four connections has been waiting since before the descriptors ran out.
        // Its request gets through only if accepting has started again.
        QCOMPARE(::send(peers[0], request.constData(), std::size_t(request.size()), 0),
                 ssize_t(request.size()));
        QTRY_COMPARE(running.handed, QStringList{"/tmp/late.410"});
        for (int fd : peers)
            ::close(fd);
    }

    // Starts a series of hand-overs from the very thread that would have to answer them, which
    // makes the running copy as deaf as a stopped process. Each start has to give up within its
    // limit, and none of the files may open afterwards.
    void handOverToACopyThatDoesNotAnswer()
    {
        // A running copy that is stopped (Ctrl+Z) takes no connection: a second start waits
        // no longer than its time limit in all, then says why.
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        // This thread does not run its event loop while the starts wait: as a stopped copy.
        // More starts than the socket's queue holds, so that later ones cannot even connect.
        QElapsedTimer timer;
        for (int n = 0; n < 12; ++n) {
            const SingleInstance second(dir.path());
            QString why;
            timer.start();
            // The call blocks this thread, so the copy's event loop cannot run meanwhile. The 300
            // ms cover connecting and waiting for the answer together; the check allows 1500 so
            // that a busy machine does not fail it.
            QVERIFY(!second.handOver(QStringLiteral("/tmp/%1.410").arg(n), &why, 300));
            QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
            QVERIFY2(why.contains("did not answer within 0.3 s"), qPrintable(why));
        }
        // Resumed: what the starts gave up on is never opened.
        QTest::qWait(500);
        // By now the event loop has run and the connections have been looked at. Their starts
        // never confirmed, so the files were not handed over.
        QCOMPARE(handed, QStringList{});
    }

    // Describes where the lock may live. The runtime folder is used only when it is the user's own
    // and private; otherwise the cache folder is, and when that belongs to somebody else as well
    // there is none.
    void lockFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "(unset)", "private", ...
        QTest::addColumn<QString>("cache");    // the cache folder for the lock: "fresh", "other"
        QTest::addColumn<QString>("expected"); // "runtime", "cache" or "" (none)
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("a private runtime folder") << "private"
                                                  << "fresh"
                                                  << "runtime" << false;
        QTest::newRow("unset: the cache, never /tmp") << "(unset)"
                                                      << "fresh"
                                                      << "cache" << false;
        QTest::newRow("relative") << "relative"
                                  << "fresh"
                                  << "cache" << false;
        QTest::newRow("a link to a folder") << "link"
                                            << "fresh"
                                            << "cache" << false;
        QTest::newRow("a file") << "file"
                                << "fresh"
                                << "cache" << false;
        QTest::newRow("open to others: the cache, left as it was") << "open"
                                                                   << "fresh"
                                                                   << "cache" << false;
        QTest::newRow("open to its group only") << "group"
                                                << "fresh"
                                                << "cache" << false;
        QTest::newRow("shared, as /tmp: left as it was") << "shared"
                                                         << "fresh"
                                                         << "cache" << false;
        QTest::newRow("another user's") << "other"
                                        << "fresh"
                                        << "cache" << true;
        // With both folders in another user's hands nothing is left to use, so the expected folder
        // is empty.
        QTest::newRow("another user's cache folder too") << "other"
                                                         << "other"
                                                         << "" << true;
    }

    // Builds the folders of the row, points the two environment variables at them and asks for the
    // default folder. Afterwards it checks that the folder chosen is private and that one passed
    // over was not altered.
    void lockFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, cache);
        QFETCH(QString, expected);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir dir;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        // Runs on every way out, a failed check included, because the environment belongs to the
        // whole process and the following tests read it too.
        auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("XDG_CACHE_HOME", oldCache);
        });
        const QString run = dir.filePath("run");
        const QByteArray runName = QFile::encodeName(run);
        // The kinds that are real folders, with their modes; "shared" has the sticky bit as /tmp
        // does. The link, the plain file, the relative name and the unset variable are made by the
        // branches further down.
        const QMap<QString, mode_t> modes{
            {"private", 0700}, {"open", 0755}, {"group", 0770}, {"shared", 01777}, {"other", 0700}};
        if (modes.contains(runtime)) {
            QVERIFY(QDir().mkdir(run));
            // Set with chmod, which the umask does not affect, so that 0770 and 01777 arrive as
            // written.
            QCOMPARE(::chmod(runName.constData(), modes[runtime]), 0);
        }
        // The row runs as root, so any id other than 0 makes the folder another user's.
        if (runtime == "other")
            QCOMPARE(::chown(runName.constData(), 65534, 65534), 0);
        if (runtime == "link") {
            QVERIFY(QDir().mkdir(dir.filePath("real")));
            QVERIFY(QFile::link(dir.filePath("real"), run));
        }
        if (runtime == "file")
            WriteConfig(run);
        // The relative row sets the bare name "run". A relative value depends on the current
        // folder, and the expected result shows that it is passed over.
        if (runtime == "(unset)")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime == "relative" ? QByteArray("run") : runName);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        const QString cacheFolder = dir.filePath("cache/rpx410-editor");
        if (cache == "other") {
            QVERIFY(QDir().mkpath(cacheFolder));
            QCOMPARE(::chown(QFile::encodeName(cacheFolder).constData(), 65534, 65534), 0);
        }
        QString why;
        const QString folder = SingleInstance::DefaultFolder(&why);
        QCOMPARE(folder, expected == "runtime" ? run
                         : expected == "cache" ? cacheFolder
                                               : QString());
        QVERIFY(!folder.startsWith(QDir::tempPath() + "/rpx410"));
        if (folder.isEmpty()) {
            QVERIFY2(why.contains("another user"), qPrintable(why));
            // No usable folder: the editor runs without the hand-over, and says why.
            SingleInstance instance(folder);
            QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
            QVERIFY(!instance.problem().isEmpty());
            return;
        }
        // lstat does not follow links, so the folder itself must have mode 0700 and belong to the
        // user; a link to such a folder would not do.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(st.st_uid, ::geteuid());
        // A runtime folder not used is left exactly as it was.
        if (modes.contains(runtime) && runtime != "other") {
            QCOMPARE(::lstat(runName.constData(), &st), 0);
            // The mask 07777 takes the sticky bit into the comparison, so that 01777 has to be
            // unchanged as a whole and not only in its lower nine bits.
            QCOMPARE(st.st_mode & 07777, modes[runtime]);
        }
    }

    // Tells three answers of claim() apart: First for the holder, Running when another copy holds
    // the lock and listens, and Unavailable when a lock cannot be had and there is nobody to hand
    // over to.
    void lockThatCannotBeUsed()
    {
        // Something else where the lock belongs: the editor is not kept from starting.
        QTemporaryDir dir;
        // A folder in the lock's place cannot be opened for writing, not even by root, so the
        // result does not depend on who runs the test.
        QVERIFY(QDir(dir.path()).mkdir("rpx410-editor.lock"));
        SingleInstance instance(dir.path());
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
        QVERIFY2(instance.problem().contains("rpx410-editor.lock"), qPrintable(instance.problem()));
        // A copy that holds the lock makes the next one hand over.
        QTemporaryDir other;
        SingleInstance holder(other.path());
        QCOMPARE(holder.claim(), SingleInstance::Claim::First);
        // The lock is taken but its holder does not listen yet, so a file could not be handed
        // over. Running is reported only once listen() has succeeded, as the last check shows.
        SingleInstance early(other.path());
        QCOMPARE(early.claim(), SingleInstance::Claim::Unavailable); // not listening yet
        QVERIFY(holder.listen());
        SingleInstance next(other.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::Running);
    }

    void eachWindowShowsItsOwnHelp_data()
    {
        // Windows are built on first use: each must get its own help text.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("byKeyboard"); // how the help says the keyboard reaches it
        QTest::newRow("Setup") << "Setup" << "Getting Started" << "";
        QTest::newRow("Codes") << "Codes" << "Control Code And Prefix Number"
                               << "Tab to a code cell or to the unlock number cell and press "
                                  "Space or Enter to open the key pad";
        QTest::newRow("Timers") << "Timers" << "Timer Settings"
                                << "Tab to a timer cell and press Space or Enter";
        QTest::newRow("Zones") << "Zones" << "Zone Channels"
                               << "Ctrl+Tab goes to the next zone";
        QTest::newRow("CW") << "CwMessage" << "CW Message"
                            << "Tab to the table of characters";
        QTest::newRow("Voice") << "Voice"
                               << "The controller supports 12 voice messages of up to 15 words"
                               << "Tab to a message cell and press Space or Enter";
    }

    void eachWindowShowsItsOwnHelp()
    {
        QFETCH(QString, window);
        QFETCH(QString, begins);
        QFETCH(QString, byKeyboard);
        Editor e;
        QTextEdit* help = window == "Setup"    ? e.app->setup()->helpText
                          : window == "Codes"  ? e.app->codes()->helpText
                          : window == "Timers" ? e.app->timers()->helpText
                          : window == "Zones"  ? e.app->zones()->helpText
                          : window == "CwMessage" ? e.app->cw()->helpText
                                               : e.app->voice()->helpText;
        QVERIFY2(help->toPlainText().startsWith(begins), qPrintable(help->toPlainText()));
        // The window's own text stays whole; the keyboard's way follows it.
        const QString text = help->toPlainText();
        if (byKeyboard.isEmpty()) {
            QVERIFY(!text.contains("By keyboard"));
        } else {
            const qsizetype at = text.indexOf("\n\nBy keyboard: " + byKeyboard);
            QVERIFY2(at > 0, qPrintable(text));
            QVERIFY2(!text.mid(at + 2).contains("mouse"), qPrintable(text.mid(at)));
        }
    }

    // Each row puts something at the settings path, or around it, that the editor must not use.
    // says is the part of the message that names the reason.
    void settingsFileThatCannotBeKept_data()
    {
        // What stands where the settings file belongs: the editor neither hangs nor silently
        // keeps nothing; it says once why its settings cannot be kept, and leaves it as it is.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a named pipe") << "pipe" << "is a named pipe, not a file";
        QTest::newRow("a folder") << "folder" << "is a folder, not a file";
        QTest::newRow("another user's link") << "link" << "is a link that another user made";
        QTest::newRow("another user's file, writable by all")
            << "other" << "belongs to another user";
        // In the two rows that begin with a digit the kind is the file mode itself, applied to the
        // file further down and repeated in the message.
        QTest::newRow("the user's own file, writable by all")
            << "0666" << "may be written by other users (mode 0666)";
        QTest::newRow("the user's own file, writable by the group")
            << "0620" << "may be written by other users (mode 0620)";
        QTest::newRow("in a folder others may write")
            << "folder0777" << "which other users may write";
        QTest::newRow("in a folder the group may write")
            << "folder0770" << "which other users may write";
        QTest::newRow("far too large") << "large" << "far larger than the editor's settings ever are";
        QTest::newRow("in another user's folder")
            << "otherfolder" << "which belongs to another user";
    }

    // Prepares the obstacle, starts an editor on it, and afterwards checks that the obstacle is
    // untouched. One message, the default values and a normal exit are expected in every row,
    // whatever stands in the way.
    void settingsFileThatCannotBeKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        if ((kind == "link" || kind.startsWith("other")) && ::geteuid() != 0)
            QSKIP("a link, file or folder of another user needs root to make");
        QTemporaryDir dir;
        // folder0777, folder0770 and otherfolder are about the folder around a good settings file.
        // The plain kind "folder" is the opposite case, where the settings path itself is a
        // folder, and so it is left out here.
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
            // otherfolder also gets 0777 here and is set to 0755 just below, so that in that row
            // the owner is what speaks against the folder and not its mode.
            QCOMPARE(::chmod(folder.constData(), kind == "folder0770" ? 0770 : 0777), 0);
            if (kind == "otherfolder") {
                QCOMPARE(::chmod(folder.constData(), 0755), 0);
                QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
            }
        } else if (kind == "other" || kind == "0666" || kind == "0620") {
            writeForeign();
            const QByteArray name = QFile::encodeName(ini);
            QCOMPARE(::chmod(name.constData(), kind == "0620" ? 0620 : 0666), 0);
            if (kind == "other")
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        } else if (kind == "large") {
            // 44 MB once took a 10 s start and 456 MB of memory, rewritten at each change.
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreign);
            // A single line of 1 MiB that begins with a semicolon, the comment sign of INI files.
            // The file stays well formed, so its size is the only thing against it.
            f.write(QByteArray(1 << 20, ';') + '\n');
            f.close();
            // Private permissions keep this row from being refused for the same reason as the rows
            // for writable files.
            QCOMPARE(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(ini));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[EDITOR]\nSerialPort=4\n");
            f.close();
            QVERIFY(QFile::link(target, ini));
            // lchown changes the owner of the link itself. chown would follow it and give the
            // target away instead, leaving a link made by the user.
            QCOMPARE(::lchown(QFile::encodeName(ini).constData(), 65534, 65534), 0);
        }
        {
            // The editor lives in a block of its own, so that it has closed and been destroyed,
            // with whatever it writes at the end, before the files are examined.
            Editor e(ini);
            QCOMPARE(e.ui.messages.size(), 1);
            QVERIFY2(e.ui.messages[0].text.startsWith("The editor's settings cannot be kept: " +
                                                      ini + " ") &&
                         e.ui.messages[0].text.contains(says),
                     qPrintable(e.ui.messages[0].text));
            QCOMPARE(e.app->link->SerialPortNumber(), 1); // the defaults, nothing read
            e.app->setup()->onLoadDefaultsClicked();
            // Entry 9 takes the unlock number. The file at the settings path, where there is one,
            // holds 1111111, so the built-in number shows that nothing was taken from it.
            QCOMPARE(e.app->config.ControllerData[9], QStringLiteral("4826193"));
            QVERIFY(e.main().close()); // writes its settings at exit: nowhere
        }
        // These kinds have a regular file with known bytes at the path. The others need another
        // check: opening the named pipe for reading, for instance, would block.
        if (inFolder || kind == "other" || kind == "0666" || kind == "0620") {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), foreign); // left exactly as it was
            return;
        }
        if (kind == "large") {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The settings at the head, the line of 1 MiB and its line end. The size is enough to
            // show that the editor has not written the file anew.
            QCOMPARE(f.size(), qint64(foreign.size() + (1 << 20) + 1)); // left as it was
            return;
        }
        if (kind == "link") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("[EDITOR]\nSerialPort=4\n"));
        }
        // Nothing was added beside the obstacle, neither a renamed copy nor a temporary file. The
        // link row has two entries, the link and its target, the pipe and the folder row one.
        // QDir::System is needed because a pipe is not listed otherwise.
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 kind == "link" ? 2 : 1);
    }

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
            QCOMPARE(::stat(QFile::encodeName(ini).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0600u); // the user's alone
        } // killed: no close, no exit
        Editor again(ini);
        again.app->tip()->hide();
        QCOMPARE(again.app->link->SerialPortNumber(), 2);
        QCOMPARE(again.app->settings.recentFiles[0], site);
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
            s.portOptions[2]->setChecked(true);
            const QByteArray before = onDisk(ini);
            QVERIFY(!before.contains("SerialPort=3"));
            if (ok)
                s.okButton->click();
            else
                s.reject();
            // No event loop, no other change: what is on disk now is what a kill would leave.
            QCOMPARE(onDisk(ini).contains("SerialPort=3\n"), ok);
        } // killed: no close, no exit
    }

    void recoveredFileJoinsTheRecentFiles()
    {
        QTemporaryDir dir;
        const QString site = WriteConfig(dir.filePath("site.410"));
        {
            RecoveryCopy run(dir.filePath("recovery"));
            QString why;
            QVERIFY(run.write(Defaults({{20, "240"}}), site, RecoveryCopy::Origin::File,
                              FileDigest(site), &why));
        }
        const QString ini = dir.filePath("settings.ini");
        {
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

    // Makes the settings readable but not writable. Root ignores file modes, so two ways are
    // needed: a file system mounted read-only for root, and permissions for everyone else. What is
    // checked afterwards is the same for both.
    void settingsThatCannotBeWritten()
    {
        // A settings folder and file the editor may read but not write: it says once that the
        // settings cannot be kept, and why, and goes on.
        QTemporaryDir dir;
        const QString folder = dir.filePath("config");
        QVERIFY(QDir().mkdir(folder));
        bool mounted = false;
        // Declared after the temporary folder and before the editor, so it runs when the editor
        // has gone and before the folder is deleted. A folder that still has something mounted in
        // it could not be removed.
        auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute("umount", {folder});
        });
        if (::geteuid() == 0) {
            // Root may write whatever the modes say: a file system mounted read-only.
            if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", folder}) !=
                0)
                QSKIP("this machine does not let a tmpfs be mounted");
            // Set only when the mount has succeeded; the guard above reads it by reference, so a
            // skipped test does not unmount anything.
            mounted = true;
        }
        const QString ini = folder + "/RPX410.ini";
        {
            // Written while the folder can still be written to. The remount or the change of
            // permissions has to come after this.
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[EDITOR]\nSerialPort=3\n");
        }
        if (mounted)
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
        else
            QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner) &&
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Gives the folder its write permission back before it is deleted: without it the file
        // inside cannot be removed.
        auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        });
        Editor e(ini);
        e.app->tip()->hide();
        QCOMPARE(e.app->link->SerialPortNumber(), 3); // read as usual
        e.app->link->SetSerialPortNumber(2);
        QTRY_COMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("The editor's settings cannot be kept: ") &&
                     e.ui.messages[0].text.contains(mounted ? "cannot be written"
                                                            : "cannot be written"),
                 qPrintable(e.ui.messages[0].text));
        // A second change brings a second attempt to write, and the wait gives it time to fail.
        // The count must stay at one.
        e.app->link->SetSerialPortNumber(4);
        QTest::qWait(300);
        QCOMPARE(e.ui.messages.size(), 1); // said once
        // The exit writes the settings once more and must neither repeat the message nor refuse to
        // close.
        QVERIFY(e.main().close());
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(onDisk(ini), QByteArray("[EDITOR]\nSerialPort=3\n"));
    }

    // Starts the editor on a small disk with room left, fills the disk and then makes the editor
    // write its settings. A file that is emptied first and written afterwards would end up without
    // its content; the comparison at the end rules that out.
    void settingsOnAFullDisk()
    {
        // A disk with a few KiB left: opening files changes the recent files; the settings file
        // stays whole as it was (once emptied, losing the port and the unlock number), and the
        // failure is said once.
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        // A small file system of its own, so that filling it harms nothing else. whyNot() is empty
        // when it could be made, and otherwise gives the reason used for the skip.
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
        // Settings that others may write are refused for that reason, as
        // settingsFileThatCannotBeKept shows, and the full disk would then not be what is tested.
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        Editor e(ini);
        QVERIFY(e.ui.messages.isEmpty());
        // Filled only after a start without a message, so the message that follows belongs to the
        // full disk.
        small.fill();
        // The configuration lies in the editor's own folder and not on the full disk. What fails
        // is the writing of the recent files into the settings.
        e.main().OpenConfigFile(e.writeDefaults("first.410"));
        QTRY_COMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("The editor's settings cannot be kept: " + ini +
                                                  " cannot be written: No space left on device"),
                 qPrintable(e.ui.messages[0].text));
        e.main().OpenConfigFile(e.writeDefaults("second.410"));
        QTest::qWait(300);
        QCOMPARE(e.ui.messages.size(), 1); // said once
        QCOMPARE(onDisk(ini), before);
        QCOMPARE(e.app->link->SerialPortNumber(), 3);
    }

    // kept marks the row whose place must come back unchanged. For the others the only demand is
    // that the window lies wholly on the screen; which place it gets there is left open.
    void savedPlaceFitsTheScreen_data()
    {
        // A place saved on a larger monitor, or written by hand: the window comes back whole
        // on the screen it lands on, its title bar, menus and status bar reachable.
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("kept"); // the saved place fits as it is
        QTest::newRow("20000 x 20000 at -15000, -9000") << QRect(-15000, -9000, 20000, 20000)
                                                        << false;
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
        QVERIFY2(room.contains(m.geometry()),
                 qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                .arg(m.x())
                                .arg(m.y())
                                .arg(m.width())
                                .arg(m.height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY(m.geometry().top() >= room.top() + 8); // room for the title bar
        if (kept)
            QCOMPARE(m.geometry(), saved);
    }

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
            QVERIFY(e.main().close());
        }
        Editor again(ini);
        QVERIFY(again.ui.messages.isEmpty()); // the file written at exit reads cleanly
        QCOMPARE(again.app->link->SerialPortNumber(), 3);
        QCOMPARE(again.app->settings.recentFiles[0], QStringLiteral("/srv/site.410"));
    }

    void fileMenuOfTheOwnersTools()
    {
        Editor e;
        MainWindow& m = e.main();
        for (QAction* a : {m.checkAction, m.compareAction, m.printAction, m.exportAction})
            QVERIFY(!a->isEnabled()); // nothing to check before a configuration is loaded
        QVERIFY(m.historyAction->isEnabled());
        m.setPrintingMissing({}); // as where the sound and printing module is installed
        e.app->setup()->onLoadDefaultsClicked();
        for (QAction* a : {m.checkAction, m.compareAction, m.printAction, m.exportAction})
            QVERIFY(a->isEnabled());
        // Without the module, Print is disabled and says why; the rest stays.
        m.setPrintingMissing("The program's sound and printing module is not installed.");
        QVERIFY(!m.printAction->isEnabled());
        QCOMPARE(m.printAction->toolTip(),
                 QStringLiteral("The program's sound and printing module is not installed."));
        m.OpenConfigFile(e.writeDefaults("site.410")); // another configuration: still so
        QVERIFY(!m.printAction->isEnabled());
        QVERIFY(m.exportAction->isEnabled()); // the PDF needs no module
        QVERIFY(m.fileMenu->toolTipsVisible());
        QCOMPARE(m.checkAction->text(), QStringLiteral("Check Co&nfiguration..."));
        QCOMPARE(m.exportAction->text(), QStringLiteral("Export Settings Sheet as P&DF..."));
    }

    void everyKeyIsInItsMenuItemAndTheGuide_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("guideRow"); // the guide's keyboard table says so
        QTest::newRow("Check") << "Check" << "Ctrl+K" << "| Ctrl+K | Check Configuration |";
        QTest::newRow("Compare") << "Compare" << "Ctrl+M" << "| Ctrl+M | Compare With File |";
        QTest::newRow("History") << "History" << "Ctrl+H" << "| Ctrl+H | Upload History |";
        QTest::newRow("Print") << "Print" << "Ctrl+P" << "| Ctrl+P | Print Settings Sheet |";
        QTest::newRow("Open") << "File" << "Ctrl+O" << "| Ctrl+O | Open RPX-410 File |";
        QTest::newRow("Save") << "Save" << "Ctrl+S" << "| Ctrl+S | Save RPX-410 File |";
        QTest::newRow("Save As") << "SaveAs" << "Ctrl+Shift+S"
                                 << "| Ctrl+Shift+S | Save RPX-410 File As |";
        QTest::newRow("Exit") << "Exit" << "Ctrl+Q" << "| Ctrl+Q | Exit |";
        QTest::newRow("Undo") << "Undo" << "Ctrl+Z" << "| Ctrl+Z | Undo |";
        QTest::newRow("Setup") << "Setup" << "Ctrl+1" << "| Ctrl+1 | Setup |";
        QTest::newRow("Voice") << "Voice" << "Ctrl+6" << "| Ctrl+6 | Voice Messages |";
        QTest::newRow("Upload") << "Upload" << "Ctrl+U" << "| Ctrl+U | Upload to RPX-410 |";
        QTest::newRow("User Guide") << "UserGuide" << "F1"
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
        for (QMenu* each : {m.fileMenu, m.editMenu, m.controllerMenu, m.helpMenu}) {
            if (each->actions().contains(action))
                menu = each;
        }
        QVERIFY(menu);
        HeardAnnouncements heard;
        emit menu->hovered(action);
        QCOMPARE(heard.take(), QStringList{key});
        emit m.fileMenu->hovered(m.revertAction);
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
        clock.advance(1700); // the interval has passed since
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

    // One edit to a default file per row. error tells whether the finding is an error or something
    // lesser, answer which button is pressed in the list, empty when no list may appear, and
    // uploaded whether bytes go out.
    void checkBeforeUpload_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("answer"); // "", "Upload Anyway" or "Cancel"
        QTest::addColumn<bool>("uploaded");
        // 180 is what entry 20 holds already, so this row uploads the file exactly as it is.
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

    // Uploads a configuration with at most one finding. The list of findings, the bytes on the
    // wire and the record in the history are looked at together, because an upload that was
    // cancelled must leave no trace in either of the last two.
    void checkBeforeUpload()
    {
        QFETCH(int, entry);
        QFETCH(QString, value);
        QFETCH(bool, error);
        QFETCH(QString, answer);
        QFETCH(bool, uploaded);
        Editor e;
        // A folder of the test's own, so that the number of records starts at zero and the owner's
        // real history is left alone.
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(size_t(entry)), value}});
        bool cancelIsDefault = false;
        int rows = 0;
        // Scheduled before the upload, whose list of findings is modal. The first function finds
        // the window once it is active, the second presses a button in it; when no list appears,
        // ran stays false.
        auto run = WhenModal(
            [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* report = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                // Put into variables and compared after the upload: a check that failed in here
                // would return from the lambda before the button is pressed.
                cancelIsDefault = report->closeButton->isDefault();
                rows = report->list->topLevelItemCount();
                (answer == "Cancel" ? report->closeButton : report->uploadButton)->click();
            });
        e.upload();
        QCOMPARE(run->ran, !answer.isEmpty());
        if (!answer.isEmpty()) {
            QVERIFY(!run->leftOpen);
            QCOMPARE(rows, 1);
            // With an error, Enter must not send the data, so Cancel is the default button. With a
            // warning alone it is not.
            QCOMPARE(cancelIsDefault, error);
        }
        // wire collects the bytes sent to the port. When it is empty the upload was not even
        // begun.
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
            // One start byte is followed by packets of 36 bytes, and in each the data begin at its
            // third byte. The first lot is therefore at 1 + 2 = 3 and the second at 39; 17 lots of
            // 32 bytes make 544.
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
        QCOMPARE(dialog.list->topLevelItem(0)->text(2), "Completed: unsaved changes to " + site);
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
        QCOMPARE(dialog.list->topLevelItem(0)->text(2), "Completed: " + site);
    }

    // The record is written after the data have gone out. When that fails, the upload has still
    // succeeded, and the two facts must come as two messages.
    void uploadCompletesWhenItsRecordCannotBeKept()
    {
        Editor e;
        // A plain file stands where the parent of the history folder would be, so the folder
        // cannot be created, whoever runs the test.
        QFile blocker(e.dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        e.main().setHistoryFolder(blocker.fileName() + "/uploads");
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.upload();
        QCOMPARE(e.ui.messages.size(), 2);
        // The good news first and by itself. The message about the record is a mere warning, since
        // the controller has what it needs.
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."));
        QVERIFY(e.ui.messages[1].text.startsWith("The upload completed, but its record could not"));
        QCOMPARE(e.ui.messages[1].icon, MsgIcon::Exclamation);
    }

    // Double-clicks a finding about a timer and expects the Timers window. Two modal windows are
    // involved, so the step for the second is scheduled from within the step for the first.
    void checkListOpensTheFieldsWindow()
    {
        Editor e;
        e.app->setup()->onLoadDefaultsClicked();
        e.main().document().change({{int(22), QStringLiteral("900")}}); // a warning on a timer
        QString heading;
        bool timersShown = false;
        // An empty record to begin with, so that inner->ran can be read at the end even if the
        // outer step did not run and so did not replace it.
        auto inner = std::make_shared<ModalRun>();
        auto run =
            WhenModal([] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
                      [&] {
                          auto* report =
                              qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                          heading = report->heading->text();
                          // Scheduled before the double-click: the Timers window opens modally as
                          // its consequence, and by then there must be something to close it.
                          inner = WhenModal([&] { return e.app->timers(); },
                                            [&] {
                                                timersShown = true;
                                                e.app->timers()->close();
                                            });
                          QTreeWidgetItem* item = report->list->topLevelItem(0);
                          emit report->list->itemDoubleClicked(item, 0);
                      });
        e.main().CheckConfigurationNow();
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        QVERIFY(heading.startsWith("0 error(s), 1 warning(s)."));
        QVERIFY(inner->ran);
        QVERIFY(timersShown);
    }

    // Fills the dialog directly with a made-up list. No editor is needed, and the order found does
    // not depend on which checks exist.
    void checkListKeepsTheChecksOrderWithinALevel()
    {
        // Errors first, then warnings, then notes; within a level in the order the checks
        // found them, which is the order `rpx410 check` prints them.
        using Level = Finding::Level;
        // The levels are interleaved. "error two", found fifth, has to come after "error one" and
        // before "error three", which a sort that does not keep equal elements in order could
        // break.
        const QList<Finding> found{
            {Level::Warning, nullptr, "warning one"}, {Level::Error, nullptr, "error one"},
            {Level::Note, nullptr, "note one"},       {Level::Warning, nullptr, "warning two"},
            {Level::Error, nullptr, "error two"},     {Level::Warning, nullptr, "warning three"},
            {Level::Error, nullptr, "error three"},   {Level::Note, nullptr, "note two"}};
        ReportDialog report(QStringLiteral("Check Configuration"));
        report.showFindings(found);
        QStringList rows;
        for (int i = 0; i < report.list->topLevelItemCount(); ++i)
            rows << report.list->topLevelItem(i)->text(2);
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
        // Markup in a value would vanish from a text that is rendered as HTML, and the comparison
        // of cell and tooltip would notice.
        e.main().document().change({{int(35), QStringLiteral("<b>W1AW</b>")}});
        QStringList levels;
        // Collects every text that is not shown whole, so that one run names all of them instead
        // of stopping at the first.
        QStringList cut;
        QString longest;
        auto run = WhenModal(
            [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* report = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                QTreeWidget* list = report->list;
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    levels << item->text(0);
                    // Column 2 holds the long text. The check is made on the laid-out list inside
                    // the modal dialog, where the columns have their real widths.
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
                report->closeButton->click();
            });
        e.main().CheckConfigurationNow();
        QVERIFY(run->ran);
        QVERIFY2(levels.size() >= 2, qPrintable(levels.join(',')));
        QCOMPARE(levels.first(), QStringLiteral("error"));
        // The first warning must stand below the last error. A list without any warning fails as
        // well, because indexOf then gives -1.
        QVERIFY(levels.indexOf("warning") > levels.lastIndexOf("error"));
        QVERIFY(longest.size() > 80); // a text that cannot stand on one line of the list
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // Compares the edited configuration with its own file on disk, which still holds 180 for the
    // timer the editor has at 240. One difference is expected, with the unit added to both values.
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
                for (int i = 0; i < report->list->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* item = report->list->topLevelItem(i);
                    lines << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
                    for (int c = 0; c < 3; ++c) // a text cut by its column is whole here
                        QCOMPARE(item->toolTip(c), item->text(c));
                }
                // Real columns, with their headers shown.
                QVERIFY(!report->list->isHeaderHidden());
                header = report->list->headerItem()->text(0) + " | " +
                         report->list->headerItem()->text(1) + " | " +
                         report->list->headerItem()->text(2);
                report->closeButton->click();
            });
        e.main().CompareWithFile();
        // The file dialog is titled for what it does.
        QCOMPARE(e.ui.dialogs.last().title, QStringLiteral("Compare With File"));
        QVERIFY(run->ran);
        QCOMPARE(header, QStringLiteral("Field | Before | After"));
        // The file's value is Before and the editor's is After, as if the file were to be brought
        // up to the present state.
        QCOMPARE(lines, QStringList{"Repeater Time-Out Timer | 180 s | 240 s"});
    }

    // Uploads one configuration, puts another into the editor and then fetches the first back from
    // the history. It comes back without a file of its own, so the second half follows how Save
    // gives it one.
    void historyOpensAnUploadAsANewConfiguration()
    {
        Editor e;
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.main().document().change({{int(35), QStringLiteral("W1AW")}});
        e.main().Save();
        e.upload();
        // The record has to stand by itself: the configuration it was made from is no longer in
        // the editor when the history opens.
        e.main().OpenConfigFile(e.writeDefaults("other.410")); // something else in the editor
        int listed = 0;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                listed = history->list->topLevelItemCount();
                history->openButton->click();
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
        // One more dialog than before, although the command was Save: a made-up name is not
        // written to without asking.
        QCOMPARE(e.ui.dialogs.size(), dialogs + 1);
        QCOMPARE(e.ui.dialogs.last().kind, FileDialogRequest::Kind::Save);
        QCOMPARE(e.ui.dialogs.last().suggestedName, madeUp);
        QCOMPARE(e.main().CurrentFileName(), kept);
        Entries back;
        QVERIFY(ReadConfigFile(kept, back).ok);
        QCOMPARE(back[35], QStringLiteral("W1AW"));
        QVERIFY(!e.saveEnabled()); // saved: nothing more to keep
    }

    // Three windows deep: the main window, the history over it and the comparison over that. What
    // is seen in each is kept in variables and checked when all of them have closed.
    void compareFromHistoryKeepsItOpen()
    {
        // Compare With Current opens the comparison over the history, which is there again
        // when the comparison closes, for the next record.
        Editor e;
        e.app->tip()->hide();
        e.main().setHistoryFolder(e.dir.filePath("uploads"));
        e.main().OpenConfigFile(e.writeDefaults("site.410"));
        e.upload();
        // An edit after the upload, so that the comparison has exactly one row to show.
        e.main().document().change({{int(20), QStringLiteral("200")}});
        QStringList compared;
        bool historyBehind = false;
        bool historyAfter = false;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                // The step for the comparison is scheduled inside the step for the history, right
                // before the click that opens it.
                auto report = WhenModal(
                    [] { return qobject_cast<ReportDialog*>(QApplication::activeModalWidget()); },
                    [&] {
                        auto* r = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
                        // The comparison has to be a child of the history and not of the main
                        // window, so that it stands over the history while both are open.
                        historyBehind = history->isVisible() && r->parentWidget() == history;
                        for (int i = 0; i < r->list->topLevelItemCount(); ++i)
                            compared << r->list->topLevelItem(i)->text(0);
                        r->closeButton->click();
                    });
                history->compareButton->click();
                // The click has returned, so the comparison has closed. The history must be the
                // active modal window again, with the same record still chosen.
                historyAfter = report->ran && history->isVisible() &&
                               QApplication::activeModalWidget() == history &&
                               history->list->currentItem() == history->list->topLevelItem(0);
                history->closeButton->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QVERIFY(historyBehind);
        QVERIFY(historyAfter);
        QCOMPARE(compared.size(), 1);
        QVERIFY2(compared[0].contains("Repeater Time-Out Timer"), qPrintable(compared[0]));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("200")); // nothing opened
    }

    // Puts a genuine record and a damaged one into the folder and walks through the list. The
    // record is opened through its image, so the configuration shows what the controller got and
    // not what was typed.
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
        // 17 packets of 32 data bytes each, the size an image has to have to be turned back into a
        // configuration.
        QCOMPARE(record.image.size(), 544);
        QVERIFY(WriteUploadRecord(record, folder).ok);
        QFile cut(folder + "/cut.json");
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The text breaks off in the middle of a string, as a file does whose writing was
        // interrupted.
        cut.write("{\"time\": \"2026-");
        cut.close();
        QStringList rows;
        // True to begin with, so that a step that did not run cannot pass for buttons that were
        // found disabled.
        bool unreadableChosen = true;
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* history = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                for (int i = 0; i < history->list->topLevelItemCount(); ++i)
                    rows << history->list->topLevelItem(i)->text(0) + " " +
                                history->list->topLevelItem(i)->text(2);
                // The unreadable record stands below the readable one. It can be made current but
                // must leave both buttons disabled; after that row 0 is chosen and opened.
                history->list->setCurrentItem(history->list->topLevelItem(1));
                unreadableChosen =
                    history->openButton->isEnabled() || history->compareButton->isEnabled();
                history->list->setCurrentItem(history->list->topLevelItem(0));
                history->openButton->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1], QStringLiteral("(unreadable) record cut.json"));
        QVERIFY(!unreadableChosen);
        // 4000 is 2048 + 1952. The part that arrives is 4000 modulo 2048, so the opened record
        // holds 1952 while the entry that was sent said 4000.
        QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("1952"));
    }

    // Two places where an upload can break: before the first packet, and at a packet the
    // controller refuses. details is what the link saw, step what the history says.
    void failedUploadInTheHistory_data()
    {
        QTest::addColumn<int>("nakPacket"); // -1: no answer to the start
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("step");
        QTest::newRow("no answer to the start") << -1 << "nothing came back"
                                                << "FAILED at the start of the upload (SOH)";
        // Hexadecimal 15 is the ASCII character NAK, which the fake port returns for this packet
        // in place of ACK.
        QTest::newRow("refused at packet 4") << 4 << "came back instead of ACK (06): 15"
                                             << "FAILED at packet 4 of 17";
    }

    // Makes the fake port fail at the step of the row, runs the upload and looks at the message,
    // the record and the row in the history one after the other.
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
        // With -1 the start byte gets no answer at all. With 4 the start goes through and the
        // refusal comes at the fourth packet.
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
                row = dialog->list->topLevelItem(0)->text(2);
                usable = dialog->openButton->isEnabled() || dialog->compareButton->isEnabled();
                dialog->openButton->click(); // disabled: nothing happens
                dialog->closeButton->click();
            });
        e.main().ShowUploadHistory();
        QVERIFY(run->ran);
        QVERIFY2(row.startsWith(step), qPrintable(row));
        QVERIFY(!usable);
        // Pressing the disabled button has not replaced the configuration: site.410 is still the
        // current file.
        QCOMPARE(e.main().CurrentFileName(), e.dir.filePath("site.410"));
    }

    // A name with blanks that is too long for the list, one without any place to break, and one
    // that looks like markup. Each strains the wrapping or the tooltip in its own way.
    void historyShowsLongNamesWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a long name") << QStringLiteral(
            "/home/owner/Repeater sites of the northern ridge/North ridge repeater with the new "
            "link radio and the winter timers, as uploaded after the storm.410");
        // 120 equal letters offer no blank, so this name can only be broken inside the word.
        QTest::newRow("one long word") << QStringLiteral("/srv/") + QString(120, QLatin1Char('x')) +
                                              QStringLiteral(".410");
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
        auto measure = [&](QTreeWidget* list, QTreeWidgetItem* item) { MeasureRow(list, item, cut); };
        auto run = WhenModal(
            [] { return qobject_cast<HistoryDialog*>(QApplication::activeModalWidget()); },
            [&] {
                auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
                QTreeWidget* list = dialog->list;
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
                dialog->closeButton->click();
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
                    dialog->list->setCurrentItem(dialog->list->topLevelItem(row));
                    usable << (dialog->openButton->isEnabled() &&
                               dialog->compareButton->isEnabled());
                    usable << (dialog->openButton->isEnabled() ||
                               dialog->compareButton->isEnabled());
                    // Why not, beside the greyed buttons; nothing beside usable ones.
                    const auto* note = dialog->findChild<QLabel*>(QStringLiteral("unusableNote"));
                    notes << (note && note->isVisibleTo(dialog) ? note->text() : QString());
                    tips << dialog->compareButton->toolTip();
                }
                // While the serial line is in use, a record can be compared, not opened.
                dialog->list->setCurrentItem(dialog->list->topLevelItem(0));
                dialog->setOpenAllowed(false);
                busyNote = dialog->unusableNote->text();
                busyTip = dialog->openButton->toolTip();
                busyCompareTip = dialog->compareButton->toolTip();
                tooltip = dialog->list->topLevelItem(1)->toolTip(2);
                dialog->closeButton->click();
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

    // Opens a file whose name contains font markup that would hide part of it if it were rendered.
    void namesFromFilesShownAsPlainText()
    {
        // A file name that looks like markup is shown as it is, in the status bar and in the
        // open error.
        Editor e;
        e.app->tip()->hide();
        const QString name = "<font color=#efefef>PRODUCTION-<font color=#000000>test.410";
        const QString path = e.writeDefaults(name);
        e.main().OpenConfigFile(path);
        // A QLabel guesses by default whether its text is rich, and this name would be taken for
        // markup. The format therefore has to be set to plain text explicitly.
        QCOMPARE(e.main().fileNamePanel->textFormat(), Qt::PlainText);
        QVERIFY2(e.main().fileNamePanel->text().contains(name),
                 qPrintable(e.main().fileNamePanel->text()));
    }

    // With a loopback the bytes come back, without one nothing does, and with the answer No the
    // port is not touched. An empty says stands for the last case.
    void setupTestsTheCable_data()
    {
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("says"); // empty: not tested
        QTest::newRow("a loopback") << true << int(MsgAnswer::Yes) << "pass bytes";
        QTest::newRow("no loopback") << false << int(MsgAnswer::Yes) << "Nothing came back";
        QTest::newRow("not now") << true << int(MsgAnswer::No) << "";
    }

    // Runs the cable test from Setup. The question before it explains how to join the pins, and
    // the result comes as a second message with the device in its details.
    void setupTestsTheCable()
    {
        QFETCH(bool, loopback);
        QFETCH(int, answer);
        QFETCH(QString, says);
        Editor e;
        e.app->tip()->hide();
        // Ports are numbered 1 to 4, so no controller answers here, and what comes back can only
        // be due to the loopback.
        e.port.answeringPort = 9;
        e.port.loopback = loopback;
        Setup& s = *e.app->setup();
        s.show();
        // Index 2 is serial port 3. The test takes the port chosen in the window although OK has
        // not been pressed.
        s.portOptions[2]->setChecked(true);
        e.ui.answers << MsgAnswer(answer);
        s.testCableButton->click();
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

    // Exports twice. The first export goes through and is checked down to the text in the PDF; the
    // second is cancelled and shows what name and folder are offered for a configuration that lies
    // somewhere else.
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
        QCOMPARE(e.main().fileNamePanel->text(),
                 "The settings sheet was saved as " + e.dir.filePath("sheet.pdf") + ".");
        QCOMPARE(heard.take(),
                 QStringList{"The settings sheet was saved as " + e.dir.filePath("sheet.pdf") + "."});
        // Another program reads the finished file, so the check does not rest on the code that
        // wrote it.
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
        const QString before = e.main().fileNamePanel->text();
        // Empties the list, so that the silence after the cancelled export can be told from the
        // words about opening the file.
        heard.take(); // the file opened
        e.ui.files << std::nullopt;
        e.main().ExportSheetPdf();
        QCOMPARE(e.main().fileNamePanel->text(), before); // cancelled: nothing went anywhere
        QVERIFY(heard.take().isEmpty());
        QCOMPARE(e.ui.dialogs.last().startFolder, e.dir.filePath("sites"));
        QCOMPARE(e.ui.dialogs.last().suggestedName, QStringLiteral("hill top.pdf"));
    }

    // The limits of the caption: a path of 46 characters is the longest shown whole, and from 47
    // on it is cut.
    void recentCaption_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("whole");
        QTest::newRow("46") << 46 << true;
        QTest::newRow("47") << 47 << false;
        QTest::newRow("80") << 80 << false;
    }

    // Builds a path of the wanted length and compares the whole caption, number and mnemonic
    // included.
    void recentCaption()
    {
        QFETCH(int, length);
        QFETCH(bool, whole);
        QString path = "/";
        // The letters run through the alphabet: b for i = 1, z for 25, and a again for 26. A cut
        // that is off by one place therefore gives a different text.
        for (int i = 1; path.size() < length; ++i)
            path += QChar(u'a' + i % 26);
        QCOMPARE(path.size(), length);
        const QString c = RecentFileCaption(3, path);
        // A whole path stands after two blanks. A cut one has a single blank, two dots and its
        // last 46 characters, the part with the file name. The ampersand makes the digit the key
        // of the entry.
        if (whole)
            QCOMPARE(c, "&3  " + path);
        else
            QCOMPARE(c, "&3 .." + path.right(46));
    }

    // Three starts on one settings file. The first sets values through Setup, the second uses
    // another speech engine and its voice name, and the third has to find everything from the
    // first. What the second changed is put back before the third begins.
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
            s.portOptions[2]->setChecked(true);
            s.showTipsCheck->setChecked(false);
            s.showButtonHelpCheck->setChecked(false);
            s.cwSpeedBox->setValue(13);
            s.cwToneBox->setValue(650);
            s.beepLengthBox->setValue(90);
            s.speechRateBox->setValue(200);
            QVERIFY(s.speechVoiceBox->isEnabled());
            // The data of an item is the name that gets stored, while its text is meant for
            // reading. Voices are therefore looked up by their data.
            QCOMPARE(s.speechVoiceBox->currentData().toString(), QStringLiteral("en-us"));
            const int british = s.speechVoiceBox->findData(QStringLiteral("en-gb"));
            QVERIFY(british >= 0);
            s.speechVoiceBox->setCurrentIndex(british);
            s.onOkClicked();
            QVERIFY(!s.isVisible());
            QCOMPARE(e.app->link->SerialPortNumber(), 3);
            QVERIFY(e.main().close());
            // The editor's own folder is deleted with it. The file is copied out, so that the
            // recent file of the next start still exists.
            QFile::copy(file, dir.filePath("site.410"));
            file = dir.filePath("site.410");
            // Changed after close(), which writes the settings itself, so that the path set here
            // is the one that stays.
            e.store->setValue("EDITOR", "HoldFile1", file);
            e.store->sync();
        }
        {
            // A voice as Windows names it is kept as it is, blanks and all.
            FakeSpeechEngine engine;
            Editor windows(ini, {}, {}, &engine);
            Setup& s = *windows.app->setup();
            s.show();
            QCOMPARE(s.speechVoiceBox->currentData().toString(), QStringLiteral("en-gb"));
            const int zira = s.speechVoiceBox->findData(QStringLiteral("Microsoft Zira Desktop"));
            QVERIFY(zira >= 0);
            QCOMPARE(s.speechVoiceBox->itemText(zira),
                     QStringLiteral("English (United States) (Microsoft Zira Desktop)"));
            s.speechVoiceBox->setCurrentIndex(zira);
            s.onOkClicked();
            QCOMPARE(windows.app->settings.SpeechVoice, QStringLiteral("Microsoft Zira Desktop"));
            QVERIFY(windows.main().close()); // the settings are written as the editor closes
            QCOMPARE(windows.store->value("EDITOR", "SpeechVoice"),
                     QStringLiteral("Microsoft Zira Desktop"));
            // Read through the loader as well as directly from the store: the check the loader
            // makes on voice names has to let blanks pass.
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
        QCOMPARE(again.app->setup()->cwSpeedBox->value(), 13);
        // The default rate is 160, so 200 can only have come from the stored settings.
        QCOMPARE(again.app->settings.SpeechRate, 200);
        QCOMPARE(again.app->settings.SpeechVoice, QStringLiteral("en-gb"));
        QCOMPARE(again.app->setup()->speechRateBox->value(), 200);
        QCOMPARE(again.app->setup()->speechVoiceBox->currentData().toString(),
                 QStringLiteral("en-gb"));
        again.app->setup()->reject();
        QVERIFY(!again.app->tip()->isVisible());
        QVERIFY(!again.main().helpLabels[0]->isVisible());
        QVERIFY(again.main().recentFileActions[0]->isVisible());
        QCOMPARE(again.main().recentFileActions[0]->text(), RecentFileCaption(1, file));
        // Yes and no are stored as the words True and False; invalidStoredValues shows what
        // becomes of other words.
        QCOMPARE(again.store->value("EDITOR", "ShowTipsAtStartup"), QStringLiteral("False"));
        QCOMPARE(again.store->value("EDITOR", "SerialPort"), QStringLiteral("3"));
        QCOMPARE(again.store->value("EDITOR", "WorkingDirectory"), QDir::currentPath());
    }

    // port and tips are the stored texts, and the two expected columns what the editor makes of
    // them. A bad value in one must not affect the other.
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
        // Ports outside 1 to 4 and anything that is not a number give port 1. Of the tip values in
        // these rows only "False" switches the tips off; the rest leave them on.
        QTest::newRow("port 5") << "5"
                                << "true" << 1 << true;
        QTest::newRow("port text") << "COM2"
                                   << "yes" << 1 << true;
        QTest::newRow("option -1") << "2"
                                   << "-1" << 2 << true;
    }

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

    // Rate and voice are checked independently, so most rows put a questionable voice beside a
    // good rate. The voice ends up on a speech engine's side, hence the refusal of anything that
    // looks like a path, an option or markup.
    void speechSettings_data()
    {
        // What the voice preview's settings may hold; anything else gives the default.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("expectRate");
        QTest::addColumn<QString>("expectVoice");
        QTest::newRow("valid") << "120" << "en-gb-scotland" << 120 << "en-gb-scotland";
        QTest::newRow("absent") << "(absent)" << "(absent)" << 160 << "en-us";
        // 79 is one below the slowest rate and 301, in the next row, one above the fastest. 80 and
        // 300 further down are kept, which fixes the range at both ends.
        QTest::newRow("too slow, a path") << "79" << "../../etc/passwd" << 160 << "en-us";
        // The rate is refused and the voice beside it is kept: a mistake in one setting does not
        // cost the other.
        QTest::newRow("too fast, a Windows voice")
            << "301" << "Microsoft David Desktop" << 160 << "Microsoft David Desktop";
        QTest::newRow("a Windows speech platform voice")
            << "80" << "Microsoft Server Speech Text to Speech Voice (en-US, Helen)" << 80
            << "Microsoft Server Speech Text to Speech Voice (en-US, Helen)";
        QTest::newRow("text, an option") << "fast" << "--voice=x" << 160 << "en-us";
        // A name may have up to 64 characters. With 65, in the row after, the default voice is
        // used.
        QTest::newRow("longest name") << "300" << QString(64, 'e') << 300 << QString(64, 'e');
        QTest::newRow("too long a name") << "300" << QString(65, 'e') << 300 << "en-us";
        QTest::newRow("a Windows path") << "160" << "..\\..\\Windows\\x" << 160 << "en-us";
        QTest::newRow("dots alone") << "160" << ".." << 160 << "en-us";
        QTest::newRow("ending in a dash") << "160" << "en-" << 160 << "en-us";
        QTest::newRow("ending in a dot") << "160" << "en." << 160 << "en-us";
        QTest::newRow("a slash inside") << "160" << "en/../../../etc/passwd" << 160 << "en-us";
        QTest::newRow("a backslash inside") << "160" << "en\\..\\..\\x" << 160 << "en-us";
        QTest::newRow("a newline") << "160" << "en\nus" << 160 << "en-us";
        QTest::newRow("markup") << "160" << "<b>en</b>" << 160 << "en-us";
    }

    // Stores what the row gives and reads it back through the loader.
    void speechSettings()
    {
        QFETCH(QString, rate);
        QFETCH(QString, voice);
        QFETCH(int, expectRate);
        QFETCH(QString, expectVoice);
        QTemporaryDir dir;
        auto store = SettingsStore::AtFile(dir.filePath("s.ini"));
        // Leaving a key out differs from storing an empty text, so the marker keeps the key from
        // being set at all.
        if (rate != "(absent)")
            store->setValue("EDITOR", "SpeechRate", rate);
        if (voice != "(absent)")
            store->setValue("EDITOR", "SpeechVoice", voice);
        EditorSettings s;
        LoadEditorSettings(*store, s);
        QCOMPARE(s.SpeechRate, expectRate);
        QCOMPARE(s.SpeechVoice, expectVoice);
    }

    // named tells whether the start complains about the setting. A missing setting is normal and
    // is not mentioned; one that is there but cannot be used is.
    void factoryUnlockNumberSetting_data()
    {
        // The setting is used only when it holds exactly seven keypad keys; otherwise the
        // built-in number, and the setting named once (never its value).
        QTest::addColumn<QString>("stored"); // "(absent)": no such key
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<bool>("named");
        QTest::newRow("seven digits") << "7777777"
                                      << "7777777" << false;
        // Digits, the star, the hash sign and the letters A to C are keys of the keypad. D is not,
        // as the row with 123456D shows.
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
        // Here the key exists and its value is empty, which counts as a mistake, unlike the row
        // without the key.
        QTest::newRow("empty") << ""
                               << "4826193" << true;
    }

    // Stores the number, starts an editor and loads the defaults, whose entry 9 takes it over. The
    // message about a bad setting has to name the setting but not repeat what it holds.
    void factoryUnlockNumberSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString ini = dir.filePath("s.ini");
        {
            auto store = SettingsStore::AtFile(ini);
            // Switched off in the settings, because the editor starts inside its constructor and
            // leaves no moment to hide the tip before that.
            store->setValue("EDITOR", "ShowTipsAtStartup", "False");
            if (stored != "(absent)")
                store->setValue("EDITOR", "FactoryUnlockNumber", stored);
        }
        Editor e(ini);
        const QStringList said = e.messageTexts().filter("FactoryUnlockNumber");
        QCOMPARE(said.size(), named ? 1 : 0);
        // Every text contains the empty string, so the check that the value is not shown has to
        // leave out the row with the empty setting.
        if (named && !stored.isEmpty())
            QVERIFY2(!said[0].contains(stored), qPrintable(said[0]));
        e.app->setup()->onLoadDefaultsClicked();
        // Loaded a second time, since each loading uses the number again and could bring the
        // message back.
        e.app->setup()->onLoadDefaultsClicked();
        QCOMPARE(e.app->config.ControllerData[9], loaded);
        QCOMPARE(e.messageTexts().filter("FactoryUnlockNumber").size(), named ? 1 : 0); // once
    }

    // Chooses a port twice, once leaving Setup without OK and once with it. The link's port may
    // change only in the second case, and the options have to show the link's port each time the
    // window opens.
    void setupPortSelection()
    {
        Editor e;
        e.app->link->SetSerialPortNumber(3);
        Setup& s = *e.app->setup();
        s.show();
        QVERIFY(s.portOptions[2]->isChecked());
        s.portOptions[0]->setChecked(true);
        s.reject(); // closed without OK
        QCOMPARE(e.app->link->SerialPortNumber(), 3);
        s.show();
        QVERIFY(s.portOptions[2]->isChecked()); // refreshed on activation
        s.portOptions[0]->setChecked(true);
        s.onOkClicked();
        QCOMPARE(e.app->link->SerialPortNumber(), 1);
    }

    void setupDeviceChoice()
    {
        Editor e;
        Setup& s = *e.app->setup();
        s.show();
        // Each device box says that it takes typing as well as a choice.
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(s.portDevices[size_t(k)]->lineEdit()->accessibleDescription(),
                     QStringLiteral("Choose a device with Down, or type its path."));
            QCOMPARE(s.portDevices[size_t(k)]->toolTip(),
                     QStringLiteral("The serial device of port %1: choose one, or type its path")
                         .arg(k + 1));
            QCOMPARE(s.portDevices[size_t(k)]->lineEdit()->placeholderText(),
                     QStringLiteral("Type a device path"));
        }
        QCOMPARE(s.portDevices[1]->currentIndex(), 0); // automatic
        s.portDevices[1]->setEditText("/dev/ttyUSB9");
        emit s.portDevices[1]->lineEdit()->editingFinished();
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), QStringLiteral("/dev/ttyUSB9"));
        s.reject();
        s.show();
        QCOMPARE(s.portDevices[1]->currentText(), QStringLiteral("/dev/ttyUSB9 (not connected)"));
        s.portDevices[1]->setCurrentIndex(0);
        emit s.portDevices[1]->activated(0);
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), QString());
    }

    // Changes the list of ports between showings of Setup, as plugging and unplugging would. The
    // choice for a port is remembered by a name that stays the same, while the path in brackets
    // follows the present one.
    void setupNamesTheAdapters()
    {
        Editor e;
        const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        // The first port has a path and nothing else and is listed by that path. The second has a
        // description and a stable name, which the label and the stored choice make use of.
        e.ports.list = {{"/dev/ttyS0", "", "", "", false, ""},
                        {"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", true, byId}};
        Setup& s = *e.app->setup();
        s.show();
        QComboBox* port1 = s.portDevices[0];
        // The automatic entry names the device it would take for this port. With one adapter
        // present, port 1 gets it and port 3 has none.
        QCOMPARE(port1->itemText(0),
                 QStringLiteral("(automatic) FT232R USB UART, FTDI, A50285BI (ttyUSB0)"));
        QCOMPARE(port1->itemText(1), QStringLiteral("FT232R USB UART, FTDI, A50285BI (ttyUSB0)"));
        QCOMPARE(port1->itemText(2), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(s.portDevices[2]->itemText(0), QStringLiteral("(automatic: no device)"));
        // Chosen for port 3, the adapter is remembered by its stable name ...
        s.portDevices[2]->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user,
        // so the test sends it itself.
        emit s.portDevices[2]->activated(1);
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice3"), byId);
        s.reject();
        // ... so after a replug that gave it another path, port 3 still names it.
        e.ports.list[1].device = "/dev/ttyUSB1";
        s.show();
        QCOMPARE(s.portDevices[2]->currentText(),
                 QStringLiteral("FT232R USB UART, FTDI, A50285BI (ttyUSB1)"));
        s.reject();
        // An adapter plugged in while the editor runs appears at the next showing.
        e.ports.list << PortDescription{"/dev/ttyACM0", "CDC Device", "Acme", "", true, ""};
        s.show();
        // This device has no serial number. The label leaves the part out instead of showing an
        // empty place between commas.
        QVERIFY(s.portDevices[3]->findText("CDC Device, Acme (ttyACM0)") >= 0);
        // A path typed by hand is remembered by the stable name where there is one.
        s.portDevices[1]->setEditText("/dev/ttyUSB1");
        emit s.portDevices[1]->lineEdit()->editingFinished();
        QCOMPARE(e.store->value("EDITOR", "SerialPortDevice2"), byId);
    }

    // The reason the system gives for refusing a port has to reach the owner. It is passed on word
    // for word behind the port's number and device.
    void portRefusedForPermissionExplainsItself()
    {
        Editor e;
        // An empty list of openable ports makes the fake port refuse every attempt, with the text
        // below as its reason.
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

    void setupFindsPort()
    {
        Editor e;
        e.port.answeringPort = 2;
        Setup& s = *e.app->setup();
        s.show();
        int during = 0;
        e.pacer.onPause = [&] {
            // While the search runs the window is live, but nothing starts more work on the
            // line, and neither Setup nor the main window closes.
            if (e.pacer.pauses.size() == 2) {
                QVERIFY(!s.findPortButton->isEnabled());
                QVERIFY(!s.testCableButton->isEnabled());
                QVERIFY(!s.okButton->isEnabled());
                QVERIFY(!s.loadDefaultsButton->isEnabled());
                s.onFindPortClicked();
                s.reject();
                QVERIFY(s.isVisible());
                QVERIFY(!e.main().close());
                QCOMPARE(e.main().statusNotice->text(),
                         "The serial port is being tested: it ends within a few seconds.");
                QVERIFY(!e.main().Button("Setup")->isEnabled());
                ++during;
            }
            // The owner picks another port while port 2 is probed: the port found shows.
            if (e.port.currentPort == 2 && !s.portOptions[3]->isChecked() && during == 1) {
                s.portOptions[3]->click();
                ++during;
            }
        };
        int portWhenTold = 0;
        e.ui.onMessage = [&](const RecordingUi::Message&) {
            portWhenTold = e.app->link->SerialPortNumber();
        };
        s.onFindPortClicked();
        e.waitForLine();
        QCOMPARE(during, 2);
        QCOMPARE(e.messageTexts(), QStringList{"Serial port 2 found. Port set.  "});
        QCOMPARE(portWhenTold, 1); // in use once the owner has read it
        QVERIFY(s.portOptions[1]->isChecked());
        QVERIFY(!s.portOptions[3]->isChecked());
        QCOMPARE(e.app->link->SerialPortNumber(), 2);
        QCOMPARE(e.app->settings.SerialPortNumber, 2);
        QCOMPARE(e.store->value("EDITOR", "SerialPort"), "2"); // kept at once
        QCOMPARE(e.port.opened, (QList<int>{4, 3, 2}));
        QVERIFY(s.findPortButton->isEnabled());
        QVERIFY(s.okButton->isEnabled());
        QVERIFY(e.main().Button("Setup")->isEnabled());
        s.reject();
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
        const QString status = m.fileNamePanel->text();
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
        QCOMPARE(m.fileNamePanel->text(), status);
        QVERIFY(m.fileNamePanel->isVisible());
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
        m.toolbar->widgetForAction(m.Button("Upload"))->setFocus();
        bool refusedLate = false;
        e.pacer.onPause = [&] {
            if (said.isEmpty() || said.last() != AccessibleText(m.fileNamePanel))
                said << AccessibleText(m.fileNamePanel);
            // A close refused at the last packet: its notice goes with the upload.
            if (!refusedLate && m.fileNamePanel->text().startsWith("Uploading Packet 17")) {
                refusedLate = true;
                QVERIFY(!m.close());
            }
            if (e.pacer.pauses.size() != 60)
                return;
            focusDuring = m.focusWidget();
            QVERIFY(m.fileNamePanel->text().startsWith("Uploading Packet"));
            progressSaid = m.uploadProgress->accessibleDescription();
            // Every command that would change the configuration, its file or the port is
            // shown disabled, and Stop is offered.
            for (const char* key : {"Setup", "File", "Save", "Codes", "Timers", "Zones", "CwMessage",
                                    "Voice", "Upload", "Exit"})
                QVERIFY2(!m.toolbar->widgetForAction(m.Button(key))->isEnabled(), key);
            for (QAction* a : {m.openAction, m.saveAsAction, m.revertAction, m.undoAction,
                               m.redoAction, m.recentFileActions[0]})
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            QVERIFY(m.stopUploadButton->isVisible());
            QVERIFY(m.stopUploadAction->isEnabled());
            // Those that only read stay: the guide opens in the middle of the upload.
            for (QAction* a : {m.userGuideAction, m.checkAction, m.compareAction,
                               m.historyAction, m.exportAction, m.aboutMenu})
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
            QVERIFY(m.fileMenu->menuAction()->isEnabled());
            QVERIFY(m.helpMenu->menuAction()->isEnabled());
            auto run = WhenModal(
                [] { return qobject_cast<UserGuide*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* guide = qobject_cast<UserGuide*>(QApplication::activeModalWidget());
                    guideSections << guide->windowTitle();
                    guide->close();
                });
            m.userGuideAction->trigger();
            QVERIFY(run->ran);
            // The keys of a disabled command, and Exit, do nothing.
            const int dialogs = int(e.ui.dialogs.size());
            m.openAction->trigger();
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
            const QString stepBefore = m.fileNamePanel->text();
            QVERIFY(!m.close());
            const QString why = "An upload is running: Stop (Esc) ends it, then Exit.";
            const auto* notice = m.findChild<QLabel*>(QStringLiteral("statusNotice"));
            QVERIFY(notice);
            QCOMPARE(notice->text(), why);
            QVERIFY(notice->isVisible());
            QCOMPARE(heard.take(), QStringList{why});
            QCOMPARE(m.focusWidget(), focusBefore);
            QCOMPARE(m.focusWidget(), m.fileNamePanel);
            QCOMPARE(m.fileNamePanel->text(), stepBefore);
            QVERIFY(m.fileNamePanel->isVisible());
            QVERIFY(m.uploadProgress->isVisible());
            QVERIFY(m.stopUploadButton->isVisible());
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
        QVERIFY(m.uploadProgress->accessibleDescription().isEmpty()); // back to 0
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY(e.ui.messages[0].text.startsWith("Serial Data Upload Completed with no errors."));
        QCOMPARE(m.fileNamePanel->text(), " " + path);
        for (const char* key : {"Setup", "File", "Codes", "Upload", "Exit"})
            QVERIFY2(m.toolbar->widgetForAction(m.Button(key))->isEnabled(), key);
        QVERIFY(!m.toolbar->widgetForAction(m.Button("Save"))->isEnabled()); // nothing changed
        QVERIFY(!m.stopUploadButton->isVisible());
        QVERIFY(!m.stopUploadAction->isEnabled());
        QCOMPARE(m.uploadProgress->value(), 0);
        QVERIFY(!m.uploadProgress->isVisible()); // shown only while an upload runs
        QVERIFY(refusedLate);
        QVERIFY(!m.statusNotice->isVisible());   // the refusal goes with the upload
        QCOMPARE(e.port.wire.size(), 1 + 17 * 36);
        // The keyboard stood on the status text, whose every step a screen reader could read,
        // and is back where it was.
        QCOMPARE(focusDuring, m.fileNamePanel);
        QCOMPARE(m.focusWidget(), m.toolbar->widgetForAction(m.Button("Upload")));
        said << AccessibleText(m.fileNamePanel);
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
            {"Setup", false},   {"File", false},    {"Save", false},   {"SaveAs", false},
            {"Revert", false},  {"Check", true},    {"Compare", true}, {"History", true},
            {"Print", true},    {"Export", true},   {"Recent1", false}, {"Recent2", false},
            {"Recent3", false}, {"Recent4", false}, {"Exit", false},   {"Undo", false},
            {"Redo", false},    {"Codes", false},   {"Timers", false}, {"Zones", false},
            {"CwMessage", false},  {"Voice", false},   {"Upload", false}, {"stopUploadAction", true},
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
        QVERIFY2(before || command == "stopUploadAction" || command == "Print", "not usable before");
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
        QCOMPARE(m.stopUploadAction->isEnabled(), false);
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
                    shown = {h->compareButton->isEnabled(), h->openButton->isEnabled()};
                    h->closeButton->click();
                });
            m.historyAction->trigger();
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
                QTest::mouseClick(m.stopUploadButton, Qt::LeftButton);
        };
        e.upload();
        QCOMPARE(e.port.wire.size(), sentAtStop);
        QVERIFY(!e.port.isOpen);
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages[0].text.startsWith("Upload stopped at packet 6 of 17.\r\n\r\n"
                                                  "The controller is still in programming mode"),
                 qPrintable(e.ui.messages[0].text));
        QVERIFY(!m.stopUploadButton->isVisible());
        QVERIFY(m.toolbar->isEnabled());
        QCOMPARE(m.fileNamePanel->text(), " " + path);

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
                row = dialog->list->topLevelItem(0)->text(2);
                // Compare and Open are not there for it, and the window says why.
                unusable = !dialog->compareButton->isEnabled() && !dialog->openButton->isEnabled();
                why = dialog->unusableNote->isVisible() ? dialog->unusableNote->text() : QString();
                tip = dialog->openButton->toolTip();
                heardWhy = dialog->compareButton->accessibleDescription();
                dialog->closeButton->click();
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
        QVERIFY(m.controllerMenu->menuAction()->isEnabled());
    }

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
        QCOMPARE(e.app->wordDialog()->allWordsList->count(), 343);
        QCOMPARE(e.app->cw()->characterList->count(), 47);
        QCOMPARE(e.app->cw()->beepChoices[3]->count(), 7);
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
        QTest::newRow("compare, the same") << "compare" << 0
                                           << "The configurations are the same." << "";
        QTest::newRow("compare, one difference")
            << "compare" << 1 << "1 difference(s):" << "Repeater Time-Out Timer, 180, 240";
        QTest::newRow("history, empty") << "history" << 0 << "No upload has been recorded yet."
                                        << "";
        QTest::newRow("history, one upload")
            << "history" << 1
            << "1 upload(s), newest first. What the controller holds is what its last upload sent."
            << "2026-12-14 10:30:00, /dev/ttyUSB0 (port 1), Completed: /home/op/site.410";
    }

    // Shows the dialog without a modal loop so that the focus can be moved step by step. The list
    // loses the keyboard to a button and gets it back, which is when its current row has to be
    // said.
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
        // The main window is the dialog's parent. Declared after the editor, the pointer deletes
        // the dialog first, which takes it off its parent's list, so it is not deleted twice.
        std::unique_ptr<QDialog> dialog;
        QTreeWidget* list = nullptr;
        if (window == "compare") {
            auto* report = new ReportDialog(QStringLiteral("RPX-410 Compare"), &e.main());
            QList<Difference> differences;
            if (rows > 0)
                differences << Difference{"Repeater Time-Out Timer", "180", "240", false};
            report->showDifferences(differences, QStringLiteral("The configurations are the same."));
            list = report->list;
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
            list = history->list;
            dialog.reset(history);
        }
        dialog->setWindowModality(Qt::NonModal); // shown without a modal loop
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->accessibleDescription(), summary);
        QCOMPARE(list->topLevelItemCount(), rows);
        // The first row is current before the list has had the keyboard.
        QCOMPARE(list->currentItem(), rows > 0 ? list->topLevelItem(0) : nullptr);
        // The first enabled button takes the keyboard, so that the list receives it anew below
        // even if it had it from the start.
        QPushButton* button = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            button = !button && b->isEnabled() ? b : button;
        QVERIFY(button);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        // Whatever was said while the window opened is dropped. Only the words caused by the
        // change of focus are of interest.
        heard.take();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(heard.take(), row.isEmpty() ? QStringList() : QStringList{row});
    }

    // Both rows show the same message, with and without details. The sentence about details must
    // be there in the second row and missing in the first.
    void messagesSayTheirTextAndDetails_data()
    {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("described");
        QTest::newRow("no details") << "" << "Serial Data Upload Fail.";
        QTest::newRow("details") << "Step: packet 3 of 17\nSeen: nothing"
                                 << "Serial Data Upload Fail. Details are available.";
    }

    // Uses the real message boxes of WidgetUiServices and not the recording services of the other
    // tests, since the box itself is what is looked at.
    void messagesSayTheirTextAndDetails()
    {
        // A message box is described by its text (what Orca reads of an alert), says when it
        // has details, and its details, once shown, take the keyboard as read-only text.
        QFETCH(QString, details);
        QFETCH(QString, described);
        WidgetUiServices ui;
        QString description;
        // Without details there is nothing to open, so the flag starts out true for that row. With
        // details it has to be earned inside the box.
        bool detailsRead = details.isEmpty();
        auto run = WhenModal(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                description = box->accessibleDescription();
                for (QAbstractButton* b : box->buttons()) {
                    // The button that shows the details has the action role; the one that closes
                    // the box has another.
                    if (box->buttonRole(b) != QMessageBox::ActionRole)
                        continue;
                    b->click();
                    auto* text = box->findChild<QTextEdit*>();
                    // Polled, because the box may give the text the keyboard some time after the
                    // click has returned.
                    QTRY_VERIFY(text && text->hasFocus());
                    detailsRead = text->isReadOnly() && (text->focusPolicy() & Qt::TabFocus) &&
                                  text->toPlainText() == details;
                }
                box->accept();
            });
        if (details.isEmpty())
            ui.message(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle, MsgIcon::Critical,
                       MsgButtons::Ok);
        else
            ui.messageWithDetails(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle,
                                  MsgIcon::Critical, details);
        QVERIFY(run->ran);
        // The trailing blanks of the message text are not part of what is read out.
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
        QTest::newRow("Yes or No: Enter") << int(MsgButtons::YesNo) << int(Qt::Key_Return)
                                          << int(MsgAnswer::Yes);
        QTest::newRow("Yes or No: Escape") << int(MsgButtons::YesNo) << int(Qt::Key_Escape)
                                           << int(MsgAnswer::No);
        QTest::newRow("throwing away: Enter") << int(MsgButtons::YesNoSafeNo)
                                              << int(Qt::Key_Return) << int(MsgAnswer::No);
        QTest::newRow("throwing away: Escape") << int(MsgButtons::YesNoSafeNo)
                                               << int(Qt::Key_Escape) << int(MsgAnswer::No);
        QTest::newRow("throwing away: Tab to Yes, Enter")
            << int(MsgButtons::YesNoSafeNo) << int(Qt::Key_Tab) << int(MsgAnswer::Yes);
        QTest::newRow("save first: Enter") << int(MsgButtons::YesNoCancel) << int(Qt::Key_Return)
                                           << int(MsgAnswer::Yes);
        QTest::newRow("save first: Escape") << int(MsgButtons::YesNoCancel)
                                            << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
        QTest::newRow("Save, Discard, Cancel: Enter") << int(MsgButtons::SaveDiscardCancel)
                                                      << int(Qt::Key_Return) << int(MsgAnswer::Yes);
        QTest::newRow("Save, Discard, Cancel: Escape")
            << int(MsgButtons::SaveDiscardCancel) << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
        QTest::newRow("Save, Discard, Cancel: Discard")
            << int(MsgButtons::SaveDiscardCancel) << int(Qt::Key_Tab) << int(MsgAnswer::No);
        QTest::newRow("Discard or Cancel: Enter") << int(MsgButtons::DiscardCancel)
                                                  << int(Qt::Key_Return) << int(MsgAnswer::Cancel);
        QTest::newRow("Discard or Cancel: Escape") << int(MsgButtons::DiscardCancel)
                                                   << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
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
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                for (QAbstractButton* b : box->buttons())
                    if (b->isVisible())
                        shown << b->text().remove(u'&');
                shown.sort();
                if (key == Qt::Key_Tab) { // the other button chosen deliberately
                    QWidget* other = box->button(
                        buttons == int(MsgButtons::YesNoSafeNo) ? QMessageBox::Yes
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
        QTest::newRow("an empty text") << " RPX-410 Serial Upload" << "";
        QTest::newRow("a title longer than the screen") << QString(400, u'W') << "OK";
    }
    // Takes the box's width and the screen's from inside the modal loop, when the box has been
    // laid out, and compares them with an estimate of the room the title needs.
    void messageBoxesShowTheirWholeTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        WidgetUiServices ui;
        int width = 0;
        int screenWidth = 0;
        QString shownTitle;
        auto run = WhenModal(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, [&] {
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
        // The bold title plus 3 * 32 + 40 = 136 pixels for the icon and the buttons of the title
        // bar.
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 3 * 32 + 40;
        // A title that leaves 320 pixels of the screen free has to fit whole. For a longer one the
        // demand is reversed: the box must not become wider than the screen.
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
                const QPoint centred = m.frameGeometry().center() -
                                       QPoint(outer.width() / 2, outer.height() / 2);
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
        QCOMPARE(m.windowTitle(), QStringLiteral("RPX-410 Repeater Controller Editor - site.410[*]"));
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
        QVERIFY(!m.undoAction->isEnabled());
        QVERIFY(!m.redoAction->isEnabled());
        QCOMPARE(m.undoAction->text(), QStringLiteral("&Undo"));
        e.main().document().change({{int(20), QStringLiteral("240")}}); // the keypad's entry
        QVERIFY(m.undoAction->isEnabled());
        QCOMPARE(m.undoAction->text(), QStringLiteral("&Undo Repeater Time-Out Timer"));
        QVERIFY(e.saveEnabled());
        m.activateWindow();
        QTest::keySequence(m.windowHandle(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        QVERIFY(!e.saveEnabled()); // back to what the file holds
        QCOMPARE(m.redoAction->text(), QStringLiteral("&Redo Repeater Time-Out Timer"));
        QVERIFY(!m.undoAction->isEnabled());
        e.app->timers()->show();
        QCOMPARE(e.app->timers()->longCells[0]->text(), QStringLiteral("180"));
        e.app->timers()->hide();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        for (const char* key : {"Ctrl+Shift+Z", "Ctrl+Y"}) {
            QTest::keySequence(m.windowHandle(), QKeySequence(QString::fromLatin1(key)));
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("240"));
            QVERIFY(m.undoAction->isEnabled());
            QTest::keySequence(m.windowHandle(), QKeySequence(QKeySequence::Undo));
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("180"));
        }
        // A new file starts a new history.
        QTest::keySequence(m.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Y")));
        QVERIFY(m.Save());
        m.OpenConfigFile(e.writeDefaults("other.410"));
        QVERIFY(!m.undoAction->isEnabled());
        QVERIFY(!m.redoAction->isEnabled());
        QVERIFY(m.editMenu->menuAction()->isEnabled());
        QCOMPARE(m.editMenu->title(), QStringLiteral("Ed&it"));
    }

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
        QCOMPARE(m.statusBar()->currentMessage(), QString()); // said once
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
                         (m.uploadProgress->isVisible() ? m.uploadProgress->width() : 0);
        QVERIFY2(m.statusBar()->fontMetrics().horizontalAdvance(said) < room,
                 qPrintable(QString("the message needs %1 pixels of %2")
                                .arg(m.statusBar()->fontMetrics().horizontalAdvance(said))
                                .arg(room)));
        m.statusBar()->clearMessage();
        QVERIFY(!m.uploadProgress->isVisible()); // no upload runs
    }

    // The same question with each of its answers: the newest copy is recovered, all of them are
    // removed, or all of them stay.
    void manyLeftCopiesAskedAsOne_data()
    {
        QTest::addColumn<int>("answer"); // Recover (Yes), Discard (No), neither (Cancel)
        QTest::newRow("Recover the newest") << int(MsgAnswer::Yes);
        QTest::newRow("Discard them all") << int(MsgAnswer::No);
        QTest::newRow("neither") << int(MsgAnswer::Cancel);
    }

    // Plants five copies, starts the editor and counts what is left in the folder. The count tells
    // Discard, which empties it, from the other two answers.
    void manyLeftCopiesAskedAsOne()
    {
        // More runs ended without a clean exit than anyone would answer one by one: one
        // question, about the newest.
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString site = WriteConfig(dir.filePath("site.410"));
        // Each round makes a copy and destroys it at its end, as a run that has ended leaves it.
        // 64 is written last and is therefore the newest.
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
            // The value of the last round, so the copy recovered was chosen by its age and not by
            // its place in the folder.
            QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("64"));
            QCOMPARE(e.main().CurrentFileName(), site);
            QCOMPARE(left, 5); // the others stay for the next start
        } else {
            QCOMPARE(e.main().CurrentFileName(), QString());
            QCOMPARE(left, answer == int(MsgAnswer::No) ? 0 : 5);
        }
    }

    // Two copies are few enough to be asked about one by one, unlike the five of
    // manyLeftCopiesAskedAsOne. The answers given to the constructor are used in that order.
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
        // Two questions: the No removed the copy with 60 and the Yes recovered the one with 90.
        // The older copy came first.
        QCOMPARE(e.ui.messages.size(), 2);
        QCOMPARE(e.app->config.ControllerData[24], QStringLiteral("90"));
        QVERIFY(!QFileInfo::exists(copies[0]));
        QVERIFY(QFileInfo::exists(copies[1])); // this run's own now
    }

    // Plants a copy and a named pipe under the name of its lock. Opening a pipe can block until
    // somebody opens its other end, so the start must recognise it without doing so.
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
        // Takes the five characters of ".json" off and puts ".lock" in their place, so that the
        // pipe stands where the lock of this very copy would be.
        const QString lock = copy.chopped(5) + ".lock";
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        Editor e({}, folder);
        e.app->tip()->hide();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text,
                 "The recovery copy " + copy + " is not used: its lock " + lock +
                     " cannot be examined: is a named pipe, not a file.");
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(PathExists(lock));
    }

    // fileMoved and changedSince describe what happened to the file after the run had ended. Both
    // must show in what the owner is told, at the start or at the save.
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
        // This row and the two after it have the same columns as earlier ones. The test tells them
        // apart by their names, so the wording at the end of each name matters.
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
        QVERIFY(!app.config.DataUnchanged()); // unsaved changes, as before
        QVERIFY(app.mainWindow->recoveryCopy().read().usable); // until saved
        QVERIFY(!app.mainWindow->recoveryCopy().read().behind);  // written again, whole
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

    // Runs two editors in one process on the same recovery folder. The first stays alive
    // throughout, and after each thing the second does its copy must be untouched.
    void twoEditorsAtOnceKeepTheirOwnCopies()
    {
        // When the single-copy lock cannot be used, two editors run side by side on one
        // recovery folder: neither offers, overwrites, saves away or discards the other's copy.
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        // Holds the lock of its copy for as long as it lives. That is what tells the second editor
        // that the copy is in use and not left behind.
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
        // Within the shared folder each run has a file name of its own, so writing one copy cannot
        // replace the other.
        QVERIFY(b.main().recoveryCopy().path() != aCopy);
        QVERIFY(b.main().Save());
        QVERIFY(QFileInfo::exists(aCopy));
        QCOMPARE(RecoveryCopy::Read(aCopy).entries[20], QStringLiteral("240"));
        QCOMPARE(RecoveryCopy::Read(aCopy).file, dir.filePath("a.410"));
        // A clean exit clears away the recovery copy of the run that ends, and that one alone.
        QVERIFY(b.main().close());
        QVERIFY(RecoveryCopy::Read(aCopy).usable);
    }

    // Two starts on a damaged copy. The first names it and renames it; the second finds nothing
    // under a name it looks for and so has nothing to say.
    void recoveryCopyThatIsNotUsed()
    {
        // Cut short: named once, set aside, and the editor starts as usual.
        QTemporaryDir dir;
        QVERIFY(MakeOwnFolder(dir.filePath("recovery")));
        {
            QFile f(dir.filePath("recovery/recovery.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The JSON ends in the middle of a string, as after a write that was cut off.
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

    // The rows for entries 0 and 47, the first and the last, show that the whole configuration
    // goes back and not only the part in between.
    void revertToSaved_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("entry");    // the entry changed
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
        const QString changed = entry == 47 ? QStringLiteral("100,101") : QStringLiteral("240");
        Editor e;
        e.app->tip()->hide();
        MainWindow& m = e.main();
        QVERIFY(!m.revertAction->isEnabled()); // no file
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QVERIFY(!m.revertAction->isEnabled()); // no changes
        e.main().document().change({{int(at), changed}});
        QVERIFY(m.revertAction->isEnabled());
        e.ui.answers << MsgAnswer(answer);
        m.revertAction->trigger();
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text,
                 "Discard the unsaved changes and go back to " + e.dir.filePath("site.410") +
                     " as it is saved?");
        QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoSafeNo); // Enter keeps them
        QCOMPARE(e.app->config.ControllerData[at], answer == int(MsgAnswer::Yes) ? value : changed);
        QCOMPARE(m.undoAction->isEnabled(), answer != int(MsgAnswer::Yes)); // a new history
        QCOMPARE(m.recoveryCopy().read().present, answer != int(MsgAnswer::Yes));
        QCOMPARE(m.revertAction->isEnabled(), answer != int(MsgAnswer::Yes));
        // A configuration from the defaults has no saved file to go back to.
        if (answer == int(MsgAnswer::Yes)) {
            e.app->setup()->onLoadDefaultsClicked();
            e.main().document().change({{int(20), QStringLiteral("300")}});
            QVERIFY(!m.revertAction->isEnabled());
        }
    }

    // says is the reason why the file cannot be read, empty for the row in which the file is
    // simply gone. The longer question belongs to the rows that have a reason.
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
            QVERIFY(QFile::setPermissions(site, {}));
        }
        auto readable = qScopeGuard([&] {
            QFile::setPermissions(site, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        e.ui.answers << MsgAnswer(answer);
        QCOMPARE(m.RevertToSaved(), answer == int(MsgAnswer::Yes));
        QCOMPARE(e.ui.messages.size(), 1);
        QCOMPARE(e.ui.messages[0].text,
                 says.isEmpty()
                     ? "Discard the unsaved changes and go back to " + site + " as it is saved?"
                     : "The file " + site + " " + says +
                           "\r\nDiscard the unsaved changes and go back to the configuration "
                           "as the editor opened or saved it?");
        QCOMPARE(e.ui.messages[0].buttons, MsgButtons::YesNoSafeNo); // Enter keeps them
        QCOMPARE(e.app->config.ControllerData[20],
                 answer == int(MsgAnswer::Yes) ? QStringLiteral("180") : QStringLiteral("240"));
        QCOMPARE(m.CurrentFileName(), site);
    }

    // opened tells whether the file becomes the current one; where it does not, says is the
    // reason. Upper and lower case of the extension make no difference.
    void filesDroppedOnTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("says"); // empty: no message
        QTest::newRow("a .410 file") << "hill.410" << true << "";
        QTest::newRow("a .410 file named in upper case") << "HILL.410" << true << "";
        QTest::newRow("a text file") << "notes.txt" << false << "notes.txt: the file name must end in .410";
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
        QString path = e.dir.filePath(name);
        if (name == "folder.410")
            QVERIFY(QDir().mkdir(path));
        else if (name.endsWith(".txt"))
            e.write(name, "not a configuration");
        else
            WriteConfig(path, Defaults({{20, "300"}}));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m, &drop);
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

    // One row for each way in, since every one of them takes the name in another form: raw bytes,
    // a URL, or a text in the settings.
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
        const QByteArray raw = QFile::encodeName(reached) + QByteArray("\0.410", 5);
        if (way == "handover") {
            RunningCopy running;
            QVERIFY(running.listening());
            QLocalSocket socket;
            socket.connectToServer(running.dir.filePath("rpx410-editor.socket"));
            QVERIFY(socket.waitForConnected(5000));
            const auto n = quint32(raw.size());
            QByteArray request;
            request.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
            socket.write(request + raw + "go\n");
            QVERIFY(socket.waitForBytesWritten(5000));
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 5000);
            QVERIFY(!socket.readAll().contains("ok")); // a bad request: not acknowledged
            QTest::qWait(100);
            QCOMPARE(running.handed, QStringList());
            return;
        }
        const QString ini = dir.filePath("settings.ini");
        if (way == "recent") {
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
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(&m, &drop);
        } else {
            QVERIFY(m.recentFileActions[0]->isVisible());
            m.recentFileActions[0]->trigger();
        }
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
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.410";
        QVERIFY(WriteConfigNamed(raw, Defaults({{20, "300"}})));
        auto removeIt = qScopeGuard([&] { ::unlink(raw.constData()); });
        const QString path = PathFromNative(raw);
        const QString ini = dir.filePath("settings.ini");
        {
            Editor e(ini);
            e.app->tip()->hide();
            MainWindow& m = e.main();
            QMimeData data; // as a file manager sends it: the name's bytes, percent-encoded
            data.setUrls({QUrl("file://" + QString::fromLatin1(raw.toPercentEncoding("/")))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&m, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(&m, &drop);
            QTRY_VERIFY(!e.ui.messages.isEmpty() || !m.CurrentFileName().isEmpty());
            QVERIFY2(e.ui.messages.isEmpty(), qPrintable(e.messageTexts().join('\n')));
            QCOMPARE(m.CurrentFileName(), path);
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("300"));
            e.main().document().change({{int(20), QStringLiteral("240")}});
            QVERIFY(m.Save());
            QTRY_VERIFY(onDisk(ini).contains("HoldFile1=file://"));
        }
        Entries saved{};
        QVERIFY(ReadConfigFile(path, saved).ok);
        QCOMPARE(saved[20], QStringLiteral("240")); // written under its own name
        Editor again(ini);
        again.app->tip()->hide();
        QCOMPARE(again.app->settings.recentFiles[0], path);
        QVERIFY2(again.main().recentFileActions[0]->text().endsWith("caf\\xe9.410"),
                 qPrintable(again.main().recentFileActions[0]->text()));
        again.main().recentFileActions[0]->trigger();
        QCOMPARE(again.main().CurrentFileName(), path);
        QVERIFY(SingleInstance::Request(path).endsWith("/caf\xe9.410"));
    }

    // Three starts: the first stores a place, the second finds it, and the third gets a value that
    // cannot be decoded. The last is compared with an editor that has no stored place at all.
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
            place = e.main().geometry();
            QVERIFY(e.main().close());
        }
        {
            Editor e(ini);
            QCOMPARE(e.main().geometry().size(), place.size());
            QCOMPARE(e.main().geometry().topLeft(), place.topLeft());
        }
        {
            // Changed while no editor is running, so that neither the one before nor the one after
            // writes over it.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("EDITOR/WindowGeometry", "not a window's place");
        }
        Editor e(ini);
        Editor fresh; // no stored place
        QCOMPARE(e.main().size(), fresh.main().size());
        // The default size has to differ from the stored one; otherwise the comparison before this
        // line would prove nothing.
        QVERIFY(e.main().size() != place.size());
    }

    void userGuideAtTheWindowInUse_data()
    {
        // F1 in a window opens the guide at that window's section; Help, User Guide too.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section");
        QTest::newRow("main window") << "main" << "The main window";
        QTest::newRow("Timers") << "Timers" << "Timers";
        QTest::newRow("Control Codes") << "Codes" << "Control Codes";
        QTest::newRow("Zone Channels") << "Zones" << "Zone Channels";
        QTest::newRow("CW") << "CwMessage" << "CW Message and Courtesy Beeps";
        QTest::newRow("Voice") << "Voice" << "Voice Messages";
        QTest::newRow("Setup") << "Setup" << "Setup";
        QTest::newRow("Check") << "Check" << "Check";
        QTest::newRow("Compare") << "Compare" << "Compare";
        QTest::newRow("Upload History") << "History" << "Upload History";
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
            return WhenModal([] { return qobject_cast<UserGuide*>(QApplication::activeModalWidget()); },
                             [&] {
                                 auto* guide = qobject_cast<UserGuide*>(QApplication::activeModalWidget());
                                 QCoreApplication::processEvents();
                                 shown = guide->currentSection();
                                 title = guide->windowTitle();
                                 // The section's heading is the view's first line, and the
                                 // keyboard is in the text, which a screen reader reads
                                 // with the arrows.
                                 topLine = guide->text->cursorForPosition(QPoint(2, 2))
                                               .block()
                                               .text();
                                 inText = guide->text->hasFocus() &&
                                          (guide->text->textInteractionFlags() &
                                           Qt::TextSelectableByKeyboard) &&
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
            QWidget* w = own                  ? static_cast<QWidget*>(own.get())
                         : window == "Timers" ? static_cast<QWidget*>(e.app->timers())
                         : window == "Codes"  ? static_cast<QWidget*>(e.app->codes())
                         : window == "Zones"  ? static_cast<QWidget*>(e.app->zones())
                         : window == "CwMessage" ? static_cast<QWidget*>(e.app->cw())
                         : window == "Voice"  ? static_cast<QWidget*>(e.app->voice())
                                              : static_cast<QWidget*>(e.app->setup());
            auto guide = readGuide();
            auto press = WhenModal([w] { return QApplication::activeModalWidget() == w ? w : nullptr; },
                                   [&, w] {
                                       QTest::keyClick(w->focusWidget() ? w->focusWidget() : w,
                                                       Qt::Key_F1);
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
        QTest::addColumn<QString>("purpose"); // what a screen reader says of it as it opens
        QTest::addColumn<QString>("helpStart"); // what Shift+F1 reads: the whole help
        QTest::newRow("Timers") << "Timers" << "Timers: Space on a timer enters it."
                                << "Timer Settings The RPX-410 timer window displays";
        QTest::newRow("Control Codes") << "Codes"
                                       << "Codes and unlock number: Space on a code enters it."
                                       << "Control Code And Prefix Number To change a code";
        QTest::newRow("Voice Messages")
            << "Voice" << "Voice messages: Space on a message builds it word by word."
            << "The controller supports 12 voice messages";
        QTest::newRow("Zone Channels")
            << "Zones" << "Zones: Ctrl+Tab to the next zone, Space turns a channel on or off."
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
        QWidget* expected = window == "Timers"  ? e.app->timers()->longCells[0]
                            : window == "Codes" ? e.app->codes()->codeCells[0]
                            : window == "Voice" ? e.app->voice()->messageCells[0]
                                                : nullptr;
        if (expected)
            QCOMPARE(QApplication::focusWidget(), expected);
        QVERIFY(QApplication::focusWidget() != w->helpText);
        if (window == "CwMessage") {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->okButton));
            QTest::keyClick(w->okButton, Qt::Key_Tab); // from OK on to the window's controls
        }
        QVERIFY(QApplication::focusWidget() != w->okButton);
        // Said as it opens: what it is for, and where its help is, not the whole help.
        QFETCH(QString, purpose);
        QFETCH(QString, helpStart);
        QCOMPARE(w->accessibleDescription(),
                 purpose + " Help: Shift+F1; guide: F1.");
        // Shift+F1 reads the whole help, wherever the keyboard is in the window.
        {
            HeardAnnouncements heard;
            QTest::keySequence(w->windowHandle(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
            const QStringList said = heard.take();
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].startsWith(helpStart), qPrintable(said[0].left(80)));
            QCOMPARE(said[0], w->helpText->toPlainText().simplified());
            QVERIFY(said[0].contains("By keyboard:"));
        }
        // Tab walks the controls to OK: the help is never reached, and OK comes last.
        QList<QWidget*> walked{QApplication::focusWidget()};
        for (int n = 0; n < 200 && QApplication::focusWidget() != w->okButton; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != w->helpText);
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked.last(), w->okButton);
        if (window == "Timers") {
            // The cells top to bottom, then OK.
            Timers* t = e.app->timers();
            const QList<QWidget*> cells{t->longCells[0], t->longCells[1], t->longCells[2],
                                        t->longCells[3], t->longCells[4], t->longCells[5],
                                        t->shortCells[0], t->shortCells[1], w->okButton};
            QCOMPARE(walked, cells);
        }
        w->hide();
    }

    // The rows with a name are the editor's own boxes. Those without one belong to Qt's file
    // dialog and are there to show that they are left as Qt has them.
    void combosSayTheirChoice_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("name"); // empty: Qt's own combo box, named by Qt
        QTest::newRow("courtesy beep 1") << "beep1" << "Courtesy beep: Repeater when not Linked";
        QTest::newRow("courtesy beep 4") << "beep4" << "Courtesy beep: Link with Receive Only";
        QTest::newRow("speech voice") << "voice" << "Speech voice";
        QTest::newRow("serial port 2 (typed in)") << "port2" << "Serial port 2 device";
        QTest::newRow("file dialog: files of type") << "fileTypeCombo" << "";
        QTest::newRow("file dialog: look in") << "lookInCombo" << "";
    }

    // Asks the accessibility interface of one box for its name, value and text, then chooses
    // another item and asks again. The name has to stay while the value follows the choice.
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
            box = e.app->cw()->beepChoices[combo == "beep1" ? 0 : 3];
        } else if (combo == "voice" || combo == "port2") {
            e.app->setup()->show();
            box = combo == "voice" ? e.app->setup()->speechVoiceBox
                                   : e.app->setup()->portDevices[1];
            if (combo == "port2")
                box->setEditText("/dev/ttyUSB1");
        } else {
            files = std::make_unique<QFileDialog>(&e.main(), "Open", e.dir.path(),
                                                  "RPX-410 files (*.410);;All files (*)");
            // A native dialog of the desktop would have no QComboBox to find, so Qt's own is asked
            // for.
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->show();
            // The row's name is the object name the box has inside Qt's file dialog.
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
        // A box that can be typed into shows what was typed, which need not be one of its items,
        // so choosing another item is not tried on it.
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
        // The list has to have exactly one item selected, the new one; the selection of the former
        // choice must be gone.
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
        QWidget* setupButton = m.toolbar->widgetForAction(m.Button("Setup"));
        QWidget* fileButton = m.toolbar->widgetForAction(m.Button("File"));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), &m);
        setupButton->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fileButton);
        // The status text shows the keyboard is there: a frame in the highlight colour.
        auto framed = [&] {
            const QImage shown = m.fileNamePanel->grab().toImage();
            const QColor highlight = m.fileNamePanel->palette().color(QPalette::Highlight);
            return shown.pixelColor(shown.width() / 2, 1) == highlight &&
                   shown.pixelColor(1, shown.height() / 2) == highlight;
        };
        QVERIFY(!framed());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), m.fileNamePanel);
        QVERIFY(framed());
        QCOMPARE(AccessibleText(m.fileNamePanel), " " + e.dir.filePath("site.410"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), setupButton);
        // Space on a toolbar button presses it; the window over the main one closes again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Save is off: File, Codes
        QCOMPARE(QApplication::focusWidget(), m.toolbar->widgetForAction(m.Button("Codes")));
        auto run = WhenModal([&] { return e.app->codes(); },
                             [&] { QTest::keyClick(e.app->codes(), Qt::Key_Escape); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(run->ran);
        QVERIFY(!run->leftOpen);
        // The window's focus is where it was, for when the window system makes it active again
        // (that is seen over the real accessibility bus, in the desktop test).
        QCOMPARE(m.focusWidget(), m.toolbar->widgetForAction(m.Button("Codes")));
    }

    // Palettes a desktop may bring along. In the later rows the disabled text is hardly lighter or
    // darker than its background, so the editor has to correct it.
    void disabledTextReads_data()
    {
        // The desktop's colours: window, its text, and its disabled text.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("disabled");
        QTest::newRow("the style's own") << QColor() << QColor() << QColor();
        QTest::newRow("pale grey on light grey") << QColor("#efefef") << QColor("#000000")
                                                 << QColor("#bebebe");
        QTest::newRow("almost invisible") << QColor("#efefef") << QColor("#000000")
                                          << QColor("#eeeeee");
        QTest::newRow("dark desktop") << QColor("#202020") << QColor("#ffffff")
                                      << QColor("#303030");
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
        QWidget* backspace = e.app->wordDialog()->backspaceButton;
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
        for (QMenu* menu : {m.fileMenu, m.editMenu, m.controllerMenu, m.helpMenu}) {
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

    void fileMenuCaptions()
    {
        // The File menu's items as the owner's papers name them, in their order.
        Editor e;
        MainWindow& m = e.main();
        m.OpenConfigFile(e.writeDefaults("site.410"));
        QStringList shown;
        for (QAction* a : m.fileMenu->actions()) {
            if (!a->isSeparator() && a->isVisible())
                shown << a->text();
        }
        QCOMPARE(shown.mid(0, 3), (QStringList{"&Open RPX-410 File...", "Sa&ve RPX-410 File",
                                               "Sav&e RPX-410 File As..."}));
        QCOMPARE(shown.last(), QStringLiteral("E&xit"));
        // One mnemonic per letter.
        QSet<QChar> letters;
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
        QCOMPARE(bar[bar.size() - 2], m.helpMenu->menuAction());
        QCOMPARE(bar.last(), m.aboutMenu);
        QCOMPARE(m.helpMenu->title(), QStringLiteral("&Help"));
        QCOMPARE(m.userGuideAction->text(), QStringLiteral("&User Guide"));
        QCOMPARE(m.userGuideAction->shortcut(), QKeySequence(QKeySequence::HelpContents));
        // Every window's section is in the guide that is built in.
        const QString guide = UserGuide::Markdown();
        for (const char* heading : {"### The main window", "### Setup", "### Control Codes",
                                    "### Timers", "### Zone Channels",
                                    "### CW Message and Courtesy Beeps", "### Voice Messages",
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
        QCOMPARE(bar[0], m.fileMenu->menuAction());
        QCOMPARE(bar[1], m.editMenu->menuAction());
        QCOMPARE(bar[2], m.controllerMenu->menuAction());
        QCOMPARE(bar[3], m.helpMenu->menuAction());
        QCOMPARE(bar[4], m.aboutMenu);
        QCOMPARE(m.controllerMenu->title(), QStringLiteral("&Controller"));
        QCOMPARE(m.controllerActions.size(), 7);
        QSet<QChar> mnemonics;
        for (QAction* a : m.controllerActions) {
            const qsizetype amp = a->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(a->text()));
            mnemonics.insert(a->text().at(amp + 1).toLower());
            QVERIFY(!a->shortcut().isEmpty());
        }
        QCOMPARE(mnemonics.size(), 7); // each its own
        // Each item is the toolbar button's own command: one action, one state.
        const QStringList keys{"Setup", "Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"};
        for (qsizetype k = 0; k < keys.size(); ++k)
            QCOMPARE(m.controllerActions[k], m.Button(keys[k]));
        QVERIFY(m.Button("Setup")->isEnabled());
        QVERIFY(!m.Button("Upload")->isEnabled()); // nothing to upload yet
        e.app->setup()->onLoadDefaultsClicked();
        QVERIFY(m.Button("Upload")->isEnabled());
        QVERIFY(m.controllerMenu->menuAction()->isEnabled());
        // The File menu's standard keys.
        QCOMPARE(m.openAction->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(m.saveAction->shortcut(), QKeySequence(QKeySequence::Save));
        QVERIFY(m.saveAsAction->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
        QVERIFY(m.exitAction->shortcuts().contains(QKeySequence("Ctrl+Q")));
        QVERIFY(m.openAction->shortcuts().contains(QKeySequence("Ctrl+O")));
        QVERIFY(m.saveAction->shortcuts().contains(QKeySequence("Ctrl+S")));
    }

    // The row names a window; how it is filled is up to the test. Windows that list something get
    // something to list, so that their rows are part of the check.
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
            QCOMPARE(QAccessible::queryAccessibleInterface(e.main().uploadProgress)
                         ->text(QAccessible::Name),
                     QStringLiteral("Upload progress"));
            QCOMPARE(e.main().uploadProgress->format(), QStringLiteral("Packet %v of %m"));
            // The status text is read as it is, and said to be the status.
            QAccessibleInterface* status =
                QAccessible::queryAccessibleInterface(e.main().fileNamePanel);
            QCOMPARE(status->role(), QAccessible::StatusBar);
            QCOMPARE(status->text(QAccessible::Name), e.main().fileNamePanel->text().trimmed());
            QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Status"));
            // A status text, not a field: selected with the mouse, no caret.
            QCOMPARE(e.main().fileNamePanel->textInteractionFlags(),
                     Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
            return;
        }
        QVERIFY(focusable > 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void helpTexts()
    {
        for (const WindowKind none : {WindowKind::Keypad, WindowKind::Words, WindowKind::About})
            QCOMPARE(HelpText(none), QString());
        const QStringList seven = HelpText(WindowKind::Voice).split("\r\n");
        QCOMPARE(seven.size(), 4 + 12 - 1);
        QCOMPARE(seven[2], QStringLiteral("MESSAGE TABLE"));
        QCOMPARE(seven[3], QStringLiteral("  1. Repeater ID Message"));
        QCOMPARE(seven.last(), QStringLiteral("12. Message 12"));
        QVERIFY(HelpText(WindowKind::Setup).endsWith("\r\n"));
        QVERIFY(!HelpText(WindowKind::Codes).endsWith("\r\n"));
        QVERIFY(HelpText(WindowKind::Setup).contains("damage. \r\nSet the RPX-410 Dip Switch #8"));
        QVERIFY(HelpText(WindowKind::CwMessage).contains(
            "\r\n+  =  \"AR\"  End of Message\r\n#  =  \"SK\"  End Of Work\r\n"));
        QCOMPARE(HelpText(WindowKind::StartTip).left(24),
                 QStringLiteral("RPX-410 Windows Editor\r\n"));
    }

    void aboutBox()
    {
        Editor e;
        e.app->about()->show();
        QVERIFY(e.app->about()->yearsLabel->text().contains(
            QString::number(QDate::currentDate().year())));
        e.app->about()->okButton->click();
        QVERIFY(!e.app->about()->isVisible());
        QCOMPARE(e.app->about()->versionLabel->text(), QStringLiteral(RPX410_VERSION));
    }
};

// The class is declared in a .cpp file, so the moc output included on the next line is needed for
// Qt to know its slots.
RPX_TEST_MAIN(TestEditor)
#include "tst_editor.moc"
