// The contact editor and the edit dialog: what is shown, what is read back, and the change list
// an edit turns into. A stored contact saved without an edit must yield no change at all, and an
// edit must change exactly the entity the user touched.

#include "ModalBoxWatcher.h"
#include "TestContacts.h"

#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "core/model/Labels.h"
#include "ui/editor/AddrEntitiesEditor.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/DateEntitiesEditor.h"
#include "ui/editor/EditContactForm.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/editor/IMEntitiesEditor.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

using namespace testing;
using namespace pim;

namespace {

using Change = std::tuple<int, int, qint64>; // type, action, entity id

// Reduces each change to its type code, action and entity id, in list order, so a whole change
// list can be checked with one QCOMPARE against a literal list. The entity's column values are
// dropped, so tests that care about them read changes[i].entity separately.
QList<Change> summary(const EntityChangeList &changes)
{
    QList<Change> result;
    for (const EntityChange &c : changes)
        result.append({code(c.type), int(c.action), c.entity.id()});
    return result;
}

// Prints the same triples as summary, for example "(3,2,#17)", joined by spaces. It is used only
// as the failure message of QVERIFY2, so a change list that should have been empty shows what it
// held.
QString describe(const EntityChangeList &changes)
{
    QStringList parts;
    for (const EntityChange &c : changes)
        parts << QStringLiteral("(%1,%2,#%3)").arg(code(c.type)).arg(int(c.action)).arg(c.entity.id());
    return parts.join(u' ');
}

// Builds an entity that looks as if it came from the database: a nonzero id and a source id
// derived from it. For example, id 9 gives "src-9", which labelRules expects to survive a trip
// through the editor unchanged.
Entity stored(qint64 id, std::initializer_list<std::pair<int, QVariant>> values)
{
    Entity e = entity(values);
    e.setId(id);
    e.setSrcId(QStringLiteral("src-%1").arg(id));
    return e;
}

// The stored contact of these tests: every kind of field, plus what the editor does not show
// (phonetic names, labels and columns it has no widget for, a second note and organization, a
// group membership) and values it cannot show as stored (a date without a year, a label code
// without a word).
Contact richContact()
{
    Contact c = everyTypeContact(s("Dr. Zoë M Łukasiewicz-李 Jr."));
    // Replaces the photo bytes with a real 40×40 JPEG; showsEveryField expects the photo label to
    // get a non-null pixmap from this contact.
    c.entities()[ENTITY_PHOTO].first().setValue(photo::Bytes, pictureBytes(40, 40, "JPEG"));
    // A number with blanks around it and label code 7, for which the chooser has no word.
    // untouchedContactYieldsNoChange requires both to read back exactly as stored, blanks
    // included, or saving without an edit would produce an update.
    c.addEntity(ENTITY_PHONE, entity({{phone::Number, s(" 0171 5550100 ")}, {phone::Label, s("7")}, {phone::CustomLabel, QString()}}));
    // A custom label stored next to code 1; showsEveryField expects the third phone chooser to
    // show "Boat", so the custom text takes precedence over the code's word.
    c.addEntity(ENTITY_PHONE, entity({{phone::Number, s("030 1111")}, {phone::Label, s("1")}, {phone::CustomLabel, s("Boat")}}));
    // A date without a year and a date with a time of day; the date editor must read each back in
    // its stored form unless the user picks another date.
    c.addEntity(ENTITY_EVENT, entity({{event::Date, s("--07-14")}, {event::Label, s("1")}, {event::CustomLabel, QString()}}));
    c.addEntity(ENTITY_EVENT, entity({{event::Date, s("2001-05-06T10:20:30")}, {event::Label, s("0")}, {event::CustomLabel, QString()}}));
    c.addEntity(ENTITY_NOTE, entity({{note::Text, s("second note, from a merge")}}));
    c.addEntity(ENTITY_ORGANIZATION, entity({{organization::Company, s("Second Org")}, {organization::Label, s("0")}}));
    return c;
}

} // namespace

// Each test function gets a new, empty database inside a new temporary data home from init, and
// cleanup drops both. The translator is loaded once for the whole run.
class TestContactEditor final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    // Recreated for every test and every data row, so ids, stored names and duplicate checks never
    // carry over from an earlier row.
    std::unique_ptr<LocalDb> m_db;
    // Passed to every getChanges call; default-constructed and never configured here.
    LocalDbCombineRule m_rule;
    // Kept as a member because installTranslator does not take ownership: the object must outlive
    // every translated text the tests compare.
    QTranslator m_translator;

    // Works on a copy because insertContact and insertEntity fill in ids on the objects they are
    // given; c.id() is read only after insertContact. It reloads the contact at the end, so tests
    // compare against entities as the database returns them, with database ids and normalised
    // values, not the in-memory originals.
    Contact store(const Contact &contact)
    {
        Contact c = contact;
        m_db->insertContact(c);
        for (auto it = c.entities().begin(); it != c.entities().end(); ++it)
            for (Entity &e : it.value())
                m_db->insertEntity(c.id(), it.key(), e);
        return m_db->loadContact(c.id());
    }

    // Precondition: the contact has at least one entity of that type; richContact has one of each
    // type that the tests ask for.
    static const Entity &first(const Contact &c, EntityType type) { return c.entities(type).first(); }

    // Calls the form's save slot by name through the meta-object, as the Save button would.
    // QVERIFY inside this helper ends only the helper, not the calling test, if the slot cannot be
    // invoked.
    static void save(EditContactForm &form) { QVERIFY(QMetaObject::invokeMethod(&form, "onBtnSavePressed")); }

