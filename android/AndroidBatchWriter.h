#pragma once

#include "android/SimpleProtocol.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class IAndroidConnector;
class QIODevice;
class QTcpSocket;

// The computer's side of a batch written to the companion's receiving service: "$batch:", the
// records, "$end:", then the phone's one answer line listing the identifiers it gave the new
// records. Shared by the transfer and the change sender.
namespace androidwrite {

// Asks the companion to open its receiving service and connects `socket` to it (15 s limit).
void connectReceiver(QTcpSocket &socket, IAndroidConnector &connector, int port);

// One record of the batch that the phone must confirm with a new identifier: one sent with a
// negative entity key (created by the computer).
struct Mapping
{
    qint64 contactId = 0; // local contact id the record belongs to
    qint64 entityId = 0;  // local entity id
    QString newId;
};

// Splits the argument of a batch answer into "old=>new" pairs. The phone writes them one after
// another, with or without a separator, and every identifier ends in digits, so a pattern cannot
// tell where one new identifier ends and the next mapping begins. The identifiers sent in the
// batch can: each mapping starts at "sentId=>" and runs to the next such start or the end.
// Returns (index into sentIds, new identifier as a view into the argument) in answer order.
// Throws std::runtime_error when the answer holds anything else: a mapping of an identifier that
// was not sent, or a new identifier that is not four numbers.
[[nodiscard]] QList<std::pair<qsizetype, QByteArrayView>> parseBatchAnswer(QByteArrayView argument,
                                                                           const QList<QByteArrayView> &sentIds);

class BatchWriter final
{
public:
    BatchWriter(QIODevice &device, const simpleprotocol::Limits &limits);

    // Starts a batch with "$batch:". Nothing is written before end().
    void begin();
    // "$ent:" + record. contactId/entityId: the local rows the record stands for.
    void entity(const QString &record, qint64 contactId, qint64 entityId);
    // The same with the record as its wire bytes (encodeEntityBytes).
    void entity(const QByteArray &record, qint64 contactId, qint64 entityId);
    // A "$del:" or "$ungroup:" line.
    void command(QStringView word, QStringView argument);
    // "$end:", then the batch is written and flushed; reads the answer (bounded by the idle limit and the cancel check) and
    // checks it: it must be a "$batch:" line, and every record sent as new must come back
    // mapped. Returns the mappings of the new records.
    [[nodiscard]] QList<Mapping> end();

    [[nodiscard]] qsizetype lines() const { return m_lines; }

private:
    QIODevice &m_device;
    const simpleprotocol::Limits &m_limits;
    QByteArray m_out;                                // the batch's lines, written at end()
    QList<std::pair<qsizetype, qsizetype>> m_idSpans; // each record's identifier in m_out
    QList<Mapping> m_sent;                           // parallel to m_idSpans
    QList<bool> m_isNew; // parallel too: sent with a negative entity key, so awaiting a mapping
    qsizetype m_lines = 0;
};

} // namespace androidwrite
