/*
 * Drives IOSCacheReader against an IphoneSimulator device that serves a JSON fixture, then checks
 * what ended up in the LocalDb cache, field by field. Each test attaches a device under its own
 * identifier and reads it through the read() helper or through refresh(). It inspects the cache
 * through contacts() and bySrcId(), then detaches the device so later tests start clean.
 * initTestCase creates one simulator and one data home, and every test shares them. Besides the
 * full read, the tests cover device misbehaviour, an unreachable device, a cache that cannot be
 * created, cancellation, and which identifiers may name a cache file.
 */
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/EntityType.h"
#include "ios/IOSCachePath.h"
#include "ios/IOSCacheReader.h"
#include "TestContacts.h"
#include "IphoneSimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using testing::IphoneSimulator;
using testing::s;

namespace {

// Base identifier for the field-by-field rows; each row appends its own digits, so the rows never
// share a cache file.
const QString kUdid = QStringLiteral("00008110-000A1B2C3D4E5F60");

// Every stored row of a contact's entity type, as "data1|data2|data3|..." over the given columns.
QStringList rows(const Contact &contact, pim::EntityType type, const QList<int> &columns)
{
    QStringList out;
    for (const Entity &e : contact.entities(type)) {
        QStringList cells;
        // A column the entity does not hold prints as "<unset>", so a missing column stays
        // distinct from one stored empty; no expected string in these tests contains "<unset>", so
        // every compared column must be stored.
        for (int column : columns)
            cells << (e.contains(column) ? e.text(column) : QStringLiteral("<unset>"));
        out << cells.join(u'|');
    }
    // Sorting makes the result independent of the order the entities were stored in, so the
    // expected lists are written in plain text order.
    out.sort();
    return out;
}

// Column lists for rows(); their order fixes the order of cells in every expected string below, so
// reordering a list means rewriting those strings.
const QList<int> kNameColumns{pim::name::Display, pim::name::First,  pim::name::Last,          pim::name::Middle,
                              pim::name::Prefix,  pim::name::Suffix, pim::name::PhoneticFirst, pim::name::PhoneticLast};
const QList<int> kLabelledColumns{pim::labelled::Value, pim::labelled::Label, pim::labelled::CustomLabel};
const QList<int> kOrganizationColumns{pim::organization::Company, pim::organization::Label,
                                      pim::organization::Title, pim::organization::Department};
const QList<int> kPostalColumns{pim::postal::Formatted, pim::postal::Label,   pim::postal::CustomLabel,
                                pim::postal::Street,    pim::postal::City,    pim::postal::Region,
                                pim::postal::Postcode,  pim::postal::Country, pim::postal::CountryCode};

} // namespace

class TestIosRead final : public QObject
{
    Q_OBJECT

private:
    // Temporary data home for the whole run; cleanupTestCase releases it only after the simulator.
    std::unique_ptr<testing::ScopedDataHome> m_home;
    // One simulator shared by every test; each test attaches and detaches its own devices on it.
    std::unique_ptr<IphoneSimulator> m_sim;

