/*
 * Writes one batch to the companion's receiving service and checks the phone's answer against what
 * was sent. connectReceiver first opens the service and connects the socket. BatchWriter then
 * gathers lines in memory between begin and end, noting for each record where its identifier lies,
 * which local rows it stands for and whether it awaits a new identifier. end writes everything at
 * once and reads the single answer line. It hands that line and the sent identifiers to
 * parseBatchAnswer to split out the mappings, then demands exactly one mapping for every new
 * record.
 */
#include "android/AndroidBatchWriter.h"

#include "android/AndroidRecordFormat.h"
#include "android/IAndroidConnector.h"
#include "core/log/LogCategories.h"

#include <QCoreApplication>
#include <QHash>
#include <QTcpSocket>

#include <algorithm>
#include <stdexcept>

namespace androidwrite {

namespace {

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

// What may stand between two mappings: anything but the characters of an identifier.
bool isSeparator(char c)
{
    // Identifier characters are digits, '/', '-', '=' and '>'; letters, commas and spaces are all
    // separators.
    return !((c >= '0' && c <= '9') || c == '/' || c == '-' || c == '=' || c == '>');
}

QString shortened(QByteArrayView text)
{
    // At most 200 bytes go into an error message, with "..." when more were cut off.
    constexpr qsizetype kShown = 200;
    return QString::fromLatin1(text.first(std::min(text.size(), kShown))) + (text.size() > kShown ? QStringLiteral("...") : QString());
}

} // namespace

void connectReceiver(QTcpSocket &socket, IAndroidConnector &connector, int port)
{
    // startRestore opens the phone's receiving service and names the host to connect to.
    const QString host = connector.startRestore(port);
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs)) {
        raise(QCoreApplication::translate("QObject", "IDS_ANDROID_CONNECT_FAIL%0:%1").arg(host, QString::number(port)));
    }
    // Every batch ends in a short "$end:" that the phone must see before it answers; left to
    // Nagle's algorithm it would wait for the acknowledgement of the records first, a delay on
    // every batch.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

QList<std::pair<qsizetype, QByteArrayView>> parseBatchAnswer(QByteArrayView answer, const QList<QByteArrayView> &sentIds)
{
    struct Anchor
    {
        qsizetype position;
        qsizetype record;
        qsizetype length;
    };
    // Every "=>" is looked at once: a sent identifier ending right before it starts a mapping.
    // Identifiers come in few lengths, so each arrow costs a few lookups, not one per record.
    // The records of an identifier: the first in recordsOf, each next one in nextSame.
    QHash<QByteArrayView, qsizetype> recordsOf;
    recordsOf.reserve(sentIds.size());
    QList<qsizetype> nextSame(sentIds.size(), -1);
    QList<qsizetype> lengths;
    // Walking backwards leaves recordsOf with each identifier's lowest index and makes nextSame
    // chains ascend. For sentIds ["A","B","A"], recordsOf gives A→0 and B→1, and nextSame is
    // [2,-1,-1].
    for (qsizetype i = sentIds.size() - 1; i >= 0; --i) {
        const QByteArrayView id = sentIds.at(i);
        const auto slot = recordsOf.find(id);
        if (slot == recordsOf.end()) {
            recordsOf.insert(id, i);
        } else {
            nextSame[i] = *slot;
            *slot = i;
        }
        // Each distinct identifier length is kept once; these are the only slice sizes tried
        // before an arrow.
        if (!lengths.contains(id.size()))
            lengths.append(id.size());
    }
    const QByteArrayView arrowText("=>");
    // The next "=>" at or after `from`, or -1.
    const auto arrowFrom = [answer](qsizetype from) -> qsizetype {
        // Finds each '=' and accepts it only when '>' follows, so a trailing lone '=' is not an
        // arrow.
        for (qsizetype at = answer.indexOf('=', from); at >= 0; at = answer.indexOf('=', at + 1)) {
            if (at + 1 < answer.size() && answer.at(at + 1) == '>')
                return at;
        }
        return -1;
    };
    QList<Anchor> anchors;
    // The search goes on after the two arrow characters.
    for (qsizetype arrow = arrowFrom(0); arrow >= 0; arrow = arrowFrom(arrow + 2)) {
        for (const qsizetype length : std::as_const(lengths)) {
            // An identifier longer than the text before the arrow cannot end there.
            if (length > arrow)
                continue;
            // The bytes just before the arrow must equal a sent identifier. For "12=>34 56=>78"
            // with sentIds ["12","56"], the arrows at 2 and 9 give anchors at 0 and 7.
            const auto records = recordsOf.constFind(answer.sliced(arrow - length, length));
            if (records == recordsOf.cend())
                continue;
            for (qsizetype record = *records; record >= 0; record = nextSame.at(record))
                anchors.append({arrow - length, record, length + arrowText.size()});
        }
    }
    // Anchors are made in arrow order, then length order, so they are sorted by position; the
    // stable sort keeps equal positions in insertion order.
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const Anchor &a, const Anchor &b) { return a.position < b.position; });

    QList<std::pair<qsizetype, QByteArrayView>> result;
    result.reserve(anchors.size());
    // Only separators may come before the first mapping; with no anchors the whole answer is
    // checked, so an empty answer gives no mappings.
    const QByteArrayView head = answer.first(anchors.isEmpty() ? answer.size() : anchors.first().position);
    if (!std::all_of(head.begin(), head.end(), isSeparator))
        raise(QStringLiteral("The phone confirmed a record it was not sent: %1").arg(shortened(head)));
    for (qsizetype a = 0; a < anchors.size(); ++a) {
        const Anchor &anchor = anchors.at(a);
        const qsizetype from = anchor.position + anchor.length;
        // A value runs to the next anchor or to the end: in the example, bytes 4 to 7 give "34 ",
        // then "78".
        const qsizetype to = a + 1 < anchors.size() ? anchors.at(a + 1).position : answer.size();
        if (to < from)
            raise(QStringLiteral("The phone's answer cannot be read: %1").arg(shortened(answer)));
        QByteArrayView value = answer.sliced(from, to - from);
        // Trailing separators are cut: "34 " becomes "34".
        while (!value.isEmpty() && isSeparator(value.back()))
            value.chop(1);
        if (!androidrecord::parseEntityId(value, nullptr)) {
            raise(QStringLiteral("The phone gave %1 an identifier that is not one: %2")
                      .arg(QString::fromLatin1(sentIds.at(anchor.record)), shortened(value)));
        }
        result.append({anchor.record, value});
    }
    return result;
}

