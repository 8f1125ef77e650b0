#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

// The process's peak resident memory so far, in MB (Linux reports kilobytes).
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A "VmRSS"/"VmHWM"-style field of /proc/self/status in KiB; -1 when it cannot be read. Unlike
// getrusage's maximum, these belong to this process alone, not to a parent that started it.
inline long long procStatusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Makes the peak ("VmHWM") start again from what is resident now, where the kernel allows it.
inline void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
