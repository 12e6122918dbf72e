// rpx410-editor: the RPX-410 configuration editor.
#include "app/editorapp.h"
#include "app/mainform.h"
#include "base/pacer.h"
#include "config/settingsstore.h"
#include "cw/audiooutput.h"
#include "upload/serialport.h"
#include "widgets/widgetuiservices.h"

#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("rpx410-editor %s\n", RPX410_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: rpx410-editor [--version] [--help]\n\n"
                        "The RPX-410 repeater controller configuration editor.\n");
            return 0;
        }
    }

    QApplication app(argc, argv);
    rpx::EditorApp::SetUpApplication();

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
    rpx::QtAudioOutput audio;
    rpx::EditorApp editor(store, ui, port, pacer, &audio);
    ui.setParent(editor.mainForm.get());
    editor.Start();
    return QApplication::exec();
}
