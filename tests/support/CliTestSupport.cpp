#include "CliTestSupport.h"

#include "core/folders/DataFolders.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

namespace clitest {

QStringList CliRun::outLines() const
{
    QStringList lines = outText().split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QJsonObject CliRun::json() const
{
    return QJsonDocument::fromJson(out).object();
}

bool CliRun::outIsValidJson() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    return error.error == QJsonParseError::NoError && !document.isNull();
}

QByteArray CliRun::describe() const
{
    return "exit " + QByteArray::number(exitCode) + (crashed ? " (crashed)" : "") + "\n--- stdout:\n" + out
           + "\n--- stderr:\n" + err;
}

CliSandbox::CliSandbox()
{
    // The data root is cached per process; forget the one of an earlier sandbox.
    resetDataRootCache();
}

QString CliSandbox::dbFolder() const
{
    return localDbFolder().absolutePath();
}

QString CliSandbox::dbPath(const QString &name) const
{
    return localDbFolder().filePath(name + QStringLiteral(".db"));
}

CliRun CliSandbox::run(const QStringList &arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_home.path());
    process.start(QStringLiteral(QCP_CLI_BINARY), arguments);
    CliRun result;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        result.crashed = true;
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void CliSandbox::createDb(const QString &path) const
{
    LocalDb(path).create();
}

Contact makeContact(const QString &fullName, std::initializer_list<std::pair<int, Entity>> entities)
{
    Contact contact(0, QString(), fullName);
    for (const auto &[type, entity] : entities)
        contact.addEntity(type, entity);
    return contact;
}

void storeContacts(LocalDb &db, const QList<Contact> &contacts)
{
    {
        LocalDb::Transaction transaction(db);
        for (const Contact &contact : contacts)
            db.saveContacts(contact);
        transaction.commit();
    }
    db.close();
}

QByteArray photoBytes(int size, char seed)
{
    QByteArray bytes(size, '\0');
    bytes[0] = '\xff';
    for (int i = 1; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

namespace sample {

QByteArray photo()
{
    return photoBytes(200, 'q');
}

QList<Contact> contacts()
{
    using testing::entity;
    return {
        makeContact(wang, {{pim::ENTITY_NAME, entity({{1, wang}, {2, QString::fromUtf8("小明")}, {3, QString::fromUtf8("王")}})},
                           {pim::ENTITY_PHOTO, entity({{15, photo()}})},
                           {pim::ENTITY_PHONE, entity({{1, wangHome}, {2, QStringLiteral("1")}})},
                           {pim::ENTITY_PHONE, entity({{1, wangMobile}, {2, QStringLiteral("2")}})},
                           {pim::ENTITY_EMAIL, entity({{1, QStringLiteral("wang@example.cn")}, {2, QStringLiteral("2")}})},
                           {pim::ENTITY_GROUP, entity({{2, QStringLiteral("Friends")}})},
                           {pim::ENTITY_NOTE, entity({{1, note}})},
                           {pim::ENTITY_POSTAL, entity({{2, QStringLiteral("1")},
                                                        {4, QStringLiteral("1 Main St")},
                                                        {7, QStringLiteral("Springfield")},
                                                        {8, QStringLiteral("IL")},
                                                        {9, QStringLiteral("62701")},
                                                        {10, QStringLiteral("USA")}})}}),
        makeContact(zoe, {{pim::ENTITY_PHONE, entity({{1, QStringLiteral("555")}, {2, QStringLiteral("0")}, {3, QStringLiteral("Boat")}})},
                          {pim::ENTITY_EVENT, entity({{1, QStringLiteral("1980-05-17")}, {2, QStringLiteral("3")}})}}),
        makeContact(ivan, {{pim::ENTITY_NICKNAME, entity({{1, QString::fromUtf8("Ваня")}})},
                           {pim::ENTITY_GROUP, entity({{2, QStringLiteral("Work")}})}}),
    };
}

void build(const QString &path)
{
    LocalDb db(path);
    db.create();
    storeContacts(db, contacts());
}

} // namespace sample

} // namespace clitest
