#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Text of bytes in a declared character set. Undeclared bytes are UTF-8 when they are valid
// UTF-8, else Windows-1252 (what older mail programs and phones write), never replacement
// characters. Keeps its decoders, so it is one per import.
class TextDecoding final
{
public:
    [[nodiscard]] QString decode(const QByteArray &bytes, const QByteArray &charset = {});

    [[nodiscard]] static bool isValidUtf8(const QByteArray &bytes);
    [[nodiscard]] static QString fromWindows1252(const QByteArray &bytes);

private:
    QHash<QByteArray, bool> m_known;
};
