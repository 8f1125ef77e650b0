/*
 * Runs the contact-porter-cli iphone-read command as a child process in a sandbox home, against a
 * simulated iPhone, and checks its exit codes, stderr text, JSON output and the databases it
 * writes. One sandbox and one simulator serve the whole run. Each test that attaches a phone uses
 * a udid no other test uses and detaches it at the end, so the tests after it see no phone or only
 * their own. Databases the command writes are opened again through LocalDb to count their
 * contacts.
 */
#include "core/localdb/LocalDb.h"
#include "CliTestSupport.h"
#include "IphoneSimulator.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <memory>

using testing::IphoneSimulator;

// contact-porter-cli iphone-read, the real binary against the simulated iPhone.
class TestIphoneReadCli final : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase. Its run() starts the CLI with the given arguments, and its
    // homePath() is where the command puts its cache and where the tests place their target
    // databases.
    std::unique_ptr<clitest::CliSandbox> m_sandbox;
    std::unique_ptr<IphoneSimulator> m_sim;

    // Counts contacts by listing every summary the database returns for the arguments 0 and an
    // empty string. The addressbook.json fixture gives 4.
    static qsizetype contactsIn(const QString &path)
    {
        LocalDb db(path);
        return db.listContactSummaries(0, QString()).size();
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<clitest::CliSandbox>();
        m_sim = std::make_unique<IphoneSimulator>(); // children inherit its socket address
    }

    void cleanupTestCase()
    {
        m_sim.reset();
        m_sandbox.reset();
    }

    void noPhoneAttached()
    {
        m_sim->requireOwnSocket();
        // With nothing attached the command exits with 1 and names the problem on stderr.
        const clitest::CliRun run = m_sandbox->run({QStringLiteral("iphone-read")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(QStringLiteral("no iPhone is attached")), run.describe());
    }

    void theOneAttachedPhoneIntoItsCache()
    {
        m_sim->requireOwnSocket();
        const QString udid = QStringLiteral("CLI-PHONE-1");
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Zoë")},
                       {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        // No udid is given here, so the command works on the single attached phone. --json makes
        // stdout one JSON object, which run.json() reads back.
        const clitest::CliRun run = m_sandbox->run({QStringLiteral("iphone-read"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, run.describe());
        const QJsonObject json = run.json();
        QCOMPARE(json.value(u"udid").toString(), udid);
        QCOMPARE(json.value(u"deviceName").toString(), QStringLiteral("Zoë"));
        QCOMPARE(json.value(u"contacts").toInt(), 4);
        // The cache is a fixed folder under the sandbox home, ending in ios_cache/<udid>. The path
        // in the JSON must match it character for character.
        const QString cache = m_sandbox->homePath()
            + QStringLiteral("/QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/ios_cache/") + udid;
        QCOMPARE(json.value(u"path").toString(), cache);
        QCOMPARE(contactsIn(cache), 4);
        // stderr stays free for the one error line scripts read.
        QVERIFY2(!run.errText().contains(QStringLiteral("IOS Sync")), run.describe());
        // Detached so that later tests again start with no phone attached.
        m_sim->detach(udid);
    }

    void intoANewFileNeverOverAnOldOne()
    {
        m_sim->requireOwnSocket();
        const QString udid = QStringLiteral("CLI-PHONE-2");
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        const QString target = m_sandbox->homePath() + QStringLiteral("/phone.db");
        // With a udid and --db, the read goes into that file instead of the cache.
        const clitest::CliRun first = m_sandbox->run({QStringLiteral("iphone-read"), udid, QStringLiteral("--db"), target});
        QVERIFY2(first.exitCode == 0, first.describe());
        QCOMPARE(contactsIn(target), 4);
        // The same command again must be refused with exit 1. The count still being 4 shows the
        // first file was neither rewritten nor added to.
        const clitest::CliRun second = m_sandbox->run({QStringLiteral("iphone-read"), udid, QStringLiteral("--db"), target});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.errText().contains(QStringLiteral("already exists")), second.describe());
        QCOMPARE(contactsIn(target), 4);
        m_sim->detach(udid);
    }

    void failedReadLeavesNoFile()
    {
        m_sim->requireOwnSocket();
        const QString udid = QStringLiteral("CLI-REFUSER");
        // misbehave=refuse makes the simulated phone refuse to sync. Its reason, Locked, is
        // carried into the error line checked below.
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")},
                       {QStringLiteral("misbehave"), QStringLiteral("refuse")}, {QStringLiteral("reason"), QStringLiteral("Locked")}});
        const QString target = m_sandbox->homePath() + QStringLiteral("/refused.db");
        const clitest::CliRun run = m_sandbox->run({QStringLiteral("iphone-read"), udid, QStringLiteral("--db"), target});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(QStringLiteral("Device refused synchronization. Reason: Locked.")), run.describe());
        // Neither the target nor any file whose name contains "refused", hidden files included,
        // may be left in the home folder.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(m_sandbox->homePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("refused")),
                 QStringList());
        m_sim->detach(udid);
    }

    // The reader's per-contact lines are debug lines of "qcp.ios": silent unless asked for, so
    // a read leaves no one's name on stderr; asking for them shows they are really there.
    void contactNamesStayOutOfTheLog_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<bool>("namesShown");
        QTest::addColumn<QString>("udid");
        // Each row has its own udid and so its own target file, because a second read into an
        // existing file is refused.
        QTest::newRow("default rules") << QByteArray() << false << QStringLiteral("CLI-LOG-1");
        QTest::newRow("every warning on") << QByteArrayLiteral("*.warning=true") << false << QStringLiteral("CLI-LOG-2");
        QTest::newRow("iPhone debug lines asked for") << QByteArrayLiteral("qcp.ios.debug=true") << true
                                                      << QStringLiteral("CLI-LOG-3");
    }

    void contactNamesStayOutOfTheLog()
    {
        QFETCH(QByteArray, rules);
        QFETCH(bool, namesShown);
        QFETCH(QString, udid);
        m_sim->requireOwnSocket();
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        // The child inherits this process's environment, so QT_LOGGING_RULES is changed only
        // around run(). Afterwards it is restored both when it had a value and when it was unset.
        const QByteArray previous = qgetenv("QT_LOGGING_RULES");
        const bool hadRules = qEnvironmentVariableIsSet("QT_LOGGING_RULES");
        if (rules.isEmpty())
            qunsetenv("QT_LOGGING_RULES");
        else
            qputenv("QT_LOGGING_RULES", rules);
        const QString target = m_sandbox->homePath() + u'/' + udid + QStringLiteral(".db");
        const clitest::CliRun run = m_sandbox->run({QStringLiteral("iphone-read"), udid, QStringLiteral("--db"), target});
        if (hadRules)
            qputenv("QT_LOGGING_RULES", previous);
        else
            qunsetenv("QT_LOGGING_RULES");
        // Detached before the checks, because a failing QVERIFY returns at once and would
        // otherwise leave the phone attached for the next row.
        m_sim->detach(udid);
        QVERIFY2(run.exitCode == 0, run.describe());

        QCOMPARE(contactsIn(target), 4);
        // Names of the fixture's people, in Latin with diacritics and in Chinese.
        for (const char *name : {"Łukasiewicz", "小明"}) {
            const QString text = QString::fromUtf8(name);
            // In the "every warning on" row the names must still be absent. They appear only in
            // the row that turns on qcp.ios.debug.
            QVERIFY2(run.errText().contains(text) == namesShown, qPrintable(text + QStringLiteral(" | ") + run.errText()));
        }
        // No line, asked for or not, carries a phone number.
        QVERIFY2(!run.errText().contains(QStringLiteral("1234 5678")), run.describe());
    }

    void unsafeIdentifierIsRefused()
    {
        m_sim->requireOwnSocket();
        // A path-like identifier is rejected with exit code 2, not the 1 the other failures give.
        const clitest::CliRun run = m_sandbox->run({QStringLiteral("iphone-read"), QStringLiteral("../../x")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errText().contains(QStringLiteral("not an iPhone identifier")), run.describe());
    }
};

QTEST_GUILESS_MAIN(TestIphoneReadCli)
#include "tst_iphonereadcli.moc"
