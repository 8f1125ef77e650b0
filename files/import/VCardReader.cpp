#include "files/import/VCardReader.h"

#include "files/import/AbsImport.h"

#include <QStringDecoder>

#include <cstring>
#include <functional>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Stateless decoders: a file cut inside its last character keeps the cut's place as U+FFFD.
QByteArray toUtf8IfUtf16(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringConverter::Flag::Stateless);
        return QString(decoder.decode(data.mid(2))).toUtf8();
    }
    if (data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringConverter::Flag::Stateless);
        return QString(decoder.decode(data.mid(2))).toUtf8();
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.mid(3);
    return data;
}

bool headerIsQuotedPrintable(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView header = colon < 0 ? line : line.first(colon);
    static const QByteArrayView marker("QUOTED-PRINTABLE");
    for (qsizetype i = 0; i + marker.size() <= header.size(); ++i) {
        if (header.sliced(i, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isAllSpace(QByteArrayView text)
{
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

QByteArray upperAscii(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return out;
}

// Bytes that lie in the file buffer are shared rather than copied: a copy per name, value and
// parameter was most of the reading time. Bytes of a folded line live elsewhere and are copied.
QByteArray sliceOf(const QByteArray &source, QByteArrayView text)
{
    const char *begin = source.constData();
    const char *end = begin + source.size();
    if (!text.isEmpty() && std::less_equal<>()(begin, text.data())
        && std::less_equal<>()(text.data() + text.size(), end))
        return QByteArray::fromRawData(text.data(), text.size());
    return text.toByteArray();
}

QByteArray upperSliceOf(const QByteArray &source, QByteArrayView text)
{
    for (const char c : text) {
        if (c >= 'a' && c <= 'z')
            return upperAscii(text);
    }
    return sliceOf(source, text);
}

QByteArrayView unquoted(QByteArrayView value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.sliced(1, value.size() - 2);
    return value;
}

// One parameter of "a;b=\"x;y\";c", already cut at its separator; false when it has no name.
bool addParameter(const QByteArray &source, QByteArrayView text, VCardRawProperty &property, bool keep)
{
    const QByteArrayView part = text.trimmed();
    if (part.isEmpty())
        return true; // "TEL;;VOICE": an empty parameter says nothing
    const qsizetype equals = part.indexOf('=');
    if (equals == 0)
        return false;
    if (!keep)
        return true; // cutting the file only checks the parameter
    if (equals < 0)
        property.params.append({QByteArray(), sliceOf(source, unquoted(part))});
    else
        property.params.append({upperSliceOf(source, part.first(equals).trimmed()),
                                sliceOf(source, unquoted(part.sliced(equals + 1)))});
    return true;
}

// The bytes of a folded line from offset on, taking over its buffer: a folded value (a photo,
// mostly) is not copied again. Dropping a prefix of an unshared array only moves its start.
QByteArray takeTail(QByteArray &folded, qsizetype offset)
{
    QByteArray tail = std::move(folded);
    tail.remove(0, offset);
    return tail;
}

bool keepValue(const QByteArray &source, VCardRawProperty &property, QByteArrayView value, bool keep,
               QByteArray *folded)
{
    if (!keep)
        return true; // cutting the file only looks at the value
    if (folded && !value.isEmpty())
        property.value = takeTail(*folded, value.data() - folded->constData());
    else
        property.value = sliceOf(source, value);
    return true;
}

// Parses one unfolded content line; false with a reason when it is no content line. value is
// the line's value as it stands; property gets it only when kept. folded, when given, is the
// buffer the line lies in, free to be taken over.
bool parseLine(const QByteArray &source, QByteArrayView line, VCardRawProperty &property, QByteArrayView &value,
               QString &error, bool keep, QByteArray *folded)
{
    property.group.clear();
    property.params.clear();
    qsizetype colon = -1;
    qsizetype firstSemicolon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && firstSemicolon >= 0) {
            quoted = !quoted; // quotes only matter in parameter values
        } else if (c == ';' && firstSemicolon < 0) {
            firstSemicolon = i;
        } else if (c == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0) {
        error = QStringLiteral("a line without ':'");
        return false;
    }
    QByteArrayView name = line.first(firstSemicolon >= 0 ? firstSemicolon : colon).trimmed();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        property.group = sliceOf(source, name.first(dot));
        name = name.sliced(dot + 1);
    }
    if (name.isEmpty()) {
        error = QStringLiteral("a property without a name");
        return false;
    }
    property.name = upperSliceOf(source, name);
    value = line.sliced(colon + 1);
    if (firstSemicolon < 0)
        return keepValue(source, property, value, keep, folded);
    // Parameters are cut at separators outside quotes; "\;" outside quotes is a ';' of the
    // parameter, and only such a parameter needs bytes of its own.
    const QByteArrayView header = line.sliced(firstSemicolon + 1, colon - firstSemicolon - 1);
    qsizetype start = 0;
    bool inQuotes = false;
    bool escaped = false;
    const auto cut = [&](qsizetype stop) {
        const QByteArrayView text = header.sliced(start, stop - start);
        if (!escaped)
            return addParameter(source, text, property, keep);
        QByteArray own;
        own.reserve(text.size());
        bool quotes = false; // a parameter starts outside quotes
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == '"')
                quotes = !quotes;
            else if (text[k] == '\\' && !quotes && k + 1 < text.size() && text[k + 1] == ';')
                continue;
            own += text[k];
        }
        return addParameter(source, own, property, keep);
    };
    const QString nameless = QStringLiteral("a parameter without a name in %1");
    for (qsizetype i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '\\' && !inQuotes && i + 1 < header.size() && header[i + 1] == ';') {
            escaped = true;
            ++i;
        } else if (c == ';' && !inQuotes) {
            if (!cut(i)) {
                error = nameless.arg(QString::fromLatin1(property.name));
                return false;
            }
            start = i + 1;
            escaped = false;
        }
    }
    if (!cut(header.size())) {
        error = nameless.arg(QString::fromLatin1(property.name));
        return false;
    }
    return keepValue(source, property, value, keep, folded);
}

