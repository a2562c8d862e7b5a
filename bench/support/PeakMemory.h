#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>

// How far a piece of work raises the process's peak memory (resident set)
// above what the process held when it began, in MB. Where the system does
// not let the peak be set back, the growth is measured against the earlier
// peak (so it reads low, never high).
namespace PeakMemory
{

inline qint64 StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Sets the peak back to what the process holds now.
inline bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

template <class F> double GrowthMB(F&& work)
{
    const qint64 before = ResetPeak() ? StatusKb("VmRSS") : StatusKb("VmHWM");
    work();
    return double(std::max<qint64>(0, StatusKb("VmHWM") - before)) / 1024.0;
}

} // namespace PeakMemory
