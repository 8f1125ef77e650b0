/*
 * Tests ContactDisplayer by giving it built contacts through showContact and reading back the
 * QLabels it creates inside its content widget. Labels are told apart by their exact style sheet
 * (name block, section titles) or by the photo's accessible name. A section's lines are the other
 * labels that share the title's parent. Saving a photo is driven through replaceable file-name and
 * warning callbacks, so no dialog opens. HOME points at a private folder for the whole run, so
 * proposed paths and written files stay inside it.
 */
#include "core/model/ContactFormat.h"
#include "TestContacts.h"
#include "ui/contacts/ContactDisplayer.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

using namespace testing;

namespace {

// Must equal the displayer's style sheets character for character, because labels are found by ==
// on them. NameStyle has no trailing semicolon, and a muted heading adds to it, so a muted heading
// only matches with startsWith.
const QString TitleStyle = QStringLiteral("font-size:18px;font-style:italic;font-weight:bold;");
const QString NameStyle = QStringLiteral("font-size:21px;font-weight:bold;font-style:italic");

// Every test picture is 300 by 200. Scaled to the 128-pixel photo width it becomes 128 by 85,
// since 200 × 128 / 300 = 85.3.
QByteArray pictureBytes(const char *format)
{
    return testing::pictureBytes(300, 200, format);
}

Contact named(const QString &name)
{
    return Contact(1, QString(), name);
}

// "Ann" with a JPEG photo.
Contact annWithPhoto()
{
    Contact c = named(QStringLiteral("Ann"));
    c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, pictureBytes("JPEG")}}));
    return c;
}

// Counts the view's questions for a file name, answering each with none (cancelled).
void countAsks(ContactDisplayer &view, int &asked)
{
    // asked is captured by reference and must outlive the view's use of the asker. Returning an
    // empty name answers like a cancelled dialog.
    view.setSaveFileNameAsker([&asked](const QString &) {
        ++asked;
        return QString();
    });
}

QList<QLabel *> labelsOf(const ContactDisplayer &view)
{
    // Searches the whole tree under the view's content widget. With no content widget the list is
    // empty.
    return view.widget() ? view.widget()->findChildren<QLabel *>() : QList<QLabel *>();
}

QLabel *photoOf(const ContactDisplayer &view)
{
    // The photo label exists even when the contact has no picture; it then shows the placeholder.
    for (QLabel *label : labelsOf(view)) {
        if (label->accessibleName() == QStringLiteral("imgPhoto"))
            return label;
    }
    return nullptr;
}

QString nameBlockOf(const ContactDisplayer &view)
{
    // Only an unmuted heading matches, because the style sheet must be exactly NameStyle.
    for (QLabel *label : labelsOf(view)) {
        if (label->styleSheet() == NameStyle)
            return label->text();
    }
    return {};
}

QStringList titlesOf(const ContactDisplayer &view)
{
    QStringList titles;
    for (QLabel *label : labelsOf(view)) {
        if (label->styleSheet() == TitleStyle)
            titles << label->text();
    }
    return titles;
}

// The entity lines under a section title.
QList<QLabel *> sectionLines(const ContactDisplayer &view, const QString &title)
{
    for (QLabel *label : labelsOf(view)) {
        if (label->styleSheet() != TitleStyle || label->text() != title)
            continue;
        // Relies on a title and its lines being direct children of one widget, so labels nested
        // deeper are not counted.
        QList<QLabel *> lines = label->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        lines.removeOne(label);
        return lines;
    }
    return {};
}

QStringList sectionTexts(const ContactDisplayer &view, const QString &title)
{
    QStringList texts;
    for (QLabel *label : sectionLines(view, title))
        texts << label->text();
    return texts;
}

QImage emptyContactPicture()
{
    QPixmap pixmap(QStringLiteral(":/res/empty_contact.png"));
    // The placeholder as the view shows it, scaled to 128 pixels wide with fast scaling. A missing
    // resource gives a null image.
    return pixmap.isNull() ? QImage() : pixmap.scaledToWidth(128, Qt::FastTransformation).toImage();
}

} // namespace

