#include "android/AndroidWifiConnector.h"

#include "android/SimpleProtocol.h"

#include <QTcpSocket>

#include <stdexcept>

namespace {

// The greeting answer is one short line.
constexpr int kGreetingAnswerMs = 15000;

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
    socket.connectToHost(address, quint16(m_greetingPort));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs))
        throw WifiServiceTimeoutException(socket.error());
    simpleprotocol::Limits limits;
    limits.idleMs = kGreetingAnswerMs;
    limits.maxLineBytes = 64 * 1024;
    simpleprotocol::writeLine(socket, u"hello://127.0.0.1", true, limits);
    const QString answer = simpleprotocol::readCommand(socket, limits);
    m_identifier = answer.mid(6);
    socket.close();
}

QString AndroidWifiConnector::requestService(const QString &word, int port)
{
    QTcpSocket socket;
    socket.connectToHost(m_address, quint16(m_greetingPort));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs))
        throw std::runtime_error(socket.errorString().toUtf8().toStdString());
    simpleprotocol::writeLine(socket, word + QStringLiteral("//127.0.0.1:%1/").arg(port), true);
    // The companion closes the greeting once its service listens; a companion that keeps it
    // open gets the full pause.
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(int(m_pauses.afterServiceStart.count()));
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
