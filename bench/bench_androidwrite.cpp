// Transferring contacts to an Android phone: the real transfer (merge into an empty cache, name
// and entity passes, answers applied, commit) against a fast stand-in phone, compared in the same
// run with (a) the merge alone into an empty cache and (b) the very lines the transfer sent,
// written to a plain socket sink that answers every batch at once. Goal: transfer <= 1.3 x (a + b).
// Each phase runs in a process of its own, so that its peak memory is its own. Run by hand,
// Release build:
//
//     bench-androidwrite [CONTACTS] [--no-photos] [--repeat N]
//         (default 10000 contacts, photos on a third, each phase 5 times: the best run counts)
//
// Without photos the same book shows what photos add to the peak memory: it should be about their
// share of the cache's pages, not a copy of them held by the transfer.
//
// Each phase is timed by the clock and by the CPU time of the thread that does the work (user and
// system): on a machine busy with other work the CPU time is the steadier figure. The stand-in
// phone and the sink run on threads of their own and are not counted.

#include "android/AndroidContactWriter.h"
#include "android/AndroidContactsDb.h"
#include "android/IAndroidConnector.h"
#include "bench/SyntheticAddressBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

constexpr std::uint32_t kSeed = 11;

// Seconds by the clock and CPU seconds of the calling thread, from construction on.
class PhaseClock final
{
public:
    PhaseClock()
        : m_cpuStart(threadCpuSeconds())
    {
        m_clock.start();
    }

    [[nodiscard]] double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    [[nodiscard]] double cpuSeconds() const { return threadCpuSeconds() - m_cpuStart; }

private:
    static double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    QElapsedTimer m_clock;
    double m_cpuStart;
};

struct Times
{
    double seconds = 0;
    double cpuSeconds = 0;
};

Times timesOf(const PhaseClock &clock)
{
    return {clock.seconds(), clock.cpuSeconds()};
}

long long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A listening socket on a free loopback port.
int listenAnywhere(int &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(fd, 1);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Reads lines off a socket; calls `line` for each (without its line feed) until the peer closes.
template <typename OnLine>
void readLines(int fd, OnLine &&line)
{
    QByteArray buffer;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        buffer.append(chunk, n);
        qsizetype start = 0;
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
            line(QByteArrayView(buffer).sliced(start, end - start));
            start = end + 1;
        }
        buffer.remove(0, start);
    }
}

// The stand-in phone: answers every batch with a new identifier for each record sent with a
// negative entity key (a new contact for each new name), and records every line it got. Kept
// cheap, so that it takes as little as it can from the transfer running beside it.
void fakePhone(int listener, const QString &recordPath)
{
    const int fd = accept(listener, nullptr, nullptr);
    QFile record(recordPath);
    record.open(QIODevice::WriteOnly);
    QByteArray written;
    qint64 next = 100000;
    QByteArray answer = "$batch:";
    readLines(fd, [&](QByteArrayView line) {
        written.append(line).append('\n');
        if (written.size() >= (1 << 20)) {
            record.write(written);
            written.clear();
        }
        if (line.startsWith("$ent:")) {
            const qsizetype comma = line.indexOf(',');
            const QByteArrayView id = line.sliced(5, (comma < 0 ? line.size() : comma) - 5);
            // "type/contact/contact2/entity": only a negative entity part asks for an identifier.
            const qsizetype first = id.indexOf('/');
            const qsizetype second = first < 0 ? -1 : id.indexOf('/', first + 1);
            const qsizetype third = second < 0 ? -1 : id.indexOf('/', second + 1);
            if (third >= 0 && third + 1 < id.size() && id.at(third + 1) == '-') {
                const QByteArrayView type = id.first(first);
                const QByteArray contact = type == "1" ? QByteArray::number(next++)
                                                       : id.sliced(first + 1, second - first - 1).toByteArray();
                answer.append(id).append("=>").append(type).append('/').append(contact).append('/').append(contact)
                    .append('/').append(QByteArray::number(next++));
            }
        } else if (line.startsWith("$end:")) {
            sendAll(fd, answer + '\n');
            answer = "$batch:";
        }
    });
    record.write(written);
    close(fd);
}

class LoopbackConnector final : public IAndroidConnector
{
public:
    void installCompanion() override {}
    QString startBackup(int) override { return QStringLiteral("127.0.0.1"); }
    QString startRestore(int) override { return QStringLiteral("127.0.0.1"); }
};

// The synthetic book, with or without its photos.
class Book final
{
public:
    explicit Book(bool photos)
        : m_book(kSeed)
        , m_photos(photos)
    {
    }

    [[nodiscard]] Contact contact(int index) const
    {
        Contact contact = m_book.contact(index);
        if (!m_photos)
            contact.entities().remove(pim::ENTITY_PHOTO);
        return contact;
    }

private:
    SyntheticAddressBook m_book;
    bool m_photos;
};

AndroidContactWriter::Source syntheticSource(const Book &book, int count)
{
    AndroidContactWriter::Source source;
    source.count = count;
    source.contactAt = [&book](qsizetype index) { return book.contact(int(index)); };
    return source;
}

Times phaseMerge(const QString &dir, int count, bool photos)
{
    const Book book(photos);
    AndroidContactsDb cache(dir + QStringLiteral("/merge.db"), {});
    cache.create();
    const PhaseClock clock;
    LocalDb::Transaction transaction(cache);
    for (int i = 0; i < count; ++i)
        (void)cache.saveContacts(book.contact(i));
    transaction.commit();
    return timesOf(clock);
}

