#include "files/import/TextDecoding.h"

#include <QStringDecoder>

#include <cstring>

namespace {

bool isAscii(const QByteArray &bytes)
{
    // Eight bytes at a time: nearly every value is plain ASCII and is read whole.
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

bool isUtf8Name(const QByteArray &charset)
{
    const QByteArray lower = charset.toLower();
    return lower == "utf-8" || lower == "utf8";
}

} // namespace

bool TextDecoding::isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += more;
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || code > 0x10FFFF
            || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

QString TextDecoding::fromWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString TextDecoding::decode(const QByteArray &bytes, const QByteArray &charset, Quality *quality)
{
    Quality found = Quality::Clean;
    QString text;
    // Only a zero byte gives a zero character, except in the wider encodings a codec reads.
    bool mayHoldZero = bytes.contains('\0');
    if (isAscii(bytes)) {
        text = QString::fromLatin1(bytes);
    } else if (charset.isEmpty()) {
        if (isValidUtf8(bytes)) {
            text = QString::fromUtf8(bytes);
        } else {
            text = fromWindows1252(bytes);
            found = Quality::Guessed;
        }
    } else if (isUtf8Name(charset)) {
        // The bytes say otherwise than the card: the card is believed, and the user told.
        if (!isValidUtf8(bytes))
            found = Quality::Replaced;
        text = QString::fromUtf8(bytes);
    } else {
        // The name may share the file's bytes, unterminated and gone with the file: decoders
        // and the cache get a copy of their own.
        const QByteArray name(charset.constData(), charset.size());
        auto known = m_known.constFind(name);
        if (known == m_known.cend())
            known = m_known.insert(name, QStringDecoder(name.constData()).isValid());
        if (!*known)
            return decode(bytes, {}, quality);
        // Stateless: a value is whole, so a character cut at its end is an error, not a start
        // the decoder keeps for later (and drops unseen).
        QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError()) {
            found = Quality::Replaced;
            // A cut character leaves no mark of its own: its place is kept as U+FFFD.
            if (!text.contains(QChar(QChar::ReplacementCharacter)) && !text.contains(QChar(0x1A)))
                text += QChar(QChar::ReplacementCharacter);
        }
        // The codecs of other character sets put SUB (U+001A) where they found no character;
        // it is shown as what it is, U+FFFD.
        if (text.contains(QChar(0x1A)) && !bytes.contains('\x1a')) {
            text.replace(QChar(0x1A), QChar(QChar::ReplacementCharacter));
            found = Quality::Replaced;
        }
        mayHoldZero = true;
    }
    if (mayHoldZero && text.contains(QChar(0)))
        text.remove(QChar(0));
    if (quality)
        *quality = found;
    return text;
}
