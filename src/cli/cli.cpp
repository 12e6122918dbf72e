#include "cli.h"

#include "config/configfile.h"
#include "config/errors.h"
#include "upload/uploadimage.h"

#include <QTextStream>

namespace rpx::cli {

namespace {

const char* const kUsage =
    "Usage: rpx410 <command> [arguments]\n"
    "\n"
    "Tools for RPX-410 repeater controller configurations (.410 files).\n"
    "\n"
    "Commands:\n"
    "  image FILE     Print the 544 bytes an upload of FILE sends to the controller:\n"
    "                 17 lines of 32 two-digit hexadecimal bytes.\n"
    "  --help         Show this help.\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure (reported on standard error),\n"
    "2 on a usage error.\n";

// Reads a configuration file as the editor does. Prints the problem and returns false.
bool LoadFile(const QString& path, Entries& data, QTextStream& err)
{
    if (!HasConfigExtension(path)) {
        err << "rpx410: " << path << ": the file name must end in .410\n";
        return false;
    }
    const FileResult result = ReadConfigFile(path, data);
    if (!result.ok) {
        err << "rpx410: " << path << ": ";
        if (result.errorNumber != 0)
            err << "error " << result.errorNumber << " (" << ErrorDescription(result.errorNumber)
                << "): ";
        err << result.reason << '\n';
        return false;
    }
    return true;
}

bool BuildImage(const Entries& data, UploadImage& image, QTextStream& err)
{
    const ImageResult result = BuildUploadImage(data, image);
    if (!result.ok) {
        err << "rpx410: error " << result.errorNumber << " ("
            << ErrorDescription(result.errorNumber) << ") in entry " << result.entry << " (line "
            << result.entry + 1 << ")\n";
        return false;
    }
    return true;
}

int Usage(QTextStream& err, const QString& problem)
{
    err << "rpx410: " << problem << "\n\n" << kUsage;
    return 2;
}

int Image(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1)
        return Usage(err, QStringLiteral("image takes exactly one FILE"));
    Entries data;
    UploadImage image{};
    if (!LoadFile(args[0], data, err) || !BuildImage(data, image, err))
        return 1;
    out << QString::fromLatin1(FormatImageHex(image));
    return 0;
}

} // namespace

int Run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty())
        return Usage(err, QStringLiteral("no command given"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        out << kUsage;
        return 0;
    }
    if (command == QLatin1String("image"))
        return Image(rest, out, err);
    return Usage(err, QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace rpx::cli
