#pragma once

#include "config/configuration.h"

#include <array>
#include <cstdint>
#include <QString>
#include <QStringView>

namespace rpx {

// The controller image: indices 0 to 1024; bytes 0 to 543 are sent.
inline constexpr int kUploadBufferSize = 1025;
inline constexpr int kPacketCount = 17;
inline constexpr int kPacketDataSize = 32;
inline constexpr int kSentImageSize = kPacketCount * kPacketDataSize; // 544

using UploadImage = std::array<std::uint8_t, kUploadBufferSize>;

// Outcome of building the image. On failure errorNumber is an error number of errors.h and
// entry the index of the configuration entry that could not be converted.
struct ImageResult {
    bool ok = true;
    int errorNumber = 0;
    int entry = -1;
};

// Keypad character code: "1"-"9" 1-9, "0" 10, "*" 11, "#" 12, "A" 13, "B" 14, "C" 15, else 0.
std::uint8_t KeypadDigitCode(QStringView character);
// CW character code: "0"-"9" 0-9, "A"-"Z" 10-35, then / + blank . ; , : ? - ( # as 36-46,
// anything else (lower case, a group of several characters) 0.
std::uint8_t CwCharCode(QStringView character);
// Zone byte of entry z (1 to 8): bit k-1 is set when character k is exactly "1". 0 for any
// other z.
std::uint8_t ZoneByte(const Entries& data, int z);
// Number of codes in a voice code list: 0 below 3 characters, else the commas plus one.
int WordCount(QStringView codes);

// The field writers return 0, or the error number of a value that cannot be converted or a
// write that would fall outside the image. They write only within the image.

// Control code n (1 to 10) from entry 9 + n into bytes 16 + 8(n-1) on.
int PutControlCode(UploadImage& image, const Entries& data, int n);
// Long timer (seconds) at offset: high byte bits 8-10, low byte bits 0-7; empty gives 0, 0.
int PutLongTimer(UploadImage& image, int offset, const QString& value);
// Short timer (tenths) at offset: 0 and the value when below 100; 100 and more write nothing.
int PutShortTimer(UploadImage& image, int offset, const QString& value);
// Voice field at offset: word count, then hundreds digit and last two digits of each code.
int PutVoiceMessage(UploadImage& image, int offset, const QString& codes);
// CW field at offset: character count, then one code per character position.
int PutCwMessage(UploadImage& image, int offset, const QString& message);

// Clears bytes 0 to 1023 of image and fills it from entries 1 to 47, field by field in a
// fixed order, so that a field running past its slot is overwritten by the later fields.
ImageResult BuildUploadImage(const Entries& data, UploadImage& image);

// The sent part of the image as text: 17 lines of 32 two-digit lowercase hexadecimal bytes
// separated by single blanks, each line ending in "\n".
QByteArray FormatImageHex(const UploadImage& image);
QByteArray FormatImageHex(const std::uint8_t* bytes, int count);

} // namespace rpx
