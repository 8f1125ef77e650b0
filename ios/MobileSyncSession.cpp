/*
 * Drives one mobilesync conversation with a phone. connect() opens the device, a lockdown client
 * and the sync service, then trades DeviceLink versions. startSync() announces the data class with
 * the anchors, and getAllRecords() reads record batches into a handler until the phone says it is
 * ready for changes. Every send and receive goes through one helper pair that turns library
 * errors, timeouts and unreadable text into std::runtime_error. The destructor frees whichever of
 * the client, lockdown client and device is still held; the pull ends through finishSession() or,
 * on cancel, cancelSession(), and neither of them throws.
 */
#include "ios/MobileSyncSession.h"

#include "core/log/LogCategories.h"
#include "ios/IOSSyncHandler.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The label lockdown shows for this program's connections.
constexpr char kLockdownLabel[] = "dod-ir-ivoruro";
// The service lockdown is asked to start; its port and descriptor are used to open the
// property-list client.
constexpr char kService[] = "com.apple.mobilesync";
// The computer's version of the contacts data class.
constexpr quint64 kComputerDataClassVersion = 106;
// A finished pull is closed politely, but not worth a long wait.
constexpr unsigned kFinishTimeoutMs = 2000;

// Fills %1 with the numeric error code, so "failed to connect to device, error:%1." with code -3
// becomes "failed to connect to device, error:-3.". It always throws.
[[noreturn]] void raise(const char *text, int code)
{
    throw std::runtime_error(QString::fromLatin1(text).arg(code).toStdString());
}

// Maps the lockdown errors a person can resolve at the phone to a translated instruction; every
// other code gives an empty string, which connect() takes as no hint. QT_TRANSLATE_NOOP only marks
// the texts for extraction, and translate() looks them up at run time under the same context.
QString lockdownHint(lockdownd_error_t err)
{
    const char *text = nullptr;
    switch (err) {
    case LOCKDOWN_E_PASSWORD_PROTECTED:
        text = QT_TRANSLATE_NOOP("MobileSyncSession", "Unlock the iPhone with its passcode, then connect it again.");
        break;
    case LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING:
        text = QT_TRANSLATE_NOOP("MobileSyncSession",
                                 "Tap \u201cTrust\u201d on the iPhone (enter its passcode if asked), then connect it again.");
        break;
    case LOCKDOWN_E_USER_DENIED_PAIRING:
    case LOCKDOWN_E_INVALID_HOST_ID:
        text = QT_TRANSLATE_NOOP("MobileSyncSession",
                                 "The iPhone does not trust this computer. Connect it again and tap \u201cTrust\u201d on the iPhone.");
        break;
    default:
        return QString();
    }
    return QCoreApplication::translate("MobileSyncSession", text);
}

// DeviceLink messages are arrays whose item 0 names the message; a non-array or empty message
// reads as empty text, which matches none of the expected types.
QString messageType(const PlistValue &message)
{
    return message.arrayItem(0).toString();
}

// Each string node is moved into the array by append, so the returned array alone owns and frees
// them.
PlistValue message(std::initializer_list<QString> words)
{
    PlistValue array = PlistValue::newArray(true);
    for (const QString &word : words)
        array.append(PlistValue::fromString(word, true));
    return array;
}

} // namespace

MobileSyncSession::MobileSyncSession(const QString &udid, const SyncAnchors &anchors)
    : m_udid(udid)
    , m_anchors(anchors)
{
}

MobileSyncSession::~MobileSyncSession()
{
    if (m_client)
        property_list_service_client_free(m_client);
    if (m_lockdown)
        lockdownd_client_free(m_lockdown);
    if (m_device)
        idevice_free(m_device);
}

void MobileSyncSession::connect()
{
    if (const idevice_error_t err = idevice_new(&m_device, m_udid.toUtf8().constData()); err != IDEVICE_E_SUCCESS) {
        // Handles are reset on failure so the destructor frees only what the library actually
        // returned.
        m_device = nullptr;
        raise("failed to connect to device, error:%1.", err);
    }
    if (const lockdownd_error_t err = lockdownd_client_new_with_handshake(m_device, &m_lockdown, kLockdownLabel);
        err != LOCKDOWN_E_SUCCESS) {
        m_lockdown = nullptr;
        QString text = QStringLiteral("failed to create lockdownd client, error:%1.").arg(err);
        // These codes mean the person holding the phone has something to do: say what.
        if (const QString hint = lockdownHint(err); !hint.isEmpty())
            text += u'\n' + hint;
        throw std::runtime_error(text.toStdString());
    }
    // The name is only for display: a phone that does not tell it is still read.
    PlistValue info = PlistValue::null(true);
    // The result is not checked: when the phone gives nothing, info stays null or not a dictionary
    // and m_deviceName stays empty.
    lockdownd_get_value(m_lockdown, nullptr, nullptr, info.nodeSlot());
    if (info.isDict())
        m_deviceName = info.item(QStringLiteral("DeviceName")).toString();

    // The descriptor is freed on every path once it is no longer needed; the client is created
    // from it before that.
    lockdownd_service_descriptor_t service = nullptr;
    if (const lockdownd_error_t err = lockdownd_start_service(m_lockdown, kService, &service);
        err != LOCKDOWN_E_SUCCESS || !service) {
        if (service)
            lockdownd_service_descriptor_free(service);
        raise("failed to start com.apple.mobilesync service, error:%1.", err);
    }
    // Copied before the descriptor is freed below.
    m_port = service->port;
    const property_list_service_error_t err = property_list_service_client_new(m_device, service, &m_client);
    lockdownd_service_descriptor_free(service);
    if (err != PROPERTY_LIST_SERVICE_E_SUCCESS) {
        m_client = nullptr;
        raise("failed to create mobilesync client, error:%1.", err);
    }
    // The exchange runs over m_client, so it needs the client from above but not the lockdown
    // client freed after it.
    exchangeVersions();
    // No lockdown connection stays open while the records are pulled.
    lockdownd_client_free(m_lockdown);
    m_lockdown = nullptr;
}

