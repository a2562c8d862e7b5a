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

// The system's temporary folder (TMPDIR) on a small disk of its own that is
// full, while it lives: what a small tmpfs as /tmp is after a long day. Only
// where the machine lets the test mount one; mounted() tells.
class FullTemporaryFolder
{
  public:
    explicit FullTemporaryFolder(const QString& folder)
        : m_disk(folder, 64, 0), m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        if (m_disk.mounted())
            qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~FullTemporaryFolder()
    {
        if (!m_disk.mounted())
            return;
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    FullTemporaryFolder(const FullTemporaryFolder&) = delete;
    FullTemporaryFolder& operator=(const FullTemporaryFolder&) = delete;

    bool mounted() const { return m_disk.mounted(); }

  private:
    SmallDisk m_disk;
    QByteArray m_old;
    bool m_had;
};
