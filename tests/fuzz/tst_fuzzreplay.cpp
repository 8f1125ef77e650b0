#include "fuzz/FuzzHarness.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

// Replays tests/data/fuzz/<target>/ through the same harness the fuzzers run: an input passes
// when the parser neither crashes, nor trips a sanitizer, nor throws what it does not document.
class TestFuzzReplay final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fuzzharness::initialize(); }

    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const char *target : {"vcard", "csv", "android", "ios", "backup"}) {
            const QString folder = QStringLiteral(QCP_FUZZ_CORPUS "/") + QLatin1String(target);
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            int count = 0;
            while (files.hasNext()) {
                const QString path = files.next();
                QTest::addRow("%s/%s", target, qPrintable(files.fileName())) << QString::fromLatin1(target) << path;
                ++count;
            }
            // A target without inputs would pass while testing nothing.
            if (count == 0)
                qFatal("no inputs in %s", qPrintable(folder));
        }
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const fuzzharness::Entry entry = fuzzharness::entryOf(target.toLatin1().constData());
        QVERIFY(entry);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QByteArray bytes = file.readAll();
        entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
