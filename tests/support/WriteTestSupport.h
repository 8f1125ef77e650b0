#pragma once

// A simulated phone for the writing tests: the adb stand-in with one phone whose receiving
// service logs every line it gets, and the phone's cache read from it with the real reader.

#include "AndroidTestSupport.h"

#include "android/AndroidContactsDb.h"
#include "TestContacts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace androidtest {

class SimulatedPhone final
{
public:
    static inline const QString kSerial = QStringLiteral("0123456789ABCDEF");

    // A phone holding `count` generated contacts (0: none), read into its cache.
    explicit SimulatedPhone(int count, int photosEvery = 3);
    SimulatedPhone(const SimulatedPhone &) = delete;
    SimulatedPhone &operator=(const SimulatedPhone &) = delete;

    // Options of the receiving service (the log is always on).
    void setRestoreArgs(const QStringList &args);
    [[nodiscard]] AndroidContactsDb &cache() { return *m_cache; }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const QString &bookPath() const { return m_book; }
    [[nodiscard]] QJsonObject book() const { return loadBook(m_book); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_home.filePath(name); }
    // Every line the receiving service got, in order, over all connections.
    [[nodiscard]] QList<QByteArray> received() const { return receivedLines(m_log); }
    // Where the receiving service logs them (--restore-log), for a WiFi simulator of this phone.
    [[nodiscard]] const QString &receivedLogPath() const { return m_log; }
    // Whether the receiving service was ever asked for.
    [[nodiscard]] bool restoreStarted() const;
    // The cache read again from the phone into a new file (what the window does after a failure).
    [[nodiscard]] std::unique_ptr<AndroidContactsDb> readAgain(const QString &name);

    // Contacts of a generated book of `count` (another seed than the phone's), as a local
    // database holds them after reading that book from a phone.
    [[nodiscard]] QList<Contact> sourceContacts(int count, int photosEvery = 3, QJsonObject *sourceBook = nullptr);

private:
    testing::ScopedDataHome m_home;
    FakeAdb m_adb;
    QString m_book;
    QString m_log;
    int m_port;
    std::unique_ptr<AndroidContactsDb> m_cache;
};

// A book's contacts as comparable text, keyed by the name record's fields: what the phone holds
// without its keys. Label words that a custom label overrides, and a nickname's word (the reader
// keeps none), are left out.
[[nodiscard]] QMap<QString, QStringList> bookContents(const QJsonObject &book);

} // namespace androidtest
