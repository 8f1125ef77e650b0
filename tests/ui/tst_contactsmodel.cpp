/*
 * Exercises ItemModelContacts, a four-column contact list model, through Qt Test slots that each
 * build a fresh model, fill it with Contact objects via setContacts or ContactSummary rows via
 * setSummaries, and read its cells by role. Every model gets a QAbstractItemModelTester in QtTest
 * mode, so structural inconsistencies fail a test on top of its explicit checks. The file-local
 * helpers encode solid-colour pictures, build photo-bearing contacts and stored summaries, and
 * turn a decoration back into an image for comparison. The slots cover column text, substitute
 * names for nameless contacts, stable sorting with accents, digits and empty names, header-click
 * sorting, thumbnails and their lazily asked photo source, backgrounds and row-index bookkeeping.
 */
#include "core/model/ContactSummary.h"
#include "TestContacts.h"
#include "ui/contacts/ItemModelContacts.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <algorithm>
#include <iterator>
#include <stdexcept>

using namespace testing;

namespace {

// Encodes a solid-colour image of the given size in the named format and returns the encoded
// bytes. If Qt cannot write that format, QImage::save fails and the result may be empty or
// partial, so callers should only rely on formats the build supports.
QByteArray pictureBytes(const char *format, QColor colour, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The contact's only entity is a photo entity holding the raw bytes, so any picture the model
// shows must come from those bytes rather than from a photo source.
Contact contactWithPhoto(const QString &name, const QByteArray &bytes, qint64 id = 0)
{
    Contact c(id, QString(), name);
    c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, bytes}}));
    return c;
}

// Loads the model's fallback picture from resources and scales it to 18 pixels wide, the thumbnail
// width the tests expect. If the resource is missing it returns a null image, and comparisons then
// only hold when the model also yields nothing.
QImage emptyContactPicture()
{
    QPixmap pixmap(QStringLiteral(":/res/empty_contact.png"));
    return pixmap.isNull() ? QImage() : pixmap.scaledToWidth(18, Qt::FastTransformation).toImage();
}

// An invalid or non-pixmap DecorationRole value converts to a null QPixmap and hence a null
// QImage, so a missing decoration compares equal to a null expected image.
QImage decorationOf(const ItemModelContacts &model, int row)
{
    const QVariant v = model.index(row, 0).data(Qt::DecorationRole);
    return v.value<QPixmap>().toImage();
}

// hasPhoto tells the model whether a stored photo exists; the photo tests below expect the photo
// source to be asked only for summaries where it is true.
ContactSummary storedSummary(qint64 id, const QString &name, bool hasPhoto)
{
    ContactSummary s(id, QString(), name);
    s.setHasPhoto(hasPhoto);
    return s;
}

} // namespace

using Tester = QAbstractItemModelTester;

// Each private slot is one test, run in declaration order; a slot named with _data supplies the
// rows for the slot of the same name without it.
class TestContactsModel final : public QObject
{
    Q_OBJECT

