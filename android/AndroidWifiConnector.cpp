#include "android/AndroidWifiConnector.h"

#include "android/SimpleProtocol.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>
#include <stdexcept>

namespace {

// The greeting answer is one short line.
constexpr int kGreetingAnswerMs = 15000;
constexpr qint64 kGreetingAnswerBytes = 64 * 1024;

} // namespace

AndroidWifiConnector::AndroidWifiConnector(const ConnectorPauses &pauses, int greetingPort)
    : m_pauses(pauses)
    , m_greetingPort(greetingPort)
{
}

void AndroidWifiConnector::hello(const QString &address)
{
    m_address = address;
    QTcpSocket socket;
    // Room for the longest answer and more, so that a longer one is seen to be too long.
    socket.setReadBufferSize(2 * kGreetingAnswerBytes);
    socket.connectToHost(address, quint16(m_greetingPort));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs))
        throw WifiServiceTimeoutException(socket.error());
    simpleprotocol::Limits limits;
    limits.idleMs = kGreetingAnswerMs;
    limits.maxLineBytes = kGreetingAnswerBytes;
    simpleprotocol::writeLine(socket, u"hello://127.0.0.1", true, limits);
    const QString answer = simpleprotocol::readCommand(socket, limits);
    // Something else listening on the companion's port must not pass for a phone.
    if (!answer.startsWith(u"hello:"))
        throw simpleprotocol::SocketDataTransferException(simpleprotocol::foreignPeerMessage());
    m_identifier = answer.mid(6);
    socket.close();
}

QString AndroidWifiConnector::requestService(const QString &word, int port)
{
    QTcpSocket socket;
    socket.setReadBufferSize(kGreetingAnswerBytes);
    socket.connectToHost(m_address, quint16(m_greetingPort));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs))
        throw std::runtime_error(socket.errorString().toUtf8().toStdString());
    simpleprotocol::writeLine(socket, word + QStringLiteral("//127.0.0.1:%1/").arg(port), true);
    // The companion closes the greeting once its service listens; a companion that keeps it
    // open gets the full pause. It answers nothing here: what comes is dropped, and a peer that
    // floods the connection is no companion.
    QDeadlineTimer pause(m_pauses.afterServiceStart);
    qint64 received = 0;
    while (socket.state() == QAbstractSocket::ConnectedState && !pause.hasExpired()) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, pause.remainingTime()))))
            continue;
        received += socket.skip(socket.bytesAvailable());
        if (received > kGreetingAnswerBytes) {
            socket.abort();
            throw simpleprotocol::SocketDataTransferException(simpleprotocol::foreignPeerMessage());
        }
    }
    socket.close();
    return m_address;
}

QString AndroidWifiConnector::startBackup(int port)
{
    return requestService(QStringLiteral("backup:"), port);
}

QString AndroidWifiConnector::startRestore(int port)
{
    return requestService(QStringLiteral("restore:"), port);
}
