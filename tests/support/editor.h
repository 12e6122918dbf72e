#pragma once

// The editor offscreen with recording services, and what its tests share: one Editor per
// test, its settings and recovery copy in a temporary folder.
#include "app/aboutdialog.h"
#include "app/editorapp.h"
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "app/reportdialog.h"
#include "app/setup.h"
#include "app/singleinstance.h"
#include "app/starttipdialog.h"
#include "app/userguide.h"
#include "base/diskfile.h"
#include "config/configfile.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "cw/cwwindow.h"
#include "document/recovery.h"
#include "editors/codes.h"
#include "editors/keypaddialog.h"
#include "editors/timers.h"
#include "editors/zones.h"
#include "report/check.h"
#include "report/describe.h"
#include "support/announcements.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/parts.h"
#include "support/records.h"
#include "support/smalldisk.h"
#include "support/testmain.h"
#include "support/wait.h"
#include "upload/history.h"
#include "upload/uploadimage.h"
#include "upload/wire.h"
#include "voice/voice.h"
#include "voice/worddialog.h"
#include "widgets/accessibility.h"
#include "widgets/clickablelabel.h"
#include "widgets/editorwindow.h"
#include "widgets/picklist.h"
#include "widgets/spokenprogress.h"
#include "widgets/widgetuiservices.h"
#include "widgets/windowtable.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QLocalSocket>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace rpx::test {

// A file's bytes as they are on disk.
inline QByteArray onDisk(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One editor with recording services and its settings in a temporary folder.
struct Editor {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    EventLog log;
    VirtualPacer pacer{log};
    FakePort port{log, pacer};
    RecordingUi ui{log};
    FakePortLister ports; // no dependency on the machine's own serial devices
    std::unique_ptr<EditorApp> app;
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
        if (main().Button("Save")->isEnabled() != button)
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
    QTemporaryDir dir;
    SingleInstance instance{dir.path()};
    QStringList handed;
    RunningCopy()
    {
        QObject::connect(&instance, &SingleInstance::fileHandedOver, &instance,
                         [this](const QString& path) { handed << path; });
    }
    bool listening()
    {
        return instance.claim() == SingleInstance::Claim::First && instance.listen();
    }
};

inline bool EditingEnabled(MainWindow& m)
{
    for (const char* key : {"Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"}) {
        if (!m.Button(QString::fromLatin1(key))->isEnabled())
            return false;
    }
    // Save itself only with something to save.
    return m.Button("SaveAs")->isEnabled();
}

inline bool EditingDisabled(MainWindow& m)
{
    for (const char* key : {"Codes", "Timers", "Zones", "CwMessage", "Voice", "Upload"}) {
        if (m.Button(QString::fromLatin1(key))->isEnabled())
            return false;
    }
    return !m.Button("Save")->isEnabled() && !m.Button("SaveAs")->isEnabled();
}

inline const QString kOpenError = QStringLiteral("RPX-410 File Open Error!\r\n ");
// The question before unsaved changes are dropped, naming the file they belong to.
inline QString SaveQuestion(const QString& name)
{
    return QStringLiteral(" Do you want to save any changes? \r\n\r\nThe changes to %1 are not "
                          "saved yet.")
        .arg(name);
}

inline QString Internal(int n)
{
    return QStringLiteral("Internal Error Reported. Error number %1. \r\n"
                          "Try another file or construct a new one by loading defaults.")
        .arg(n);
}

// The whole text of a control's text interface.
inline QString AccessibleText(QObject* object)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
    QAccessibleTextInterface* text = node ? node->textInterface() : nullptr;
    if (!text)
        return QStringLiteral("<no text>");
    return text->text(0, text->characterCount());
}

// Lets what is posted run: layouts, and the calls they queue in turn (no real time passes).
inline void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// What a History row shows of its file column, against the room its text needs: appended to
// cut when it is cut short, scrolls sideways or is taller than its lines.
inline void MeasureRow(QTreeWidget* list, QTreeWidgetItem* item, QStringList& cut)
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
        cut << QStringLiteral("%1 px tall for %2 px of text")
                   .arg(shown.height())
                   .arg(needed.height());
    for (int c = 0; c < 2; ++c) {
        const QRect cell = list->visualRect(list->indexFromItem(item, c));
        if (list->fontMetrics().horizontalAdvance(item->text(c)) > cell.width())
            cut << item->text(c);
    }
}

} // namespace rpx::test
