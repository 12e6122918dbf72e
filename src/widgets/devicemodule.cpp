/*
 * Finds the sound and printing module on disk, loads it and hands out the object its entry point
 * returns. The lookup only tests for files, so asking whether the module is missing loads nothing.
 * Loading by an explicit file starts afresh on each call, while loading the program's own module
 * goes through the lookup once and remembers the outcome.
 */
#include "devicemodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <vector>

namespace rpx {

namespace {

// The file's name as the build and the installation give it.
QString ModuleName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("rpx410-devices.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("librpx410-devices.so");
#else
    return QStringLiteral("librpx410-devices.so");
#endif
}

} // namespace

QString DeviceModuleFile()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& folder : {here, here + QStringLiteral("/../lib/rpx410"),
                                  here + QStringLiteral("/../lib64/rpx410")}) {
        // The first match wins. With the program in /opt/x/bin on Linux, the second folder gives
        // /opt/x/lib/rpx410/librpx410-devices.so.
        QString path = QDir::cleanPath(folder + QLatin1Char('/') + ModuleName());
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString DeviceModuleMissing()
{
    return DeviceModuleFile().isEmpty()
               ? QStringLiteral("The program's sound and printing module (%1) is not installed.")
                     .arg(ModuleName())
               : QString();
}

DeviceModule* LoadDeviceModuleFrom(const QString& file, QString* why)
{
    // A module stays loaded for the rest of the run (a QLibrary does not unload it when it
    // ends): its objects may live until the end.
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    auto library = std::make_unique<QLibrary>(file);
    // resolve() loads the library itself when needed, so a null entry means either a failed load
    // or an absent symbol.
    const auto entry =
        reinterpret_cast<Rpx410DeviceModuleEntry>(library->resolve("rpx410_device_module"));
    DeviceModule* module = entry ? entry() : nullptr;
    if (!module) {
        if (why)
            *why = QStringLiteral("The program's sound and printing module cannot be loaded: %1")
                       .arg(library->errorString());
        return nullptr;
    }
    loaded.push_back(std::move(library));
    return module;
}

DeviceModule* LoadDeviceModule(QString* why)
{
    static DeviceModule* module = nullptr;
    static QString problem;
    // A failure is remembered too: once problem is set, later calls repeat it without looking at
    // the disk again.
    if (!module && problem.isEmpty()) {
        const QString file = DeviceModuleFile();
        if (file.isEmpty())
            problem = DeviceModuleMissing();
        else
            module = LoadDeviceModuleFrom(file, &problem);
    }
    // On success *why is left as the caller had it.
    if (!module && why)
        *why = problem;
    return module;
}

} // namespace rpx
