/*
 * Maps an error number to a fixed English phrase; zero and numbers without a case of their own get
 * the plain word "error".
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
    default:
        return QStringLiteral("error");
    }
}

} // namespace rpx
