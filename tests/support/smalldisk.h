#pragma once
// A small file system of a test's own (a tmpfs, which needs root on Linux), mounted for the
// length of the test and filled up at will: the disk with no room left that an owner's laptop
// meets.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <unistd.h>

namespace rpx::test {

class SmallDisk {
public:
    // Mounts a tmpfs of size ("1m", "64k") at folder (made when missing), closed to others.
    SmallDisk(const QString& folder, const QString& size) : folder_(folder)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting a small tmpfs to fill up needs root");
            return;
        }
        QDir().mkpath(folder);
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=%1,mode=0700").arg(size),
                               QStringLiteral("tmpfs"), folder}) != 0) {
            why_ = QStringLiteral("this machine does not let a tmpfs be mounted");
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        // A file still held open there (a lock of an editor not yet gone) keeps it busy: it
        // is then taken away from the tree at once and freed once the last holder lets go,
        // so that a test leaves no mount behind.
        if (mounted_ && QProcess::execute(QStringLiteral("umount"), {folder_}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why it could not be mounted (the test skips, saying so), or empty.
    [[nodiscard]] const QString& whyNot() const { return why_; }
    // Takes every block that is left, in a file named "filler".
    void fill() const
    {
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    // Gives the room back.
    bool makeRoom() const { return QFile::remove(folder_ + QStringLiteral("/filler")); }

private:
    QString folder_;
    QString why_;
    bool mounted_ = false;
};

} // namespace rpx::test
