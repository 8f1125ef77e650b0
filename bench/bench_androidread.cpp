// Reading an Android phone: contacts per second of the real reader (protocol, record decoding,
// cache writes) against the floor of a plain socket line reader, both fed the same recorded
// byte stream of the companion simulator. The floor stores nothing, so the rows the reader
// wrote are also written again with the bare SQLite C API (prepared once, one transaction):
// floor + that is what any reader that keeps the contacts needs at least. Run by hand, Release:
//
//     bench-androidread [CONTACTS]        (default 10000, photos on a third)

#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/IAndroidConnector.h"
#include "bench/RawContactStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

// Returns the text after VmHWM, the peak resident size as Linux reports it, for example "12345
// kB". Returns "?" when /proc cannot be read or has no such field.
QByteArray peakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed();
    }
    return "?";
}

// The server is destroyed on return, which releases the port so the caller can bind or hand it on.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The simulator's conversation, cut after every "$end:" line (where the phone waits).
QList<QByteArray> recordStream(const QString &book)
{
    const int port = freePort();
    QProcess sim;
    const QString ready = book + QStringLiteral(".ready");
    sim.start(QStringLiteral("python3"), {QStringLiteral(QCP_PEERS_DIR "/android_sim.py"), QStringLiteral("serve"),
                                          QStringLiteral("--book"), book, QStringLiteral("--port"),
                                          QString::number(port), QStringLiteral("--ready"), ready});
    // The simulator creates the ready file once it is listening, so polling every 10 ms makes the
    // connect come after its listen.
    while (!QFile::exists(ready))
        QThread::msleep(10);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    socket.waitForConnected(5000);
    // Recording starts with one empty segment, and every "$end:" line closes the current one and
    // opens the next. n batches therefore give n + 1 segments, the last holding everything up to
    // "$bye:". This is why main reports size - 1 batches.
    QList<QByteArray> segments{QByteArray()};
    for (;;) {
        if (!socket.canReadLine()) {
            // Thirty seconds without data also ends the recording.
            if (!socket.waitForReadyRead(30000))
                break;
            continue;
        }
        const QByteArray line = socket.readLine();
        segments.last() += line;
        if (line.startsWith("$end:")) {
            segments.append(QByteArray());
            // The simulator waits at each "$end:" line until this answer arrives.
            socket.write("$batch:\n");
            socket.flush();
        } else if (line.startsWith("$bye:")) {
            break;
        }
    }
    sim.waitForFinished(10000);
    return segments;
}