private slots:
    // The English translation is loaded from the resources, so visible texts such as "Delete
    // Photo", the warnings and the window titles can be compared as literal English strings.
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    // create() builds the schema in the new file; store and the duplicate-name checks depend on
    // it.
    void init()
    {
        m_home = std::make_unique<ScopedDataHome>();
        m_db = std::make_unique<LocalDb>(m_home->filePath(QStringLiteral("book.db")));
        m_db->create();
    }

    // The database is released before the data home that holds its file.
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // Each row states how a stored label code and custom label are shown and how they read back. A
    // code without a word (7) shows "Other" with chooser data 0, yet reads back as 7 while
    // untouched. Typed text counts as a word only on an exact match after trimming: "Work" gives 3
    // and "  Pager " gives 6, but "work" becomes custom text with code 0. Typing a word over a
    // custom label clears the custom text.
    void labelRules_data()
    {
        QTest::addColumn<QString>("code");   // stored data2; "new" for a row added in the editor
        QTest::addColumn<QString>("custom"); // stored data3
        QTest::addColumn<QString>("shownWord");
        QTest::addColumn<int>("shownCode");
        QTest::addColumn<QString>("typed"); // empty: left untouched
        QTest::addColumn<QString>("readCode");
        QTest::addColumn<QString>("readCustom");
        QTest::newRow("code with a word") << "2" << "" << "Mobile" << 2 << "" << "2" << "";
        QTest::newRow("custom label") << "1" << "Boat" << "Boat" << 0 << "" << "1" << "Boat";
        QTest::newRow("code without a word, untouched") << "7" << "" << "Other" << 0 << "" << "7" << "";
        QTest::newRow("code without a word, chosen") << "7" << "" << "Other" << 0 << "Home" << "1" << "";
        QTest::newRow("typed word, exact") << "2" << "" << "Mobile" << 2 << "Work" << "3" << "";
        QTest::newRow("typed word, other case") << "2" << "" << "Mobile" << 2 << "work" << "0" << "work";
        QTest::newRow("typed word, blanks around") << "2" << "" << "Mobile" << 2 << "  Pager " << "6" << "";
        QTest::newRow("custom label cleared to a word") << "0" << "Boat" << "Boat" << 0 << "Other" << "0" << "";
        QTest::newRow("new row") << "new" << "" << "Mobile" << 2 << "" << "2" << "";
    }

    void labelRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, custom);
        QFETCH(QString, shownWord);
        QFETCH(int, shownCode);
        QFETCH(QString, typed);
        QFETCH(QString, readCode);
        QFETCH(QString, readCustom);
        // The last constructor argument is the code a new row starts with: the "new row" case
        // shows Mobile and reads back 2.
        GenericEntitiesEditor editor(QStringLiteral("Phone:"), QStringLiteral("Phone Number"), phoneLabels(), 2);
        // Emitting pressed() directly adds an empty row without a simulated mouse click.
        if (code == QLatin1String("new"))
            editor.addButton()->pressed();
        else
            editor.addRow(stored(9, {{phone::Number, s("555")}, {phone::Label, code}, {phone::CustomLabel, custom}}));
        QCOMPARE(editor.rowCount(), 1);
        QCOMPARE(editor.labelChooser(0)->currentText(), shownWord);
        QCOMPARE(editor.labelChooser(0)->currentData().toInt(), shownCode);
        // setEditText puts text in the editable chooser as typing would, without confirming it
        // with Enter.
        if (!typed.isEmpty())
            editor.labelChooser(0)->setEditText(typed);
        // The generic editor is told which columns hold the label code, the custom label and the
        // value, so one class serves several entity types.
        const QList<Entity> read = editor.entities(phone::Label, phone::CustomLabel, phone::Number);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().value(phone::Label), QVariant(readCode));
        QCOMPARE(read.first().value(phone::CustomLabel), QVariant(readCustom));
        // A row added in the editor has id 0 and no number. A stored row keeps its id and source
        // id, which lets getChanges issue an update instead of an add.
        if (code == QLatin1String("new")) {
            QCOMPARE(read.first().id(), 0);
            QCOMPARE(read.first().value(phone::Number), QVariant(QString()));
        } else {
            QCOMPARE(read.first().id(), 9);
            QCOMPARE(read.first().srcId(), QStringLiteral("src-9"));
            QCOMPARE(read.first().value(phone::Number), QVariant(s("555")));
        }
    }

    // Enter in a chooser must not make the typed label one of the words: it would then read back
    // as a word without a code, and the custom label would be lost.
    void typedLabelConfirmedWithEnterStaysCustom()
    {
        GenericEntitiesEditor editor(QStringLiteral("Phone:"), QStringLiteral("Phone Number"), phoneLabels(), 2);
        // Two rows, so the check below can also show that confirming text in one chooser does not
        // add it to another row's list.
        editor.addButton()->pressed();
        editor.addButton()->pressed();
        QComboBox *chooser = editor.labelChooser(0);
        const int words = chooser->count();
        chooser->setEditText(QStringLiteral("Boat"));
        // By default, Return in an editable QComboBox inserts the typed text as a new item. The
        // counts below must stay the same, so "Boat" still reads back as custom text with code 0.
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
        QCOMPARE(chooser->count(), words);
        QCOMPARE(editor.labelChooser(1)->count(), words);
        const QList<Entity> read = editor.entities(phone::Label, phone::CustomLabel, phone::Number);
        QCOMPARE(read[0].text(phone::Label), s("0"));
        QCOMPARE(read[0].text(phone::CustomLabel), s("Boat"));
        // The second row was never touched, so it keeps the starting code 2.
        QCOMPARE(read[1].text(phone::Label), s("2"));
    }

    void otherEditorsKeepTheLabelRule()
    {
        // The last two arguments are the label code and protocol code of a new row: the added row
        // below reads back label 1 and protocol 0.
        IMEntitiesEditor ims(QStringLiteral("IM:"), 1, 0);
        ims.addRow(stored(4, {{im::Handle, s("zoe")}, {im::Label, s("2")}, {im::Protocol, s("3")}, {im::CustomProtocol, QString()}}));
        QCOMPARE(ims.protocolChooser(0)->currentText(), QStringLiteral("Yahoo"));
        // A protocol with no word in the chooser follows the label rule: protocol 0 with the typed
        // text as the custom protocol, while the row's own label stays at the stored 2.
        ims.protocolChooser(0)->setEditText(QStringLiteral("Tox"));
        ims.addButton()->pressed();
        const QList<Entity> im = ims.entities();
        QCOMPARE(im.size(), 2);
        QCOMPARE(im[0].value(im::Protocol), QVariant(s("0")));
        QCOMPARE(im[0].value(im::CustomProtocol), QVariant(s("Tox")));
        QCOMPARE(im[0].value(im::Label), QVariant(s("2")));
        QCOMPARE(im[1].value(im::Label), QVariant(s("1")));
        QCOMPARE(im[1].value(im::Protocol), QVariant(s("0")));

        // A new date row starts with code 3 and today's date at midnight in ISO form.
        DateEntitiesEditor dates(QStringLiteral("Date:"), eventLabels(), 3);
        dates.addButton()->pressed();
        const Entity added = dates.entities().first();
        QCOMPARE(added.value(event::Label), QVariant(s("3")));
        QCOMPARE(added.text(event::Date), QDate::currentDate().startOfDay().toString(Qt::ISODate));
    }

    // A stored value is returned unchanged until the user picks a date. After a pick, a date-only
    // value stays date-only, a stored date with time keeps its time (picking 2002-05-06 over
    // 2001-05-06T10:20:30 gives 2002-05-06T10:20:30), and a date without a year gains a zero time
    // (1980-07-14T00:00:00).
    void datesReadBackAsStoredUnlessChanged_data()
    {
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("changedTo"); // yyyy-MM-dd picked by the user; empty: untouched
        QTest::addColumn<QString>("readBack");
        QTest::newRow("date only") << "1990-02-28" << "" << "1990-02-28";
        QTest::newRow("date and time") << "2001-05-06T10:20:30" << "" << "2001-05-06T10:20:30";
        QTest::newRow("without a year") << "--07-14" << "" << "--07-14";
        QTest::newRow("unreadable") << "14.7." << "" << "14.7.";
        QTest::newRow("date only, changed") << "1990-02-28" << "1991-03-01" << "1991-03-01";
        QTest::newRow("date and time, changed") << "2001-05-06T10:20:30" << "2002-05-06" << "2002-05-06T10:20:30";
        QTest::newRow("without a year, changed") << "--07-14" << "1980-07-14" << "1980-07-14T00:00:00";
    }

    void datesReadBackAsStoredUnlessChanged()
    {
        QFETCH(QString, storedDate);
        QFETCH(QString, changedTo);
        QFETCH(QString, readBack);
        DateEntitiesEditor editor(QStringLiteral("Date:"), eventLabels(), 3);
        editor.addRow(stored(3, {{event::Date, storedDate}, {event::Label, s("3")}, {event::CustomLabel, QString()}}));
        // ISO parsing rejects only the "--07-14" and "14.7." rows, and only for those must the
        // widget show the stored text itself.
        if (!QDate::fromString(storedDate, Qt::ISODate).isValid() && !QDateTime::fromString(storedDate, Qt::ISODate).isValid())
            QCOMPARE(editor.dateEdit(0)->text(), storedDate); // shown as stored, not as some default date
        if (!changedTo.isEmpty())
            editor.dateEdit(0)->setDate(QDate::fromString(changedTo, Qt::ISODate));
        QCOMPARE(editor.entities().first().text(event::Date), readBack);
    }

    // Pictures are scaled to fit within 320 pixels on the longer side, keeping the aspect ratio,
    // and are never enlarged. 1000×500 becomes 320×160; 300×900 becomes 106×320, since 300·320/900
    // ≈ 106.7; 50×40 stays as it is.
    void pictureIsStoredAsSmallJpeg_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("large PNG") << QByteArray("PNG") << QSize(1000, 500) << QSize(320, 160);
        QTest::newRow("tall JPEG") << QByteArray("JPEG") << QSize(300, 900) << QSize(106, 320);
        QTest::newRow("small PNG") << QByteArray("PNG") << QSize(50, 40) << QSize(50, 40);
    }

    void pictureIsStoredAsSmallJpeg()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        // The file name has a neutral extension, so the format has to come from the bytes, whether
        // PNG or JPEG.
        const QString path = m_home->filePath(QStringLiteral("picture.img"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(size.width(), size.height(), format.constData()));
        file.close();
        ContactEditor editor;
        int asked = 0;
        // The injected asker replaces a file dialog and counts how often the editor asks for a
        // path.
        editor.setImageFileAsker([&] {
            ++asked;
            return path;
        });
        // A right-button press must not ask for a file; a left-button press asks exactly once.
        QTest::mousePress(editor.photoLabel(), Qt::RightButton);
        QCOMPARE(asked, 0);
        QTest::mousePress(editor.photoLabel(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        const QByteArray bytes = editor.photoBytes();
        // The stored bytes are JPEG whatever the input format; this is checked by the leading
        // bytes and by decoding them as JPEG.
        QVERIFY(bytes.startsWith("\xff\xd8"));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "JPEG"));
        QCOMPARE(image.size(), stored);
        const Entity photo = editor.photoEntity();
        QCOMPARE(photo.bytes(photo::Bytes), bytes);
        // The hash column is photoHash of exactly the stored bytes, so the hash and the picture
        // stay in step.
        QCOMPARE(photo.text(photo::Hash), photoHash(bytes));
        // The label shows the picture at PhotoSize width, regardless of the size at which it was
        // stored.
        QVERIFY(editor.photoLabel()->pixmap().width() == ContactEditor::PhotoSize);
    }

    void notAPictureChangesNothing()
    {
        const QString path = m_home->filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text");
        file.close();
        const Contact contact = store(richContact());
        ContactEditor editor;
        editor.setContact(contact);
        // A file that does not decode as an image makes setPhotoFromFile return false and leaves
        // the loaded photo bytes unchanged.
        QVERIFY(!editor.setPhotoFromFile(path));
        QCOMPARE(editor.photoBytes(), first(contact, ENTITY_PHOTO).bytes(photo::Bytes));
    }

    void deletePhoto()
    {
        const Contact contact = store(richContact());
        EditContactForm form(&contact, nullptr);
        // The delete action is a rich-text link label, found by its object name.
        auto *link = form.editor()->findChild<QLabel *>(QStringLiteral("lbDeletePhoto"));
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("<a href=\"#\">Delete Photo</a>"));
        // Emitting linkActivated directly stands in for a click on the link.
        link->linkActivated(QStringLiteral("#"));
        QVERIFY(form.editor()->photoBytes().isEmpty());
        const Entity photo = form.editor()->photoEntity();
        // After deletion the photo entity keeps the stored id, with empty bytes and the hash of an
        // empty array.
        QCOMPARE(photo.id(), first(contact, ENTITY_PHOTO).id());
        QVERIFY(photo.bytes(photo::Bytes).isEmpty());
        QCOMPARE(photo.text(photo::Hash), photoHash(QByteArray()));
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        // That emptied photo becomes a deletion of the stored photo, and the change carries the
        // stored entity with its old bytes, not the emptied one.
        QCOMPARE(summary(changes), (QList<Change>{{code(ENTITY_PHOTO), ACTION_DELETED, first(contact, ENTITY_PHOTO).id()}}));
        QCOMPARE(changes.first().entity.bytes(photo::Bytes), first(contact, ENTITY_PHOTO).bytes(photo::Bytes));
    }

    void newPictureUpdatesTheStoredPhoto()
    {
        const Contact contact = store(richContact());
        const QString path = m_home->filePath(QStringLiteral("new.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(64, 64, "PNG"));
        file.close();
        EditContactForm form(&contact, nullptr);
        // A new picture over a stored photo becomes one update with the stored id and source id,
        // not a deletion plus an addition.
        QVERIFY(form.editor()->setPhotoFromFile(path));
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        QCOMPARE(summary(changes), (QList<Change>{{code(ENTITY_PHOTO), ACTION_UPDATED, first(contact, ENTITY_PHOTO).id()}}));
        QCOMPARE(changes.first().entity.srcId(), first(contact, ENTITY_PHOTO).srcId());
    }

    // Loaded and saved without an edit: nothing changes, whatever the editor cannot show.
    void untouchedContactYieldsNoChange()
    {
        const Contact contact = store(richContact());
        EditContactForm form(&contact, nullptr);
        // Records every message box shown while it exists; saving must accept the dialog without
        // showing any.
        ModalBoxWatcher boxes;
        save(form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(boxes.seen().isEmpty());
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        QVERIFY2(changes.isEmpty(), qPrintable(describe(changes)));
    }

    // One edit: exactly one change, carrying every stored column the editor does not show.
    void oneEditIsOneChange_data()
    {
        QTest::addColumn<int>("type");
        // For phones, index 1 is the number richContact stored with blanks around it and label
        // code 7, so that row edits a phone whose label has no word.
        QTest::addColumn<int>("index"); // which stored entity of the type changes
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("newValue");
        QTest::newRow("first name") << code(ENTITY_NAME) << 0 << name::First << s("Zoe");
        QTest::newRow("company") << code(ENTITY_ORGANIZATION) << 0 << organization::Company << s("Ålesund ASA");
        QTest::newRow("city") << code(ENTITY_POSTAL) << 0 << postal::City << s("Bonn");
        QTest::newRow("nickname") << code(ENTITY_NICKNAME) << 0 << nickname::Name << s("Zo");
        QTest::newRow("note") << code(ENTITY_NOTE) << 0 << note::Text << s("a new note");
        QTest::newRow("phone without a word") << code(ENTITY_PHONE) << 1 << phone::Number << s("0171 1");
        QTest::newRow("im handle") << code(ENTITY_IM) << 0 << im::Handle << s("zoe2");
        QTest::newRow("website") << code(ENTITY_WEBSITE) << 0 << website::Url << s("https://example.org");
    }

    void oneEditIsOneChange()
    {
        QFETCH(int, type);
        QFETCH(int, index);
        QFETCH(int, column);
        QFETCH(QString, newValue);
        const Contact contact = store(richContact());
        // The data column carries the type as an int, so it is converted back to EntityType to
        // select the widget.
        const auto entityType = EntityType(type);
        const Entity before = contact.entities(entityType).at(index);
        EditContactForm form(&contact, nullptr);
        ContactEditor *editor = form.editor();
        const auto line = [editor](const char *name) { return editor->findChild<QLineEdit *>(QLatin1String(name)); };
        // Each case types into the widget that shows the named column of the chosen entity; for
        // row editors, index picks the row.
        switch (entityType) {
        case ENTITY_NAME: line("txtFirstName")->setText(newValue); break;
        case ENTITY_ORGANIZATION: line("txtCompany")->setText(newValue); break;
        case ENTITY_NICKNAME: line("txtNickname")->setText(newValue); break;
        case ENTITY_NOTE: editor->findChild<QTextEdit *>(QStringLiteral("txtNotes"))->setPlainText(newValue); break;
        case ENTITY_POSTAL: editor->addresses()->fields(index).city->setText(newValue); break;
        case ENTITY_PHONE: editor->phones()->valueEdit(index)->setText(newValue); break;
        case ENTITY_IM: editor->ims()->handleEdit(index)->setText(newValue); break;
        case ENTITY_WEBSITE: editor->urls()->valueEdit(index)->setText(newValue); break;
        // A data row whose type has no case here fails the test instead of silently passing.
        default: QFAIL("no such field");
        }
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        // Exactly one change: an update of the edited entity's stored id, carrying its source id.
        QCOMPARE(summary(changes), (QList<Change>{{type, ACTION_UPDATED, before.id()}}));
        const Entity &after = changes.first().entity;
        QCOMPARE(after.srcId(), before.srcId());
        QCOMPARE(after.text(column), newValue);
        // Every other stored column comes back as stored (data1 of names and addresses is made
        // again from the parts).
        for (int c : LocalDb::columnsOfType(entityType)) {
            if (c == column || ((entityType == ENTITY_NAME && c == name::Display)
                                || (entityType == ENTITY_POSTAL && c == postal::Formatted)))
                continue;
            QVERIFY2(after.value(c) == before.value(c), qPrintable(QStringLiteral("data%1").arg(c)));
        }
        // Display and Formatted are skipped in the column loop because they are recomputed from
        // the parts, by formatFullName and formatAddress respectively.
        if (entityType == ENTITY_NAME)
            QCOMPARE(after.text(name::Display), formatFullName(after));
        if (entityType == ENTITY_POSTAL)
            QCOMPARE(after.text(postal::Formatted), formatAddress(after));

        // Stored as the command does it: the phonetic names, labels and address parts survive.
        m_db->updateEntity(entityType, after);
        const Contact reloaded = m_db->loadContact(contact.id());
        const Entity storedAfter = reloaded.entities(entityType).at(index);
        // Every column written by updateEntity must come back the same from a reload.
        for (int c : LocalDb::columnsOfType(entityType))
            QCOMPARE(storedAfter.value(c), after.value(c));
    }

    void removedAndEmptiedRowsAreDeletions()
    {
        const Contact contact = store(richContact());
        const QList<Entity> &phones = contact.entities(ENTITY_PHONE);
        EditContactForm form(&contact, nullptr);
        GenericEntitiesEditor *phoneRows = form.editor()->phones();
        QCOMPARE(phoneRows->rowCount(), 3);
        // A number of only blanks counts as empty: the row stays on screen but becomes a deletion.
        phoneRows->valueEdit(0)->setText(QStringLiteral("   ")); // emptied, row left in place
        // Removing row 2 leaves two rows; its stored phone must also become a deletion.
        phoneRows->removeButton(2)->pressed();
        QCOMPARE(phoneRows->rowCount(), 2);
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        // The deletions come in stored-row order, and each carries the stored values; the emptied
        // row's change still holds the old number, not the blanks.
        QCOMPARE(summary(changes), (QList<Change>{{code(ENTITY_PHONE), ACTION_DELETED, phones[0].id()},
                                                  {code(ENTITY_PHONE), ACTION_DELETED, phones[2].id()}}));
        QCOMPARE(changes[0].entity.text(phone::Number), phones[0].text(phone::Number));
    }

    // The editor shows one note and one organization: only those can be deleted; the others and
    // the group membership stay, whatever the user does.
    void unseenEntitiesAreNeverDeleted()
    {
        const Contact contact = store(richContact());
        // These checks guard the premise: richContact stores two notes and two organizations.
        QCOMPARE(contact.entities(ENTITY_NOTE).size(), 2);
        QCOMPARE(contact.entities(ENTITY_ORGANIZATION).size(), 2);
        EditContactForm form(&contact, nullptr);
        form.editor()->findChild<QTextEdit *>(QStringLiteral("txtNotes"))->clear();
        // Clearing company, job title and department empties the one organization the editor
        // shows.
        for (const char *name : {"txtCompany", "txtJobTitle", "txtDepartment"})
            form.editor()->findChild<QLineEdit *>(QLatin1String(name))->clear();
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        // Only the first note and first organization are deleted; the second of each and the group
        // membership produce no change.
        QCOMPARE(summary(changes),
                 (QList<Change>{{code(ENTITY_NOTE), ACTION_DELETED, first(contact, ENTITY_NOTE).id()},
                                {code(ENTITY_ORGANIZATION), ACTION_DELETED, first(contact, ENTITY_ORGANIZATION).id()}}));
    }

    void newContactChanges()
    {
        const Contact empty;
        // An empty contact with a database opens the form in add mode, titled "Add New Contact";
        // saveChecksTheName shows this mode also checks for duplicate names.
        EditContactForm form(&empty, m_db.get());
        QCOMPARE(form.windowTitle(), QStringLiteral("Add New Contact"));
        form.editor()->findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->setText(QStringLiteral("Ann"));
        form.editor()->phones()->addButton()->pressed();
        form.editor()->phones()->valueEdit(0)->setText(QStringLiteral("555 0100"));
        // Neither this empty phone row nor the empty email row below produces a change.
        form.editor()->phones()->addButton()->pressed(); // left empty: adds nothing
        form.editor()->emails()->addButton()->pressed();
        ModalBoxWatcher boxes;
        save(form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const EntityChangeList changes = form.getChanges(&m_rule, empty);
        // Only the name and the filled phone are added, name first, both with id 0. The display
        // name is built from the single part "Ann", the phone gets the starting label 2, and no
        // source id exists yet.
        QCOMPARE(summary(changes), (QList<Change>{{code(ENTITY_NAME), ACTION_ADDED, 0}, {code(ENTITY_PHONE), ACTION_ADDED, 0}}));
        QCOMPARE(changes[0].entity.text(name::Display), QStringLiteral("Ann"));
        QCOMPARE(changes[1].entity.text(phone::Number), QStringLiteral("555 0100"));
        QCOMPARE(changes[1].entity.text(phone::Label), QStringLiteral("2"));
        QVERIFY(changes[1].entity.srcId().isEmpty());
    }

    void labelOnlyChangeUpdatesThatPhone()
    {
        const Contact contact = store(richContact());
        const Entity mobile = first(contact, ENTITY_PHONE);
        EditContactForm form(&contact, nullptr);
        // Only the label changes; typing "Work" must update that phone to code 3 while its number
        // and source id stay as stored.
        form.editor()->phones()->labelChooser(0)->setEditText(QStringLiteral("Work"));
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        QCOMPARE(summary(changes), (QList<Change>{{code(ENTITY_PHONE), ACTION_UPDATED, mobile.id()}}));
        QCOMPARE(changes[0].entity.srcId(), mobile.srcId());
        QCOMPARE(changes[0].entity.text(phone::Label), QStringLiteral("3"));
        QCOMPARE(changes[0].entity.text(phone::Number), mobile.text(phone::Number));
    }

    void nameChanges_data()
    {
        // With a stored display name "Annie" that differs from what the parts give, an untouched
        // name must produce no change. Typing a last name updates it, and the phonetic first name
        // survives the update.
        QTest::addColumn<bool>("storedName");
        QTest::addColumn<QString>("storedDisplay");
        QTest::addColumn<QString>("typedLast");
        QTest::addColumn<int>("expected"); // 0 none, else the action
        QTest::newRow("no stored name") << false << "" << "Lee" << int(ACTION_ADDED);
        QTest::newRow("display name differs, untouched") << true << "Annie" << "" << 0;
        QTest::newRow("last name typed") << true << "Annie" << "Lee" << int(ACTION_UPDATED);
    }

    void nameChanges()
    {
        QFETCH(bool, storedName);
        QFETCH(QString, storedDisplay);
        QFETCH(QString, typedLast);
        QFETCH(int, expected);
        Contact c(0, QString(), storedDisplay);
        if (storedName)
            c.addEntity(ENTITY_NAME, entity({{name::Display, storedDisplay}, {name::First, s("Ann")}, {name::PhoneticFirst, s("アン")}}));
        // Every row also stores a phone, so in the "no stored name" row the contact still has an
        // entity.
        c.addEntity(ENTITY_PHONE, entity({{phone::Number, s("1")}, {phone::Label, s("2")}}));
        const Contact contact = store(c);
        EditContactForm form(&contact, nullptr);
        if (!typedLast.isEmpty())
            form.editor()->findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(typedLast);
        const EntityChangeList changes = form.getChanges(&m_rule, contact);
        if (expected == 0) {
            QVERIFY2(changes.isEmpty(), qPrintable(describe(changes)));
            return;
        }
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].type, ENTITY_NAME);
        QCOMPARE(int(changes[0].action), expected);
        // The editor shows no phonetic fields, yet the update must carry the stored phonetic first
        // name.
        if (storedName)
            QCOMPARE(changes[0].entity.text(name::PhoneticFirst), s("アン"));
    }

    // Empty middle name and suffix are left out without doubling the spaces: prefix, first and
    // last give "Dr. Ann Lee".
    void fullNameOfTheParts()
    {
        ContactEditor editor;
        const QList<std::pair<const char *, QString>> parts{{"txtPrefix", s("Dr.")}, {"txtFirstName", s("Ann")},
                                                            {"txtMiddleName", QString()}, {"txtLastName", s("Lee")},
                                                            {"txtSuffix", QString()}};
        for (const auto &[name, text] : parts)
            editor.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
        QCOMPARE(editor.nameEntity().text(name::Display), s("Dr. Ann Lee"));
    }

    void removedAddressLeavesItsGap()
    {
        Contact c = richContact();
        // richContact's own addresses are dropped, so the three cities below are the only ones.
        c.entities().remove(ENTITY_POSTAL);
        for (const char *city : {"A-town", "B-town", "C-town"})
            c.addEntity(ENTITY_POSTAL, entity({{postal::City, s(city)}, {postal::Label, s("1")}}));
        const Contact contact = store(c);
        ContactEditor editor;
        editor.setContact(contact);
        AddrEntitiesEditor *addresses = editor.addresses();
        // The row positions are read from the QGridLayout the address editor lays out.
        auto *grid = static_cast<QGridLayout *>(addresses->layout());
        const auto gridRowOf = [grid](QWidget *w) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
            return row;
        };
        // Each address takes four grid rows, so the third label starts at row 9.
        QCOMPARE(gridRowOf(addresses->fields(2).label), 9);
        // Removing the second address leaves its grid rows empty: the C-town fields stay at row 9
        // and read back second.
        addresses->removeButton(1)->pressed();
        QList<Entity> read = addresses->entities();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].text(postal::City), s("A-town"));
        QCOMPARE(read[1].text(postal::City), s("C-town"));
        addresses->addButton()->pressed();
        // A new address is placed after the last used block, with its label at 13 and its postcode
        // at 16, instead of reusing the gap at rows 5–8. It reads back with id 0 and the starting
        // label 1.
        QCOMPARE(gridRowOf(addresses->fields(2).label), 13);
        QCOMPARE(gridRowOf(addresses->fields(2).postcode), 16);
        QCOMPARE(gridRowOf(addresses->fields(1).label), 9);
        read = addresses->entities();
        QCOMPARE(read[2].id(), 0);
        QCOMPARE(read[2].text(postal::Label), s("1"));
    }

    // Whitespace-only first and last names are refused for new and stored contacts alike. For a
    // new contact a taken name is refused even in another case ("BOB brown" against Bob Brown),
    // and the warning quotes the typed name. A stored contact, whose form gets no database here,
    // may be renamed to a taken name. A last name alone is enough.
    void saveChecksTheName_data()
    {
        QTest::addColumn<bool>("newContact");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::newRow("both blank") << true << "  " << "" << "First name or Last name can't be blank.";
        QTest::newRow("both blank, stored contact") << false << "" << " " << "First name or Last name can't be blank.";
        QTest::newRow("new, name taken in other case") << true << "BOB" << "brown" << "Contact BOB brown has already existed.";
        QTest::newRow("new, free name") << true << "Bob" << "Browne" << "";
        QTest::newRow("stored, renamed to a taken name") << false << "Bob" << "Brown" << "";
        QTest::newRow("last name only") << true << "" << "Solo" << "";
    }

    void saveChecksTheName()
    {
        QFETCH(bool, newContact);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, warning);
        Contact bob(0, QString(), s("Bob Brown"));
        bob.addEntity(ENTITY_NAME, entity({{name::First, s("Bob")}, {name::Last, s("Brown")}}));
        // Bob Brown is stored first so the duplicate check of a new contact has something to find.
        store(bob);
        Contact other(0, QString(), s("Cy"));
        other.addEntity(ENTITY_NAME, entity({{name::First, s("Cy")}}));
        const Contact loaded = newContact ? Contact() : store(other);
        EditContactForm form(&loaded, newContact ? m_db.get() : nullptr);
        form.editor()->findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->setText(first);
        form.editor()->findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(last);
        // The form is shown so the test can later prove, through isVisible, that a refused save
        // leaves it open.
        form.show();
        ModalBoxWatcher boxes;
        save(form);
        if (warning.isEmpty()) {
            QVERIFY(boxes.seen().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, warning);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
        // After the warning the dialog stays open with the typed text intact, so the user can
        // correct it.
        QVERIFY(form.isVisible());
        QCOMPARE(form.editor()->findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->text(), first);
    }

    void keysAndCancel()
    {
        const Contact contact = store(richContact());
        EditContactForm form(&contact, nullptr);
        form.show();
        form.editor()->findChild<QLineEdit *>(QStringLiteral("txtNickname"))->setText(QStringLiteral("kept"));
        // Neither Escape nor keypad Enter closes the dialog, although QDialog normally closes on
        // both.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(form.isVisible());
        {
            // The watcher answers the confirmation with No; the scope ends it before the watcher
            // that answers Yes is created.
            ModalBoxWatcher no(QMessageBox::No);
            form.cancelButton()->pressed();
            QCOMPARE(no.seen().size(), 1);
            QCOMPARE(no.seen().first().text, QStringLiteral("Discard the editing?"));
        }
        // Answering No keeps the dialog and the edit; answering Yes below closes it as rejected.
        QVERIFY(form.isVisible());
        QCOMPARE(form.editor()->findChild<QLineEdit *>(QStringLiteral("txtNickname"))->text(), QStringLiteral("kept"));
        ModalBoxWatcher yes(QMessageBox::Yes);
        form.cancelButton()->pressed();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void titleIsPlainText()
    {
        // A name that looks like HTML must appear literally in both the window title and the title
        // label.
        Contact c(0, QString(), s("<b>Bold</b> & Co"));
        c.addEntity(ENTITY_NAME, entity({{name::First, s("<b>Bold</b> & Co")}}));
        const Contact contact = store(c);
        EditContactForm form(&contact, nullptr);
        QCOMPARE(form.windowTitle(), s("Edit Contact <b>Bold</b> & Co"));
        QCOMPARE(form.titleLabel()->text(), form.windowTitle());
        // The title label uses plain text, so markup in a name is never rendered; the form is a
        // frameless dialog.
        QCOMPARE(form.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(form.windowFlags() & (Qt::Dialog | Qt::FramelessWindowHint), Qt::Dialog | Qt::FramelessWindowHint);
    }

    void showsEveryField()
    {
        const Contact contact = store(richContact());
        ContactEditor editor;
        editor.setContact(contact);
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->text(), s("Zoë"));
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("txtCompany"))->text(), s("Ålesund AS"));
        // The expected values come from everyTypeContact; the note keeps its line break and
        // non-ASCII characters.
        QCOMPARE(editor.findChild<QTextEdit *>(QStringLiteral("txtNotes"))->toPlainText(), s("Line one\nLine two — ✓"));
        // Three phones and three dates: one of each from everyTypeContact plus the two that
        // richContact adds.
        QCOMPARE(editor.phones()->rowCount(), 3);
        QCOMPARE(editor.phones()->labelChooser(2)->currentText(), s("Boat"));
        QCOMPARE(editor.emails()->rowCount(), 1);
        QCOMPARE(editor.dates()->rowCount(), 3);
        QCOMPARE(editor.ims()->rowCount(), 1);
        QCOMPARE(editor.relations()->rowCount(), 1);
        QCOMPARE(editor.relations()->labelChooser(0)->currentText(), s("Sister"));
        QCOMPARE(editor.addresses()->rowCount(), 1);
        QCOMPARE(editor.addresses()->fields(0).street->toPlainText(), s("Straße 1"));
        QCOMPARE(editor.urls()->rowCount(), 1);
        QVERIFY(!editor.photoLabel()->pixmap().isNull());
        // The editor never shows a horizontal scroll bar.
        QCOMPARE(editor.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and message boxes need. The class is
// declared in this .cpp with Q_OBJECT, so its moc output is included right after.
QTEST_MAIN(TestContactEditor)
#include "tst_contacteditor.moc"
