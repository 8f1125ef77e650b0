/*
 * Tests a wrapper that passes record batches to an inner IOSSyncHandler on a separate thread.
 * RecordingHandler is the inner handler: it logs the "n" of each batch and throws at a chosen
 * number, and batch() builds the one-key dictionaries it reads. The tests check four things:
 * batches reach the inner handler in the order they were given, even after the caller drops its
 * copy or frees the message they came from; a failure in the inner handler comes back out of
 * handleRecords or finish; and destroying the wrapper without finish neither hangs nor stores
 * batches out of order.
 */
#include "ios/BackgroundSyncHandler.h"

#include <QTest>

#include <atomic>
#include <stdexcept>

namespace {

// Records the "n" of every batch; fails on the batch numbered `failAt`.
class RecordingHandler final : public IOSSyncHandler
{
public:
    // The default of -1 never equals a batch number, since batches start at 1, so nothing fails.
    explicit RecordingHandler(int failAt = -1)
        : m_failAt(failAt)
    {
    }
    void handleRecords(PlistValue records) override
    {
        // Throws before recording, so the failing batch never appears in m_seen.
        const int n = int(records.item(QStringLiteral("n")).toUInt());
        if (n == m_failAt)
            throw std::runtime_error("disk full");
        m_seen << n;
    }
    // Read directly by the tests once the wrapper has finished or been destroyed.
    QList<int> m_seen;

private:
    int m_failAt;
};

PlistValue batch(int n)
{
    // A dictionary whose only key "n" holds the batch number as an unsigned value.
    PlistValue dict = PlistValue::newDict(true);
    dict.setItem(QStringLiteral("n"), PlistValue::fromUInt(quint64(n), true));
    return dict;
}

} // namespace

class TestBackgroundSyncHandler final : public QObject
{
    Q_OBJECT

private slots:
    void storesEveryBatchInOrder()
    {
        RecordingHandler inner;
        {
            // The second argument differs between tests (2, 8, 1 and 100).
            BackgroundSyncHandler background(inner, 2);
            for (int n = 1; n <= 50; ++n) {
                PlistValue b = batch(n);
                background.handleRecords(b);
                // Drops the caller's copy at once, so the wrapper has to hold on to the batch
                // itself.
                b = PlistValue(); // the session frees its message at once
            }
            // Called before the wrapper is destroyed, and only then is m_seen compared.
            background.finish();
        }
        QList<int> expected;
        for (int n = 1; n <= 50; ++n)
            expected << n;
        QCOMPARE(inner.m_seen, expected);
    }

    void batchesOutliveTheMessageTheyCameIn_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("view keeping its message") << 0;
        QTest::newRow("bare view into the message") << 1;
    }

    void batchesOutliveTheMessageTheyCameIn()
    {
        // The session hands over a part of its message and frees the message at once; the
        // thread still reads every batch (under the address sanitiser a freed one would abort).
        QFETCH(int, form);
        RecordingHandler inner;
        {
            BackgroundSyncHandler background(inner, 8);
            for (int n = 1; n <= 20; ++n) {
                PlistValue message = PlistValue::newArray(true);
                message.append(PlistValue::fromString(QStringLiteral("SDMessageProcessChanges"), true));
                message.append(batch(n));
                // Form 0 passes a view that keeps its message alive, while form 1 passes a bare
                // view into the message. Both must arrive intact.
                const PlistValue part = form == 0 ? message.arrayItem(1).keepingTreeOf(message) : message.arrayItem(1);
                // Confirms that each form really is the kind of view the row is meant to test.
                QCOMPARE(part.keepsNodeAlive(), form == 0);
                background.handleRecords(part);
            }
            background.finish();
        }
        QList<int> expected;
        for (int n = 1; n <= 20; ++n)
            expected << n;
        QCOMPARE(inner.m_seen, expected);
    }

    void failureOfTheInnerHandlerReachesThePull_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("batches");
        QTest::newRow("first batch") << 1 << 20;
        QTest::newRow("last batch, seen by finish") << 20 << 20;
    }

    void failureOfTheInnerHandlerReachesThePull()
    {
        QFETCH(int, failAt);
        QFETCH(int, batches);
        RecordingHandler inner(failAt);
        // Each row fails a single batch: the first, or the twentieth, which the row name expects
        // finish to report.
        BackgroundSyncHandler background(inner, 1);
        QString message;
        try {
            for (int n = 1; n <= batches; ++n)
                background.handleRecords(batch(n));
            background.finish();
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        // The exception from the inner handler comes out with its own message, whether it surfaces
        // from a handleRecords call or from finish.
        QCOMPARE(message, QStringLiteral("disk full"));
        QVERIFY(!inner.m_seen.contains(failAt));
        // Only batches before the failing one can have been recorded; for example, failAt 1 leaves
        // m_seen empty.
        QVERIFY(inner.m_seen.size() < failAt);
    }

    void abandonedPullStopsWithoutStoringTheRest()
    {
        RecordingHandler inner;
        {
            BackgroundSyncHandler background(inner, 100);
            for (int n = 1; n <= 100; ++n)
                background.handleRecords(batch(n));
        } // no finish(): the session failed; the destructor must neither hang nor crash
        // Any number of batches may have been stored, but always in order starting from 1.
        QVERIFY(inner.m_seen.size() <= 100);
        for (int i = 0; i < inner.m_seen.size(); ++i)
            QCOMPARE(inner.m_seen.at(i), i + 1);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundSyncHandler)
#include "tst_backgroundsynchandler.moc"
