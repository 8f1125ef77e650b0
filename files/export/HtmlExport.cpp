/*
 * Writes one XHTML page. The header writes the doctype, title and styles, and makes sure the
 * placeholder picture is in "photos". Each contact becomes a block with its picture, its name
 * lines and one list per kind of entity, and the footer closes the page. Pictures are decoded and
 * saved again as JPEG under names built from the contact id or a counter. m_usedNames keeps those
 * names unique within the run, and m_createdFiles records each new file so that
 * discardCreatedFiles can remove them and a photos folder this run made. Contact text passes
 * through esc before it enters the markup.
 */
#include "files/export/HtmlExport.h"

#include "core/folders/WriteFailure.h"
#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/OrganizationLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLocale>

#include <functional>
#include <stdexcept>

namespace {

// The constructor reserves this name, so no contact's picture can take it.
const QString kPlaceholder = QStringLiteral("contact.png");

// Escaping happens before the newline replacement, so the inserted "<br/>" tags stay markup.
QString esc(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br/>"));
    return html;
}

// Only the first ten characters are parsed: "1990-02-28T10:00" becomes 1990-02-28, written in the
// current locale's short form.
QString dateText(const QString &iso)
{
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    if (!date.isValid())
        return iso; // a birthday without a year ("--02-28") or foreign text: show it as it is
    return QLocale().toString(date, QLocale::ShortFormat);
}

// title goes in unescaped, and lineOf must return HTML that is already escaped. Every line ends in
// CRLF.
QString entityList(const QString &title, const QList<Entity> &entities,
                   const std::function<QString(const Entity &)> &lineOf)
{
    QString html = QStringLiteral("<div style=\"margin-bottom:20px;\">\r\n<h2 class=\"ent_group\">") + title
                   + QStringLiteral("</h2>\r\n<ul class=\"ent_list\">\r\n");
    for (const Entity &e : entities)
        html += QStringLiteral("<li>") + lineOf(e) + QStringLiteral("</li>\r\n");
    return html + QStringLiteral("</ul>\r\n</div>\r\n");
}

QString labelledLine(pim::EntityType type, const Entity &e)
{
    return esc(formatLabelledValue(type, e));
}

} // namespace

// Whether the folder existed is checked before mkpath, so discard removes only a folder made here.
// The mkpath result is not checked; a picture that cannot be saved throws later.
HtmlExport::HtmlExport(const QString &exportFolder)
    : m_photosDir(QDir(exportFolder).filePath(QStringLiteral("photos")))
{
    m_createdPhotosDir = !m_photosDir.exists();
    QDir().mkpath(m_photosDir.path());
    m_usedNames.insert(kPlaceholder);
}

// The placeholder is copied from the resources only when it is absent. Only a copy made here is
// recorded, so discard never removes one that was already there.
QByteArray HtmlExport::header(ContactSource &)
{
    const QString placeholder = m_photosDir.filePath(kPlaceholder);
    if (!QFile::exists(placeholder) && QFile::copy(QStringLiteral(":/files/empty_contact.png"), placeholder))
        m_createdFiles.append(placeholder);
    const QString title = QCoreApplication::translate("HtmlExport", "Quillmarten Contact Porter");
    QString html = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
        "<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n");
    html += QStringLiteral("<title>") + esc(title) + QStringLiteral("</title>\r\n");
    html += QStringLiteral(
        "<style type=\"text/css\">\r\n"
        ".photo{float:left;margin:5px;border:1px solid #A9A9A9;}\r\n"
        ".ct_name{font-size:24px;font-weight:bold;font-style:italic;margin-bottom:20px;}\r\n"
        ".ent_group{padding:0;margin:0;font-size:20px; font-weight:bold; font-style:italic}\r\n"
        ".ent_list{margin:0; padding:0; list-style:none; font-size:18px}\r\n"
        "</style></head>\r\n"
        "<body style=\"background-color:#F1F5FB\">\r\n");
    return html.toUtf8();
}

QByteArray HtmlExport::footer()
{
    return QByteArrayLiteral("</body></html>");
}

// Only the first photo is used. Anything that is not JPEG or PNG, or does not decode, shows the
// placeholder.
QString HtmlExport::writePicture(const Contact &contact)
{
    const QList<Entity> &photos = contact.entities(pim::ENTITY_PHOTO);
    if (photos.isEmpty())
        return kPlaceholder;
    const QByteArray bytes = photos.first().bytes(pim::photo::Bytes);
    const QByteArray format = photoFormat(bytes);
    QImage image;
    if ((format != "JPEG" && format != "PNG") || !image.loadFromData(bytes, format.constData()))
        return kPlaceholder;
    // Only digits and a counter make up the name: nothing a contact holds can steer the
    // file out of the photos folder, and contacts without a stored id do not overwrite each other.
    QString name = contact.id() > 0 ? QString::number(contact.id()) + QStringLiteral(".jpg") : QString();
    // Id 42 gives "42.jpg". No id, or a name already taken, moves on to "picture-1.jpg",
    // "picture-2.jpg", and so on. Id names are digits only, so the two forms never collide.
    while (name.isEmpty() || m_usedNames.contains(name))
        name = QStringLiteral("picture-%1.jpg").arg(++m_unnamedPictures);
    m_usedNames.insert(name);
    // JPEG holds no alpha channel, so transparent pictures are flattened first.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    const QString path = m_photosDir.filePath(name);
    // Only files absent before the save are recorded for discardCreatedFiles.
    const bool existed = QFile::exists(path);
    if (!existed)
        m_createdFiles.append(path); // a failed save may leave part of it
    if (!image.save(path, "JPEG")) {
        // A picture that was there but could not be written fails the page, not silently the
        // picture: on a full disk everything after it would fail too.
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), writefailure::reason(path, QString()))
                                     .toStdString());
    }
    return name;
}

