// Installing the companion when this build carries its package (here a stand-in file built
// into the test as the package resource).

#include "AndroidTestSupport.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "core/folders/DataFolders.h"
#include "TestContacts.h"

#include <QElapsedTimer>
#include <QFile>

using namespace androidtest;

namespace {

const QString kSerial = QStringLiteral("0123456789ABCDEF");

// Counts the recorded adb calls whose arguments include "install".
int installCalls(const FakeAdb &adb)
{
    int n = 0;
    for (const QStringList &call : adb.calls())
        n += call.contains(QStringLiteral("install")) ? 1 : 0;
    return n;
}

} // namespace

class TestAdbConnectorInstall final : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetDataRootCache(); }

    // A missing companion is installed once, after a pause, from the package unpacked into the
    // data folder, and the reader then fetches the phone's contacts.
    void installsMissingCompanionThenReads()
    {
        QVERIFY(AdbConnector::companionPackageBundled());
        testing::ScopedDataHome home;
        FakeAdb adb;
        // The last argument false leaves the companion off the phone, so the reader has to install
        // it.
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")), false);
        // A stale package from an earlier run is replaced, not reused.
        const QString unpacked = dataRoot().filePath(QStringLiteral("com.quillmarten.contactssync"));
        {
            QFile stale(unpacked);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        // The 300 ms pause is what the clock check below expects to have been waited.
        const ConnectorPauses pauses{std::chrono::milliseconds(300), std::chrono::milliseconds(0)};
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), std::make_shared<AdbConnector>(kSerial, pauses));
        cache.create();
        QElapsedTimer clock;
        clock.start();
        AndroidContactReader reader(cache, freePort(), {});
        QCOMPARE(reader.run(), AndroidContactReader::Outcome::Done);
        QVERIFY2(clock.elapsed() >= 300, "no pause after installing");
        QCOMPARE(installCalls(adb), 1);
        QVERIFY(adb.companionInstalled(kSerial));
        QFile package(unpacked);
        QVERIFY(package.open(QIODevice::ReadOnly));
        QVERIFY(package.readAll().startsWith("PK\003\004 stand-in companion"));
        // The unpacked package must be readable and writable by its owner only, with no access for
        // others.
        QCOMPARE(package.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The fixture's contact reached the cache, so reading went on after the install.
        QCOMPARE(contactCount(cache), 1);
    }

    void presentCompanionIsNotInstalledAgain()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        // This time the phone already has the companion.
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")), true);
        // A 5000 ms pause would follow an install; finishing under 4000 ms shows none was taken.
        const ConnectorPauses pauses{std::chrono::milliseconds(5000), std::chrono::milliseconds(0)};
        AdbConnector connector(kSerial, pauses);
        QElapsedTimer clock;
        clock.start();
        connector.installCompanion();
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(installCalls(adb), 0);
    }
};

QTEST_GUILESS_MAIN(TestAdbConnectorInstall)
#include "tst_adbconnectorinstall.moc"
