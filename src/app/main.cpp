// rpx410-editor: the RPX-410 configuration editor.
#include "app/editorapp.h"
#include "app/mainwindow.h"
#include "app/sessionend.h"
#include "app/singleinstance.h"
#include "base/diskfile.h"
#include "base/pacer.h"
#include "config/settingsstore.h"
#include "upload/serialport.h"
#include "widgets/audiooutput.h"
#include "widgets/widgetuiservices.h"

#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    // Answered before any window system is needed.
    QString file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("rpx410-editor %s\n", RPX410_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: rpx410-editor [FILE.410] [--version] [--help]\n\n"
                        "The RPX-410 repeater controller configuration editor. With FILE.410 it\n"
                        "opens that file; when the editor already runs, that copy opens it.\n");
            return 0;
        }
        if (argv[i][0] != '-' && file.isEmpty())
            file = QFileInfo(rpx::PathFromArgument(argv[i])).absoluteFilePath();
    }

    // A second copy hands its file to the first and ends, before any window system or heavy
    // library is touched; without a file it ends silently. A lock that cannot be used does
    // not keep the editor from starting: it runs without the hand-over and says so.
    QString folderProblem;
    rpx::SingleInstance instance(rpx::SingleInstance::DefaultFolder(&folderProblem));
    const rpx::SingleInstance::Claim claim = instance.claim();
    if (claim == rpx::SingleInstance::Claim::Running) {
        if (file.isEmpty())
            return 0;
#ifndef Q_OS_UNIX
        QCoreApplication handing(argc, argv); // Qt's local socket, where there are no others
#endif
        QString why;
        if (!instance.handOver(file, &why)) {
            // The name as the terminal can show it on one line, whatever it holds.
            std::fprintf(stderr, "rpx410-editor: %s was not opened: %s\n",
                         qPrintable(rpx::TerminalName(QDir::toNativeSeparators(file))),
                         qPrintable(why));
            return 1;
        }
        return 0;
    }

    QApplication app(argc, argv);
    rpx::EditorApp::SetUpApplication();
    if (claim == rpx::SingleInstance::Claim::Unavailable || !instance.listen()) {
        const QString why = folderProblem.isEmpty()
                                ? instance.problem()
                                : folderProblem + QStringLiteral("; ") + instance.problem();
        std::fprintf(stderr,
                     "rpx410-editor: starting without the single-copy check: %s. Files given "
                     "to another start open in a copy of their own.\n",
                     qPrintable(why));
    }

    rpx::SettingsStore store;
    rpx::WidgetUiServices ui;
    rpx::SystemSerialPortControl port; // told its devices as each piece of the line's work starts
    rpx::SystemPacer pacer;
    rpx::ModuleAudioOutput audio; // loads the sound module when something first plays
    rpx::EditorApp editor(store, ui, port, pacer, &audio);
    ui.setParent(editor.mainWindow.get());
    QObject::connect(&instance, &rpx::SingleInstance::fileHandedOver, editor.mainWindow.get(),
                     &rpx::MainWindow::OpenHandedFile);

    // The session asking the program to end is handled as Exit: settings are kept, and unsaved
    // changes are asked about.
    rpx::CloseOnSessionEnd(app, [&editor] { editor.EndSession(); });

    editor.Start(file);
    if (editor.ending())
        return 0; // the session ended before the editor had fully started
    return QApplication::exec();
}