// Follows the cards of a file line by line. Cutting the file only notes where each card lies;
// loading one card (keep) collects its properties too.
class CardCollector
{
public:
    CardCollector(const QByteArray &source, QList<VCardRawProperty> *keep, bool foldKeepsBlankBefore = false)
        : m_source(source), m_keep(keep), m_foldKeepsBlankBefore(foldKeepsBlankBefore)
    {
    }

    QList<VCardRawCard> cards;

    // begin and end: where the logical line's first physical line starts and its last one ends.
    // folded: the buffer text lies in when the line was folded, else null.
    void line(QByteArrayView text, int lineNumber, qsizetype begin, qsizetype end, bool foldKeptBlank,
              QByteArray *folded)
    {
        m_started = true;
        // Kept properties are parsed in place into the list's elements of an earlier card,
        // whose buffers are reused.
        if (m_keep && m_kept == m_keep->size())
            m_keep->emplaceBack();
        VCardRawProperty &property = m_keep ? (*m_keep)[m_kept] : m_scratch;
        QByteArrayView value;
        QString error;
        if (!parseLine(m_source, text, property, value, error, m_keep != nullptr, folded)) {
            if (m_inCard && m_current.error.isEmpty())
                m_current.error = QStringLiteral("line %1: %2").arg(lineNumber).arg(error);
            return; // outside a card: stray text between cards is ignored
        }
        // Views compare their lengths first; a char pointer would be measured on every line.
        const QByteArrayView name = property.name;
        if (name == QByteArrayView("BEGIN") && value.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0) {
            if (m_inCard) {
                if (m_current.error.isEmpty())
                    m_current.error = QStringLiteral("it has no END:VCARD");
                closeCard(begin);
            }
            m_current = VCardRawCard();
            m_current.firstLine = lineNumber;
            m_current.source = m_source;
            m_current.begin = begin;
            m_current.beginFoldKeepsBlank = foldKeptBlank;
            m_inCard = true;
            return;
        }
        if (!m_inCard)
            return;
        if (name == QByteArrayView("END")) {
            closeCard(end);
            m_current = VCardRawCard();
            m_inCard = false;
            return;
        }
        if (name == QByteArrayView("VERSION"))
            m_current.version = sliceOf(m_source, value.trimmed());
        if (m_keep)
            ++m_kept;
    }

    // The number of properties kept; elements past it are left-overs to reuse.
    [[nodiscard]] qsizetype kept() const { return m_kept; }

    void finish(qsizetype end)
    {
        if (!m_inCard)
            return;
        if (m_current.error.isEmpty())
            m_current.error = QStringLiteral("the file ends inside the card");
        closeCard(end);
        m_inCard = false;
    }