// Plays the recorded stream to one client, waiting for its answer after every batch.
void replay(int listener, const QList<QByteArray> &segments)
{
    // Serves exactly one client, then closes it.
    const int client = accept(listener, nullptr, nullptr);
    for (const QByteArray &segment : segments) {
        qsizetype sent = 0;
        while (sent < segment.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
            const ssize_t n = send(client, segment.constData() + sent, size_t(segment.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        // After a segment that ends in "$end:", the replay reads bytes up to a newline, taking
        // that as the client's one-line answer, before sending more. The last segment ends in
        // "$bye:" and is sent without waiting.
        if (segment.endsWith("$end:\n")) {
            char c = 0;
            while (recv(client, &c, 1, 0) == 1 && c != '\n') {
            }
        }
    }
    close(client);
}

int listenOn(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    // SO_REUSEADDR lets the port just released by freePort be bound again at once.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(fd, 1);
    return fd;
}

// Does nothing on install and returns the loopback address for both backup and restore, so the
// reader connects to the replay thread on this machine.
class ReplayConnector final : public IAndroidConnector
{
public:
    void installCompanion() override {}
    QString startBackup(int) override { return QStringLiteral("127.0.0.1"); }
    QString startRestore(int) override { return QStringLiteral("127.0.0.1"); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric first argument gives a count of 0.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.json"));
    // Writes a synthetic book of count contacts, every third with a photo, into the temporary
    // directory.
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral(QCP_PEERS_DIR "/android_sim.py"),
                                                  QStringLiteral("generate"), QStringLiteral("--count"),
                                                  QString::number(count), QStringLiteral("--photos-every"),
                                                  QStringLiteral("3"), QStringLiteral("--out"), book});
    const QList<QByteArray> segments = recordStream(book);
    qint64 bytes = 0;
    for (const QByteArray &segment : segments)
        bytes += segment.size();
    std::printf("stream: %d contacts, %lld bytes, %lld batches\n", count, static_cast<long long>(bytes),
                static_cast<long long>(segments.size() - 1));

    // Floor: lines off the socket, nothing else.
    double floorRate = 0;
    {
        const int port = freePort();
        const int listener = listenOn(port);
        // The replay runs on its own thread while this thread reads and measures.
        std::thread server(replay, listener, std::cref(segments));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.waitForConnected(5000);
        QElapsedTimer clock;
        clock.start();
        qint64 names = 0;
        for (;;) {
            if (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(30000))
                    break;
                continue;
            }
            const QByteArray line = socket.readLine();
            // Each "$ent:1/" line counts as one contact.
            if (line.startsWith("$ent:1/"))
                ++names;
            else if (line.startsWith("$end:")) {
                socket.write("$batch:\n");
                socket.flush();
            } else if (line.startsWith("$bye:"))
                break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // For example, 10000 names in 0.5 s give 20000 contacts per second.
        floorRate = double(names) / seconds;
        server.join();
        close(listener);
        std::printf("floor (plain line reader): %lld contacts in %.3f s = %.0f contacts/s\n",
                    static_cast<long long>(names), seconds, floorRate);
    }

    // VmHWM only ever grows, so this figure already includes the floor run and the recorded
    // stream.
    const QByteArray rssBefore = peakRss();
    {
        const int port = freePort();
        const int listener = listenOn(port);
        std::thread server(replay, listener, std::cref(segments));
        AndroidContactsDb cache(dir.filePath(QStringLiteral("cache.db")), std::make_shared<ReplayConnector>());
        cache.create();
        // The reader connects to port, where the replay thread is listening.
        AndroidContactReader reader(cache, port, {});
        QElapsedTimer clock;
        clock.start();
        reader.run();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        server.join();
        close(listener);
        // The rate uses the contacts the reader reports it received, not count.
        const double rate = double(reader.received()) / seconds;
        std::printf("reader (protocol, records, cache): %lld contacts in %.3f s = %.0f contacts/s, %.0f%% of the floor\n",
                    static_cast<long long>(reader.received()), seconds, rate, 100.0 * rate / floorRate);
        std::printf("peak RSS: %s before reading, %s after (stream held by the bench: %lld bytes)\n",
                    rssBefore.constData(), peakRss().constData(), static_cast<long long>(bytes));

        // Reads the stored contacts back so that the raw SQLite pass writes the same rows.
        const QList<Contact> contacts = cache.searchContacts(0, QString());
        cache.close();
        // LocalDb creates the file and then closes it before RawContactStore opens it by path.
        LocalDb raw(dir.filePath(QStringLiteral("raw.db")));
        raw.create();
        raw.close();
        RawContactStore store(raw.path());
        QElapsedTimer storeClock;
        storeClock.start();
        store.insertAll(contacts, contacts.size());
        const double storeSeconds = double(storeClock.nsecsElapsed()) / 1e9;
        // Projects the floor to count contacts and adds the raw insert time. For example, 10000 /
        // 20000 per second + 0.3 s = 0.8 s, and a reader time of 1.2 s then prints 1.50.
        const double both = double(count) / floorRate + storeSeconds;
        std::printf("raw SQLite insert of the same %lld contacts: %.3f s; floor + that = %.3f s; reader / (floor + raw insert) = %.2f\n",
                    static_cast<long long>(contacts.size()), storeSeconds, both, seconds / both);
    }
    return 0;
}
