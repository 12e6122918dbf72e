#pragma once

#include "config/configuration.h"
#include "config/values.h"
#include "upload/protocol.h"

#include <array>
#include <cstdint>
#include <QString>
#include <QStringView>

namespace rpx {

// The controller image: indices 0 to 1024; bytes 0 to 543 are sent.
inline constexpr int kUploadBufferSize = 1025;

using UploadImage = std::array<std::uint8_t, kUploadBufferSize>;

// Outcome of building the image. On failure errorNumber is an error number of errors.h and
// entry the index of the configuration entry that could not be converted.
struct ImageResult {
    bool ok = true;
    int errorNumber = 0;
    int entry = -1;
};

// The field writers return 0, or the error number of a value that cannot be converted or a
// write that would fall outside the image. They write only within the image.

// Zone pattern at offset: one byte, bit k-1 set for channel k.
int PutZone(UploadImage& image, int offset, const QString& pattern);
// Unlock number at offset: 7, then the codes of its first seven characters.
int PutUnlockNumber(UploadImage& image, int offset, const QString& number);
// Control code at offset: its length, then one code per key; nothing at all when empty.
int PutControlCode(UploadImage& image, int offset, const QString& code);
// Long timer (seconds) at offset: high byte bits 8-10, low byte bits 0-7; empty gives 0, 0.
int PutLongTimer(UploadImage& image, int offset, const QString& value);
// Short timer (tenths) at offset: 0 and the value when below 100; 100 and more write nothing.
int PutShortTimer(UploadImage& image, int offset, const QString& value);
// Courtesy beep choice at offset: one byte; empty gives 0.
int PutCourtesyBeep(UploadImage& image, int offset, const QString& choice);
// Voice field at offset: word count, then hundreds digit and last two digits of each code.
int PutVoiceMessage(UploadImage& image, int offset, const QString& codes);
// CW field at offset: character count, then one code per character position.
int PutCwMessage(UploadImage& image, int offset, const QString& message);

// Clears bytes 0 to 1023 of image and fills it from the fields the catalogue places in it, in
// the order of their offsets, so that a field running past its slot is overwritten by the
// later fields.
ImageResult BuildUploadImage(const Entries& data, UploadImage& image);

// The value the controller finds in the sent bytes for field, written as the field's value is
// written in a file (a timer in seconds or tenths, a beep choice, keys, CW characters, voice
// codes): what it received where the file's value could not be sent as it stands. Empty for
// the header and the spare entries.
QString ReadBackField(const Field& field, const QByteArray& sent);

// The sent part of the image as text: 17 lines of 32 two-digit lowercase hexadecimal bytes
// separated by single blanks, each line ending in "\n".
QByteArray FormatImageHex(const UploadImage& image);
QByteArray FormatImageHex(const std::uint8_t* bytes, int count);

} // namespace rpx
