#include "dialogfolder.h"

#include "app/ownertools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rpx {

FileDialogRequest DialogFolder::request(FileDialogRequest::Kind kind) const
{
    FileDialogRequest request;
    request.kind = kind;
    request.filter = kConfigFileFilter;
    request.startFolder = folder;
    request.confirmOverwrite = kind == FileDialogRequest::Kind::Save;
    return request;
}

void DialogFolder::remember(const QString& chosen)
{
    // The folder last browsed becomes the starting folder of the next dialog and the folder
    // of the next "Default.410".
    folder = Browsable(QFileInfo(chosen).absolutePath(), folder);
}

QString DialogFolder::Browsable(const QString& folder, const QString& otherwise)
{
    // The system's own folders hold no configurations, and a file dialog that looks into
    // them can hang (it reads /proc/kmsg to guess a file's type): the user's documents.
    const QString real = QFileInfo(folder).canonicalFilePath();
    for (const char* system : {"/proc", "/sys", "/dev"}) {
        const QString top = QString::fromLatin1(system);
        if (real == top || real.startsWith(top + QLatin1Char('/'))) {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            return QFileInfo(documents).isDir() ? documents : QDir::homePath();
        }
    }
    return QFileInfo(folder).isDir() ? folder : otherwise;
}

} // namespace rpx
