/*
 * Puts error numbers into words: the program's own through a fixed list, the system's errno values
 * through the standard library's generic category.
 */
#include "errors.h"

#include <system_error>

namespace rpx {

QString ErrorDescription(int number)
{
    switch (number) {
    case err::Overflow:
        return QStringLiteral("overflow");
    case err::SubscriptOutOfRange:
        return QStringLiteral("subscript out of range");
    case err::TypeMismatch:
        return QStringLiteral("type mismatch");
    case err::FileNotFound:
        return QStringLiteral("file not found");
    // err::None has no case and lands here as well.
    default:
        return QStringLiteral("error");
    }
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error).c_str());
}

} // namespace rpx