Times phaseTransfer(const QString &dir, int count, bool photos)
{
    const Book book(photos);
    int port = 0;
    const int listener = listenAnywhere(port);
    std::thread phone(fakePhone, listener, dir + QStringLiteral("/sent.txt"));
    AndroidContactsDb cache(dir + QStringLiteral("/transfer.db"), std::make_shared<LoopbackConnector>());
    cache.create();
    AndroidContactWriter writer(cache, port, {});
    const PhaseClock clock;
    writer.run(syntheticSource(book, count));
    const Times times = timesOf(clock);
    cache.close();
    phone.join();
    close(listener);
    std::fprintf(stderr, "%s\n", qPrintable(writer.successText()));
    return times;
}

Times phaseSink(const QString &dir)
{
    QFile record(dir + QStringLiteral("/sent.txt"));
    record.open(QIODevice::ReadOnly);
    int port = 0;
    const int listener = listenAnywhere(port);
    std::thread sink([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        readLines(fd, [fd](QByteArrayView line) {
            if (line.startsWith("$end:"))
                sendAll(fd, "$batch:\n");
        });
        close(fd);
    });
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const PhaseClock clock;
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    QByteArray batch;
    while (!record.atEnd()) {
        const QByteArray line = record.readLine();
        batch += line;
        if (line.startsWith("$end:")) {
            sendAll(fd, batch);
            batch.clear();
            char c = 0;
            while (recv(fd, &c, 1, 0) == 1 && c != '\n') {
            }
        }
    }
    const Times times = timesOf(clock);
    shutdown(fd, SHUT_WR);
    sink.join();
    close(fd);
    close(listener);
    return times;
}

struct Figures
{
    Times times;
    long long peak = 0;
};

Figures runPhase(const QString &phase, const QString &dir, int count, bool photos)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--phase"), phase, dir, QString::number(count),
                 photos ? QStringLiteral("photos") : QStringLiteral("no-photos")});
    child.waitForFinished(-1);
    // The child prints "<seconds> <CPU seconds> <peak>".
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    Figures figures;
    figures.times.seconds = parts.value(0).toDouble();
    figures.times.cpuSeconds = parts.value(1).toDouble();
    figures.peak = parts.value(2).toLongLong();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args.at(1) == QStringLiteral("--phase")) {
        const QString &phase = args.at(2);
        const QString &dir = args.at(3);
        const int count = args.at(4).toInt();
        const bool photos = args.at(5) == QStringLiteral("photos");
        // The transfer logs every batch answer; a terminal showing them would be timed too.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type != QtDebugMsg)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        const Times times = phase == QStringLiteral("merge")      ? phaseMerge(dir, count, photos)
                            : phase == QStringLiteral("transfer") ? phaseTransfer(dir, count, photos)
                                                                  : phaseSink(dir);
        std::printf("%.3f %.3f %lld\n", times.seconds, times.cpuSeconds, peakKiB());
        return 0;
    }

    QStringList rest = args.mid(1);
    const bool photos = !rest.removeAll(QStringLiteral("--no-photos"));
    // Each phase runs this many times, taking turns, and counts by its best run: on a busy
    // machine other work only ever adds time, so the best run is the steadiest figure.
    int repeat = 5;
    if (const qsizetype at = rest.indexOf(QStringLiteral("--repeat")); at >= 0 && at + 1 < rest.size()) {
        repeat = std::max(1, rest.at(at + 1).toInt());
        rest.remove(at, 2);
    }
    const int count = rest.isEmpty() ? 10000 : rest.first().toInt();
    QTemporaryDir dir;
    const auto best = [](Figures &kept, const Figures &run, bool first) {
        if (first) {
            kept = run;
            return;
        }
        kept.times.seconds = std::min(kept.times.seconds, run.times.seconds);
        kept.times.cpuSeconds = std::min(kept.times.cpuSeconds, run.times.cpuSeconds);
        kept.peak = std::max(kept.peak, run.peak);
    };
    Figures merge;
    Figures transfer;
    Figures sink;
    for (int i = 0; i < repeat; ++i) {
        best(merge, runPhase(QStringLiteral("merge"), dir.path(), count, photos), i == 0);
        best(transfer, runPhase(QStringLiteral("transfer"), dir.path(), count, photos), i == 0);
        best(sink, runPhase(QStringLiteral("sink"), dir.path(), count, photos), i == 0);
    }
    const qint64 sentBytes = QFileInfo(dir.filePath(QStringLiteral("sent.txt"))).size();

    std::printf("%d contacts (%s), %lld bytes sent; best of %d runs of each phase\n", count,
                photos ? "photos on about a third" : "no photos", static_cast<long long>(sentBytes), repeat);
    const auto line = [](const char *what, const Figures &f) {
        std::printf("%s: %.3f s, CPU %.3f s, peak %lld KiB\n", what, f.times.seconds, f.times.cpuSeconds, f.peak);
    };
    line("(a) merge alone into an empty cache", merge);
    line("(b) the same lines to a plain socket sink", sink);
    line("transfer into an empty phone", transfer);
    const double ratio = transfer.times.seconds / (merge.times.seconds + sink.times.seconds);
    const double cpuRatio = transfer.times.cpuSeconds / (merge.times.cpuSeconds + sink.times.cpuSeconds);
    std::printf("transfer / (a + b) = %.2f by the clock, %.2f by CPU time (goal <= 1.30): %s\n", ratio, cpuRatio,
                cpuRatio <= 1.3 ? "met" : "NOT met");
    std::printf("transfer peak - merge peak = %lld KiB\n", transfer.peak - merge.peak);
    return 0;
}