class TestContactDisplayer final : public QObject
{
    Q_OBJECT

    ScopedDataHome m_home;
    // HOME as found at start, put back in cleanupTestCase.
    QString m_oldHome;

private slots:
    void initTestCase()
    {
        // Photos are proposed in the home folder: make it a private one.
        m_oldHome = qEnvironmentVariable("HOME");
        // The folder is created before HOME points at it, so QDir::home names a folder that
        // exists.
        QDir().mkpath(m_home.filePath(QStringLiteral("home")));
        qputenv("HOME", m_home.filePath(QStringLiteral("home")).toUtf8());
    }

    void cleanupTestCase() { qputenv("HOME", m_oldHome.toUtf8()); }

    // Deletes objects queued with deleteLater by the last test before the next one starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void onlyANameShowsHeaderWithoutSections()
    {
        ContactDisplayer view;
        view.showContact(named(QStringLiteral("Ann Lee")));
        QCOMPARE(nameBlockOf(view), QStringLiteral("Ann Lee"));
        QVERIFY(titlesOf(view).isEmpty());
        QLabel *photo = photoOf(view);
        QVERIFY(photo);
        // Without a picture the photo label still takes 128 by 128, shows the placeholder and
        // keeps an arrow cursor, so it offers no click.
        QCOMPARE(photo->size(), QSize(128, 128));
        QCOMPARE(photo->pixmap().toImage(), emptyContactPicture());
        QCOMPARE(photo->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // A contact without a name is headed as the list shows it, in grey, with the list's
    // tooltip; a company that stands in is not repeated under it.
    void namelessContactIsHeadedByItsStandIn_data()
    {
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("muted");
        // A company with a title heads as company, then title. A blank name counts as no name. A
        // contact whose name equals its company is not muted and shows the company again below the
        // name.
        Contact company(1, QString(), QString());
        company.addEntity(pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, QStringLiteral("Aalto Bakery")},
                                                           {pim::organization::Title, QStringLiteral("Owner")}}));
        QTest::newRow("company") << company << QStringLiteral("Aalto Bakery\nOwner") << true;
        Contact mail(1, QString(), QStringLiteral("  "));
        mail.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("front@example.org")}}));
        QTest::newRow("e-mail, blank name") << mail << QStringLiteral("front@example.org") << true;
        QTest::newRow("nothing at all") << Contact(1, QString(), QString()) << QStringLiteral("(no name)") << true;
        Contact acme = named(QStringLiteral("Acme"));
        acme.addEntity(pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, QStringLiteral("Acme")}}));
        QTest::newRow("named as its company") << acme << QStringLiteral("Acme\nAcme") << false;
    }

    void namelessContactIsHeadedByItsStandIn()
    {
        QFETCH(Contact, contact);
        QFETCH(QString, heading);
        QFETCH(bool, muted);
        ContactDisplayer view;
        view.showContact(contact);
        QLabel *name = nullptr;
        for (QLabel *label : labelsOf(view)) {
            // startsWith is needed because a muted heading's style sheet is NameStyle plus a grey
            // colour.
            if (label->styleSheet().startsWith(NameStyle))
                name = label;
        }
        QVERIFY(name);
        QCOMPARE(name->text(), heading);
        QCOMPARE(name->styleSheet().contains(QStringLiteral("color:#808080")), muted);
        // Muted headings carry a tooltip mentioning no name, and unmuted ones must not.
        QCOMPARE(name->toolTip().contains(QStringLiteral("no name")), muted);
    }

    void photoShows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("JPEG") << pictureBytes("JPEG") << true;
        QTest::newRow("PNG") << pictureBytes("PNG") << true;
        QTest::newRow("corrupt") << QByteArrayLiteral("\x89PNG broken") << false;
    }

    void photoShows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        Contact c = named(QStringLiteral("Ann"));
        c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, bytes}}));
        ContactDisplayer view;
        view.showContact(c);
        QLabel *photo = photoOf(view);
        QVERIFY(photo);
        // A readable picture makes the label clickable with a pointing hand. Unreadable bytes fall
        // back to the placeholder with an arrow cursor.
        QCOMPARE(photo->cursor().shape(), shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (shown) {
            QCOMPARE(photo->pixmap().width(), 128);
            QCOMPARE(photo->pixmap().height(), 85);
        } else {
            QCOMPARE(photo->pixmap().toImage(), emptyContactPicture());
        }
    }

    void organizations_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("nameBlock");
        QTest::addColumn<QStringList>("section");
        // The first organization shows under the name as title - department, then company. Only a
        // second one goes into the Organization section, with label code 0 read as Other and the
        // title's spaces trimmed.
        QTest::newRow("one: under the name only")
            << 1 << QStringLiteral("Ann\nCTO - R&D\nAcme") << QStringList();
        QTest::newRow("two: the second in the section")
            << 2 << QStringLiteral("Ann\nCTO - R&D\nAcme") << QStringList{QStringLiteral("Other:Boss Sales Globex")};
    }

    void organizations()
    {
        QFETCH(int, count);
        QFETCH(QString, nameBlock);
        QFETCH(QStringList, section);
        Contact c = named(QStringLiteral("Ann"));
        c.addEntity(pim::ENTITY_ORGANIZATION,
                    entity({{pim::organization::Company, QStringLiteral("Acme")},
                            {pim::organization::Label, QStringLiteral("1")},
                            {pim::organization::Title, QStringLiteral("CTO")},
                            {pim::organization::Department, QStringLiteral("R&D")}}));
        if (count > 1) {
            c.addEntity(pim::ENTITY_ORGANIZATION,
                        entity({{pim::organization::Company, QStringLiteral("Globex")},
                                {pim::organization::Label, QStringLiteral("0")},
                                {pim::organization::Title, QStringLiteral("  Boss ")},
                                {pim::organization::Department, QStringLiteral("Sales")}}));
        }
        ContactDisplayer view;
        view.showContact(c);
        QCOMPARE(nameBlockOf(view), nameBlock);
        QCOMPARE(titlesOf(view).contains(QStringLiteral("Organization:")), !section.isEmpty());
        QCOMPARE(sectionTexts(view, QStringLiteral("Organization:")), section);
    }

    void phoneLines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("line");
        // Code 2 reads as Mobile, and a non-empty custom label replaces that word. A code with no
        // word leaves the text before the colon empty.
        QTest::newRow("Mobile code") << QStringLiteral("2") << QString() << QStringLiteral("Mobile:555-0100");
        QTest::newRow("custom label") << QStringLiteral("2") << QStringLiteral("Boat") << QStringLiteral("Boat:555-0100");
        QTest::newRow("code without a word") << QStringLiteral("99") << QString() << QStringLiteral(":555-0100");
    }

    void phoneLines()
    {
        QFETCH(QString, code);
        QFETCH(QString, custom);
        QFETCH(QString, line);
        Contact c = named(QStringLiteral("Ann"));
        c.addEntity(pim::ENTITY_PHONE,
                    entity({{pim::phone::Number, QStringLiteral("555-0100")},
                            {pim::phone::Label, code},
                            {pim::phone::CustomLabel, custom}}));
        ContactDisplayer view;
        view.showContact(c);
        QCOMPARE(titlesOf(view), QStringList{QStringLiteral("Phone:")});
        QCOMPARE(sectionTexts(view, QStringLiteral("Phone:")), QStringList{line});
        const QLabel *label = sectionLines(view, QStringLiteral("Phone:")).value(0);
        QVERIFY(label->wordWrap());
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Lines wrap and can be selected with the mouse, and the section's container sets the
        // 16-pixel font.
        QCOMPARE(label->parentWidget()->styleSheet(), QStringLiteral("font-size:16px;"));
    }

    void twoLineAddress()
    {
        Contact c = named(QStringLiteral("Ann"));
        const Entity postal = entity({{pim::postal::Label, QStringLiteral("1")},
                                      {pim::postal::Street, QStringLiteral("Main St 1")},
                                      {pim::postal::City, QStringLiteral("Springfield")}});
        // A street and a city format to two lines, one newline apart.
        QCOMPARE(formatAddress(postal).count(u'\n'), 1);
        c.addEntity(pim::ENTITY_POSTAL, postal);
        // A second address with only a custom label, and markup in both label and street, to check
        // escaping.
        c.addEntity(pim::ENTITY_POSTAL,
                    entity({{pim::postal::CustomLabel, QStringLiteral("<i>Lab</i>")},
                            {pim::postal::Street, QStringLiteral("A&B <Road>")}}));
        ContactDisplayer view;
        view.showContact(c);
        const QList<QLabel *> lines = sectionLines(view, QStringLiteral("Address:"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0)->textFormat(), Qt::RichText);
        // The line is rich text with the label in bold and newlines turned into <br/>. Label code
        // 1 reads as Home.
        QCOMPARE(lines.at(0)->text(),
                 QStringLiteral("<b>Home</b><br/>") + formatAddress(postal).replace(u'\n', QStringLiteral("<br/>")));
        // Stored text is data, never markup.
        QCOMPARE(lines.at(1)->text(), QStringLiteral("<b>&lt;i&gt;Lab&lt;/i&gt;</b><br/>A&amp;B &lt;Road&gt;"));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The expected text uses the system locale's short format, so the test holds under any
        // locale.
        const QString shortDate = QLocale::system().toString(QDate(1980, 5, 17), QLocale::ShortFormat);
        QTest::newRow("ISO date") << QStringLiteral("1980-05-17") << shortDate;
        QTest::newRow("ISO date-time") << QStringLiteral("1980-05-17T00:00:00") << shortDate;
        // A value that does not parse as a date is shown exactly as stored.
        QTest::newRow("unreadable kept as stored") << QStringLiteral("--05-17") << QStringLiteral("--05-17");
    }

    void dates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Contact c = named(QStringLiteral("Ann"));
        // Label code 3 shows as Birthday.
        c.addEntity(pim::ENTITY_EVENT, entity({{pim::event::Date, stored}, {pim::event::Label, QStringLiteral("3")}}));
        ContactDisplayer view;
        view.showContact(c);
        QCOMPARE(sectionTexts(view, QStringLiteral("Date:")), QStringList{QStringLiteral("Birthday:") + shown});
    }

    void nicknameInQuotes()
    {
        Contact c = named(QStringLiteral("Robert"));
        c.addEntity(pim::ENTITY_NICKNAME, entity({{pim::nickname::Name, QStringLiteral("Bob")}}));
        ContactDisplayer view;
        view.showContact(c);
        // The nickname goes in quotes on its own line below the name.
        QCOMPARE(nameBlockOf(view), QStringLiteral("Robert\n\"Bob\""));
    }

    void markupInANameShowsAsTyped()
    {
        ContactDisplayer view;
        view.showContact(named(QStringLiteral("<b>Ann</b>")));
        for (QLabel *label : labelsOf(view)) {
            if (label->styleSheet() == NameStyle)
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(nameBlockOf(view), QStringLiteral("<b>Ann</b>"));
    }

    void everyEntityTypeIsShown()
    {
        const Contact c = everyTypeContact(QStringLiteral("Zoë"));
        ContactDisplayer view;
        view.resize(400, 300);
        // The view is shown and exposed before the contact goes in, so the layout works with a
        // real width.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showContact(c);
        // Sections come in this fixed order. The nickname and the only organization sit in the
        // name block, so no Organization title appears.
        QCOMPARE(titlesOf(view),
                 (QStringList{QStringLiteral("Phone:"), QStringLiteral("E-Mail:"), QStringLiteral("Date:"),
                              QStringLiteral("IM:"), QStringLiteral("Relationship:"), QStringLiteral("Address:"),
                              QStringLiteral("Website:"), QStringLiteral("Notes:")}));
        QCOMPARE(nameBlockOf(view), s("Zoë\n\"Зоя\"\nCTO - R&D\nÅlesund AS"));
        QCOMPARE(sectionTexts(view, QStringLiteral("Phone:")), QStringList{s("Mobile:+49 30 1234")});
        QCOMPARE(sectionTexts(view, QStringLiteral("E-Mail:")), QStringList{s("Privé:zoe@例え.jp")});
        QCOMPARE(sectionTexts(view, QStringLiteral("IM:")), QStringList{s("c:zoe_im(Tox)")});
        QCOMPARE(sectionTexts(view, QStringLiteral("Relationship:")).size(), 1);
        QCOMPARE(sectionTexts(view, QStringLiteral("Website:")).size(), 1);
        QCOMPARE(sectionTexts(view, QStringLiteral("Notes:")), QStringList{s("Line one\nLine two — ✓")});
        // The content follows the view's width: nothing to scroll sideways.
        QCOMPARE(view.widget()->width(), view.viewport()->width());
    }

    // At any width of the pane every line is whole or cut with an ellipsis and its whole text
    // in the tooltip; nothing runs past the right edge, nothing is cut off at the bottom of a
    // line, and the view scrolls down when the lines are taller than it.
    void narrowAndWidePanesClipNothing_data()
    {
        QTest::addColumn<int>("width");
        // 0 is raised to the view's minimum width by the qMax below.
        QTest::newRow("narrowest") << 0; // the view's own minimum
        QTest::newRow("240") << 240;
        QTest::newRow("320") << 320;
        QTest::newRow("520") << 520;
        QTest::newRow("1100") << 1100;
    }

    void narrowAndWidePanesClipNothing()
    {
        QFETCH(int, width);
        const QString longName = s("Aaron Jonathan Featherstonehaugh-Cholmondeley");
        const QString longMail = s("aaron.jonathan.featherstonehaugh22@posteo.de");
        const QString longStreet = s("Kurfürstendammstraßenverwaltungsgebäude 221b");
        Contact c = everyTypeContact(longName);
        c.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, longMail}, {pim::email::Label, s("1")}}));
        c.addEntity(pim::ENTITY_POSTAL, entity({{pim::postal::Street, longStreet}, {pim::postal::Label, s("1")}}));
        // Twelve extra phones make the content taller than the 400-pixel view.
        for (int i = 0; i < 12; ++i)
            c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("+49 30 %1").arg(i)}, {pim::phone::Label, s("2")}}));

        ContactDisplayer view;
        view.resize(qMax(width, view.minimumWidth()), 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showContact(c);
        // QTRY waits until the layout has settled the content to the viewport's width.
        QTRY_COMPARE(view.widget()->width(), view.viewport()->width());

        QStringList tips;
        for (QLabel *label : labelsOf(view)) {
            if (label->accessibleName() == QStringLiteral("imgPhoto"))
                continue;
            // Maps each label's origin into viewport coordinates to check that its right edge
            // stays inside the visible width.
            const QRect inView(label->mapTo(view.viewport(), QPoint(0, 0)), label->size());
            QVERIFY2(inView.right() < view.viewport()->width(), qPrintable(label->text()));
            // A height of at least heightForWidth means no wrapped line is cut off at the bottom.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            // No run of the shown text is wider than the line.
            QFont font = label->font();
            // Rich-text lines are measured in bold, the weight of their label part. Their markup
            // is stripped through a QTextDocument before the text is split into words.
            if (label->textFormat() == Qt::RichText)
                font.setBold(true);
            QTextDocument plain;
            plain.setHtml(label->text());
            const QString shown = label->textFormat() == Qt::RichText ? plain.toPlainText() : label->text();
            for (const QString &run : shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                QVERIFY2(QFontMetrics(font).horizontalAdvance(run) <= label->contentsRect().width(),
                         qPrintable(run + QStringLiteral(" in ") + QString::number(label->width())));
            // U+2026, the ellipsis, marks a cut line, and its tooltip is collected to check the
            // whole text below.
            if (shown.contains(QChar(0x2026)))
                tips << label->toolTip();
        }
        // What was cut can still be read whole.
        const QString all = tips.join(u'\n');
        // Each long value must appear whole either in some label or in the joined tooltips.
        for (const QString &whole : {longMail, longStreet}) {
            bool shownWhole = false;
            for (QLabel *label : labelsOf(view))
                shownWhole = shownWhole || label->text().contains(whole);
            QVERIFY2(shownWhole || all.contains(whole), qPrintable(whole));
        }
        if (width >= 1100) {
            QVERIFY(tips.isEmpty()); // wide enough: nothing cut
        }
        if (width <= 320) {
            QVERIFY(!tips.isEmpty()); // the address cannot fit: it is cut, not clipped
        }
        // Twelve phones and more do not fit 400 pixels: the view scrolls.
        QTRY_VERIFY(view.verticalScrollBar()->isVisible());
        QVERIFY(view.widget()->height() > view.viewport()->height());
        // The scroll range equals the content height minus the viewport height, so the last line
        // can be scrolled fully into view.
        QCOMPARE(view.verticalScrollBar()->maximum(), view.widget()->height() - view.viewport()->height());
    }

    void clearDisplayEmptiesTheView()
    {
        ContactDisplayer view;
        view.showContact(everyTypeContact(QStringLiteral("Zoë")));
        view.clearDisplay();
        // Both the labels and the held contact are cleared.
        QVERIFY(labelsOf(view).isEmpty());
        QVERIFY(view.contact().fullName().isEmpty());
    }

    // The proposed name and the dialog's filter follow the picture's real type, read from its
    // bytes; the bytes are saved unchanged.
    void photoClick_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("proposedName");
        QTest::addColumn<QString>("filter"); // the dialog's first filter
        // A filter is compared by its first entry in the dialog's ;;-separated list.
        const QString jpegFilter = QStringLiteral("JPEG image (*.jpg *.jpeg)");
        const QString pngFilter = QStringLiteral("PNG image (*.png)");
        QTest::newRow("plain name") << QStringLiteral("Ann Lee") << QByteArray("JPEG") << QStringLiteral("Ann Lee.jpg") << jpegFilter;
        // Slashes and backslashes in the name become underscores, so the proposed path stays in
        // the home folder. The extension follows the picture's real format.
        QTest::newRow("slashes stay in home") << QStringLiteral("../../etc/x") << QByteArray("JPEG")
                                              << QStringLiteral(".._.._etc_x.jpg") << jpegFilter;
        QTest::newRow("backslash") << QStringLiteral("A\\B") << QByteArray("JPEG") << QStringLiteral("A_B.jpg") << jpegFilter;
        QTest::newRow("PNG picture") << QStringLiteral("Ann Lee") << QByteArray("PNG") << QStringLiteral("Ann Lee.png") << pngFilter;
    }

    void photoClick()
    {
        QFETCH(QString, fullName);
        QFETCH(QByteArray, format);
        QFETCH(QString, proposedName);
        QFETCH(QString, filter);
        const QByteArray bytes = pictureBytes(format.constData());
        Contact c = named(fullName);
        c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, bytes}}));
        ContactDisplayer view;
        QStringList proposals;
        const QString target = m_home.filePath(QStringLiteral("saved.pic"));
        // The target is removed first, so its existence later shows that this click wrote it.
        QFile::remove(target);
        view.setSaveFileNameAsker([&](const QString &proposed) {
            proposals << proposed;
            return target;
        });
        QStringList warnings;
        view.setWarningShower([&warnings](const QString &text) { warnings << text; });
        view.show();
        view.showContact(c);
        QLabel *photo = photoOf(view);
        QVERIFY(photo);
        QVERIFY(!photo->toolTip().isEmpty()); // the click is announced
        QCOMPARE(view.photoFileFilter().split(QStringLiteral(";;")).first(), filter);

        // A right-button press must neither ask for a name nor write a file.
        QTest::mousePress(photo, Qt::RightButton);
        QVERIFY(proposals.isEmpty());
        QVERIFY(!QFile::exists(target));

        QTest::mousePress(photo, Qt::LeftButton);
        // Exactly one proposal, in the home folder, which HOME points at the private folder.
        QCOMPARE(proposals, QStringList{QDir::home().filePath(proposedName)});
        QCOMPARE(QFileInfo(proposals.value(0)).absolutePath(), QDir::homePath());
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes); // the stored bytes unchanged, PNG stays PNG
        QVERIFY(warnings.isEmpty());
    }

    // The photo's context menu offers the same save; a right click on it opens that menu.
    void photoContextMenuSaves()
    {
        const Contact c = annWithPhoto();
        ContactDisplayer view;
        int asked = 0;
        countAsks(view, asked);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showContact(c);
        QLabel *photo = photoOf(view);
        QVERIFY(photo);

        QStringList offered;
        // offered is compared right after sendEvent returns, so this timer must fire while the
        // menu is still open inside that call. It records the menu's actions and closes it without
        // choosing one.
        QTimer::singleShot(50, [&offered] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                for (const QAction *a : popup->actions())
                    offered << a->text();
                popup->close();
            }
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), photo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(photo, &request);
        QCOMPARE(offered, QStringList{QStringLiteral("Save Photo As\u2026")});
        // Closing the menu chose nothing, so no file name was asked for.
        QCOMPARE(asked, 0);

        // The caller owns the menu from newPhotoMenu. Triggering its single action runs the same
        // save, which asks once.
        const std::unique_ptr<QMenu> menu(view.newPhotoMenu(nullptr));
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(asked, 1);
    }

    void photoClickCancelledWritesNothing()
    {
        const Contact c = annWithPhoto();
        ContactDisplayer view;
        int asked = 0;
        countAsks(view, asked);
        // Any warning fails the test, because a cancel must not be reported as an error.
        view.setWarningShower([](const QString &text) { QFAIL(qPrintable(text)); });
        view.showContact(c);
        QTest::mousePress(photoOf(view), Qt::LeftButton);
        QCOMPARE(asked, 1);
        // The private home folder must hold no files after a cancelled save.
        QVERIFY(QDir(m_home.filePath(QStringLiteral("home"))).entryList(QDir::Files).isEmpty());
    }

    void photoSaveFailureIsReported()
    {
        const Contact c = annWithPhoto();
        ContactDisplayer view;
        // The path lies under folders that do not exist, so writing to it fails.
        const QString target = m_home.filePath(QStringLiteral("no/such/folder/p.jpg"));
        view.setSaveFileNameAsker([&target](const QString &) { return target; });
        QStringList warnings;
        view.setWarningShower([&warnings](const QString &text) { warnings << text; });
        view.showContact(c);
        QTest::mousePress(photoOf(view), Qt::LeftButton);
        QCOMPARE(warnings.size(), 1);
        // It says what failed and where.
        QVERIFY2(warnings.first().contains(QStringLiteral("could not be saved")), qPrintable(warnings.first()));
        // The path is expected in native separators.
        QVERIFY2(warnings.first().contains(QDir::toNativeSeparators(target)), qPrintable(warnings.first()));
        QVERIFY(!QFile::exists(target));
    }

    void noPhotoMeansNoClickHandling()
    {
        ContactDisplayer view;
        int asked = 0;
        countAsks(view, asked);
        view.showContact(named(QStringLiteral("Ann")));
        // photoOf finds the placeholder label here, so the press reaches a real widget but must
        // not ask for a file name.
        QTest::mousePress(photoOf(view), Qt::LeftButton);
        QCOMPARE(asked, 0);
    }
};

QTEST_MAIN(TestContactDisplayer)
#include "tst_contactdisplayer.moc"
