/*
 * Builds a simulated phone for the writing tests inside a private data home. A generated or empty
 * address book is registered with the fake adb under one serial, the receiving service's restore
 * mode is set to log into a file, and a cache is filled by running the real contact reader against
 * that phone. Every reading goes through readPhone, which turns any outcome other than Done into
 * an exception, so a constructor or helper that returns holds a fully read cache. sourceContacts
 * reads a second, briefly registered phone the same way, and bookContents turns a book's JSON into
 * sorted, comparable text per contact.
 */
#include "WriteTestSupport.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactReader.h"

#include <QJsonArray>
#include <QProcess>

#include <stdexcept>

namespace androidtest {

namespace {

// Both pauses of the connector are zero milliseconds, and every connector built in this file uses
// them.
constexpr ConnectorPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};

// Throws std::runtime_error unless the reader's run ends in Done, so no caller goes on with a
// half-read cache.
void readPhone(AndroidContactsDb &cache, int port)
{
    AndroidContactReader reader(cache, port, {});
    if (reader.run() != AndroidContactReader::Outcome::Done)
        throw std::runtime_error("reading the phone did not finish");
}

} // namespace

// m_home is declared before m_book and m_log, so it already exists when they take their paths from
// it. The phone must be registered and its restore mode set before the reader runs.
SimulatedPhone::SimulatedPhone(int count, int photosEvery)
    : m_book(m_home.filePath(QStringLiteral("phone.json")))
    , m_log(m_home.filePath(QStringLiteral("received.log")))
    , m_port(freePort())
{
    if (count == 0)
        writeEmptyBook(m_book);
    else
        generateBook(m_book, count, photosEvery);
    m_adb.addPhone(kSerial, m_book);
    // Sets the restore mode with the log option and no extras, so the log is on even if a test
    // never calls setRestoreArgs.
    setRestoreArgs({});
    m_cache = std::make_unique<AndroidContactsDb>(m_home.filePath(QStringLiteral("cache.db")),
                                                  std::make_shared<AdbConnector>(kSerial, kNoPauses));
    m_cache->create();
    readPhone(*m_cache, m_port);
}

void SimulatedPhone::setRestoreArgs(const QStringList &args)
{
    // The log option always comes first, ahead of the caller's arguments, so no test can leave it
    // out.
    m_adb.setModeArgs(kSerial, QStringLiteral("restore"), QStringList{QStringLiteral("--restore-log"), m_log} + args);
}

bool SimulatedPhone::restoreStarted() const
{
    for (const QStringList &call : m_adb.calls()) {
        // A call counts when its arguments, joined with spaces, contain the restore address.
        if (call.join(u' ').contains(QStringLiteral("sync://restore:")))
            return true;
    }
    return false;
}

std::unique_ptr<AndroidContactsDb> SimulatedPhone::readAgain(const QString &name)
{
    // Uses a separate file named by the caller, but the same serial and port as the main cache, so
    // it reads the phone's current book.
    auto cache = std::make_unique<AndroidContactsDb>(m_home.filePath(name), std::make_shared<AdbConnector>(kSerial, kNoPauses));
    cache->create();
    readPhone(*cache, m_port);
    return cache;
}

QList<Contact> SimulatedPhone::sourceContacts(int count, int photosEvery, QJsonObject *sourceBook)
{
    const QString book = m_home.filePath(QStringLiteral("source.json"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"),
                  {peersDir() + QStringLiteral("/android_sim.py"), QStringLiteral("generate"), QStringLiteral("--count"),
                   QString::number(count), QStringLiteral("--photos-every"), QString::number(photosEvery),
                   QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--out"), book});
    // Stops the whole test run if the generator does not finish within 60 seconds or exits with a
    // non-zero code.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("cannot generate an address book");
    if (sourceBook)
        *sourceBook = loadBook(book);
    // The source phone gets its own serial and is removed from the fake adb again once it has been
    // read.
    const QString serial = QStringLiteral("SOURCE0001");
    m_adb.addPhone(serial, book);
    AndroidContactsDb source(m_home.filePath(QStringLiteral("source.db")),
                             std::make_shared<AdbConnector>(serial, kNoPauses));
    source.create();
    readPhone(source, freePort());
    m_adb.removePhone(serial);
    return source.searchContacts(0, QString());
}

QMap<QString, QStringList> bookContents(const QJsonObject &book)
{
    QMap<QString, QStringList> contents;
    for (const QJsonValue &contactValue : book.value(QStringLiteral("contacts")).toArray()) {
        QString name;
        QStringList entities;
        for (const QJsonValue &entityValue : contactValue.toObject().value(QStringLiteral("entities")).toArray()) {
            const QJsonObject entity = entityValue.toObject();
            const int type = entity.value(QStringLiteral("type")).toInt();
            QStringList fields;
            for (const QJsonValue &field : entity.value(QStringLiteral("fields")).toArray())
                fields.append(field.toString());
            // A custom label wins over the word, whatever word travels beside it.
            const bool labelled = type == 3 || type == 4 || type == 6 || type == 8 || type == 10 || type == 11
                                  || type == 12 || type == 13;
            // Example: a type 3 entity with fields 1, Boat, x keeps Boat and empties the 1. Its
            // text is 3| followed by an empty field, Boat and x, joined by 0x1F.
            if (labelled && fields.size() > 1 && !fields.at(1).isEmpty())
                fields[0].clear();
            // Type 8 gets the same rule a second time, for fields 2 and 3.
            if (type == 8 && fields.size() > 3 && !fields.at(3).isEmpty())
                fields[2].clear();
            // A nickname's word is not kept by the reader.
            if (type == 5 && !fields.isEmpty())
                fields[0].clear();
            const QString text = QString::number(type) + u'|' + fields.join(u'\x1f');
            // The key is the text of the first type-1 entity. A contact without one is keyed by an
            // empty string, and contacts that share a key overwrite each other in the map.
            if (type == 1 && name.isEmpty())
                name = text;
            entities.append(text);
        }
        // Sorting makes the list independent of the order of entities in the book.
        entities.sort();
        contents.insert(name, entities);
    }
    return contents;
}

} // namespace androidtest
