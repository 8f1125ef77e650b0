// Shows the edit dialog on a screen and saves what it draws, for a stored contact with every kind
// of field (top and bottom of the form) and for a new, empty contact:
//     xvfb-run -a -s "-screen 0 1024x768x24" build/tests/ui/editor-screenshot OUT_FOLDER
#include "TestContacts.h"

#include "core/localdb/LocalDb.h"
#include "core/model/EntityColumns.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/EditContactForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

namespace {

// Draws two filled ellipses on a 160 by 160 background and returns the image encoded as JPEG
// bytes. The lower ellipse is centred below the bottom edge, so only its top shows.
QByteArray portrait()
{
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(QColor(0x9f, 0xc5, 0xe8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xf1, 0xc2, 0x7d));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(80, 62), 34, 40);
    painter.setBrush(QColor(0x3d, 0x5a, 0x80));
    painter.drawEllipse(QPoint(80, 170), 62, 58);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

void shoot(EditContactForm &form, const QString &path)
{
    // Widens the frame by 10 pixels on every side so the window border is in the picture.
    const QRect area = form.frameGeometry().adjusted(-10, -10, 10, 10);
    // Window 0 takes the pixels from the whole desktop inside that area, and the file type follows
    // the path's extension.
    form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);
    // Screenshots go to the folder given as the first argument, or to the current folder when none
    // is given.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    QTemporaryDir home;
    LocalDb db(home.filePath(QStringLiteral("book.db")));
    db.create();
    Contact contact = testing::everyTypeContact(QStringLiteral("Dr. Zoë M Łukasiewicz-李 Jr."));
    // Replaces the bytes of the every-type contact's first photo entity, which must exist, with
    // the drawn portrait.
    contact.entities()[pim::ENTITY_PHOTO].first().setValue(pim::photo::Bytes, portrait());
    contact.addEntity(pim::ENTITY_PHONE, testing::entity({{pim::phone::Number, QStringLiteral("+49 221 555 0100")},
                                                          {pim::phone::Label, QStringLiteral("3")}}));
    // The contact is inserted first and its entities after, each under contact.id(). It is then
    // loaded back so the form shows what the database stores.
    db.insertContact(contact);
    for (auto it = contact.entities().begin(); it != contact.entities().end(); ++it)
        for (Entity &e : it.value())
            db.insertEntity(contact.id(), it.key(), e);
    const Contact stored = db.loadContact(contact.id());

    {
        // Shown without a database. The timers are tied to the form, and exec blocks until the
        // last one rejects it: move at 0.5 s, top shot at 1.2 s, scroll to the end at 1.5 s,
        // bottom shot and close at 2.2 s.
        EditContactForm form(&stored, nullptr);
        QTimer::singleShot(500, &form, [&] { form.move(20, 20); });
        QTimer::singleShot(1200, &form, [&] { shoot(form, out.filePath(QStringLiteral("editor-contact-top.png"))); });
        QTimer::singleShot(1500, &form, [&] {
            QScrollBar *bar = form.editor()->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
        QTimer::singleShot(2200, &form, [&] {
            shoot(form, out.filePath(QStringLiteral("editor-contact-bottom.png")));
            form.reject();
        });
        form.exec();
    }
    {
        const Contact empty;
        // An empty contact with the database gives the new-contact form, which gets one shot and
        // then closes.
        EditContactForm form(&empty, &db);
        QTimer::singleShot(500, &form, [&] { form.move(20, 20); });
        QTimer::singleShot(1200, &form, [&] {
            shoot(form, out.filePath(QStringLiteral("editor-new.png")));
            form.reject();
        });
        form.exec();
    }
    return 0;
}
