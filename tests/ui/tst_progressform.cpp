/*
 * Tests ProgressForm, the dialog that shows a worker's progress. The tests also cover the free
 * report functions, ReportingThread, and the TaskRunner and runTask helpers that keep the dialog
 * modal while a worker runs. ScriptedWorker lets each test script what a worker reports from its
 * own thread, and its ended flag tells whether the script ran to the end. Reports cross threads as
 * posted calls, so a test either runs the dialog's event loop with exec() or waits with
 * QTRY_COMPARE before checking widgets. ModalBoxWatcher records the boxes that final reports open,
 * and execWithWatchdog keeps a dialog that never closes from hanging the run.
 */
#include "core/localdb/DatabaseCheck.h"
#include "ModalBoxWatcher.h"

#include "ui/common/ProgressForm.h"
#include "ui/common/ProgressReports.h"
#include "ui/common/ReportingThread.h"
#include "ui/common/StyleSheet.h"
#include "ui/common/TaskRunner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

// A worker driven by a script, with a flag that tells whether it has fully ended.
class ScriptedWorker final : public ReportingThread
{
    Q_DISABLE_COPY_MOVE(ScriptedWorker)

public:
    // The form goes to ReportingThread as the target of the reports; one test passes nullptr.
    ScriptedWorker(ProgressForm *form, std::function<void(ScriptedWorker &)> script)
        : ReportingThread(form)
        , m_script(std::move(script))
    {
    }
    // Waiting here keeps the thread from being destroyed while still running the script, whose
    // lambdas often capture the test's locals by reference.
    ~ScriptedWorker() override { wait(); }

    // Atomic because work() sets it on the worker thread while the test reads it on its own
    // thread.
    std::atomic<bool> ended{false};

    using ReportingThread::canceled;
    using ReportingThread::fail;
    using ReportingThread::progress;
    using ReportingThread::succeed;

protected:
    void work() override
    {
        // If the script throws, ended stays false, since the store below is skipped.
        m_script(*this);
        ended.store(true);
    }

private:
    std::function<void(ScriptedWorker &)> m_script;
};

// Polls the canceled flag like a real worker; after a cancel it still needs a while to end.
void pollUntilCanceled(ScriptedWorker &w)
{
    int done = 0;
    while (!w.canceled()) {
        // The bar cycles through 0..99 so progress keeps arriving until the cancel flag is seen;
        // each pass sleeps 10 ms.
        w.progress(QStringLiteral("Working"), done % 100, 100);
        ++done;
        QThread::msleep(10);
    }
    // The extra 200 ms after a cancel mimics a slow shutdown, so a runner that returns without
    // waiting is caught by the ended flag.
    QThread::msleep(200);
}

// Runs the dialog, but closes it as accepted if it is still open after a few seconds, so that
// a dialog that ignores the user fails the test instead of hanging it.
int execWithWatchdog(QDialog &dialog, bool &timedOut)
{
    timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The dialog is the connection context, so the lambda runs on its thread; the timer is local
    // and dies when exec() returns, so it cannot fire later.
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog, &timedOut] {
        timedOut = true;
        // Accepting rather than rejecting makes a timeout distinguishable from a user close, which
        // the tests expect to reject.
        dialog.accept();
    });
    watchdog.start(3000);
    return dialog.exec();
}

// Counts the queued calls that reach an object.
class MetaCallCounter final : public QObject
{
public:
    MetaCallCounter(QObject *target, int *count)
        : m_count(count)
    {
        // The filter sees each event before the target handles it, including the MetaCall events
        // that queued invocations are delivered as.
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++*m_count;
        // Returning false lets the event through, so counting does not change what the dialog
        // receives.
        return false;
    }

private:
    int *m_count;
};

void pressCancelSoon(ProgressForm *form, int ms = 100)
{
    // The form is the timer's context, so the press is dropped if the form is gone; only a press
    // is sent, with no release.
    QTimer::singleShot(ms, form, [form] { QTest::mousePress(form->cancelButton(), Qt::LeftButton); });
}

} // namespace

