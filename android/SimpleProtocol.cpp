/*
 * Implements the blocking line protocol over a QIODevice. Reads wait in 100 ms slices so the
 * cancel callback is checked between waits, and an idle deadline restarts whenever data arrives or
 * the socket takes bytes. Writes send text as Latin-1 cut at its first zero byte and can flush,
 * which waits until a socket's write buffer is empty. Failed reads and writes become
 * SocketDataTransferException, an "$error:" line becomes RemoteException, and a cancel closes the
 * device before TransferCanceled is thrown.
 */
#include "android/SimpleProtocol.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QIODevice>

namespace simpleprotocol {

namespace {

// How often a waiting read looks at the cancel flag.
constexpr int kSliceMs = 100;

std::string utf8(const QString &message)
{
    return message.toUtf8().toStdString();
}

// Qt gives "Unknown error" when no specific error was set; that text, or none at all, is replaced
// by the caller's message so the user is still told what failed.
QString deviceError(const QIODevice &device, const QString &fallback)
{
    const QString text = device.errorString();
    return text.isEmpty() || text == u"Unknown error" ? fallback : text;
}

void checkCanceled(QIODevice &device, const Limits &limits)
{
    if (limits.canceled && limits.canceled()) {
        device.close();
        throw TransferCanceled();
    }
}

// Only a QAbstractSocket counts as connected, so for any other device a wait that brings no data
// ends the read as a closed connection.
bool connected(const QIODevice &device)
{
    const auto *socket = qobject_cast<const QAbstractSocket *>(&device);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

SocketDataTransferException::SocketDataTransferException(const QString &message)
    : std::runtime_error(utf8(message))
{
}

RemoteException::RemoteException(const QString &message)
    : std::runtime_error(utf8(message))
{
}

LocalException::LocalException(QIODevice &device, const QString &message)
    : std::runtime_error(utf8(message))
{
    // The message is sent as the exception is built, so the peer learns of the failure. If sending
    // fails because the peer is gone, the catch lets construction finish and the local message is
    // still what gets thrown.
    try {
        writeCommand(device, u"$error:", toBase64Text(message), true);
    } catch (const SocketDataTransferException &) {
        // The peer is gone; the local failure is what matters.
    }
}

TransferCanceled::TransferCanceled()
    : std::runtime_error("Canceled.")
{
}

QString foreignPeerMessage()
{
    return QStringLiteral("The phone answered something that is not the companion's protocol.");
}

QString toBase64Text(QStringView text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString fromBase64Text(QStringView base64)
{
    return fromBase64Text(QByteArrayView(base64.toLatin1()));
}

QString fromBase64Text(QByteArrayView base64)
{
    // Decoded straight from the caller's bytes: records are decoded field by field, by the
    // hundred thousand.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromRawData(base64.data(), base64.size()));
    // A zero byte ends the text: bytes 'A', 0, 'B' decode to "A".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QByteArray readLineBytes(QIODevice &device, const Limits &limits)
{
    // Measures silence, not total time: it restarts after each wait that brought data, so a slow
    // but steady phone is never cut off.
    QDeadlineTimer idle(limits.idleMs);
    for (;;) {
        // Also between lines: a phone that sends without pause must still be stoppable.
        checkCanceled(device, limits);
        if (device.canReadLine()) {
            QByteArray line = device.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            // Every carriage return is removed, not only one before the line feed: "a\rb\r\n"
            // becomes "ab".
            if (line.contains('\r'))
                line.removeIf([](char c) { return c == '\r'; });
            // The limit applies to the stripped line, so exactly maxLineBytes of content plus its
            // line feed still passes.
            if (line.size() > limits.maxLineBytes) {
                throw SocketDataTransferException(
                    QStringLiteral("The phone sent a line longer than %1 bytes.").arg(limits.maxLineBytes));
            }
            return line;
        }
        // Refuse before the line is complete: a peer that never sends a line feed must not
        // make us hold its bytes without end.
        if (device.bytesAvailable() > limits.maxLineBytes) {
            device.close();
            throw SocketDataTransferException(
                QStringLiteral("The phone sent a line longer than %1 bytes.").arg(limits.maxLineBytes));
        }
        if (!device.isOpen())
            throw SocketDataTransferException(QStringLiteral("The connection is closed."));
        // Waiting one slice rather than the whole idle time brings the loop back to checkCanceled
        // every 100 ms.
        if (device.waitForReadyRead(kSliceMs)) {
            idle.setRemainingTime(limits.idleMs);
            continue;
        }
        // The socket's own error text is used when it has one, for example a reset by the peer.
        if (!connected(device))
            throw SocketDataTransferException(deviceError(device, QStringLiteral("The connection was closed.")));
        if (idle.hasExpired()) {
            device.close();
            throw SocketDataTransferException(
                QStringLiteral("The phone did not answer within %1 seconds.").arg(limits.idleMs / 1000));
        }
    }
}

QString readLine(QIODevice &device, const Limits &limits)
{
    return QString::fromLatin1(readLineBytes(device, limits));
}

QByteArray readCommandBytes(QIODevice &device, const Limits &limits)
{
    return checkCommand(readLineBytes(device, limits));
}

QByteArray checkCommand(QByteArray line)
{
    if (line.isEmpty())
        throw SocketDataTransferException(QStringLiteral("Null command."));
    // The rest of the line is the phone's message as Base64 text.
    if (line.startsWith("$error:"))
        throw RemoteException(fromBase64Text(QByteArrayView(line).sliced(7)));
    return line;
}

QString readCommand(QIODevice &device, const Limits &limits)
{
    return QString::fromLatin1(readCommandBytes(device, limits));
}

void writeText(QIODevice &device, QStringView text)
{
    // toLatin1 turns characters outside Latin-1 into "?". Cutting at the zero byte means "ab\0c"
    // sends "ab". Text that ends up empty writes nothing.
    QByteArray bytes = text.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return;
    if (device.write(bytes) != bytes.size())
        throw SocketDataTransferException(deviceError(device, QStringLiteral("Writing to the phone failed.")));
}

void writeCommand(QIODevice &device, QStringView command, QStringView argument, bool flushNow, const Limits &limits)
{
    // writeLine passes an empty command, so only the argument and the line feed go out.
    if (!command.isEmpty())
        writeText(device, command);
    writeText(device, argument);
    writeText(device, u"\n");
    if (flushNow)
        flush(device, limits);
}

void appendCommand(QByteArray &out, QByteArrayView command, QByteArrayView argument)
{
    // As writeText: a part ends at its first zero byte.
    const auto upToZero = [](QByteArrayView part) {
        const qsizetype zero = part.indexOf('\0');
        return zero >= 0 ? part.first(zero) : part;
    };
    out.append(upToZero(command)).append(upToZero(argument)).append('\n');
}

void writeBytes(QIODevice &device, QByteArrayView bytes, bool flushNow, const Limits &limits)
{
    if (device.write(bytes.data(), bytes.size()) != bytes.size())
        throw SocketDataTransferException(deviceError(device, QStringLiteral("Writing to the phone failed.")));
    if (flushNow)
        flush(device, limits);
}

void writeLine(QIODevice &device, QStringView argument, bool flushNow, const Limits &limits)
{
    writeCommand(device, {}, argument, flushNow, limits);
}

void flush(QIODevice &device, const Limits &limits)
{
    // A device that is not a socket has nothing to wait for, so the call returns at once.
    auto *socket = qobject_cast<QAbstractSocket *>(&device);
    if (!socket)
        return;
    QDeadlineTimer idle(limits.idleMs);
    while (socket->bytesToWrite() > 0) {
        checkCanceled(device, limits);
        if (socket->waitForBytesWritten(kSliceMs)) {
            idle.setRemainingTime(limits.idleMs);
            continue;
        }
        // A socket that has left the connected state will never send what is still buffered. One
        // that stays connected keeps waiting until idleMs passes with no bytes taken.
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw SocketDataTransferException(deviceError(device, QStringLiteral("Writing to the phone failed.")));
        if (idle.hasExpired()) {
            device.close();
            throw SocketDataTransferException(
                QStringLiteral("The phone took no data for %1 seconds.").arg(limits.idleMs / 1000));
        }
    }
}

} // namespace simpleprotocol
