/*
 * Exercises PlistValue over libplist nodes: parsing XML and binary property lists, typed reads
 * that give neutral values on the wrong type, key lookups by QString and by UTF-8 text, ordered
 * maps, dates, data, and who owns and frees each node. Values made with true own their node.
 * append moves a node into a tree and clears the owned flag shared by every copy. A view made with
 * keepingTreeOf keeps its whole tree alive after the tree's holder is gone. initTestCase sets TZ
 * so the date rows read fixed local times.
 */
#include "ios/PlistValue.h"

#include <QTest>

#include <cstdlib>

class TestPlistValue final : public QObject
{
    Q_OBJECT

private slots:
    // A key with a zero character in it, which libplist would stop the program on when read:
    // the list is refused as unreadable; the same list without it is read.
    void zeroCharacterInAKeyIsRefused()
    {
        // A binary list of one dictionary, {key: "v"}, its key in UTF-16 as Apple writes
        // anything beyond ASCII.
        const auto list = [](const QString &key) {
            QByteArray bytes("bplist00");
            // Each object's start is recorded for the offset table. With offset size 1, every
            // offset must stay below 256, which these short lists do.
            const qsizetype dict = bytes.size();
            bytes += char(0xD1);
            bytes += char(1);
            bytes += char(2);
            const qsizetype keyAt = bytes.size();
            bytes += char(0x60 | key.size());
            for (const QChar c : key) {
                // Each UTF-16 code unit is written high byte first, so 'ä' (U+00E4) becomes 0x00
                // then 0xE4.
                bytes += char(c.unicode() >> 8);
                bytes += char(c.unicode() & 0xFF);
            }
            const qsizetype valueAt = bytes.size();
            bytes += char(0x51);
            bytes += 'v';
            const qsizetype table = bytes.size();
            bytes += char(dict);
            bytes += char(keyAt);
            bytes += char(valueAt);
            QByteArray trailer(32, '\0');
            trailer[6] = 1;  // offset size
            trailer[7] = 1;  // object reference size
            trailer[15] = 3; // objects
            trailer[31] = char(table);
            return bytes + trailer;
        };
        // "äb" has no zero character, so it parses into a dictionary whose single key reads back
        // unchanged.
        const PlistValue clean = PlistValue::parse(list(QStringLiteral("äb")), true);
        QVERIFY(clean.isDict());
        QVERIFY(!clean.holdsZeroInText());
        QCOMPARE(clean.toViewMap().keys(), QStringList{QStringLiteral("äb")});
        // The same list with U+0000 between the letters parses to null, not to a dictionary.
        const PlistValue zero = PlistValue::parse(list(QStringLiteral("ä") + QChar(0) + u'b'), true);
        QVERIFY(zero.isNull());
    }