// The phone speaks first: its offer carries the major version in item 1, the computer echoes it
// back with DLVersionsOk, and the phone then sends DLMessageDeviceReady. An offer holding 400 gets
// the reply [DLMessageVersionExchange, DLVersionsOk, 400]. m_deviceLinkVersion is set only after
// all three steps succeed, so it stays 0 after any failure.
void MobileSyncSession::exchangeVersions()
{
    // Every failure here shares one text; the code tells them apart: a mobilesync code for a
    // malformed or unsupported offer, the transport code otherwise.
    static constexpr char kFailure[] = "failed to create mobilesync client, error:%1.";
    const PlistValue offer = receive(kFailure, "connecting");
    if (messageType(offer) != QStringLiteral("DLMessageVersionExchange") || !offer.arrayItem(1).isUInt())
        raise(kFailure, MOBILESYNC_E_PLIST_ERROR);
    // 300 up to iOS 13, 400 since iOS 14; the messages that follow are the same.
    const quint64 major = offer.arrayItem(1).toUInt();
    if (major != 300 && major != 400)
        raise(kFailure, MOBILESYNC_E_BAD_VERSION);
    PlistValue answer = message({QStringLiteral("DLMessageVersionExchange"), QStringLiteral("DLVersionsOk")});
    answer.append(PlistValue::fromUInt(major, true));
    send(answer, kFailure);
    const PlistValue ready = receive(kFailure, "connecting");
    if (messageType(ready) != QStringLiteral("DLMessageDeviceReady"))
        raise(kFailure, MOBILESYNC_E_PLIST_ERROR);
    m_deviceLinkVersion = major;
}

// Without a client the send fails with INVALID_ARG instead of reaching the library, so a call
// before connect() throws like any other failure.
void MobileSyncSession::send(const PlistValue &msg, const char *failureText)
{
    const property_list_service_error_t err = m_client
        ? property_list_service_send_binary_plist(m_client, msg.node())
        : PROPERTY_LIST_SERVICE_E_INVALID_ARG;
    if (err != PROPERTY_LIST_SERVICE_E_SUCCESS)
        raise(failureText, err);
}

// Waits at most m_replyTimeoutMs for one message. `after` names the stage in the timeout and
// zero-byte texts; failureText serves every other library error. With the default 30000 ms the
// text says "30 seconds", and during finishSession() it says "2 seconds".
PlistValue MobileSyncSession::receive(const char *failureText, const char *after)
{
    PlistValue msg = PlistValue::null(true);
    const property_list_service_error_t err = m_client
        ? property_list_service_receive_plist_with_timeout(m_client, msg.nodeSlot(), m_replyTimeoutMs)
        : PROPERTY_LIST_SERVICE_E_INVALID_ARG;
    if (err == PROPERTY_LIST_SERVICE_E_RECEIVE_TIMEOUT) {
        // A silent phone (locked, or its sync service hung) must not hold the program forever.
        throw std::runtime_error(
            QStringLiteral("The device did not answer within %1 seconds (%2). Unlock it, check the cable and try again.")
                .arg(m_replyTimeoutMs / 1000.0)
                .arg(QString::fromLatin1(after))
                .toStdString());
    }
    if (err != PROPERTY_LIST_SERVICE_E_SUCCESS)
        raise(failureText, err);
    // The whole message is rejected before any caller reads a string out of it.
    if (msg.holdsZeroInText())
        throw std::runtime_error(QStringLiteral("The device sent something that cannot be read (%1): text with a zero "
                                                "byte in it.")
                                     .arg(QString::fromLatin1(after))
                                     .toStdString());
    return msg;
}

