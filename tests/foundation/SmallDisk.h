#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>

// A disk of its own, nearly full: a small tmpfs mounted at folder (made when
// missing) with a filler file that leaves about freeKb of its sizeKb free.
// Only where the machine lets the test mount one (as root); mounted() tells.
// Unmounted again when the test is done with it.
class SmallDisk
{
  public:
    SmallDisk(const QString& folder, int sizeKb, int freeKb) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(sizeKb) + "k";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            return;
        QFile filler(QDir(folder).filePath(QStringLiteral("filler.bin")));
        if (filler.open(QIODevice::WriteOnly))
            filler.write(QByteArray((sizeKb - freeKb) * 1024, 'f'));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

  private:
    QByteArray m_folder;
    bool m_mounted = false;
};
