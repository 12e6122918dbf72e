// rpx410: the command-line tool for RPX-410 configurations.
#include "base/diskfile.h"
#include "cli.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

namespace {

QtMessageHandler previousHandler = nullptr;

// While the GUI classes start: Qt's remarks about the runtime folder (XDG_RUNTIME_DIR unset or
// odd) concern windows this program never shows; a command that succeeds prints nothing on
// standard error.
void QuietAboutRuntimeFolder(QtMsgType type, const QMessageLogContext& context,
                             const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // The settings sheet lays out text, which needs the GUI classes; without a screen. On
    // Windows the system's own platform opens no window either, and it is the one installed.
    const bool sheet = argc > 1 && std::strcmp(argv[1], "sheet") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (sheet) {
#if !defined(Q_OS_WIN)
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        previousHandler = qInstallMessageHandler(QuietAboutRuntimeFolder);
        app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previousHandler);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The same name as the editor's, so both keep their upload history in one folder.
    QCoreApplication::setApplicationName(QStringLiteral("RPX410"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The arguments as the system gave them: a file's name may be any bytes the system allows.
    const QStringList arguments = rpx::ProgramArguments(argc, argv);
    const int status = rpx::cli::Run(arguments, out, err);
    out.flush();
    err.flush();
    return status;
}
