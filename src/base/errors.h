#pragma once

#include <QString>

namespace rpx {

// The error numbers the program reports ("Internal Error Reported. Error number n."), in the
// spirit of the classic run-time error numbers. The README lists them for users.
namespace err {
inline constexpr int None = 0;
inline constexpr int Overflow = 6;            // a number too large or negative for its place
inline constexpr int SubscriptOutOfRange = 9; // a field would be written past the image
inline constexpr int TypeMismatch = 13;       // a text that is not a number where one is needed
inline constexpr int FileNotFound = 53;       // the file to open does not exist
} // namespace err

// A short English description of an error number, for command-line output.
QString ErrorDescription(int number);

// The system's words for an errno value ("No space left on device"), from any thread (unlike
// strerror, whose buffer the threads share).
QString SystemErrorText(int error);

} // namespace rpx