    // 2.1 keeps the blank of a folded line; 3.0 and 4.0 drop it (RFC 2426, RFC 6350).
    [[nodiscard]] bool foldKeepsBlank() const
    {
        if (!m_started)
            return m_foldKeepsBlankBefore; // a card loaded alone folds its BEGIN as the file did
        return m_inCard && QByteArrayView(m_current.version) == QByteArrayView("2.1");
    }

private:
    void closeCard(qsizetype end)
    {
        m_current.end = end;
        // Never loaded, so it costs nothing beyond the file: no person's card comes near it.
        if (m_current.error.isEmpty() && end - m_current.begin > kMaxCardBytes)
            m_current.error = QStringLiteral("it is larger than %1 MB, which no contact is").arg(kMaxCardBytes >> 20);
        cards.append(std::move(m_current));
    }

    const QByteArray &m_source;
    QList<VCardRawProperty> *m_keep;
    bool m_foldKeepsBlankBefore;
    bool m_started = false;
    VCardRawCard m_current;
    bool m_inCard = false;
    qsizetype m_kept = 0;
    VCardRawProperty m_scratch; // the line being looked at when nothing is kept
};

// Unfolds the lines of source from begin to end and hands them to the collector.
void readLines(const QByteArray &data, qsizetype begin, qsizetype end, int lineNumber, CardCollector &collector)
{
    // A logical line is a view into the file unless it was folded; only then is it copied.
    QByteArrayView current;
    QByteArray folded;
    bool isFolded = false;
    int logicalLine = 0;
    qsizetype logicalBegin = begin;
    qsizetype logicalEnd = begin;
    bool foldKeptBlank = collector.foldKeepsBlank();
    const auto logical = [&]() { return isFolded ? QByteArrayView(folded) : current; };
    const auto startFolding = [&]() {
        if (!isFolded) {
            folded = current.toByteArray();
            isFolded = true;
        }
    };
    qsizetype pos = begin;
    const qsizetype size = end;
    const char *bytes = data.constData();
    while (pos < size) {
        const void *newline = std::memchr(bytes + pos, '\n', size_t(size - pos));
        const qsizetype lineEnd = newline ? static_cast<const char *>(newline) - bytes : size;
        qsizetype stop = lineEnd;
        if (stop > pos && bytes[stop - 1] == '\r')
            --stop;
        const QByteArrayView physical(bytes + pos, stop - pos);
        const qsizetype physicalBegin = pos;
        pos = lineEnd + 1;
        ++lineNumber;

        const QByteArrayView sofar = logical();
        if (!sofar.isEmpty() && sofar.endsWith('=') && headerIsQuotedPrintable(sofar)) {
            // Quoted-printable soft line break: the value goes on in the next line as it is.
            startFolding();
            folded.chop(1);
            if (!physical.isEmpty() && isBlank(physical[0]) && !collector.foldKeepsBlank())
                folded += physical.sliced(1);
            else
                folded += physical;
            logicalEnd = std::min(pos, size);
            continue;
        }
        if (!physical.isEmpty() && isBlank(physical[0]) && !sofar.isEmpty()) {
            startFolding();
            folded += collector.foldKeepsBlank() ? physical : physical.sliced(1);
            logicalEnd = std::min(pos, size);
            continue;
        }
        if (!isAllSpace(sofar))
            collector.line(sofar, logicalLine, logicalBegin, logicalEnd, foldKeptBlank, isFolded ? &folded : nullptr);
        current = physical;
        isFolded = false;
        logicalLine = lineNumber;
        logicalBegin = physicalBegin;
        logicalEnd = std::min(pos, size);
        foldKeptBlank = collector.foldKeepsBlank();
    }
    if (!isAllSpace(logical()))
        collector.line(logical(), logicalLine, logicalBegin, logicalEnd, foldKeptBlank, isFolded ? &folded : nullptr);
    collector.finish(size);
}

} // namespace

bool VCardReader::looksLikeVCard(const QByteArray &data)
{
    const QByteArray head = toUtf8IfUtf16(data.left(64 * 1024)).toUpper();
    return head.contains("BEGIN:VCARD") || head.contains("BEGIN: VCARD");
}

QList<VCardRawCard> VCardReader::parse(QByteArray data)
{
    data = toUtf8IfUtf16(data);
    CardCollector collector(data, nullptr);
    readLines(data, 0, data.size(), 0, collector);
    return collector.cards;
}

void VCardReader::load(const VCardRawCard &card, QList<VCardRawProperty> &properties)
{
    CardCollector collector(card.source, &properties, card.beginFoldKeepsBlank);
    readLines(card.source, card.begin, card.end, card.firstLine - 1, collector);
    properties.resize(collector.kept());
}
