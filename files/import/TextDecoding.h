#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Text of bytes in a declared character set. Undeclared bytes are UTF-8 when they are valid
// UTF-8, else Windows-1252 (what older mail programs and phones write). Bytes not valid in the
// character set they declare become replacement characters. Zero characters, which no text
// holds and which would cut the value short in other programs, are dropped. Keeps its
// decoders, so it is one per import.
class TextDecoding final
{
public:
    enum class Quality {
        Clean,    // valid in its declared character set, or undeclared valid UTF-8
        Guessed,  // undeclared and not UTF-8: read as Windows-1252
        Replaced, // not valid in its declared character set: replacement characters
    };

    [[nodiscard]] QString decode(const QByteArray &bytes, const QByteArray &charset = {},
                                 Quality *quality = nullptr);

    [[nodiscard]] static bool isValidUtf8(const QByteArray &bytes);
    [[nodiscard]] static QString fromWindows1252(const QByteArray &bytes);

private:
    QHash<QByteArray, bool> m_known;
};
