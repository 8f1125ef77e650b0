#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A content line as found in the file, before any decoding.
struct VCardRawProperty
{
    QByteArray group; // "item1" of "item1.TEL"
    QByteArray name;  // upper case
    // Parameter names upper case; a bare parameter (2.1 "HOME", "QUOTED-PRINTABLE") has an
    // empty name. Values without their quotes.
    QList<std::pair<QByteArray, QByteArray>> params;
    QByteArray value; // still transfer-encoded
};

struct VCardRawCard
{
    int firstLine = 0; // 1-based line of its BEGIN
    QByteArray version;
    QString error; // why the card cannot be read; empty for a sound card
    // The file's bytes: unfolded lines are not copied, their parts share this buffer.
    QByteArray source;
    // Where the card lies in source, from its BEGIN line to the end of its END line. Its
    // properties are cut only when it is converted: a whole file of them at once cost more in
    // memory traffic than the cutting itself.
    qsizetype begin = 0;
    qsizetype end = 0;
    bool beginFoldKeepsBlank = false; // how the file folded the BEGIN line
};

// Cuts a vCard file (2.1, 3.0, 4.0) into cards of content lines: line ends CRLF or LF, a UTF-8
// or UTF-16 byte-order mark, folded lines, quoted-printable soft line breaks. A damaged card
// is returned with its error and reading goes on with the next card.
class VCardReader final
{
public:
    [[nodiscard]] static QList<VCardRawCard> parse(QByteArray data);
    // The content lines of a card from parse, BEGIN and END left out; properties is reused.
    static void load(const VCardRawCard &card, QList<VCardRawProperty> &properties);
    // True when the bytes hold a BEGIN:VCARD line.
    [[nodiscard]] static bool looksLikeVCard(const QByteArray &data);
};
