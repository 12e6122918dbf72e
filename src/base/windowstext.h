#pragma once
// Windows only: the system's own words for its error codes, for the serial port, the sound
// output and the speech engine alike.

#include <QString>

#include <windows.h>

namespace rpx {

// The system's text of a Win32 error code or an HRESULT ("Access is denied."); empty when it
// has none.
inline QString WindowsErrorMeaning(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString out =
        n && text ? QString::fromWCharArray(text, static_cast<qsizetype>(n)).trimmed() : QString();
    if (text)
        LocalFree(text);
    return out;
}

// As WindowsErrorMeaning, or "Windows error n" when the system has no text.
inline QString WindowsErrorText(DWORD code)
{
    const QString meaning = WindowsErrorMeaning(code);
    return meaning.isEmpty() ? QStringLiteral("Windows error %1").arg(code) : meaning;
}

} // namespace rpx
