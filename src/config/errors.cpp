/*
 * Turns an error number into a short lower-case English phrase. A number without a case of its own
 * gets the plain word "error", so a caller gets some text for any number.
 */
#include "errors.h"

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
    case err::DeviceIoError:
        return QStringLiteral("device I/O error");
    case err::PathFileAccess:
        return QStringLiteral("path/file access error");
    default:
        return QStringLiteral("error");
    }
}

} // namespace rpx
