// The record text of one entity on the wire, both ways.

#include "android/AndroidRecordFormat.h"
#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"
#include "TestContacts.h"

#include <QTest>

#include <limits>

using namespace androidrecord;
using testing::entity;
using testing::s;

namespace {

QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

Entity withIds(Entity e, qint64 id, const QString &srcId = {})
{
    e.setId(id);
    e.setSrcId(srcId);
    return e;
}

} // namespace

class TestAndroidRecordFormat final : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Entity>("input");
        QTest::addColumn<QString>("record");
        const QString number = s("+49 30 1234");
        QTest::newRow("new phone number") << 3 << withIds(entity({{1, number}, {2, 2}}), 57)
                                          << QStringLiteral("3/12/12/-57,mobile,,") + b64(number);
        QTest::newRow("stored identifier wins") << 3 << withIds(entity({{1, number}, {2, 2}}), 57, s("3/800/800/9"))
                                                << QStringLiteral("3/800/800/9,mobile,,") + b64(number);
        QTest::newRow("custom label") << 3 << withIds(entity({{1, number}, {2, 0}, {3, s("Satellit ☎")}}), 5)
                                      << QStringLiteral("3/12/12/-5,other,") + b64(s("Satellit ☎")) + u',' + b64(number);
        QTest::newRow("phone code without a word") << 3 << withIds(entity({{1, s("1")}, {2, 7}}), 5)
                                                   << QStringLiteral("3/12/12/-5,,,") + b64(s("1"));
        QTest::newRow("event date") << 6 << withIds(entity({{1, s("2013-05-01")}, {2, 3}}), 1)
                                    << QStringLiteral("6/12/12/-1,birthday,,2013-05-01");
        QTest::newRow("event date-time") << 6 << withIds(entity({{1, s("2013-05-01T00:00:00")}, {2, 1}}), 1)
                                         << QStringLiteral("6/12/12/-1,anniversary,,2013-05-01");
        QTest::newRow("event text that is no date") << 6 << withIds(entity({{1, s("next spring")}, {2, 3}}), 1)
                                                    << QStringLiteral("6/12/12/-1,birthday,,");
        QTest::newRow("relation parnet") << 11 << withIds(entity({{1, s("Ana")}, {2, 9}}), 2)
                                         << QStringLiteral("11/12/12/-2,parnet,,") + b64(s("Ana"));
        QTest::newRow("name") << 1
                              << withIds(entity({{2, s("Zoë")}, {3, s("李")}, {4, s("M")}, {5, s("Dr.")}, {6, s("Jr.")}}), 3)
                              << QStringLiteral("1/12/12/-3,%1,%2,%3,%4,%5")
                                     .arg(b64(s("Dr.")), b64(s("Zoë")), b64(s("M")), b64(s("李")), b64(s("Jr.")));
        QTest::newRow("photo bytes") << 2 << withIds(entity({{15, QByteArray("\xff\xd8\x00z", 4)}}), 4)
                                     << QStringLiteral("2/12/12/-4,") + QString::fromLatin1(QByteArray("\xff\xd8\x00z", 4).toBase64());
        QTest::newRow("group") << 7 << withIds(entity({{1, s("3")}, {2, s("Família")}}), 4)
                               << QStringLiteral("7/12/12/-4,") + b64(s("Família"));
        QTest::newRow("im") << 8 << withIds(entity({{1, s("zoe")}, {2, 2}, {5, 4}}), 4)
                            << QStringLiteral("8/12/12/-4,work,,skype,,") + b64(s("zoe"));
        QTest::newRow("postal") << 12
                                << withIds(entity({{2, 1}, {4, s("Straße 1")}, {7, s("Köln")}, {8, s("NRW")},
                                                   {9, s("50667")}, {10, s("Deutschland")}}), 4)
                                << QStringLiteral("12/12/12/-4,home,,%1,%2,%3,%4,%5")
                                       .arg(b64(s("Deutschland")), b64(s("NRW")), b64(s("Köln")), b64(s("Straße 1")),
                                            b64(s("50667")));
        QTest::newRow("unknown type: identifier alone") << 0 << withIds(entity({{1, s("x")}}), 4)
                                                        << QStringLiteral("0/12/12/-4");
    }

    void encodes()
    {
        QFETCH(int, type);
        QFETCH(Entity, input);
        QFETCH(QString, record);
        QCOMPARE(encodeEntity(type, 12, 12, input), record);
    }

    void decodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("columns");
        QTest::newRow("phone by word") << 3 << QStringLiteral("3/1/1/1,mobile,,") + b64(s("555"))
                                       << QVariantMap{{s("data2"), 2}, {s("data3"), QString()}, {s("data1"), s("555")}};
        QTest::newRow("phone with custom label") << 3 << QStringLiteral("3/1/1/1,mobile,") + b64(s("Boot")) + u',' + b64(s("555"))
                                                 << QVariantMap{{s("data2"), 0}, {s("data3"), s("Boot")}, {s("data1"), s("555")}};
        QTest::newRow("phone of two parts") << 3 << QStringLiteral("3/1/1/1,work") << QVariantMap{{s("data2"), 3}};
        QTest::newRow("unknown word") << 4 << QStringLiteral("4/1/1/1,satellite,,") + b64(s("a@b"))
                                      << QVariantMap{{s("data2"), 0}, {s("data3"), QString()}, {s("data1"), s("a@b")}};
        QTest::newRow("nickname always default") << 5 << QStringLiteral("5/1/1/1,short,,") + b64(s("Зоя"))
                                                 << QVariantMap{{s("data2"), 1}, {s("data1"), s("Зоя")}};
        QTest::newRow("event date") << 6 << QStringLiteral("6/1/1/1,birthday,,2013-05-01")
                                    << QVariantMap{{s("data2"), 3}, {s("data3"), QString()}, {s("data1"), s("2013-05-01T00:00:00")}};
        QTest::newRow("event bad date") << 6 << QStringLiteral("6/1/1/1,birthday,,01.05.2013")
                                        << QVariantMap{{s("data2"), 3}, {s("data3"), QString()}, {s("data1"), QString()}};
        QTest::newRow("relation parnet") << 11 << QStringLiteral("11/1/1/1,parnet,,") + b64(s("Ana"))
                                         << QVariantMap{{s("data2"), 9}, {s("data3"), QString()}, {s("data1"), s("Ana")}};
        QTest::newRow("im custom protocol") << 8 << QStringLiteral("8/1/1/1,,,skype,") + b64(s("Tox")) + u',' + b64(s("z"))
                                            << QVariantMap{{s("data2"), 0}, {s("data3"), QString()}, {s("data5"), 0},
                                                           {s("data6"), s("Tox")}, {s("data1"), s("z")}};
        QTest::newRow("group") << 7 << QStringLiteral("7/1/1/1,") + b64(s("Família")) << QVariantMap{{s("data2"), s("Família")}};
        QTest::newRow("note with comma and line break") << 9 << QStringLiteral("9/1/1/1,") + b64(s("a, b\nc"))
                                                        << QVariantMap{{s("data1"), s("a, b\nc")}};
        QTest::newRow("organization") << 10 << QStringLiteral("10/1/1/1,work,,%1,%2,%3").arg(b64(s("Å AS")), b64(s("R&D")), b64(s("CTO")))
                                      << QVariantMap{{s("data2"), 1}, {s("data3"), QString()}, {s("data1"), s("Å AS")},
                                                     {s("data5"), s("R&D")}, {s("data4"), s("CTO")}};
        QTest::newRow("empty name") << 1 << QStringLiteral("1/1/1/1,,,,,") << QVariantMap{{s("data1"), QString()}};
    }

    void decodes()
    {
        QFETCH(int, type);
        QFETCH(QString, record);
        QFETCH(QVariantMap, columns);
        Entity e;
        decodeEntity(record.split(u','), type, e);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            QCOMPARE(e.value(it.key()).toString(), it.value().toString());
        QCOMPARE(e.values().size(), type == 1 ? 6 : columns.size());
    }

    // Every type, non-Latin text: what the computer sends, it reads back unchanged.
    void roundTrip()
    {
        const Contact contact = testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
        const QMap<int, QList<int>> carried{{1, {2, 3, 4, 5, 6}}, {2, {15}},     {3, {1, 2}},   {4, {1, 2, 3}},
                                            {6, {1}},             {7, {2}},      {8, {1, 2, 3, 5, 6}}, {9, {1}},
                                            {10, {1, 2, 3, 4, 5}}, {11, {1, 2}}, {12, {2, 3, 4, 7, 8, 9, 10}},
                                            {13, {1, 2}}};
        for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
            const Entity &original = contact.entities(it.key()).first();
            const QString record = encodeEntity(it.key(), 5, 5, original);
            Entity back;
            decodeEntity(record.split(u','), it.key(), back);
            for (int column : it.value()) {
                // A custom label travels as text and marks the code as custom (0).
                QString wanted = original.text(column);
                if ((it.key() != 1 && column == 2 && !original.text(3).isEmpty()) || (it.key() == 8 && column == 5 && !original.text(6).isEmpty()))
                    wanted = QStringLiteral("0");
                // Dates come back as the date-time of midnight.
                if (it.key() == 6 && column == 1)
                    wanted += QStringLiteral("T00:00:00");
                if (column == 15)
                    QCOMPARE(back.bytes(15), original.bytes(15));
                else
                    QVERIFY2(back.text(column) == wanted,
                             qPrintable(QStringLiteral("type %1 data%2").arg(it.key()).arg(column)));
            }
        }
    }

    void parsesIdentifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("entityKey");
        QTest::newRow("plain") << QStringLiteral("3/12/12/57") << true << qint64(57);
        QTest::newRow("negated entity") << QStringLiteral("3/12/12/-57") << true << qint64(-57);
        QTest::newRow("64-bit keys") << QStringLiteral("1/9000000000/9000000000/9000000001") << true << qint64(9000000001);
        QTest::newRow("three numbers") << QStringLiteral("3/12/12") << false << qint64(0);
        QTest::newRow("trailing text") << QStringLiteral("3/12/12/5x") << false << qint64(0);
        QTest::newRow("beyond 64 bits") << QStringLiteral("3/99999999999999999999/1/1") << false << qint64(0);
        QTest::newRow("largest key") << QStringLiteral("3/1/1/9223372036854775807") << true << qint64(9223372036854775807);
        QTest::newRow("smallest key") << QStringLiteral("3/1/1/-9223372036854775808") << true
                                      << std::numeric_limits<qint64>::min();
        QTest::newRow("one past the largest") << QStringLiteral("3/1/1/9223372036854775808") << false << qint64(0);
        QTest::newRow("type beyond int") << QStringLiteral("4294967299/1/1/1") << false << qint64(0);
        QTest::newRow("lone minus") << QStringLiteral("3/-/1/1") << false << qint64(0);
        QTest::newRow("empty part") << QStringLiteral("3//1/1") << false << qint64(0);
        QTest::newRow("plus sign") << QStringLiteral("3/+1/1/1") << false << qint64(0);
        QTest::newRow("five numbers") << QStringLiteral("3/1/1/1/1") << false << qint64(0);
        QTest::newRow("trailing line feed") << QStringLiteral("3/1/1/1\n") << false << qint64(0);
        QTest::newRow("non-ASCII digit") << QStringLiteral("3/1/1/\u0661") << false << qint64(0);
        QTest::newRow("non-Latin-1 text") << QStringLiteral("3/1/1/1\u4e00") << false << qint64(0);
    }

    void parsesIdentifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, entityKey);
        int type = -1;
        qint64 key = 0;
        QCOMPARE(parseEntityId(text, &type, nullptr, nullptr, &key), valid);
        if (valid)
            QCOMPARE(key, entityKey);
    }

    void labelWords()
    {
        QCOMPARE(androidLabelName(3, 17), QStringLiteral("work mobile"));
        QCOMPARE(androidLabelCode(11, QStringLiteral("parnet")), 9);
        QCOMPARE(androidLabelName(kImProtocolTable, 6), QStringLiteral("googletalk"));
        QCOMPARE(androidLabelName(5, 0), QString());
        QCOMPARE(androidLabelCode(3, QStringLiteral("Mobile")), 0);
        QCOMPARE(androidLabelCode(3, QStringLiteral("mobil")), 0);
        QCOMPARE(androidLabelCode(3, QStringLiteral("mobiles")), 0);
        QCOMPARE(androidLabelCode(4, QStringLiteral("work fax")), 0); // a word of another table
        QCOMPARE(androidLabelCode(3, QStringLiteral("work\u00a0fax")), 0);
        QCOMPARE(androidLabelCode(3, QByteArrayView("work fax")), 4);
        // Every word reads back to its own code.
        for (int table : {3, 4, 5, 6, 8, 10, 11, 12, 13, 99}) {
            for (int code = 0; code <= 20; ++code) {
                const QString word = androidLabelName(table, code);
                if (!word.isEmpty())
                    QCOMPARE(androidLabelCode(table, word), code);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestAndroidRecordFormat)
#include "tst_androidrecordformat.moc"
