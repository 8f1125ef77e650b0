#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <stdexcept>

class QIODevice;

// The line protocol spoken with the Android companion: one command per line, "$word:" followed
// by its argument, ended by a line feed. Plain blocking calls on the worker thread that owns the
// device; every wait is bounded and can be cut short by a cancel.
namespace simpleprotocol {

class SocketDataTransferException : public std::runtime_error
{
public:
    explicit SocketDataTransferException(const QString &message);
};

// The phone reported its own failure with "$error:".
class RemoteException : public std::runtime_error
{
public:
    explicit RemoteException(const QString &message);
};

// Our own failure, also sent to the peer as "$error:" when built.
class LocalException : public std::runtime_error
{
public:
    LocalException(QIODevice &device, const QString &message);
};

// The user cancelled while a read or write was waiting; the connection has been closed.
class TransferCanceled : public std::runtime_error
{
public:
    TransferCanceled();
};

struct Limits
{
    // The longest a phone may stay silent in the middle of a conversation.
    int idleMs = 60000;
    // A photo line is a few MB; anything beyond this is a broken or hostile peer.
    qsizetype maxLineBytes = 32 * 1024 * 1024;
    // Polled while waiting; when it returns true the device is closed and TransferCanceled thrown.
    std::function<bool()> canceled;
};

// What a peer that does not speak this protocol (another program on the port, a garbled
// greeting) is reported as, in place of whatever its bytes happen to trip over.
[[nodiscard]] QString foreignPeerMessage();

// One line without its line feed (and carriage returns); the protocol is ASCII.
[[nodiscard]] QByteArray readLineBytes(QIODevice &device, const Limits &limits);
[[nodiscard]] QString readLine(QIODevice &device, const Limits &limits);
// Refuses an empty line ("Null command.") and turns "$error:" into RemoteException; else the line.
[[nodiscard]] QByteArray checkCommand(QByteArray line);
// readLine, then checkCommand.
[[nodiscard]] QByteArray readCommandBytes(QIODevice &device, const Limits &limits);
[[nodiscard]] QString readCommand(QIODevice &device, const Limits &limits);

void writeText(QIODevice &device, QStringView text);
void writeCommand(QIODevice &device, QStringView command, QStringView argument, bool flush,
                  const Limits &limits = {});
void writeLine(QIODevice &device, QStringView argument, bool flush, const Limits &limits = {});
// Appends to `out` the line writeCommand sends for these bytes (Latin-1): each part up to its
// first zero byte, then a line feed. For a writer that sends many lines in one write.
void appendCommand(QByteArray &out, QByteArrayView command, QByteArrayView argument);
// Writes bytes as they are (lines made by appendCommand); fails as writeCommand does.
void writeBytes(QIODevice &device, QByteArrayView bytes, bool flush, const Limits &limits = {});
// Pushes buffered bytes out and waits (bounded) until the socket has taken them.
void flush(QIODevice &device, const Limits &limits = {});

// Free text travels as Base64 of its UTF-8 bytes; decoding stops at the first zero byte.
[[nodiscard]] QString toBase64Text(QStringView text);
[[nodiscard]] QString fromBase64Text(QStringView base64);
[[nodiscard]] QString fromBase64Text(QByteArrayView base64);

} // namespace simpleprotocol
