// rpx410-editor: the RPX-410 configuration editor.
#include "app/editorapp.h"
#include "app/mainform.h"
#include "app/widgetuiservices.h"
#include "config/settingsstore.h"
#include "upload/pacer.h"
#include "upload/serialport.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RPX410"));
    QApplication::setApplicationDisplayName(QStringLiteral("RPX-410 Repeater Controller Editor"));
    QApplication::setApplicationVersion(rpx::kEditorVersion);

    // A second copy ends itself silently.
    QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lockFolder.isEmpty())
        lockFolder = QDir::tempPath();
    QLockFile lock(lockFolder + QStringLiteral("/rpx410-editor.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    rpx::SettingsStore store;
    rpx::WidgetUiServices ui;
    rpx::QtSerialPortControl port([&store](int n) { return rpx::SerialDeviceForPort(n, &store); });
    rpx::EventLoopPacer pacer;
    rpx::EditorApp editor(store, ui, port, pacer);
    ui.setParent(editor.mainForm.get());
    editor.Start();
    return QApplication::exec();
}
