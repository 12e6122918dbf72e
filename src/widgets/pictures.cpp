#include "pictures.h"

#include <array>

// The pictures are compiled into a static library; make sure they are registered.
static void EnsureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(rpx410);
        return true;
    }();
    (void)done;
}

namespace rpx {

QIcon Picture(const char* name)
{
    EnsureResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon ButtonPicture(int k)
{
    static constexpr std::array<const char*, 10> kNames = {
        "setup", "file", "save", "codes", "timers", "zones", "cw", "voice", "upload", "exit"};
    if (k < 1 || k > 10)
        return {};
    return Picture(kNames[static_cast<std::size_t>(k - 1)]);
}

} // namespace rpx
