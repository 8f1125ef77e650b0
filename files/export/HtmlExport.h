#pragma once

#include "files/export/AbsExport.h"

#include <QDir>
#include <QSet>
#include <QString>

class Entity;

// One XHTML page (also the Word export); pictures are written as JPEG files into a "photos"
// folder beside the page. Every text from a contact is HTML-escaped.
class HtmlExport final : public AbsExport
{
public:
    // exportFolder: the folder that holds the page; its "photos" folder is created here.
    explicit HtmlExport(const QString &exportFolder);

    [[nodiscard]] QByteArray header(ContactSource &contacts) override;
    [[nodiscard]] QByteArray exportContact(const Contact &contact) override;
    [[nodiscard]] QByteArray footer() override;
    void discardCreatedFiles() override;

    [[nodiscard]] QString photosPath() const { return m_photosDir.path(); }

private:
    // The page's relative path of the contact's picture; the placeholder when it has none.
    QString writePicture(const Contact &contact);

    QDir m_photosDir;
    bool m_createdPhotosDir = false;
    QStringList m_createdFiles; // pictures that did not exist before this run
    QSet<QString> m_usedNames;
    int m_unnamedPictures = 0;
};