// The list is cleared, so a second call removes nothing more.
void HtmlExport::discardCreatedFiles()
{
    for (const QString &path : std::as_const(m_createdFiles))
        QFile::remove(path);
    m_createdFiles.clear();
    if (m_createdPhotosDir)
        QDir().rmdir(m_photosDir.path()); // only when empty: nothing of anybody else's goes
}

// The name block holds the full name, the first nickname in quotes, then the first organization.
// For title "Chef", department "Kitchen" and company "Inn", it reads "Chef - Kitchen<br/>Inn".
// With no title, " - Kitchen" follows the name directly.
QByteArray HtmlExport::exportContact(const Contact &contact)
{
    QString html = QStringLiteral("<div style=\"margin-bottom:50px;\">\r\n");
    html += QStringLiteral("<img class=\"photo\" src=\"photos/%1\" width=\"128\" />\r\n").arg(writePicture(contact));

    QString name = esc(contact.fullName());
    const QList<Entity> &nicknames = contact.entities(pim::ENTITY_NICKNAME);
    if (!nicknames.isEmpty() && !nicknames.first().text(pim::nickname::Name).isEmpty())
        name += QStringLiteral("<br/>&quot;") + esc(nicknames.first().text(pim::nickname::Name)) + QStringLiteral("&quot;");
    const QList<Entity> &organizations = contact.entities(pim::ENTITY_ORGANIZATION);
    if (!organizations.isEmpty()) {
        const Entity &org = organizations.first();
        if (const QString title = org.text(pim::organization::Title); !title.isEmpty())
            name += QStringLiteral("<br/>") + esc(title);
        if (const QString department = org.text(pim::organization::Department); !department.isEmpty())
            name += QStringLiteral(" - ") + esc(department);
        if (const QString company = org.text(pim::organization::Company); !company.isEmpty())
            name += QStringLiteral("<br/>") + esc(company);
    }
    html += QStringLiteral("<div class=\"ct_name\">\r\n") + name
            + QStringLiteral("\r\n</div><div style=\"clear:both\"></div>\r\n");

    // Kinds with no entities are skipped, so no heading stands over an empty list.
    const auto listOf = [&contact, &html](pim::EntityType type, const QString &title,
                                          const std::function<QString(const Entity &)> &lineOf) {
        const QList<Entity> &entities = contact.entities(type);
        if (!entities.isEmpty())
            html += entityList(title, entities, lineOf);
    };
    using enum pim::EntityType;
    listOf(ENTITY_PHONE, QStringLiteral("Phone:"), [](const Entity &e) { return labelledLine(ENTITY_PHONE, e); });
    listOf(ENTITY_EMAIL, QStringLiteral("E-Mail:"), [](const Entity &e) { return labelledLine(ENTITY_EMAIL, e); });
    // The label, a colon and the date are escaped together as one line.
    listOf(ENTITY_EVENT, QStringLiteral("Date:"), [](const Entity &e) {
        return esc(displayedLabel(ENTITY_EVENT, e) + u':' + dateText(e.text(pim::event::Date)));
    });
    listOf(ENTITY_IM, QStringLiteral("IM:"), [](const Entity &e) { return labelledLine(ENTITY_IM, e); });
    // The first organization is already in the name block, so only the second and later ones are
    // listed.
    if (organizations.size() >= 2) {
        html += entityList(QStringLiteral("Organization:"), organizations.mid(1), [](const Entity &e) {
            return esc(displayedLabel(ENTITY_ORGANIZATION, e) + u':' + organizationLine(e));
        });
    }
    listOf(ENTITY_RELATION, QStringLiteral("Relationship:"),
           [](const Entity &e) { return labelledLine(ENTITY_RELATION, e); });
    // The label is in bold on its own line. esc turns the newlines of the formatted address into
    // line breaks.
    listOf(ENTITY_POSTAL, QStringLiteral("Address:"), [](const Entity &e) {
        return QStringLiteral("<b>") + esc(displayedLabel(ENTITY_POSTAL, e)) + QStringLiteral("</b><br/>")
               + esc(formatAddress(e));
    });
    listOf(ENTITY_WEBSITE, QStringLiteral("Website:"), [](const Entity &e) { return labelledLine(ENTITY_WEBSITE, e); });
    listOf(ENTITY_NOTE, QStringLiteral("Notes:"), [](const Entity &e) { return esc(e.text(pim::note::Text)); });
    html += QStringLiteral("</div>\r\n");
    return html.toUtf8();
}
