// Writes that meet a full disk: the command says "disk full" in a person's words, exits 1, and
// what was stored before is all still there, intact. The full disk is a real one: a tiny tmpfs.
#include "CliTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


using namespace clitest;

class TestCliDiskFull final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_cards; // a vCard file far larger than the tiny disk
    QString m_big;   // a database of those cards, on the ordinary disk

    [[nodiscard]] QString tiny(const QString &name) const { return m_mountPoint.filePath(name); }

    [[nodiscard]] int contactCount(const QString &path) const
    {
        const CliRun run = m_sandbox->run({QStringLiteral("list"), path});
        return run.exitCode == 0 ? int(run.outLines().size()) : -1;
    }

    // Empties the tiny disk, then fills it up to `leaveBytes` free.
    void refill(qint64 leaveBytes)
    {
        QDir(m_mountPoint.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_mountPoint.path()));
        QFile filler(tiny(QStringLiteral(".filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        const qint64 total = qint64(kTinyBytes) - leaveBytes;
        for (qint64 written = 0; written + block.size() <= total;) {
            const qint64 n = filler.write(block);
            if (n <= 0)
                break;
            written += n;
        }
        filler.close();
    }

    static constexpr int kTinyBytes = 512 * 1024;

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        QVERIFY(m_mountPoint.isValid());
        // Mounting needs root (as in the build container); elsewhere there is no real full disk
        // to write to, and a simulated one would test the simulation.
        const int rc = QProcess::execute(QStringLiteral("mount"),
                                         {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1").arg(kTinyBytes), QStringLiteral("tmpfs"),
                                          m_mountPoint.path()});
        if (rc != 0)
            QSKIP("mounting a tiny tmpfs needs root");
        m_mounted = true;

        m_cards = m_sandbox->homePath() + QStringLiteral("/people.vcf");
        QFile file(m_cards);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3000; ++i) {
            file.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%1;Given;;;\r\nTEL;TYPE=CELL:+49 30 %2\r\n"
                                      "NOTE:%3\r\nEND:VCARD\r\n")
                           .arg(i)
                           .arg(1000000 + i)
                           .arg(QString(300, u'n'))
                           .toUtf8());
        }
        file.close();
        m_big = m_sandbox->dbPath(QStringLiteral("big"));
        sample::build(m_big);
        const CliRun run = m_sandbox->run({QStringLiteral("import"), m_cards, m_big});
        QVERIFY2(run.exitCode == 0, run.describe());
    }

    void cleanupTestCase()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint.path()});
    }

    void databaseWriteOnAFullDisk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("import") << QStringLiteral("import")
                                << QStringLiteral("import failed, nothing was imported: disk full — free some space and try again");
        QTest::newRow("copy") << QStringLiteral("copy")
                              << QStringLiteral("copy failed, nothing was copied: disk full — free some space and try again");
    }

    // The database on the full disk keeps its contacts, opens, and is whole.
    void databaseWriteOnAFullDisk()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        refill(256 * 1024);
        const QString target = tiny(QStringLiteral("book.db"));
        sample::build(target);
        QCOMPARE(contactCount(target), 3);
        const CliRun run = m_sandbox->run(command == u"import" ? QStringList{command, m_cards, target}
                                                                : QStringList{command, m_big, target});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errText(), QStringLiteral("contact-porter-cli: ") + message + u'\n');
        QCOMPARE(contactCount(target), 3);
        QCOMPARE(integrityCheck(target), QStringLiteral("ok"));
        QCOMPARE(filesUnder(m_mountPoint.path()), (QStringList{QStringLiteral(".filler"), QStringLiteral("book.db")}));
    }

    void exportToAFullDisk_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("written"); // the path the message names, under the disk
        for (const char *format : {"vcf", "csv", "txt", "html", "pdf", "doc"}) {
            const QString name = QStringLiteral("out.") + QLatin1String(format);
            const bool folder = QByteArrayView(format) == "html" || QByteArrayView(format) == "doc";
            QTest::newRow(format) << QString::fromLatin1(format) << (folder ? name + u'/' + name : name);
        }
    }

    // A full disk is named as such, and the export leaves nothing behind: no file, no folder,
    // no pictures.
    void exportToAFullDisk()
    {
        QFETCH(QString, format);
        QFETCH(QString, written);
        refill(0);
        const CliRun run = m_sandbox->run({QStringLiteral("export"), m_big, tiny(QStringLiteral("out.") + format)});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errText(), QStringLiteral("contact-porter-cli: export failed: Cannot write %1: disk full — free some "
                                               "space and try again\n")
                                    .arg(tiny(written)));
        QCOMPARE(filesUnder(m_mountPoint.path()), QStringList{QStringLiteral(".filler")});
        QCOMPARE(QDir(m_mountPoint.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCliDiskFull)
#include "tst_cli_diskfull.moc"
