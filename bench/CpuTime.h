#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>
#include <time.h>

// User and system time of this process so far, all threads, in ms: on a machine others are
// busy on, it tells the work done far better than the clock does.
inline double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toMs = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return toMs(usage.ru_utime) + toMs(usage.ru_stime);
}

// CPU time of the calling thread so far, in ms.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time the calling thread has spent ready to run but waiting for a processor, in ms (Linux
// scheduler statistics); -1 when they cannot be read.
inline double threadRunQueueMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? double(fields.at(1).toLongLong()) / 1e6 : -1;
}
