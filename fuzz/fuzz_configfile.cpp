// libFuzzer target: the .410 reader and the controller image builder, with the properties
// every input must keep:
//  - a read that fails changes no entry;
//  - after a read that succeeds the image builds, or fails cleanly with a known error number
//    naming an entry of the configuration;
//  - writing the entries and reading them back gives the same 48 entries and the same image.
#include "base/errors.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "upload/uploadimage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QBuffer>

using namespace rpx;

namespace {

[[noreturn]] void Broken(const char* property)
{
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

Entries Marked()
{
    Entries e;
    for (std::size_t i = 0; i < e.size(); ++i)
        e[i] = QStringLiteral("before %1").arg(i);
    return e;
}

bool Read(QByteArray bytes, Entries& entries)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadConfigFile(buffer, entries).ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Entries before = Marked();
    Entries entries = before;
    if (!Read(input, entries)) {
        if (entries != before)
            Broken("a failed read changed an entry");
        return 0;
    }

    UploadImage image{};
    const ImageResult built = BuildUploadImage(entries, image);
    if (!built.ok) {
        const int n = built.errorNumber;
        if (n != err::Overflow && n != err::SubscriptOutOfRange && n != err::TypeMismatch)
            Broken("the image failed with an unknown error number");
        if (built.entry < 1 || built.entry >= int(kConfigEntries))
            Broken("the image failure names no entry of the configuration");
    }

    QByteArray written;
    {
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        if (!WriteConfigFile(out, entries).ok)
            Broken("the entries could not be written");
    }
    Entries back = before;
    if (!Read(written, back))
        Broken("a written file could not be read back");
    for (std::size_t i = 0; i < kConfigEntries; ++i) {
        if (back[i] != entries[i])
            Broken("an entry changed on its way through a file");
    }
    UploadImage again{};
    const ImageResult rebuilt = BuildUploadImage(back, again);
    if (rebuilt.ok != built.ok || rebuilt.errorNumber != built.errorNumber ||
        rebuilt.entry != built.entry)
        Broken("the image of the file read back failed differently");
    if (built.ok && image != again)
        Broken("the image of the file read back differs");
    return 0;
}
