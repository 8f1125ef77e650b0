// contact-porter-cli android-write, the real binary against the adb stand-in and the simulator:
// a dry run sends nothing, a transfer puts every contact on the phone once, a reading of the
// phone shows them, and a second transfer of the same database sends nothing new.

#include "WriteTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

using namespace androidtest;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run cli(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment()); // data home, PATH, adb state
    process.start(QStringLiteral(QCP_BINARY_DIR "/cli/contact-porter-cli"), arguments);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCliAndroidWrite final : public QObject
{
    Q_OBJECT

private slots:
    void transfersADatabaseOnceAndShowsItOnRead()
    {
        SimulatedPhone phone(0);
        const QString db = phone.filePath(QStringLiteral("book.db"));
        {
            LocalDb book(db);
            book.create();
            LocalDb::Transaction transaction(book);
            for (const Contact &contact : phone.sourceContacts(30))
                (void)book.saveContacts(contact);
            transaction.commit();
        }
        const QString serial = SimulatedPhone::kSerial;
        const QString port = QString::number(phone.port());

        const Run dry = cli({QStringLiteral("android-write"), db, serial, QStringLiteral("--port"), port,
                             QStringLiteral("--dry-run"), QStringLiteral("--json")});
        QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
        const QJsonObject plan = QJsonDocument::fromJson(dry.out.toUtf8()).object();
        QCOMPARE(plan.value(QStringLiteral("newContacts")).toInt(), 30);
        QCOMPARE(plan.value(QStringLiteral("transferred")).toInt(), 30);
        QCOMPARE(plan.value(QStringLiteral("entities")).toObject().value(QStringLiteral("name")).toInt(), 30);
        QVERIFY(!phone.restoreStarted());

        const Run write = cli({QStringLiteral("android-write"), db, serial, QStringLiteral("--port"), port});
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        QCOMPARE(write.out, QStringLiteral("30 transferred, 0 merged\n"));
        const qsizetype linesAfterFirst = phone.received().size();
        QVERIFY(linesAfterFirst > 0);

        const Run read = cli({QStringLiteral("android-read"), serial, QStringLiteral("--port"), port});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        LocalDb cache(phone.filePath(QStringLiteral("QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/")
                                     + serial));
        QCOMPARE(contactCount(cache), 30);
        const QString difference = compareCacheWithBook(cache, phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        const Run again = cli({QStringLiteral("android-write"), db, serial, QStringLiteral("--port"), port});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out, QStringLiteral("0 transferred, 30 merged\n"));
        const QList<QByteArray> lines = phone.received();
        QVERIFY2(lines.size() == linesAfterFirst, lines.value(linesAfterFirst + 1).left(120).constData());
    }

    void phoneCacheIsNoSource()
    {
        SimulatedPhone phone(1);
        const QString cache = phone.filePath(QStringLiteral("QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/")
                                             + SimulatedPhone::kSerial);
        QVERIFY(cli({QStringLiteral("android-read"), SimulatedPhone::kSerial, QStringLiteral("--port"),
                     QString::number(phone.port())})
                    .exitCode
                == 0);
        const Run run = cli({QStringLiteral("android-write"), cache, SimulatedPhone::kSerial, QStringLiteral("--port"),
                             QString::number(phone.port())});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("DB is the phone's own cache")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliAndroidWrite)
#include "tst_cli_androidwrite.moc"