class TestProgressForm final : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        ProgressForm form(QStringLiteral("Reading phone"), nullptr);
        QCOMPARE(form.objectName(), QStringLiteral("ProgressForm"));
        // Size, flags and style sheet are fixed values; the flag value matches the one message
        // boxes are checked against.
        QCOMPARE(form.size(), QSize(350, 122));
        QCOMPARE(form.windowTitle(), QStringLiteral("Reading phone"));
        QCOMPARE(form.windowFlags(), Qt::WindowFlags(0x803));
        QVERIFY(!form.styleSheet().isEmpty());
        QCOMPARE(form.styleSheet(), loadStyleSheet(applicationStyleSheetPath()));
        QVERIFY(!form.isCanceled());
        QCOMPARE(form.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(form.progressBar()->minimum(), 0);
        QCOMPARE(form.progressBar()->maximum(), 100);
        QCOMPARE(form.progressBar()->value(), 0);
        QVERIFY(form.progressBar()->isTextVisible());
        QVERIFY(form.statusLabel()->text().isEmpty());
        QVERIFY(form.progressLabel()->text().isEmpty());
        QCOMPARE(form.progressLabel()->alignment(), Qt::Alignment(Qt::AlignCenter));
    }

    void slotOrder()
    {
        // Workers invoke these by name; their order and signatures are part of the contract.
        const QMetaObject &mo = ProgressForm::staticMetaObject;
        QStringList names;
        // Starting at methodOffset() keeps only ProgressForm's own methods, so QDialog's slots do
        // not shift the list.
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            if (mo.method(i).methodType() == QMetaMethod::Slot)
                names << QString::fromLatin1(mo.method(i).methodSignature());
        }
        const QStringList expected{QStringLiteral("updateProgress(QString,int,QString)"),
                                   QStringLiteral("errorOccurred(QString)"),
                                   QStringLiteral("succeed(QString)"), QStringLiteral("onFinish(int)")};
        // Order is compared as well as names, so a reordered or renamed slot fails.
        QCOMPARE(names, expected);
    }

    void widgetGeometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("status label") << QStringLiteral("lbStatus") << QByteArray("QLabel") << QRect(20, 20, 311, 16);
        QTest::newRow("progress bar") << QStringLiteral("progressBar") << QByteArray("QProgressBar") << QRect(20, 40, 321, 23);
        QTest::newRow("progress text") << QStringLiteral("lbProgress") << QByteArray("QLabel") << QRect(25, 70, 281, 20);
        QTest::newRow("cancel button") << QStringLiteral("btnCancel") << QByteArray("QPushButton") << QRect(130, 90, 75, 23);
    }

    void widgetGeometry()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, className);
        QFETCH(QRect, geometry);
        ProgressForm form(QString(), nullptr);
        auto *w = form.findChild<QWidget *>(name);
        QVERIFY(w);
        // The class check fails a widget that has the right name but the wrong type.
        QCOMPARE(QByteArray(w->metaObject()->className()), className);
        QCOMPARE(w->geometry(), geometry);
    }

    void updateProgress_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty text at 0") << 0 << QString() << 0 << QStringLiteral("Progress:0%");
        QTest::newRow("empty text at 99") << 99 << QString() << 99 << QStringLiteral("Progress:99%");
        QTest::newRow("empty text at 100") << 100 << QString() << 100 << QStringLiteral("Progress:100%");
        QTest::newRow("count shown as is") << 42 << QStringLiteral("Contacts:3/7") << 42 << QStringLiteral("Contacts:3/7");
        // Out-of-range values are clamped: 250 shows as 100% and -5 as 0%, both on the bar and in
        // the label.
        QTest::newRow("above range kept at 100") << 250 << QString() << 100 << QStringLiteral("Progress:100%");
        QTest::newRow("below range kept at 0") << -5 << QString() << 0 << QStringLiteral("Progress:0%");
    }

    void updateProgress()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(int, barValue);
        QFETCH(QString, shown);
        ProgressForm form(QString(), nullptr);
        form.progressBar()->setValue(50); // a stale value must not survive a report
        form.updateProgress(QStringLiteral("Merging contacts now..."), value, text);
        QCOMPARE(form.statusLabel()->text(), QStringLiteral("Merging contacts now..."));
        QCOMPARE(form.progressBar()->value(), barValue);
        QCOMPARE(form.progressLabel()->text(), shown);
        QVERIFY(!form.isVisible()); // a report never opens the dialog
    }

    void successWithoutTipsClosesWithoutBox()
    {
        ModalBoxWatcher watcher;
        ProgressForm form(QString(), nullptr);
        // A zero timer fires only once exec() runs its event loop, so the report arrives while the
        // dialog is modal; with no text it accepts without any box.
        QTimer::singleShot(0, &form, [&form] { reportSuccess(&form, QString()); });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(!form.isCanceled());
        QVERIFY(watcher.seen().isEmpty());
    }

    void successWithTipsShowsBoxFirst()
    {
        ProgressForm form(QString(), nullptr);
        // The probe result is kept with each box; here it records whether the form was still
        // visible when the box came up.
        ModalBoxWatcher watcher(QMessageBox::Ok, [&form] { return form.isVisible(); });
        QTimer::singleShot(0, &form, [&form] { reportSuccess(&form, QStringLiteral("Successfully imported 3 contacts.")); });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(!form.isCanceled());
        QCOMPARE(watcher.seen().size(), 1);
        const SeenBox box = watcher.seen().constFirst();
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, QStringLiteral("Successfully imported 3 contacts."));
        QVERIFY2(box.probe, "the progress dialog must still be open while the box is up");
    }

    void errorShowsBoxThenRejects()
    {
        ProgressForm form(QString(), nullptr);
        ModalBoxWatcher watcher(QMessageBox::Ok, [&form] { return form.isVisible(); });
        QTimer::singleShot(0, &form, [&form] { reportError(&form, QStringLiteral("disk full")); });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        // An error report rejects the dialog and also marks it canceled.
        QVERIFY(form.isCanceled());
        QCOMPARE(watcher.seen().size(), 1);
        QCOMPARE(watcher.seen().constFirst().icon, QMessageBox::Critical);
        QVERIFY(watcher.seen().constFirst().text.contains(QStringLiteral("disk full")));
        QVERIFY2(watcher.seen().constFirst().probe, "the dialog closes only after the box was dismissed");
    }

    void onlyFirstFinalReportCounts_data()
    {
        QTest::addColumn<bool>("successFirst");
        QTest::newRow("success, then a late error") << true;
        QTest::newRow("error, then a late success") << false;
    }

    void onlyFirstFinalReportCounts()
    {
        QFETCH(bool, successFirst);
        ProgressForm form(QString(), nullptr);
        ModalBoxWatcher watcher;
        // Both final reports run in one callback; the second must neither open a box nor change
        // the result the first one set.
        QTimer::singleShot(0, &form, [&form, successFirst] {
            if (successFirst) {
                reportSuccess(&form, QStringLiteral("done"));
                reportError(&form, QStringLiteral("late error"));
            } else {
                reportError(&form, QStringLiteral("failed"));
                reportSuccess(&form, QStringLiteral("late success"));
            }
        });
        QCOMPARE(form.exec(), int(successFirst ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(form.isCanceled(), !successFirst);
        QCOMPARE(watcher.seen().size(), 1);
        QVERIFY(watcher.seen().constFirst().text.contains(successFirst ? QStringLiteral("done") : QStringLiteral("failed")));
    }

    void userCloses_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button pressed") << false;
        QTest::newRow("escape key") << true;
    }

    void userCloses()
    {
        QFETCH(bool, escape);
        ProgressForm form(QString(), nullptr);
        QSignalSpy finished(&form, &QDialog::finished);
        QTimer::singleShot(0, &form, [&form, escape] {
            if (escape) {
                QTest::keyClick(&form, Qt::Key_Escape);
            } else {
                // Press only: the dialog must close before the button is released.
                QTest::mousePress(form.cancelButton(), Qt::LeftButton);
            }
        });
        bool timedOut = false;
        const int result = execWithWatchdog(form, timedOut);
        QVERIFY2(!timedOut, "the dialog did not close");
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(form.isCanceled());
        // finished must fire exactly once for a single close.
        QCOMPARE(finished.size(), 1);
    }

    void runTaskSucceeds()
    {
        // runTask builds the worker from a factory that receives the dialog, and returns true when
        // the worker succeeds.
        const bool ok = runTask(nullptr, QStringLiteral("Importing"), [](ProgressForm *form) {
            return std::make_unique<ScriptedWorker>(form, [](ScriptedWorker &w) {
                for (int i = 1; i <= 5; ++i)
                    w.progress(QStringLiteral("Importing"), i, 5, QStringLiteral("Contacts:%1/5").arg(i));
                w.succeed();
            });
        });
        QVERIFY(ok);
    }

    void runTaskWaitsForCanceledWorker()
    {
        // The worker is declared after the runner, so it is destroyed first and its waiting
        // destructor runs while the form still exists.
        TaskRunner task(nullptr, QStringLiteral("Backing up"));
        ScriptedWorker worker(task.form(), pollUntilCanceled);
        // The press is scheduled before run(), so it fires inside run()'s modal loop, 100 ms in.
        pressCancelSoon(task.form());
        QVERIFY(!task.run(worker));
        // Because pollUntilCanceled sleeps 200 ms after seeing the cancel, this fails if run()
        // returned right after the dialog closed.
        QVERIFY2(worker.ended.load(), "run() returned before the worker ended");
        QVERIFY(worker.isFinished());
        QVERIFY(task.form()->isCanceled());
    }

    void cancelledWorkersLateSuccessShowsNoBox()
    {
        ModalBoxWatcher watcher;
        TaskRunner task(nullptr, QString());
        ScriptedWorker worker(task.form(), [](ScriptedWorker &w) {
            pollUntilCanceled(w);
            w.succeed(QStringLiteral("Successfully transferred 4 contacts to Android."));
        });
        pressCancelSoon(task.form());
        QVERIFY(!task.run(worker));
        QCoreApplication::sendPostedEvents(); // would deliver the late report if anything still could
        // A success reported after the cancel must not open a box.
        QVERIFY(watcher.seen().isEmpty());
    }

    void workerExceptionBecomesErrorBox()
    {
        ModalBoxWatcher watcher;
        const bool ok = runTask(nullptr, QString(), [](ProgressForm *form) {
            return std::make_unique<ScriptedWorker>(form, [](ScriptedWorker &) {
                // The bytes are the UTF-8 form of the accented letter checked below, so what()
                // must be decoded as UTF-8.
                throw std::runtime_error("database is locked \xc3\xa9");
            });
        });
        QVERIFY(!ok);
        QCOMPARE(watcher.seen().size(), 1);
        QVERIFY(watcher.seen().constFirst().text.contains(QString::fromUtf16(u"database is locked \u00e9")));
    }

    // A database the worker cannot open is the user's to mend: its own words, no support address.
    void unopenableDatabaseInTheWorkerIsShownInWords()
    {
        ModalBoxWatcher watcher;
        const bool ok = runTask(nullptr, QString(), [](ProgressForm *form) {
            return std::make_unique<ScriptedWorker>(form, [](ScriptedWorker &) {
                throw DatabaseOpenError(QStringLiteral("/home/ann/Family.db"), 5, DatabaseOpenError::Problem::InUse,
                                        QStringLiteral("database is locked"));
            });
        });
        QVERIFY(!ok);
        QCOMPARE(watcher.seen().size(), 1);
        const SeenBox &box = watcher.seen().constFirst();
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The expected text names only the file, not its full path, and drops the support line
        // that other errors get.
        QVERIFY2(box.text.startsWith(QString::fromUtf16(u"Cannot open \u201cFamily.db\u201d: it is in use by another program.")),
                 qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("Please contact")), qPrintable(box.text));
    }

    void workerEndingSilentlyClosesDialog()
    {
        ModalBoxWatcher watcher;
        TaskRunner task(nullptr, QString());
        ScriptedWorker worker(task.form(), [](ScriptedWorker &w) {
            // The script reports once and returns without succeed() or fail(); run() must still
            // end, report failure and mark the dialog canceled, with no box.
            w.progress(QStringLiteral("Starting"), 0, 0);
        });
        QVERIFY(!task.run(worker));
        QVERIFY(task.form()->isCanceled());
        QVERIFY(watcher.seen().isEmpty());
    }

    void reportsFromWorkerThreadAreQueued()
    {
        ProgressForm form(QString(), nullptr);
        // QThread::create runs the lambda on a new thread, so reportProgress is called off the GUI
        // thread.
        std::unique_ptr<QThread> thread(QThread::create([&form] {
            reportProgress(&form, QStringLiteral("Loading contacts from Android now..."), 42, QString());
        }));
        thread->start();
        QVERIFY(thread->wait(5000));
        // The call returned in the worker; the dialog changes only when the GUI thread gets to it.
        QVERIFY(form.statusLabel()->text().isEmpty());
        QCOMPARE(form.progressBar()->value(), 0);
        // QTRY_COMPARE spins the event loop until the posted report is delivered.
        QTRY_COMPARE(form.statusLabel()->text(), QStringLiteral("Loading contacts from Android now..."));
        QCOMPARE(form.progressBar()->value(), 42);
        QCOMPARE(form.progressLabel()->text(), QStringLiteral("Progress:42%"));
    }

    void reportsToNullFormAreIgnored()
    {
        reportProgress(nullptr, QStringLiteral("x"), 1, QString());
        reportError(nullptr, QStringLiteral("x"));
        reportSuccess(nullptr, QStringLiteral("x"));
        // A worker without a form must still run its script to the end and report without
        // crashing.
        ScriptedWorker worker(nullptr, [](ScriptedWorker &w) { w.succeed(); });
        worker.start();
        QVERIFY(worker.wait(5000));
        QVERIFY(worker.ended.load());
    }

    // A worker reporting every one of 100k contacts does not flood the GUI thread's queue, and
    // the dialog still ends on the last report.
    void progressIsThrottledButTheLastOneArrives()
    {
        ProgressForm form(QString(), nullptr);
        int calls = 0;
        MetaCallCounter counter(&form, &calls);
        // With 100000 reports the queued calls must stay below total / 20, that is 5000, yet the
        // last report must still be shown in full.
        const int total = 100000;
        ScriptedWorker worker(&form, [total](ScriptedWorker &w) {
            for (int i = 1; i <= total; ++i)
                w.progress(QStringLiteral("Copying"), i, total, QStringLiteral("Contacts:%1/%2").arg(i).arg(total));
            w.succeed();
        });
        bool timedOut = false;
        worker.start();
        execWithWatchdog(form, timedOut);
        // The worker is joined before checking, with a generous limit for 100000 reports.
        QVERIFY(worker.wait(60000));
        QVERIFY(!timedOut);
        QCOMPARE(form.progressLabel()->text(), QStringLiteral("Contacts:100000/100000"));
        QCOMPARE(form.progressBar()->value(), 100);
        QVERIFY2(calls < total / 20, qPrintable(QString::number(calls)));
    }

    // The first report of a new phase is shown at once, even when the worker then blocks.
    void newPhaseIsNotHeldBack()
    {
        ProgressForm form(QString(), nullptr);
        std::atomic<bool> release{false};
        ScriptedWorker worker(&form, [&release](ScriptedWorker &w) {
            for (int i = 0; i < 1000; ++i)
                w.progress(QStringLiteral("Merging"), i, 1000);
            // A new status with unknown total follows 1000 quick reports. The worker then blocks
            // for up to 10 s (2000 sleeps of 5 ms), longer than QTRY_COMPARE's default 5 s wait,
            // so a report held back until the next one would fail the test.
            w.progress(QStringLiteral("Starting Sync Service now..."), 0, 0);
            for (int waited = 0; !release.load() && waited < 10000; waited += 5)
                QThread::msleep(5);
        });
        worker.start();
        QTRY_COMPARE(form.statusLabel()->text(), QStringLiteral("Starting Sync Service now..."));
        // Releasing lets the worker return, so the destructor's wait() does not block for the full
        // 10 s.
        release.store(true);
        QVERIFY(worker.wait(15000));
    }

    void percentFromCounts_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // 2/3 gives 66, so the percent is truncated, not rounded to 67.
        QTest::newRow("truncated") << qint64(2) << qint64(3) << 66;
        QTest::newRow("complete") << qint64(7) << qint64(7) << 100;
        // A total of 0 means unknown and gives 0 rather than a division.
        QTest::newRow("unknown total") << qint64(5) << qint64(0) << 0;
        // Both counts exceed the int range; the result must still be 50.
        QTest::newRow("huge counts do not overflow") << qint64(3'000'000'000) << qint64(6'000'000'000) << 50;
    }

    void percentFromCounts()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        ProgressForm form(QString(), nullptr);
        ScriptedWorker worker(&form, [done, total](ScriptedWorker &w) { w.progress(QStringLiteral("s"), done, total); });
        worker.start();
        QVERIFY(worker.wait(5000));
        // Waiting for the status text shows the posted report has been applied before the bar is
        // read.
        QTRY_COMPARE(form.statusLabel()->text(), QStringLiteral("s"));
        QCOMPARE(form.progressBar()->value(), percent);
        QCOMPARE(form.progressLabel()->text(), QStringLiteral("Progress:%1%").arg(percent));
    }
};

QTEST_MAIN(TestProgressForm)
#include "tst_progressform.moc"
