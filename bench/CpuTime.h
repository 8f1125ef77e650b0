#pragma once

#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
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
// scheduler statistics); -1 when they cannot be read. The file stays open: a bench that asks
// every few milliseconds must not pay an open each time.
inline double threadRunQueueMs()
{
    thread_local const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    char *rest = nullptr;
    (void)std::strtoll(text, &rest, 10); // time on a processor
    const long long waited = std::strtoll(rest, nullptr, 10);
    return double(waited) / 1e6;
}