    // QtTest calls initTestCase before every other test function, whatever its place in the class,
    // so TZ is set before the date rows run.
    void initTestCase()
    {
        // UTC+2 without daylight saving, so local times are known.
        qputenv("TZ", "XST-2");
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isDict");
        QTest::addColumn<QString>("name");

        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                               "<key>DeviceName</key><string>Zo\xc3\xab</string></dict></plist>";
        // The binary row comes from libplist's own writer, from a one-key dictionary. The buffer
        // that plist_to_bin allocates is copied into a QByteArray and then released with
        // std::free.
        PlistValue dict = PlistValue::newDict(true);
        dict.setItem(QStringLiteral("DeviceName"), PlistValue::fromString(QStringLiteral("Zoë"), true));
        char *bin = nullptr;
        uint32_t binLength = 0;
        plist_to_bin(dict.node(), &bin, &binLength);
        const QByteArray binary(bin, binLength);
        std::free(bin);
        QByteArray wrongMagic = binary;
        // Index 7 is the last byte of the 8-byte "bplist00" header. Changing it breaks the magic,
        // so the bytes are tried as XML, which fails and gives null.
        wrongMagic[7] = '1';

        QTest::newRow("xml") << xml << true << QStringLiteral("Zoë");
        QTest::newRow("binary") << binary << true << QStringLiteral("Zoë");
        QTest::newRow("binary without its magic goes to the xml parser") << wrongMagic << false << QString();
        // The header alone, with no objects and no trailer, must also give null.
        QTest::newRow("bare magic of 8 bytes") << QByteArray("bplist00") << false << QString();
        QTest::newRow("empty") << QByteArray() << false << QString();
        QTest::newRow("garbage") << QByteArray("\x01\x02 not a plist at all") << false << QString();
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isDict);
        QFETCH(QString, name);
        const PlistValue value = PlistValue::parse(bytes, true);
        QCOMPARE(value.isDict(), isDict);
        // Each row expects either a dictionary or null, nothing else. item() on null still returns
        // a value whose string is empty.
        QCOMPARE(value.isNull(), !isDict);
        QCOMPARE(value.item(QStringLiteral("DeviceName")).toString(), name);
    }

    void wrongTypesReadNeutral()
    {
        PlistValue dict = PlistValue::newDict(true);
        dict.setItem(QStringLiteral("n"), PlistValue::fromUInt(7, true));
        QCOMPARE(dict.item(QStringLiteral("missing")).toString(), QString());
        QVERIFY(dict.item(QStringLiteral("missing")).isNull());
        // "n" holds an unsigned integer, so toString gives an empty string rather than "7", while
        // toUInt gives 7.
        QCOMPARE(dict.item(QStringLiteral("n")).toString(), QString());
        QCOMPARE(dict.item(QStringLiteral("n")).toUInt(), 7u);
        // Array reads on a dictionary give neutral results: an empty string from arrayItem and 0
        // from arraySize.
        QCOMPARE(dict.arrayItem(5).toString(), QString());
        QCOMPARE(dict.arraySize(), 0u);
        QVERIFY(!dict.toDateTime().isValid());
        QVERIFY(dict.toByteArray().isEmpty());
        // A default-constructed value holds no node: it is null, not a dictionary, and its map and
        // size are empty.
        const PlistValue empty;
        QVERIFY(empty.isNull());
        QVERIFY(!empty.isDict());
        QVERIFY(empty.toMap().isEmpty());
        QCOMPARE(empty.dictSize(), 0u);
    }

    void utf8KeyFindsTheSameItem()
    {
        PlistValue dict = PlistValue::newDict(true);
        dict.setItem(QStringLiteral("first name"), PlistValue::fromString(QStringLiteral("Ann"), true));
        dict.setItem(QStringLiteral("Städte"), PlistValue::fromString(QStringLiteral("Köln"), true));
        // The const char* overload takes UTF-8 text and finds the very node the QString overload
        // finds, as the equal node pointers show.
        QCOMPARE(dict.item("first name").node(), dict.item(QStringLiteral("first name")).node());
        QCOMPARE(dict.item("first name").toString(), QStringLiteral("Ann"));
        // The literal is split after \xa4 because 'd' is a hex digit and would otherwise be read
        // as part of the escape.
        QCOMPARE(dict.item("St\xc3\xa4" "dte").toString(), QStringLiteral("Köln"));
        QVERIFY(dict.item("missing").isNull());
        QVERIFY(PlistValue::newArray(true).item("first name").isNull());

        // The look-ups that make no view read the same.
        dict.setItem(QStringLiteral("n"), PlistValue::fromUInt(7, true));
        // textOf and contains look up keys without building a view. textOf gives an empty string
        // for a key that is not a string and for a missing key.
        QCOMPARE(dict.textOf("St\xc3\xa4" "dte"), QStringLiteral("Köln"));
        QCOMPARE(dict.textOf("n"), QString());
        QCOMPARE(dict.textOf("missing"), QString());
        QVERIFY(dict.contains("n"));
        QVERIFY(!dict.contains("missing"));
        PlistValue array = PlistValue::newArray(true);
        array.append(PlistValue::fromString(QStringLiteral("first name"), true));
        // On an array, neither call looks at elements, even one whose text equals the key.
        QCOMPARE(array.textOf("first name"), QString());
        QVERIFY(!array.contains("first name"));
        QVERIFY(!PlistValue().contains("n"));
    }

    void mapIsOrderedByKeyText()
    {
        PlistValue dict = PlistValue::newDict(true);
        for (const char *key : {"b", "a", "10", "9"})
            dict.setItem(QString::fromLatin1(key), PlistValue::fromString(QString::fromLatin1(key).toUpper(), true));
        const QMap<QString, PlistValue> map = dict.toMap();
        // Keys sort by QString comparison: "10" comes before "9" because '1' < '9', and digits
        // come before letters.
        QCOMPARE(map.keys(), QStringList({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(map.value(QStringLiteral("a")).toString(), QStringLiteral("A"));
        // toMap gives owned copies, while toViewMap gives unowned views of the same nodes, as the
        // node comparisons below show.
        QVERIFY(map.value(QStringLiteral("a")).owned());
        // Views walk the same order and share the tree instead of copying it.
        const QMap<QString, PlistValue> views = dict.toViewMap();
        QCOMPARE(views.keys(), map.keys());
        QVERIFY(!views.value(QStringLiteral("a")).owned());
        QCOMPARE(views.value(QStringLiteral("a")).node(), dict.item(QStringLiteral("a")).node());
        QVERIFY(map.value(QStringLiteral("a")).node() != dict.item(QStringLiteral("a")).node());
    }

    void mapOutlivesItsTree()
    {
        QMap<QString, PlistValue> map;
        {
            PlistValue dict = PlistValue::newDict(true);
            dict.setItem(QStringLiteral("k"), PlistValue::fromString(QStringLiteral("ключ"), true));
            // The map's copies own their nodes, so they stay readable after dict and its tree are
            // destroyed at the end of the block.
            map = dict.toMap();
        }
        QCOMPARE(map.value(QStringLiteral("k")).toString(), QStringLiteral("ключ"));
    }

    void viewKeepsItsTreeAlive()
    {
        PlistValue view;
        {
            PlistValue message = PlistValue::newDict(true);
            message.setItem(QStringLiteral("records"), PlistValue::fromString(QStringLiteral("Łódź 李"), true));
            // A plain item does not keep its tree. Once message goes out of scope, such a view
            // would point into freed nodes.
            QVERIFY(!message.item("records").keepsNodeAlive());
            view = message.item("records").keepingTreeOf(message);
            // A view of a view still keeps the tree, not only the view it came from.
            view = view.keepingTreeOf(view);
        }
        QVERIFY(view.keepsNodeAlive());
        QVERIFY(!view.owned());
        QCOMPARE(view.toString(), QStringLiteral("Łódź 李"));

        // With false the value does not own its node, so keepingTreeOf has nothing to keep, and
        // the test frees the node itself with plist_free.
        PlistValue unowned = PlistValue::newDict(false);
        QVERIFY(!unowned.keepsNodeAlive());
        QVERIFY(!unowned.keepingTreeOf(unowned).keepsNodeAlive());
        plist_free(unowned.node());
    }

    void dates_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("microseconds");
        QTest::addColumn<QString>("localText");

        // The row of 0 seconds reads 2001-01-01, so seconds count from 2001-01-01 UTC. -31622400
        // is 366 × 86400 seconds, the leap year 2000, which lands on 2000-01-01 00:00 UTC, shown
        // as 02:00 local.
        QTest::newRow("2000-01-01 UTC") << -31622400 << 0 << QStringLiteral("2000-01-01T02:00:00.000");
        // A negative count before 1970 works too: 14976 days back to 1960-01-01 00:00 UTC, then 12
        // hours forward, gives 12:00 UTC, which is 14:00 local.
        QTest::newRow("birthday before 1970") << -1293883200 << 0 << QStringLiteral("1960-01-01T14:00:00.000");
        QTest::newRow("half a second") << 0 << 500000 << QStringLiteral("2001-01-01T02:00:00.500");
        QTest::newRow("1990-05-12 noon UTC") << -335793600 << 0 << QStringLiteral("1990-05-12T14:00:00.000");
    }

    void dates()
    {
        QFETCH(int, seconds);
        QFETCH(int, microseconds);
        QFETCH(QString, localText);
        const PlistValue date(plist_new_date(seconds, microseconds), true);
        QVERIFY(date.isDate());
        QCOMPARE(date.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), localText);
        // An offset of 7200 seconds shows the result is given in local time under the UTC+2 zone
        // set in initTestCase, not in UTC.
        QCOMPARE(date.toDateTime().offsetFromUtc(), 7200);
    }

    void setItemReplaces()
    {
        PlistValue dict = PlistValue::newDict(true);
        // setItem returns the dictionary, so the calls chain, and the second call replaces the key
        // rather than adding a second entry.
        dict.setItem(QStringLiteral("k"), PlistValue::fromString(QStringLiteral("old"), true))
            .setItem(QStringLiteral("k"), PlistValue::fromString(QStringLiteral("new"), true));
        QCOMPARE(dict.dictSize(), 1u);
        QCOMPARE(dict.item(QStringLiteral("k")).toString(), QStringLiteral("new"));
    }

    void appendTransfersTheNode()
    {
        PlistValue array = PlistValue::newArray(true);
        {
            PlistValue word = PlistValue::fromString(QStringLiteral("SDMessageSyncDataClassWithDevice"), true);
            const PlistValue copyOfWord = word;
            // append takes each node into the array and clears the owned flag, so neither word nor
            // copyOfWord frees the node when the block ends.
            array.append(word).append(PlistValue::fromUInt(106, true));
            QVERIFY(!copyOfWord.owned()); // the flag is shared by every copy
        } // the word's holders go; the array must still hold a live node (ASan would catch a free)
        QCOMPARE(array.arraySize(), 2u);
        QCOMPARE(array.arrayItem(0).toString(), QStringLiteral("SDMessageSyncDataClassWithDevice"));
        QCOMPARE(array.arrayItem(1).toUInt(), 106u);
    }

    void aNodeGoesIntoOneTreeOnly()
    {
        // A second insertion would leave one node in two trees, freed twice.
        PlistValue first = PlistValue::newArray(true);
        PlistValue second = PlistValue::newArray(true);
        const PlistValue word = PlistValue::fromString(QStringLiteral("w"), true);
        first.append(word);
        // word is no longer owned after first took it, and first.arrayItem(0) is an unowned view
        // too. second accepts neither, so the counts end at 1 and 0.
        second.append(word);
        second.append(first.arrayItem(0));
        QCOMPARE(first.arraySize(), 1u);
        QCOMPARE(second.arraySize(), 0u);
    }

    void copyIsDeep()
    {
        PlistValue dict = PlistValue::newDict(true);
        dict.setItem(QStringLiteral("k"), PlistValue::fromString(QStringLiteral("v"), true));
        // copy(true) duplicates the whole tree, so replacing "k" in the copy leaves the original's
        // "v" untouched.
        PlistValue copy = dict.copy(true);
        copy.setItem(QStringLiteral("k"), PlistValue::fromString(QStringLiteral("changed"), true));
        QCOMPARE(dict.item(QStringLiteral("k")).toString(), QStringLiteral("v"));
        QCOMPARE(copy.item(QStringLiteral("k")).toString(), QStringLiteral("changed"));
    }

    void dataBytes()
    {
        // The length 9 is passed explicitly so the zero byte inside is kept. A bare const char*
        // would end the array at \x00.
        const QByteArray bytes("\xff\xd8\x00\x01photo", 9);
        const PlistValue data(plist_new_data(bytes.constData(), bytes.size()), true);
        QVERIFY(data.isData());
        QCOMPARE(data.toByteArray(), bytes);
        // A data value has no text, so toString gives an empty string.
        QCOMPARE(data.toString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestPlistValue)
#include "tst_plistvalue.moc"
