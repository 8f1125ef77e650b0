#pragma once

#include "core/localdb/LocalDb.h"
#include "core/model/Contact.h"
#include "TestContacts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace clitest {

// What one run of the real contact-porter-cli binary produced.
struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;

    [[nodiscard]] QString outText() const { return QString::fromUtf8(out); }
    [[nodiscard]] QString errText() const { return QString::fromUtf8(err); }
    // stdout lines without the final empty one.
    [[nodiscard]] QStringList outLines() const;
    // stdout parsed as a JSON object; an empty object when it is not valid JSON.
    [[nodiscard]] QJsonObject json() const;
    [[nodiscard]] bool outIsValidJson() const;
    // For failure messages: exit code and both streams.
    [[nodiscard]] QByteArray describe() const;
};

// A private data home shared by this process (for LocalDb and localDbFolder()) and every
// child it starts, so the tests never see the user's real databases.
class CliSandbox
{
public:
    CliSandbox();
    CliSandbox(const CliSandbox &) = delete;
    CliSandbox &operator=(const CliSandbox &) = delete;

    [[nodiscard]] QString homePath() const { return m_home.path(); }
    // The local database folder the binary resolves names in.
    [[nodiscard]] QString dbFolder() const;
    [[nodiscard]] QString dbPath(const QString &name) const;

    // Runs the binary with the sandbox as data home and a non-UTF-8 locale, so that the
    // output encoding cannot come from the environment by luck.
    [[nodiscard]] CliRun run(const QStringList &arguments) const;
    // The same, started and left running, for tests that signal or kill it.
    [[nodiscard]] std::unique_ptr<QProcess> start(const QStringList &arguments) const;

    // A new database from the template; throws on failure.
    void createDb(const QString &path) const;

private:
    testing::ScopedDataHome m_home;
};

// Every file under a folder, hidden ones too, relative to it and sorted: a stray file anywhere
// is noticed.
[[nodiscard]] QStringList filesUnder(const QString &folder);

// SQLite's own verdict on a database file ("ok" when it is whole), read without writing.
[[nodiscard]] QString integrityCheck(const QString &path);

// Builds a fixture contact; entities come from testing::entity().
Contact makeContact(const QString &fullName, std::initializer_list<std::pair<pim::EntityType, Entity>> entities);
// Stores the contacts with the program's own merged save, in one transaction.
void storeContacts(LocalDb &db, const QList<Contact> &contacts);
// A picture stand-in: bytes that are never valid text.
QByteArray photoBytes(int size, char seed);

// The address book most tests browse: three contacts in Chinese, Latin with diacritics and
// Cyrillic; two groups; labelled phones (Home stored before Mobile); a photo; an address.
namespace sample {
inline const QString wang = QString::fromUtf8("王小明");
inline const QString zoe = QString::fromUtf8("Zoë Ångström");
inline const QString ivan = QString::fromUtf8("Ivan Петров");
inline const QString wangMobile = QStringLiteral("13800138000");
inline const QString wangHome = QStringLiteral("010-1234");
inline const QString note = QStringLiteral("first line\nsecond line");
QByteArray photo();
QList<Contact> contacts();
// Creates the database and fills it; groups "Friends" (Wang) and "Work" (Ivan), in that order.
void build(const QString &path);
} // namespace sample

} // namespace clitest
