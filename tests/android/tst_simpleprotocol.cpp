// The line protocol on real sockets: framing, errors from the phone, bounded lines and waits,
// cancel.

#include "android/SimpleProtocol.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace simpleprotocol;

namespace {

// A connected pair of sockets in this thread: `phone` writes what `pc` reads.
struct SocketPair
{
    // Serves only to accept the one connection; the accepted socket becomes `phone`, owned by the
    // unique_ptr.
    QTcpServer server;
    QTcpSocket pc;
    std::unique_ptr<QTcpSocket> phone;

    SocketPair()
    {
        // qFatal aborts the whole test run, since no test here can go on without a connected pair.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("listen");
        pc.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!pc.waitForConnected(5000) || !server.waitForNewConnection(5000))
            qFatal("connect");
        phone.reset(server.nextPendingConnection());
    }

    void send(const QByteArray &bytes)
    {
        phone->write(bytes);
        phone->waitForBytesWritten(5000);
    }

    // Collects until the phone side has seen 300 ms without new bytes, so it always takes at least
    // that long, and bytes arriving after the pause are not included.
    QByteArray received()
    {
        QByteArray all;
        while (phone->waitForReadyRead(300))
            all += phone->readAll();
        return all;
    }
};

} // namespace

class TestSimpleProtocol final : public QObject
{
    Q_OBJECT

private slots:
    // Rows: a carriage return is dropped wherever it stands in the line, each byte maps to one
    // Latin-1 character (0xE9 gives é), and letter case is kept.
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("carriage return dropped") << QByteArray("$count:12\r\n") << QStringLiteral("$count:12");
        QTest::newRow("carriage return inside") << QByteArray("$dev\rice:\n") << QStringLiteral("$device:");
        QTest::newRow("bytes are Latin-1") << QByteArray("$x:\xe9\n") << QStringLiteral("$x:é");
        QTest::newRow("capital command returned as is") << QByteArray("$ENT:1\n") << QStringLiteral("$ENT:1");
    }

    void readsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        SocketPair pair;
        pair.send(bytes);
        QCOMPARE(readCommand(pair.pc, {}), line);
    }

    // The canceled callback serves as a hook: on its third call it sends the rest of the line, so
    // the reader must join two packets into one line and must have polled at least three times.
    void lineSplitOverPackets()
    {
        SocketPair pair;
        pair.send("$ent:1/2/");
        // The rest arrives while the reader already holds the first part.
        int polls = 0;
        Limits limits;
        limits.canceled = [&pair, &polls] {
            if (++polls == 3)
                pair.send("3/4,abc\n");
            return false;
        };
        QCOMPARE(readLine(pair.pc, limits), QStringLiteral("$ent:1/2/3/4,abc"));
        QVERIFY(polls >= 3);
    }

    // A bare line feed and a carriage return with a line feed both count as empty and raise "Null
    // command.".
    void emptyLineIsNullCommand()
    {
        SocketPair pair;
        pair.send("\n");
        QVERIFY_THROWS_EXCEPTION(SocketDataTransferException, (void)readCommand(pair.pc, {}));
        pair.send("\r\n");
        try {
            (void)readCommand(pair.pc, {});
            QFAIL("accepted an empty line");
        } catch (const SocketDataTransferException &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("Null command."));
        }
    }

    // The phone's error text travels as Base64 of UTF-8, and RemoteException's what() carries it
    // decoded, here with non-Latin characters.
    void errorLineRaisesRemoteException()
    {
        const QString message = QStringLiteral("Kontakte gesperrt — 连接失败");
        SocketPair pair;
        pair.send("$error:" + message.toUtf8().toBase64() + "\n");
        try {
            (void)readCommand(pair.pc, {});
            QFAIL("no error raised");
        } catch (const RemoteException &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Rows: command and argument are written back to back with a line feed, a null command writes
    // only the argument, a character outside Latin-1 becomes '?', and a NUL character ends the
    // argument there.
    void writesExactBytes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("empty batch") << QStringLiteral("$batch:") << QString() << QByteArray("$batch:\n");
        QTest::newRow("greeting without command word") << QString() << QStringLiteral("hello://127.0.0.1")
                                                       << QByteArray("hello://127.0.0.1\n");
        QTest::newRow("outside Latin-1 becomes ?") << QStringLiteral("$x:") << QStringLiteral("a李") << QByteArray("$x:a?\n");
        QTest::newRow("zero ends a part") << QStringLiteral("$x:") << QString(QStringLiteral("ab") + QChar(0) + u'c')
                                          << QByteArray("$x:ab\n");
    }

    void writesExactBytes()
    {
        QFETCH(QString, command);
        QFETCH(QString, argument);
        QFETCH(QByteArray, wire);
        SocketPair pair;
        writeCommand(pair.pc, command, argument, true);
        QCOMPARE(pair.received(), wire);
    }

    // Merely constructing a LocalException sends the message to the peer as a Base64 error line,
    // besides keeping it as what().
    void localExceptionTellsThePeer()
    {
        SocketPair pair;
        const LocalException e(pair.pc, QStringLiteral("Datenbank voll"));
        QCOMPARE(QByteArray(e.what()), QByteArray("Datenbank voll"));
        QCOMPARE(pair.received(), QByteArray("$error:") + QByteArray("Datenbank voll").toBase64() + "\n");
    }

    // A partial line followed by the peer closing must throw rather than return the partial text.
    void peerClosingMidLineFails()
    {
        SocketPair pair;
        pair.send("$ent:1/2/3");
        pair.phone->disconnectFromHost();
        QVERIFY_THROWS_EXCEPTION(SocketDataTransferException, (void)readLine(pair.pc, {}));
    }

    // With idleMs at 400, the read of a silent peer must fail no sooner than 350 ms, a margin for
    // timer slack, and well before 3 s.
    void silentPeerTimesOut()
    {
        SocketPair pair;
        Limits limits;
        limits.idleMs = 400;
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(SocketDataTransferException, (void)readLine(pair.pc, limits));
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // Once canceled() turns true after 200 ms, the read must throw TransferCanceled and close the
    // socket, within 2 s.
    void cancelClosesTheSocket()
    {
        SocketPair pair;
        Limits limits;
        QElapsedTimer clock;
        clock.start();
        limits.canceled = [&clock] { return clock.elapsed() > 200; };
        QVERIFY_THROWS_EXCEPTION(TransferCanceled, (void)readLine(pair.pc, limits));
        QVERIFY(!pair.pc.isOpen());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // With a limit of 1048576 bytes, both a 3 MiB run with no line feed and a 2 MiB line with one
    // are refused with a message naming the limit.
    void overlongLineRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no line feed at all") << QByteArray(3 * 1024 * 1024, 'A');
        QTest::newRow("line feed after the limit") << QByteArray(2 * 1024 * 1024, 'A') + '\n';
    }

    void overlongLineRefused()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Limits limits;
        limits.maxLineBytes = 1024 * 1024;
        try {
            (void)readLine(buffer, limits);
            QFAIL("accepted an overlong line");
        } catch (const SocketDataTransferException &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("The phone sent a line longer than 1048576 bytes."));
        }
    }

    // Exactly 1048576 bytes followed by carriage return and line feed is accepted, so the two
    // terminating bytes do not count against maxLineBytes.
    void lineAtTheLimitAccepted()
    {
        QByteArray bytes = QByteArray(1024 * 1024, 'A') + "\r\n";
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Limits limits;
        limits.maxLineBytes = 1024 * 1024;
        QCOMPARE(readLine(buffer, limits).size(), 1024 * 1024);
    }

    // Text survives a round trip through Base64, and decoding stops at a NUL byte: "ab\0cd" gives
    // "ab".
    void base64Text()
    {
        QCOMPARE(fromBase64Text(toBase64Text(QStringLiteral("a,b\nЖ李"))), QStringLiteral("a,b\nЖ李"));
        QCOMPARE(fromBase64Text(QString::fromLatin1(QByteArray("ab\0cd", 5).toBase64())), QStringLiteral("ab"));
    }
};

QTEST_GUILESS_MAIN(TestSimpleProtocol)
#include "tst_simpleprotocol.moc"
