/*
 * Checks loadStyleSheet in a fixed order. An unreadable path gives an empty string, and then a
 * file's text is read up to its first NUL byte. From then on every call returns that same text,
 * whatever the path and whichever thread makes the call.
 */
#include "ui/common/StyleSheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

// The cache is process-wide, so the order of these functions is the scenario.
class TestStyleSheet final : public QObject
{
    Q_OBJECT

private slots:
    void unreadableFileGivesEmptySheetAndIsRetried()
    {
        // The empty result does not stop the next function from reading a real file.
        QCOMPARE(loadStyleSheet(QStringLiteral("/nonexistent/style.css")), QString());
    }

    void stopsAtNulByte()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("style.css")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes("#lbTitle { font-family: \"\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91\"; }");
        // Only the bytes before this NUL count; the expected string is their UTF-8 decoding.
        bytes.append('\0');
        bytes.append("garbage");
        file.write(bytes);
        file.close();
        QCOMPARE(loadStyleSheet(file.fileName()), QString::fromUtf16(u"#lbTitle { font-family: \"\u5fae\u8f6f\u96c5\u9ed1\"; }"));
    }

    void laterCallsReuseTheFirstSheet()
    {
        const QString expected = QString::fromUtf16(u"#lbTitle { font-family: \"\u5fae\u8f6f\u96c5\u9ed1\"; }");
        QCOMPARE(loadStyleSheet(QStringLiteral(":/res/style.css")), expected);
        // A path that cannot be read still gives the sheet already held.
        QCOMPARE(loadStyleSheet(QStringLiteral("/bogus/path.css")), expected);
    }

    void sameTextFromManyThreads()
    {
        const QString expected = loadStyleSheet(QString());
        std::vector<std::unique_ptr<QThread>> threads;
        std::vector<QString> results(8);
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back(QThread::create([&results, i] { results[i] = loadStyleSheet(QString()); }));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            QVERIFY(t->wait(5000));
        for (const QString &r : results)
            QCOMPARE(r, expected);
    }
};

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