    // Reads the attached phone into its cache; returns the error text, empty on success.
    QString read(const QString &udid, std::unique_ptr<LocalDb> &db, IOSCacheReader **out = nullptr,
                 unsigned timeoutMs = 3000)
    {
        m_sim->requireOwnSocket();
        // The db is handed back before the read starts, so the caller can still inspect the cache
        // when run() throws, as the failure tests do.
        db = std::make_unique<LocalDb>(iosCacheDbPath(udid), std::make_shared<IOSContactCombineRule>());
        // Static so the reader outlives this call and the pointer passed out through out stays
        // valid; assigning a new reader destroys the previous one, so a pointer from an earlier
        // read() dangles after the next call.
        static std::unique_ptr<IOSCacheReader> reader;
        reader = std::make_unique<IOSCacheReader>(udid, db.get());
        // timeoutMs bounds each wait for a reply; the misbehaviour tests pass 1500, which is why
        // their expected messages say 1.5 seconds.
        reader->setReplyTimeoutMs(timeoutMs);
        if (out)
            *out = reader.get();
        // Failures arrive as exceptions, and their text is returned so tests can compare against
        // it; an empty string means the read completed.
        try {
            reader->run();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // Loads every contact that listContactSummaries(0, QString()) lists, with one loadContact()
    // per summary.
    static QList<Contact> contacts(LocalDb &db)
    {
        QList<Contact> all;
        for (const ContactSummary &summary : db.listContactSummaries(0, QString()))
            all << db.loadContact(summary.id());
        return all;
    }

    // Linear search that reloads all contacts on each call; it returns a default-constructed
    // Contact when no srcId matches.
    static Contact bySrcId(LocalDb &db, const QString &srcId)
    {
        for (const Contact &c : contacts(db))
            if (c.srcId() == srcId)
                return c;
        return {};
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "XST-2"); // UTC+2, no daylight saving: birthdays read at 14:00
        // The data home is created before the simulator, and cleanupTestCase resets them in the
        // reverse order.
        m_home = std::make_unique<testing::ScopedDataHome>();
        m_sim = std::make_unique<IphoneSimulator>();
    }

    void cleanupTestCase()
    {
        m_sim.reset();
        m_home.reset();
    }

    // The same fixture, read under two DeviceLink versions and three batch sizes, must give
    // identical results.
    void everyKindFieldByField_data()
    {
        QTest::addColumn<int>("deviceLink");
        QTest::addColumn<int>("batchSize");
        QTest::newRow("DeviceLink 400, one record per batch") << 400 << 1;
        QTest::newRow("DeviceLink 400, one batch") << 400 << 100;
        QTest::newRow("DeviceLink 300, batches of 3") << 300 << 3;
    }

    void everyKindFieldByField()
    {
        QFETCH(int, deviceLink);
        QFETCH(int, batchSize);
        // For example, the third row gives kUdid followed by "3003", so every row reads into a
        // fresh cache.
        const QString udid = kUdid + QString::number(deviceLink) + QString::number(batchSize);
        // The device name mixes non-ASCII characters, so deviceName() shows it arrives intact.
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), s("Zoë’s iPhone")}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")},
                       {QStringLiteral("dl_version"), deviceLink}, {QStringLiteral("batch_size"), batchSize}});
        std::unique_ptr<LocalDb> db;
        IOSCacheReader *reader = nullptr;
        QCOMPARE(read(udid, db, &reader), QString());
        QCOMPARE(reader->deviceName(), s("Zoë’s iPhone"));
        // deviceLinkVersion() must echo the version the simulator was told to speak.
        QCOMPARE(reader->deviceLinkVersion(), quint64(deviceLink));
        // Four contacts, both by the reader's count and in the cache; the orphan e-mail checked
        // further down adds none.
        QCOMPARE(reader->contactCount(), 4);
        QCOMPARE(contacts(*db).size(), 4);

        const Contact zoe = bySrcId(*db, QStringLiteral("P1"));
        QCOMPARE(zoe.fullName(), s("Dr. Zoë M Łukasiewicz-李 Jr."));
        // One name row with eight cells in kNameColumns order: display, first, last, middle,
        // prefix, suffix, then the two phonetic parts.
        QCOMPARE(rows(zoe, pim::ENTITY_NAME, kNameColumns),
                 QStringList{s("Dr. Zoë M Łukasiewicz-李 Jr.|Zoë|Łukasiewicz-李|M|Dr.|Jr.|ゾエ|ルカ")});
        QCOMPARE(rows(zoe, pim::ENTITY_NICKNAME, {pim::nickname::Name, pim::nickname::Label}), QStringList{s("Зоя|1")});
        QCOMPARE(rows(zoe, pim::ENTITY_ORGANIZATION, kOrganizationColumns), QStringList{s("Ålesund AS|1|CTO|R&D")});
        // The rows sort as text, so the 1990 event comes first whatever order the fixture gives.
        QCOMPARE(rows(zoe, pim::ENTITY_EVENT, kLabelledColumns),
                 QStringList({QStringLiteral("1990-05-12T14:00:00|3|"), QStringLiteral("2010-06-01T12:00:00|1|")}));
        QCOMPARE(rows(zoe, pim::ENTITY_NOTE, {pim::note::Text}), QStringList{s("Line one\nLine two — ✓")});
        QCOMPARE(zoe.entities(pim::ENTITY_PHOTO).size(), 1);
        // The fixture's picture is the first of the simulators' portraits, byte for byte.
        QFile portrait(QStringLiteral(QCP_IOS_DATA_DIR "/../portraits/portrait-01.jpg"));
        QVERIFY(portrait.open(QIODevice::ReadOnly));
        const QByteArray photo = portrait.readAll();
        // Guards the expected value itself, since a missing or truncated portrait would make the
        // comparison meaningless: the file must open, begin with the JPEG start bytes and exceed
        // 500 bytes.
        QVERIFY(photo.startsWith("\xff\xd8") && photo.size() > 500);
        QCOMPARE(zoe.entities(pim::ENTITY_PHOTO).first().bytes(pim::photo::Bytes), photo);
        // The same bytes must also come back through loadPhotoBytes(), not only through the loaded
        // entity.
        QCOMPARE(db->loadPhotoBytes(zoe.id()), photo);
        // The phone that sorts (and arrives) before its person is kept, as is the unlisted "iPhone" label.
        QCOMPARE(rows(zoe, pim::ENTITY_PHONE, kLabelledColumns),
                 QStringList({QStringLiteral("+49 30 1234||"), QStringLiteral("+81 90 1234 5678|2|")}));
        QCOMPARE(rows(zoe, pim::ENTITY_EMAIL, kLabelledColumns), QStringList{s("zoe@例え.jp|2|Privé")});
        QCOMPARE(rows(zoe, pim::ENTITY_POSTAL, kPostalColumns),
                 QStringList{s("Straße 1\nKöln, NRW 50667\nDeutschland|1||Straße 1|Köln|NRW|50667|Deutschland|de")});
        QCOMPARE(rows(zoe, pim::ENTITY_IM, {pim::im::Handle, pim::im::Label, pim::im::CustomLabel, pim::im::Protocol}), QStringList{s("zoe_jabber|2||8")});
        QCOMPARE(rows(zoe, pim::ENTITY_WEBSITE, {pim::website::Url, pim::website::Label}), QStringList{s("https://zoë.example|1")});
        QCOMPARE(rows(zoe, pim::ENTITY_RELATION, {pim::relation::Name, pim::relation::Label}), QStringList{s("Ана|13")});
        // The phone entity keeps a non-empty source identifier from the phone.
        QCOMPARE(zoe.entities(pim::ENTITY_PHONE).first().srcId().isEmpty(), false);

        const Contact finance = bySrcId(*db, QStringLiteral("P2"));
        // P2 carries no person name, so fullName() is empty, while its organization row holds only
        // a label and a department.
        QCOMPARE(finance.fullName(), QString());
        QCOMPARE(rows(finance, pim::ENTITY_ORGANIZATION, kOrganizationColumns), QStringList{QStringLiteral("|1||Finance")});
        QCOMPARE(rows(finance, pim::ENTITY_PHONE, {pim::phone::Number, pim::phone::Label}), QStringList{QStringLiteral("+1 555 0100|12")});

        const Contact nameless = bySrcId(*db, QStringLiteral("P3"));
        // Eight columns joined give seven bars; every cell is present but empty, since an absent
        // cell would print "<unset>".
        QCOMPARE(rows(nameless, pim::ENTITY_NAME, kNameColumns), QStringList{QStringLiteral("|||||||")});
        // P2 and P3 hold the same number, and each contact keeps its own copy.
        QCOMPARE(rows(nameless, pim::ENTITY_PHONE, {pim::phone::Number, pim::phone::Label}), QStringList{QStringLiteral("+1 555 0100|12")});
        QVERIFY(nameless.entities(pim::ENTITY_ORGANIZATION).isEmpty());

        // The person that the phone numbered after its phone item, in a later batch.
        const Contact late = bySrcId(*db, QStringLiteral("ZZZ-late"));
        QCOMPARE(late.fullName(), s("小明 王"));
        QCOMPARE(rows(late, pim::ENTITY_PHONE, {pim::phone::Number, pim::phone::Label}), QStringList{QStringLiteral("+33 1 23 45 67 89|1")});

        // The orphan e-mail is nowhere.
        for (const Contact &c : contacts(*db))
            for (const Entity &e : c.entities(pim::ENTITY_EMAIL))
                QVERIFY(e.text(pim::email::Address) != QStringLiteral("ghost@example.com"));

        // The phone is told the session is over.
        QVERIFY(!m_sim->linesStartingWith(QStringLiteral("mobilesync ") + udid + QStringLiteral(" SDMessageFinishSessionOnDevice")).isEmpty());
        // Detached so the next data row can attach its own device.
        m_sim->detach(udid);
    }

    // Each row names a simulator misbehaviour and the message run() must throw; exact rows are
    // compared whole, the others only by prefix because their tail varies.
    void misbehaviourEndsInMessageAndEmptyCache_data()
    {
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("exact");

        QTest::newRow("refuse with a reason") << QStringLiteral("refuse")
                                              << QStringLiteral("Device refused synchronization. Reason: Sync in progress.")
                                              << true;
        QTest::newRow("answer the announcement oddly") << QStringLiteral("refuse-oddly")
                                                       << QStringLiteral("Device refused synchronization.") << true;
        QTest::newRow("passcode locked")
            << QStringLiteral("password-protected")
            << QStringLiteral("Protocol error:failed to create lockdownd client, error:-17.\n"
                              "Unlock the iPhone with its passcode, then connect it again.")
            << true;
        QTest::newRow("waiting for Trust")
            << QStringLiteral("trust-pending")
            << QStringLiteral("Protocol error:failed to create lockdownd client, error:-19.\n"
                              "Tap \u201cTrust\u201d on the iPhone (enter its passcode if asked), then connect it again.")
            << true;
        QTest::newRow("Trust refused")
            << QStringLiteral("trust-denied")
            << QStringLiteral("Protocol error:failed to create lockdownd client, error:-18.\n"
                              "The iPhone does not trust this computer. Connect it again and tap \u201cTrust\u201d on the iPhone.")
            << true;
        QTest::newRow("unexpected message mid-pull") << QStringLiteral("unexpected-message")
                                                     << QStringLiteral("Unhandle message:SDMessageRemapRecordIdentifiers.")
                                                     << true;
        // Only the prefix is fixed here; the text goes on after "error:".
        QTest::newRow("connection dropped mid-pull")
            << QStringLiteral("drop-mid-pull")
            << QStringLiteral("failed to get response after sent SDMessageGetAllRecordsFromDevice, error:") << false;
        QTest::newRow("silent during the pull")
            << QStringLiteral("silent") << QStringLiteral("The device did not answer within 1.5 seconds (while sending records).")
            << false;
        QTest::newRow("silent before the version exchange")
            << QStringLiteral("silent-at-start")
            << QStringLiteral("Protocol error:The device did not answer within 1.5 seconds (connecting).") << false;
    }

    void misbehaviourEndsInMessageAndEmptyCache()
    {
        QFETCH(QString, misbehave);
        QFETCH(QString, expected);
        QFETCH(bool, exact);
        // For example "BAD-refuse", so each row reads into a cache of its own.
        const QString udid = QStringLiteral("BAD-") + misbehave;
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Bad")}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")},
                       {QStringLiteral("batch_size"), 2}, {QStringLiteral("misbehave"), misbehave}, {QStringLiteral("reason"), QStringLiteral("Sync in progress")}});
        std::unique_ptr<LocalDb> db;
        QElapsedTimer clock;
        clock.start();
        // 1500 ms is the timeout that the silent rows' messages quote as 1.5 seconds.
        const QString error = read(udid, db, nullptr, 1500);
        QVERIFY2(clock.elapsed() < 10000, "every wait for the device is bounded");
        if (exact)
            QCOMPARE(error, expected);
        else
            QVERIFY2(error.startsWith(expected), qPrintable(error));
        // A failed read still leaves a cache file behind, and that file holds no contacts, even in
        // rows where some batches arrived before the failure.
        QVERIFY(QFileInfo::exists(db->path()));
        QCOMPARE(db->listContactSummaries(0, QString()).size(), 0);
        m_sim->detach(udid);
    }

    void unknownDeviceFailsToConnect()
    {
        std::unique_ptr<LocalDb> db;
        // No device with this identifier is attached, so connecting fails; read() has already
        // created the LocalDb, so db can still be queried.
        QCOMPARE(read(QStringLiteral("NOT-ATTACHED"), db), QStringLiteral("Protocol error:failed to connect to device, error:-3."));
        QCOMPARE(db->listContactSummaries(0, QString()).size(), 0);
    }

    // An ordinary file named "blocker" sits where the cache's parent folder would be, so
    // "blocker/cache" cannot be created.
    void cacheThatCannotBeCreated()
    {
        m_sim->requireOwnSocket();
        const QString udid = QStringLiteral("NO-CACHE");
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        // A file where the cache's folder should be.
        QFile blocker(m_home->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalDb db(m_home->filePath(QStringLiteral("blocker/cache")), std::make_shared<IOSContactCombineRule>());
        // The reader is built directly rather than through read(), because read() opens the cache
        // at the identifier's own path.
        IOSCacheReader reader(udid, &db);
        QString error;
        try {
            reader.run();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // The prefix is 22 characters long, so size() > 22 requires some reason text after the
        // colon.
        QVERIFY2(error.startsWith(QStringLiteral("Create db file failed:")) && error.size() > 22, qPrintable(error));
        // Nothing was asked of the phone.
        QVERIFY(m_sim->linesStartingWith(QStringLiteral("mobilesync ") + udid).isEmpty());
        m_sim->detach(udid);
    }

    // The simulator sends a batch that is not a dictionary among batches of four; the read must
    // still succeed and count all four contacts.
    void nonDictionaryBatchIsSkipped()
    {
        const QString udid = QStringLiteral("ODD-BATCH");
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}, {QStringLiteral("batch_size"), 4},
                       {QStringLiteral("misbehave"), QStringLiteral("non-dict-batch")}});
        std::unique_ptr<LocalDb> db;
        IOSCacheReader *reader = nullptr;
        QCOMPARE(read(udid, db, &reader), QString());
        QCOMPARE(reader->contactCount(), 4);
        // The device had no "DeviceName": the phone is still read, under an empty name.
        QCOMPARE(reader->deviceName(), QString());
        m_sim->detach(udid);
    }

    // An empty fixture reads without error: zero contacts, yet the device name is still reported.
    void emptyBook()
    {
        const QString udid = QStringLiteral("ICLOUD-ONLY");
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Cloudy")}, {QStringLiteral("fixture"), QStringLiteral("empty.json")}});
        std::unique_ptr<LocalDb> db;
        IOSCacheReader *reader = nullptr;
        QCOMPARE(read(udid, db, &reader), QString());
        QCOMPARE(reader->contactCount(), 0);
        QCOMPARE(reader->deviceName(), QStringLiteral("Cloudy"));
        m_sim->detach(udid);
    }

    // A read that fails or is canceled keeps the last good cache; only a whole read replaces it.
    void refreshKeepsTheLastGoodCache_data()
    {
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<int>("cancelAfterBatches");
        QTest::addColumn<bool>("replaced");
        // cancelAfterBatches 0 means never cancel; replaced says whether the 50 generated contacts
        // should end up in the cache in place of the first read's 4.
        QTest::newRow("read through") << QString() << 0 << true;
        QTest::newRow("dropped mid-pull") << QStringLiteral("drop-mid-pull") << 0 << false;
        QTest::newRow("canceled after two batches") << QString() << 2 << false;
    }

    void refreshKeepsTheLastGoodCache()
    {
        QFETCH(QString, misbehave);
        QFETCH(int, cancelAfterBatches);
        QFETCH(bool, replaced);
        m_sim->requireOwnSocket();
        // QTest::currentDataTag()[0] is a char, which QString::number prints as its code: "read
        // through" gives REFRESH-114, "dropped mid-pull" gives REFRESH-100 and "canceled after two
        // batches" gives REFRESH-99.
        const QString udid = QStringLiteral("REFRESH-") + QString::number(QTest::currentDataTag()[0]);
        const QString path = iosCacheDbPath(udid);
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        {
            // The first, complete read lives in its own scope, so its reader is gone before the
            // device detaches; it leaves a baseline of four contacts.
            IOSCacheReader first(udid);
            QCOMPARE(first.refresh(path), IOSCacheReader::Outcome::Done);
        }
        m_sim->detach(udid);
        QCOMPARE(LocalDb(path).listContactSummaries(0, QString()).size(), 4);

        // The second session serves 50 generated contacts in batches of 10, with this row's
        // misbehaviour.
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("generate"), 50},
                       {QStringLiteral("batch_size"), 10}, {QStringLiteral("misbehave"), misbehave}});
        // Detaches on every exit, including a failed QCOMPARE that returns early.
        const auto detach = qScopeGuard([&] { m_sim->detach(udid); });
        IOSCacheReader reader(udid);
        reader.setReplyTimeoutMs(3000);
        int asked = 0;
        // Each call counts; with cancelAfterBatches 2 the second call returns true, which the
        // simulator logs as a cancel after 20 records, two batches of 10. With 0 it returns false
        // without counting.
        reader.setCanceled([&] { return cancelAfterBatches > 0 && ++asked >= cancelAfterBatches; });
        QString error;
        IOSCacheReader::Outcome outcome = IOSCacheReader::Outcome::Done;
        try {
            outcome = reader.refresh(path);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // Without misbehaviour, refresh() returns normally, with Done when the read went through
        // and Canceled otherwise; a dropped connection makes it throw instead.
        if (misbehave.isEmpty()) {
            QCOMPARE(error, QString());
            QCOMPARE(outcome, replaced ? IOSCacheReader::Outcome::Done : IOSCacheReader::Outcome::Canceled);
        } else {
            QVERIFY(!error.isEmpty());
        }
        // 50 contacts only if the new read replaced the cache; otherwise the baseline of 4
        // survives.
        QCOMPARE(LocalDb(path).listContactSummaries(0, QString()).size(), replaced ? 50 : 4);
        // No "*.reading*" file may remain beside the cache after success, failure or cancel.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.reading*")}, QDir::Files),
                 QStringList());
        if (cancelAfterBatches > 0) {
            // QTRY because the simulator's log line may arrive after refresh() returns.
            QTRY_COMPARE(m_sim->linesStartingWith(QStringLiteral("mobilesync %1 SDMessageCancelSession").arg(udid)),
                         QStringList{QStringLiteral("mobilesync %1 SDMessageCancelSession after 20 records").arg(udid)});
        }
    }

    // Identifiers with a slash or a parent reference, an empty one and a 65-character one must be
    // rejected; the two real-world shapes must pass.
    void cachePathRejectsUnsafeIdentifiers_data()
    {
        QTest::addColumn<QString>("udid");
        QTest::addColumn<bool>("valid");
        QTest::newRow("modern") << QStringLiteral("00008110-000A1B2C3D4E5F60") << true;
        QTest::newRow("classic 40 hex") << QStringLiteral("0123456789abcdef0123456789abcdef01234567") << true;
        QTest::newRow("parent folder") << QStringLiteral("../../data/mine.db") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("too long") << QString(65, u'a') << false;
    }

    void cachePathRejectsUnsafeIdentifiers()
    {
        QFETCH(QString, udid);
        QFETCH(bool, valid);
        // isValidUdid() and iosCacheDbPath() must agree: the path is empty exactly when the
        // identifier is rejected.
        QCOMPARE(isValidUdid(udid), valid);
        const QString path = iosCacheDbPath(udid);
        QCOMPARE(path.isEmpty(), !valid);
        if (valid)
            QCOMPARE(path, m_home->path() + QStringLiteral("/QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/ios_cache/") + udid);
    }
};

// No widgets are needed, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(TestIosRead)
#include "tst_iosread.moc"
