#pragma once

#include "files/import/AbsImport.h"
#include "files/import/TextDecoding.h"
#include "files/import/VCardReader.h"

#include <QList>

// vCard 2.1, 3.0 and 4.0 files as phones, mail programs and web address books write them.
class VCardImport final : public AbsImport
{
public:
    // Empty (or only blanks) or holding a BEGIN:VCARD line: what open() reads rather than refuses.
    [[nodiscard]] static bool isImportable(const QByteArray &data);
    void open(const QString &path) override;
    // The same from bytes already in memory (tests, benchmarks).
    void openData(const QByteArray &data);
    [[nodiscard]] qsizetype count() const override { return m_cards.size(); }
    [[nodiscard]] bool hasNext() const override { return m_cursor < m_cards.size(); }
    [[nodiscard]] std::optional<Contact> next() override;

    [[nodiscard]] Contact contactOf(const VCardRawCard &card, int cardNumber);

private:
    QList<VCardRawCard> m_cards;
    qsizetype m_cursor = 0;
    TextDecoding m_decoding;
    QList<VCardRawProperty> m_properties; // the card being converted; kept for its capacity
};