    ScopedDataHome m_home;

private slots:
    // Fixes the default locale before any test runs, so header text and text ordering do not
    // depend on the machine's locale.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The header exposes exactly four horizontal section labels in the order Name, Phone, E-Mail,
    // Address.
    void headers()
    {
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 4);
        const QStringList expected{QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("E-Mail"),
                                   QStringLiteral("Address")};
        for (int section = 0; section < 4; ++section)
            QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), expected.at(section));
        // Vertical headers, other roles and sections past the last column all return an invalid
        // QVariant.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    }

    // labels are numeric phone label codes, one number per entry, and shown is the expected Number
    // text. Per the rows, the first entry with label 2 wins, otherwise the first entry: {3, 2, 2}
    // shows n1, while {1, 3} shows n0.
    void phoneColumn_data()
    {
        QTest::addColumn<QList<int>>("labels");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Home, Mobile, Work shows Mobile") << QList<int>{1, 2, 3} << QStringLiteral("n1");
        QTest::newRow("Home, Work shows Home") << QList<int>{1, 3} << QStringLiteral("n0");
        QTest::newRow("two Mobiles shows the first") << QList<int>{3, 2, 2} << QStringLiteral("n1");
        QTest::newRow("single Work") << QList<int>{3} << QStringLiteral("n0");
        QTest::newRow("no phone shows nothing") << QList<int>{} << QString();
    }

    void phoneColumn()
    {
        QFETCH(QList<int>, labels);
        QFETCH(QString, shown);
        // Numbers are generated as n0, n1, … in entity order, so the expected text names the
        // winning entry's position.
        Contact c(1, QString(), QStringLiteral("Ann"));
        for (int i = 0; i < labels.size(); ++i)
            c.addEntity(pim::ENTITY_PHONE,
                        entity({{pim::phone::Number, QStringLiteral("n%1").arg(i)},
                                {pim::phone::Label, QString::number(labels.at(i))}}));
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({c});
        QCOMPARE(model.index(0, 1).data().toString(), shown);
        // The tooltip carries the same text as the display role.
        QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole).toString(), shown);
    }

    // Checks the email and address columns on a contact that has both and one that has only a
    // note.
    void textColumns()
    {
        Contact full(1, QString(), QStringLiteral("Ann"));
        full.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("ann@x.org")}}));
        full.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("second@x.org")}}));
        full.addEntity(pim::ENTITY_POSTAL, entity({{pim::postal::Formatted, QStringLiteral("Street 1\nTown")}}));
        Contact bare(2, QString(), QStringLiteral("Bob"));
        bare.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("note")}}));

        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({full, bare});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Ann"));
        // With two email entities only the first address is shown.
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("ann@x.org"));
        // Formatted postal text keeps its embedded newline in both the display and tooltip roles.
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Street 1\nTown"));
        QCOMPARE(model.index(0, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Street 1\nTown"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Bob"));
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        QCOMPARE(model.index(1, 3).data().toString(), QString());
        // A note feeds no column, and non-name cells give no decoration.
        QVERIFY(!model.index(1, 2).data(Qt::DecorationRole).isValid());
        // The model returns no EditRole data.
        QVERIFY(!model.index(1, 0).data(Qt::EditRole).isValid());
    }

    // Each row gives the contact's fields and the expected name-cell text. muted says whether that
    // text is a substitute drawn in the muted style. The fallback order is name, company, email,
    // phone, then the literal "(no name)", and whitespace-only values are skipped.
    void namelessContactsShowAStandIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("muted");
        const QString acme = QStringLiteral("Acme Ltd"), mail = QStringLiteral("desk@acme.example"),
                      phone = QStringLiteral("019-389-9482");
        QTest::newRow("named: the name, plain") << QStringLiteral("Ann") << acme << mail << phone
                                                << QStringLiteral("Ann") << false;
        QTest::newRow("company only") << QString() << acme << QString() << QString() << acme << true;
        QTest::newRow("company before e-mail and phone") << QString() << acme << mail << phone << acme << true;
        QTest::newRow("e-mail before phone") << QString() << QString() << mail << phone << mail << true;
        QTest::newRow("phone only") << QString() << QString() << QString() << phone << phone << true;
        QTest::newRow("blank name counts as none") << QStringLiteral("  \t") << QString() << mail << QString() << mail
                                                  << true;
        QTest::newRow("blank company is skipped") << QString() << QStringLiteral(" ") << QString() << phone << phone
                                                  << true;
        QTest::newRow("nothing at all") << QString() << QString() << QString() << QString()
                                        << QStringLiteral("(no name)") << true;
    }

    void namelessContactsShowAStandIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QFETCH(bool, muted);
        // Only non-empty fields become entities, so an empty company, email or phone means the
        // contact lacks that entity altogether.
        Contact c(9, QString(), name);
        if (!company.isEmpty())
            c.addEntity(pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, company}}));
        if (!email.isEmpty())
            c.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, email}}));
        if (!phone.isEmpty())
            c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, QStringLiteral("2")}}));
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({c});

        const QModelIndex nameCell = model.index(0, 0);
        QCOMPARE(nameCell.data().toString(), shown);
        const QString tip = nameCell.data(Qt::ToolTipRole).toString();
        // startsWith on an empty QString is always true, so the prefix check only bites for muted
        // substitutes other than "(no name)". Their tooltip must begin with the substitute text.
        QVERIFY2(tip.startsWith(muted && shown != QStringLiteral("(no name)") ? shown : QString()), qPrintable(tip));
        // The tooltip mentions "no name" exactly when the name is substituted, whether or not "(no
        // name)" itself is shown.
        QCOMPARE(tip.contains(QStringLiteral("no name")), muted);
        QCOMPARE(nameCell.data(Qt::ForegroundRole).isValid(), muted);
        // Substituted names carry both a foreground brush in mutedTextColor and an italic font; a
        // real name carries neither role.
        QCOMPARE(nameCell.data(Qt::FontRole).isValid(), muted);
        if (muted) {
            QCOMPARE(nameCell.data(Qt::ForegroundRole).value<QBrush>().color(), ItemModelContacts::mutedTextColor());
            QVERIFY(nameCell.data(Qt::FontRole).value<QFont>().italic());
        }
        // The other columns show what they always show, never muted.
        QCOMPARE(model.index(0, 1).data().toString(), phone);
        // The email column shows the address even when that same address is also used as the name
        // substitute.
        QCOMPARE(model.index(0, 2).data().toString(), email);
        for (int column = 1; column < 4; ++column)
            QVERIFY(!model.index(0, column).data(Qt::ForegroundRole).isValid());
        // Only the shown row has a stand-in: the contact itself still has no name.
        QCOMPARE(model.summaryAt(0)->fullName(), name);
    }

    // Each row lists names to sort, a Qt::SortOrder as int and the expected order as positions in
    // names. For accents, Bruno, Béatrice, Bernard, Beatrix ascending gives {1, 3, 2, 0}:
    // Béatrice, Beatrix, Bernard, Bruno. For digits, {3, 2, 1, 0} puts "Given 3", then Given1,
    // Given2, Given10. Blank or whitespace-only names end up last in both directions.
    void sortOrder_data()
    {
        // Names as stored; "@Acme" is a contact without a name whose company is Acme. expected
        // lists positions in `names`.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected");
        const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
        QTest::newRow("accents beside plain letters")
            << QStringList{s("Bruno"), s("Béatrice"), s("Bernard"), s("Beatrix")} << up << QList<int>{1, 3, 2, 0};
        QTest::newRow("digits by value") << QStringList{s("Given10"), s("Given2"), s("Given1"), s("Given 3")} << up
                                         << QList<int>{3, 2, 1, 0};
        QTest::newRow("case ignored") << QStringList{s("carol"), s("Bob"), s("alice"), s("Dave")} << up
                                      << QList<int>{2, 1, 0, 3};
        QTest::newRow("same name in two cases keeps its order") << QStringList{s("ANNA"), s("anna"), s("Anna")} << up
                                                                << QList<int>{0, 1, 2};
        QTest::newRow("CJK after Latin, by code") << QStringList{s("王"), s("Zed"), s("李"), s("Alice")} << up
                                                  << QList<int>{3, 1, 2, 0};
        QTest::newRow("Cyrillic and Greek") << QStringList{s("Ωmega"), s("Борис"), s("Άλφα"), s("Анна")} << up
                                            << QList<int>{2, 0, 3, 1};
        QTest::newRow("empty names last") << QStringList{QString(), s("Zed"), s("  "), s("Alice")} << up
                                          << QList<int>{3, 1, 0, 2};
        QTest::newRow("nameless by their stand-in") << QStringList{s("Bob"), s("@Acme"), s("Carl"), QString()} << up
                                                    << QList<int>{1, 0, 2, 3};
        QTest::newRow("descending, empty still last")
            << QStringList{s("Given2"), QString(), s("Given10"), s("adam")} << down << QList<int>{2, 0, 3, 1};
    }

    void sortOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        QList<ContactSummary> rows;
        for (int i = 0; i < names.size(); ++i) {
            // An entry starting with @ becomes a summary with no name and the rest of the entry as
            // organization, so it sorts by its company text.
            ContactSummary row(i + 1, QString(), names.at(i).startsWith(u'@') ? QString() : names.at(i));
            if (names.at(i).startsWith(u'@'))
                row.setOrganization(names.at(i).mid(1));
            rows << row;
        }
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setSummaries(rows);
        for (int row = 0; row < names.size(); ++row) // unsorted until asked
            QCOMPARE(model.summaryAt(row)->id(), row + 1);
        // Sorting by the name column orders rows by the text displayed there, substitutes
        // included, with empty names at the end.
        model.sort(ItemModelContacts::ColumnName, Qt::SortOrder(order));
        QList<int> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << int(model.summaryAt(row)->id() - 1);
        QCOMPARE(shown, expected);

        // A new list comes in the same order, whatever order it is given in.
        std::reverse(rows.begin(), rows.end());
        // The model remembers the last sort column and order, so a fresh list arrives already
        // sorted without another sort call.
        model.setSummaries(rows);
        shown.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            shown << int(model.summaryAt(row)->id() - 1);
        // Whitespace-only and empty names count as blank; their relative order is not checked
        // after the list is reversed.
        const auto blank = [&names](int i) { return names.at(i).trimmed().isEmpty(); };
        // Equal texts keep their given order, now reversed; compare the non-blank ones.
        QList<int> filledShown, filledExpected;
        std::copy_if(shown.cbegin(), shown.cend(), std::back_inserter(filledShown), [&](int i) { return !blank(i); });
        std::copy_if(expected.cbegin(), expected.cend(), std::back_inserter(filledExpected),
                     [&](int i) { return !blank(i); });
        // The three ANNA variants compare equal and would come out reversed, so that row skips the
        // order comparison and only the blank-at-end check applies.
        if (QTest::currentDataTag() != QByteArray("same name in two cases keeps its order"))
            QCOMPARE(filledShown, filledExpected);
        // Every row after the non-blank ones must hold a blank name, which confirms blanks are
        // still sorted last.
        for (int row = int(filledShown.size()); row < shown.size(); ++row)
            QVERIFY(blank(shown.at(row)));
    }

    // ascending gives the expected column text top to bottom after an ascending sort on that
    // column. Phone and address order digits by numeric value, so "+1 555 2" comes before "+1 555
    // 10". Row 4 is always the empty one.
    void headerClickSortsByThatColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("name") << int(ItemModelContacts::ColumnName)
                              << QStringList{s("Ann"), s("Émile"), s("zack"), s("(no name)")};
        QTest::newRow("phone") << int(ItemModelContacts::ColumnPhone)
                               << QStringList{s("+1 555 2"), s("+1 555 10"), s("555 3"), QString()};
        QTest::newRow("e-mail") << int(ItemModelContacts::ColumnEmail)
                                << QStringList{s("a@x.org"), s("B@x.org"), s("c@x.org"), QString()};
        QTest::newRow("address") << int(ItemModelContacts::ColumnAddress)
                                 << QStringList{s("2 Elm St"), s("10 Elm St"), s("Öster 1"), QString()};
    }

    // Drives sorting through a real QTreeView header, so the view's sort indicator clicks reach
    // the model's sort.
    void headerClickSortsByThatColumn()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        QList<ContactSummary> rows;
        // Rows get ids 1, 2, … in insertion order; an empty phone string means no phone is
        // offered.
        const auto add = [&rows](const char *name, const char *phone, const char *mail, const char *address) {
            ContactSummary row(rows.size() + 1, QString(), s(name));
            if (*phone)
                row.offerPhone(s(phone), 2);
            row.setEmail(s(mail));
            row.setAddress(s(address));
            rows << row;
        };
        add("zack", "+1 555 10", "", "Öster 1");
        add("", "", "c@x.org", "");
        add("Ann", "555 3", "a@x.org", "10 Elm St");
        add("Émile", "+1 555 2", "B@x.org", "2 Elm St");
        if (column == ItemModelContacts::ColumnName) // else the e-mail would stand in for the name
            rows[1].setEmail(QString());

        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setSummaries(rows);
        QTreeView view;
        view.setModel(&model);
        // Setting the indicator before enabling sorting makes the view sort by column 0 ascending
        // at once, so every click below starts from that state.
        view.header()->setSortIndicator(0, Qt::AscendingOrder);
        view.setSortingEnabled(true);
        view.resize(800, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The current index is set before any click so the checks below can show it follows its
        // contact through each re-sort.
        view.setCurrentIndex(model.rowIndex(0));
        const qint64 current = model.summaryAt(0)->id();

        const auto columnTexts = [&model, column] {
            QStringList texts;
            for (int row = 0; row < model.rowCount(); ++row)
                texts << model.index(row, column).data().toString();
            return texts;
        };
        QHeaderView *header = view.header();
        // Clicks land in the horizontal middle of the chosen section, which is a position inside
        // the header viewport.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        if (column != 0) { // the name column is already the sorted one
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            QCOMPARE(model.sortColumn(), column);
            QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
            QCOMPARE(columnTexts(), ascending);
        }
        // A second click on the same section flips the order to descending; for the name column
        // this is the first click, since it is already sorted ascending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QCOMPARE(model.sortColumn(), column);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        // Descending reverses only the three filled cells; the empty cell stays last, so the
        // expected list is rebuilt that way.
        QStringList descending = ascending.mid(0, 3);
        std::reverse(descending.begin(), descending.end());
        descending << ascending.at(3); // empty cells stay at the bottom
        QCOMPARE(columnTexts(), descending);
        // The current row follows its contact.
        QCOMPARE(model.summaryAt(view.currentIndex())->id(), current);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(columnTexts(), ascending);
        QCOMPARE(model.summaryAt(view.currentIndex())->id(), current);
        // Column-0 indexes carry their row after the move.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(static_cast<const ContactSummary *>(model.rowIndex(row).internalPointer()), model.summaryAt(row));
    }

    // ownPicture says whether the model should show the encoded picture as a thumbnail. Per these
    // rows only the JPEG and PNG bytes qualify; the BMP, unreadable and empty inputs fall back to
    // the empty-contact picture.
    void photo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ownPicture");
        QTest::newRow("JPEG") << pictureBytes("JPEG", Qt::red) << true;
        QTest::newRow("PNG") << pictureBytes("PNG", Qt::red) << true;
        QTest::newRow("corrupt bytes") << QByteArrayLiteral("\xff\xd8\xff\xe0 not a picture") << false;
        QTest::newRow("another format") << pictureBytes("BMP", Qt::red) << false;
        QTest::newRow("empty bytes") << QByteArray() << false;
    }

    void photo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ownPicture);
        Contact noPhoto(1, QString(), QStringLiteral("Plain"));
        noPhoto.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("x")}}));
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        // The photo contact has id 7 and the other contact has no photo entity, so row 1 checks
        // the fallback with nothing to decode.
        model.setContacts({contactWithPhoto(QStringLiteral("Ann"), bytes, 7), noPhoto});

        const QImage shown = decorationOf(model, 0);
        if (ownPicture) {
            // The 40×20 source scaled to width 18 keeps its 2:1 ratio, giving 18×9, so its centre
            // pixel is at (9, 4).
            QCOMPARE(shown.width(), 18);
            QCOMPARE(shown.height(), 9);
            const QColor centre = shown.pixelColor(9, 4);
            // JPEG is lossy, so red is checked within a tolerance instead of an exact colour.
            QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60, qPrintable(centre.name()));
        } else {
            QCOMPARE(shown, emptyContactPicture());
        }
        QCOMPARE(decorationOf(model, 1), emptyContactPicture());
        // The width check only makes sense when the fallback resource loaded; a null image has
        // width 0.
        if (!emptyContactPicture().isNull())
            QCOMPARE(decorationOf(model, 1).width(), 18);
    }

    // Backgrounds alternate by row: even rows get RGB 250, 250, 250 and odd rows pure white, so
    // rows 0 and 2 match and row 1 differs.
    void background_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("row 0") << 0 << QColor(250, 250, 250);
        QTest::newRow("row 1") << 1 << QColor(255, 255, 255);
        QTest::newRow("row 2") << 2 << QColor(250, 250, 250);
    }

    void background()
    {
        QFETCH(int, row);
        QFETCH(QColor, colour);
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setSummaries({storedSummary(1, QStringLiteral("A"), false), storedSummary(2, QStringLiteral("B"), false),
                            storedSummary(3, QStringLiteral("C"), false)});
        // Every column of a row gets the same solid brush.
        for (int column = 0; column < 4; ++column) {
            const QBrush brush = model.index(row, column).data(Qt::BackgroundRole).value<QBrush>();
            QCOMPARE(brush.style(), Qt::SolidPattern);
            QCOMPARE(brush.color(), colour);
        }
    }

    void sizeHint()
    {
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setSummaries({storedSummary(1, QStringLiteral("A"), false)});
        // Each cell suggests height 25 and width 0, leaving the width to the view.
        QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(0, 25));
        QCOMPARE(model.index(0, 3).data(Qt::SizeHintRole).toSize(), QSize(0, 25));
    }

    // Checks that appending emits one rowsInserted and leaves existing rows where they are in
    // memory.
    void appendContactBecomesTheLastRow()
    {
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({Contact(1, QString(), QStringLiteral("A")), Contact(2, QString(), QStringLiteral("B"))});
        const QPersistentModelIndex first = model.rowIndex(0);
        const ContactSummary *firstRow = model.summaryAt(first);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        model.appendContact(Contact(3, QString(), QStringLiteral("New")));

        QCOMPARE(inserted.size(), 1);
        // The rowsInserted arguments are parent, first and last, so 2 and 2 mean exactly one row
        // added after the two existing ones.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        const QModelIndex last = model.rowIndex(model.rowCount() - 1);
        QVERIFY(last.isValid());
        QCOMPARE(last.column(), 0);
        QCOMPARE(last.data().toString(), QStringLiteral("New"));
        QCOMPARE(model.summaryAt(last)->id(), 3);
        // The new row's index points at the same summary object summaryAt returns for it.
        QCOMPARE(static_cast<const ContactSummary *>(last.internalPointer()), model.summaryAt(last));
        // Rows already shown keep their place in memory: pointers taken earlier still hold.
        QCOMPARE(model.summaryAt(first), firstRow);
        QCOMPARE(static_cast<const ContactSummary *>(first.internalPointer())->fullName(), QStringLiteral("A"));
    }

    // Each row gives the list size, the requested row and whether rowIndex should give a valid
    // index. Both -1 and row == count fall outside and must give an invalid index and a null
    // summary.
    void rowIndex_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("valid");
        QTest::newRow("row 0 of an empty list") << 0 << 0 << false;
        QTest::newRow("negative") << 2 << -1 << false;
        QTest::newRow("past the end") << 2 << 2 << false;
        QTest::newRow("first") << 2 << 0 << true;
        QTest::newRow("last") << 2 << 1 << true;
    }

    void rowIndex()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(bool, valid);
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        QList<ContactSummary> rows;
        for (int i = 0; i < count; ++i)
            rows << storedSummary(i + 1, QString::number(i), false);
        model.setSummaries(rows);
        const QModelIndex index = model.rowIndex(row);
        QCOMPARE(index.isValid(), valid);
        QCOMPARE(model.summaryAt(row) != nullptr, valid);
        if (valid) {
            QCOMPARE(index.row(), row);
            QCOMPARE(static_cast<const ContactSummary *>(index.internalPointer()), model.summaryAt(row));
            QVERIFY(!model.index(row, 2).internalPointer()); // only the name column carries the row
            // summaryAt resolves any column's index by its row, even though only column 0 carries
            // the pointer.
            QCOMPARE(model.summaryAt(model.index(row, 2)), model.summaryAt(row));
        }
    }

    // Checks that clearContacts empties the list through a model reset.
    void clearContactsEmptiesTheList()
    {
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setContacts({everyTypeContact(QStringLiteral("Zoë"))});
        QCOMPARE(model.rowCount(), 1);
        model.clearContacts();
        QCOMPARE(model.rowCount(), 0);
        // One reset comes from setContacts and one from clearContacts, so two in all.
        QCOMPARE(reset.size(), 2);
        QVERIFY(!model.rowIndex(0).isValid());
    }

    // Checks that each stored contact's photo source is asked at most once per list, and only for
    // contacts marked as having a photo.
    void photoSourceIsAskedOncePerContact()
    {
        QMap<qint64, int> asked;
        const QByteArray png = pictureBytes("PNG", Qt::blue);
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        // The source counts calls per id. It returns PNG bytes for id 11 and undecodable bytes for
        // every other id.
        model.setPhotoSource([&asked, png](qint64 id) {
            ++asked[id];
            return id == 11 ? png : QByteArray("garbage");
        });
        model.setSummaries({storedSummary(11, QStringLiteral("With"), true), storedSummary(12, QStringLiteral("Broken"), true),
                            storedSummary(13, QStringLiteral("Without"), false)});
        // Five passes over all rows would show repeated calls if results were not kept.
        for (int pass = 0; pass < 5; ++pass) {
            for (int row = 0; row < 3; ++row)
                (void)model.index(row, 0).data(Qt::DecorationRole);
        }
        // id 13 has hasPhoto false and is never asked. id 12's failed decode is also kept, so it
        // too is asked only once.
        QCOMPARE(asked, (QMap<qint64, int>{{11, 1}, {12, 1}}));
        QCOMPARE(decorationOf(model, 0).width(), 18);
        QVERIFY(decorationOf(model, 0) != emptyContactPicture());
        QCOMPARE(decorationOf(model, 1), emptyContactPicture());
        QCOMPARE(decorationOf(model, 2), emptyContactPicture());

        // A new list may show other pictures under the same ids: asked again.
        model.setSummaries({storedSummary(11, QStringLiteral("With"), true)});
        (void)model.index(0, 0).data(Qt::DecorationRole);
        // setSummaries drops kept pictures, so id 11 is asked a second time.
        QCOMPARE(asked.value(11), 2);
    }

    // When a contact carries photo bytes itself, the model decodes those and never calls the photo
    // source.
    void bytesAtHandAreNotFetched()
    {
        int asked = 0;
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setPhotoSource([&asked](qint64) {
            ++asked;
            return QByteArray();
        });
        model.setContacts({contactWithPhoto(QStringLiteral("Ann"), pictureBytes("PNG", Qt::red), 5)});
        QCOMPARE(decorationOf(model, 0).width(), 18);
        QVERIFY(decorationOf(model, 0) != emptyContactPicture());
        QCOMPARE(asked, 0);
    }

    void unsavedContactsKeepTheirOwnPictures()
    {
        // Contacts not stored yet all have id 0; each row still shows its own photo.
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({contactWithPhoto(QStringLiteral("Red"), pictureBytes("PNG", Qt::red)),
                           contactWithPhoto(QStringLiteral("Green"), pictureBytes("PNG", Qt::green))});
        // Appended contacts also keep their own picture, even though all three share id 0.
        model.appendContact(contactWithPhoto(QStringLiteral("Blue"), pictureBytes("PNG", Qt::blue)));
        // Each solid-colour PNG is lossless, so the centre pixel of each 18×9 thumbnail matches
        // its colour exactly.
        QCOMPARE(decorationOf(model, 0).pixelColor(9, 4), QColor(Qt::red));
        QCOMPARE(decorationOf(model, 1).pixelColor(9, 4), QColor(Qt::green));
        QCOMPARE(decorationOf(model, 2).pixelColor(9, 4), QColor(Qt::blue));
    }

    // An exception thrown by the photo source is caught and logged, and the row then shows the
    // fallback picture.
    void failingPhotoSourceShowsTheEmptyPicture()
    {
        int asked = 0;
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setPhotoSource([&asked](qint64) -> QByteArray {
            ++asked;
            throw std::runtime_error("database is locked");
        });
        model.setSummaries({storedSummary(4, QStringLiteral("A"), true)});
        // The warning text must match exactly, including contact id 4 and the exception's message,
        // or Qt Test fails on the unexpected message.
        QTest::ignoreMessage(QtWarningMsg, "Contact list, photo of contact 4 not read: database is locked");
        QCOMPARE(decorationOf(model, 0), emptyContactPicture());
        QCOMPARE(decorationOf(model, 0), emptyContactPicture());
        // The failure is kept, so a second read does not ask the source again.
        QCOMPARE(asked, 1);
    }

    void hugePictureDoesNotExhaustMemory()
    {
        // A 8000 x 8000 picture decodes straight to its thumbnail.
        ItemModelContacts model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setContacts({contactWithPhoto(QStringLiteral("Big"), pictureBytes("JPEG", Qt::red, QSize(8000, 8000)), 1)});
        // The source is square, so scaling to width 18 gives an 18×18 thumbnail.
        QCOMPARE(decorationOf(model, 0).size(), QSize(18, 18));
    }
};

// QTEST_MAIN supplies main(), creating the application object the view-based test needs and
// running every slot of TestContactsModel.
QTEST_MAIN(TestContactsModel)
#include "tst_contactsmodel.moc"