// Sends [SDMessageSyncDataClassWithDevice, data class, device anchor, computer anchor, 106]. Any
// answer other than SDMessageSyncDataClassWithComputer ends the pull; for an explicit refusal the
// reason is read from item 2 and is empty text when absent.
void MobileSyncSession::startSync()
{
    PlistValue announce = message({QStringLiteral("SDMessageSyncDataClassWithDevice"), m_anchors.dataClass,
                                   m_anchors.deviceAnchor, m_anchors.computerAnchor});
    announce.append(PlistValue::fromUInt(kComputerDataClassVersion, true));
    send(announce, "failed to send SDMessageSyncDataClassWithDevice, error:%1.");
    const PlistValue answer = receive("failed to get response after sent SDMessageSyncDataClassWithDevice, error:%1.",
                                      "after SDMessageSyncDataClassWithDevice");
    const QString type = messageType(answer);
    if (type == QStringLiteral("SDMessageRefuseToSyncDataClassWithComputer")) {
        throw std::runtime_error(QStringLiteral("Device refused synchronization. Reason: %1.")
                                     .arg(answer.arrayItem(2).toString())
                                     .toStdString());
    }
    if (type != QStringLiteral("SDMessageSyncDataClassWithComputer"))
        throw std::runtime_error("Device refused synchronization.");
}

// Each SDMessageProcessChanges batch is acknowledged before the phone sends the next, and
// SDMessageDeviceReadyToReceiveChanges ends the loop. An exception from the handler or from
// receive leaves the loop without the finishing exchange.
bool MobileSyncSession::getAllRecords(IOSSyncHandler &handler, const std::function<bool()> &canceled)
{
    startSync();
    send(message({QStringLiteral("SDMessageGetAllRecordsFromDevice"), m_anchors.dataClass}),
         "failed to send SDMessageGetAllRecordsFromDevice, error:%1.");
    for (;;) {
        const PlistValue msg = receive("failed to get response after sent SDMessageGetAllRecordsFromDevice, error:%1.",
                                       "while sending records");
        const QString type = messageType(msg);
        if (type == QStringLiteral("SDMessageDeviceReadyToReceiveChanges"))
            break;
        if (type != QStringLiteral("SDMessageProcessChanges"))
            throw std::runtime_error(QStringLiteral("Unhandle message:%1.").arg(type).toStdString());
        // Keeps the message alive for a handler that stores the batch after this loop moves on.
        const PlistValue batch = msg.arrayItem(2).keepingTreeOf(msg);
        // A batch that is not a dictionary is still acknowledged below, so the phone goes on with
        // the next one.
        if (batch.isDict())
            handler.handleRecords(batch);
        else
            qCDebug(lcIos, "IOS Sync, skipped a batch that is not a dictionary");
        // Asked after the batch has been handed over and before the acknowledgement, so the cancel
        // message takes the acknowledgement's place.
        if (canceled && canceled()) {
            cancelSession();
            return false;
        }
        send(message({QStringLiteral("SDMessageAcknowledgeChangesFromDevice"), m_anchors.dataClass}),
             "failed to send SDMessageAcknowledgeChangesFromDevice, error:%1.");
    }
    finishSession();
    return true;
}

void MobileSyncSession::cancelSession()
{
    // In place of the acknowledgement: the phone drops the session instead of waiting for the
    // rest of it. Failures here change nothing; the connection is closed either way.
    try {
        // Both messages are tried in order; a failure in the first skips the disconnect and is
        // only logged.
        send(message({QStringLiteral("SDMessageCancelSession"), m_anchors.dataClass,
                      QStringLiteral("The user canceled the read.")}),
             "cancel:%1");
        send(message({QStringLiteral("DLMessageDisconnect"), QStringLiteral("___EmptyParameterString___")}),
             "disconnect:%1");
    } catch (const std::exception &e) {
        qCDebug(lcIos, "IOS Sync, canceling the session: %s", e.what());
    }
}

void MobileSyncSession::finishSession()
{
    // Every record is in: tell the phone the session is over so it does not keep waiting for
    // changes from the computer. Failures here cost nothing that was received.
    const unsigned timeout = m_replyTimeoutMs;
    // Caps the wait for the closing exchange: the default 30000 ms becomes 2000, while a value set
    // to 500 stays 500.
    m_replyTimeoutMs = std::min(timeout, kFinishTimeoutMs);
    try {
        send(message({QStringLiteral("SDMessageFinishSessionOnDevice"), m_anchors.dataClass}), "finish:%1");
        const PlistValue answer = receive("finish:%1", "finishing");
        // The disconnect is sent only after the phone confirms; any other answer just ends the
        // exchange.
        if (messageType(answer) == QStringLiteral("SDMessageDeviceFinishedSession"))
            send(message({QStringLiteral("DLMessageDisconnect"), QStringLiteral("___EmptyParameterString___")}),
                 "disconnect:%1");
    } catch (const std::exception &e) {
        qCDebug(lcIos, "IOS Sync, closing the session: %s", e.what());
    }
    // Restored on every path, since the catch above swallows all std::exception failures.
    m_replyTimeoutMs = timeout;
}