BatchWriter::BatchWriter(QIODevice &device, const simpleprotocol::Limits &limits)
    : m_device(device)
    , m_limits(limits)
{
}

void BatchWriter::begin()
{
    // Every field is reset, so one writer serves one batch after another.
    m_out.clear();
    m_idSpans.clear();
    m_sent.clear();
    m_isNew.clear();
    m_lines = 0;
    // The whole batch goes in one write at "$end:": the phone reads lines as they come, and a
    // write per line costs more than the line.
    simpleprotocol::appendCommand(m_out, "$batch:", {});
}

void BatchWriter::entity(const QString &record, qint64 contactId, qint64 entityId)
{
    entity(record.toLatin1(), contactId, entityId);
}

void BatchWriter::entity(const QByteArray &record, qint64 contactId, qint64 entityId)
{
    // The identifier starts five bytes after the line's start, just past "$ent:".
    const qsizetype start = m_out.size() + 5; // after "$ent:"
    simpleprotocol::appendCommand(m_out, "$ent:", record);
    // Minus one leaves out the last byte appendCommand wrote, which closes the line.
    const QByteArrayView line = QByteArrayView(m_out).sliced(start, m_out.size() - 1 - start);
    const qsizetype comma = line.indexOf(',');
    // The identifier is the record up to its first comma, or the whole record when it has none.
    const QByteArrayView id = comma < 0 ? line : line.first(comma);
    // Only records the computer created wait for an identifier; the phone's own keep theirs.
    qint64 entityKey = 0;
    int type = 0;
    // Only an identifier that parses and has a negative entity key awaits a mapping; one that does
    // not parse counts as not new.
    m_isNew.append(androidrecord::parseEntityId(id, &type, nullptr, nullptr, &entityKey) && entityKey < 0);
    // Offsets, not views: m_out keeps growing and may move in memory, which would leave views
    // dangling.
    m_idSpans.append({start, id.size()});
    // newId stays empty until the answer maps it.
    m_sent.append({contactId, entityId, QString()});
    ++m_lines;
}

void BatchWriter::command(QStringView word, QStringView argument)
{
    simpleprotocol::appendCommand(m_out, word.toLatin1(), argument.toLatin1());
    ++m_lines;
}

QList<Mapping> BatchWriter::end()
{
    simpleprotocol::appendCommand(m_out, "$end:", {});
    simpleprotocol::writeBytes(m_device, m_out, true, m_limits);
    // Only one line is read: the phone's whole answer to the batch.
    const QByteArray line = simpleprotocol::readCommandBytes(m_device, m_limits);
    if (!line.startsWith("$batch:"))
        raise(QStringLiteral("receive $batch: command error, invalid command:%1").arg(shortened(line)));
    qCDebug(lcAndroid, "Android Sync, %s", line.left(1000).constData());

    QList<QByteArrayView> sentIds;
    sentIds.reserve(m_idSpans.size());
    // Views are safe now, because m_out does not change again before the next begin.
    for (const auto &[start, length] : std::as_const(m_idSpans))
        sentIds.append(QByteArrayView(m_out).sliced(start, length));
    QList<Mapping> mappings;
    QList<bool> mapped(m_sent.size(), false);
    // sliced(7) drops "$batch:", leaving only the mappings.
    for (const auto &[record, newId] : parseBatchAnswer(QByteArrayView(line).sliced(7), sentIds)) {
        // A record the phone already knew keeps its identifier, so a mapping for it is only
        // logged.
        if (!m_isNew.at(record)) {
            qCDebug(lcAndroid, "Android Sync, mapping of a record the phone already knew, ignored: %s",
                    sentIds.at(record).toByteArray().constData());
            continue;
        }
        // A second mapping for the same record means the answer cannot be trusted to pair records
        // with identifiers.
        if (mapped.at(record))
            raise(QStringLiteral("The phone confirmed %1 twice.").arg(QString::fromLatin1(sentIds.at(record))));
        mapped[record] = true;
        Mapping mapping = m_sent.at(record);
        mapping.newId = QString::fromLatin1(newId);
        mappings.append(mapping);
    }
    // One new record left unmapped fails the whole batch, so no partial result is returned.
    for (qsizetype i = 0; i < m_sent.size(); ++i) {
        if (m_isNew.at(i) && !mapped.at(i)) {
            raise(QStringLiteral("The phone did not confirm the new record %1; nothing was saved.")
                      .arg(QString::fromLatin1(sentIds.at(i))));
        }
    }
    return mappings;
}

} // namespace androidwrite
