#pragma once
// Upload records for tests of the upload history: what an upload of some entries sends,
// recorded as the program records it.

#include "upload/history.h"
#include "upload/uploadimage.h"

#include <QDateTime>

namespace rpx::test {

// A record of an upload of entries through /dev/ttyUSB0 just now, with the bytes the image
// builder makes of them (empty when it cannot build them).
inline UploadRecord UploadedRecord(const Entries& entries, const QString& file = {})
{
    UploadRecord record;
    record.time = QDateTime::currentDateTimeUtc();
    record.device = QStringLiteral("/dev/ttyUSB0");
    record.port = 1;
    record.file = file;
    record.entries = entries;
    UploadImage image{};
    if (BuildUploadImage(entries, image).ok)
        record.image = QByteArray(reinterpret_cast<const char*>(image.data()), kSentImageSize);
    return record;
}

} // namespace rpx::test
