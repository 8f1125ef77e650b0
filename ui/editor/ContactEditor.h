#pragma once

#include "core/model/Contact.h"

#include <QByteArray>
#include <QScrollArea>
#include <QSet>
#include <QStringList>

#include <functional>

class AddrEntitiesEditor;
class DateEntitiesEditor;
class GenericEntitiesEditor;
class IMEntitiesEditor;
class QLabel;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;

// The scrollable form in which one contact is created or edited: photo, name parts, nickname,
// organization, one list editor per kind of repeated data, and notes.
//
// Every read-back starts from the entity the field was filled from and overwrites only what the
// user changed: columns the form does not show (phonetic names, an organization's label, address
// parts) and values it cannot show as stored come back unchanged, so an untouched contact reads
// back exactly as loaded.
class ContactEditor final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactEditor)

public:
    // Returns the picture file the user chose; empty when they cancelled.
    using ImageFileAsker = std::function<QString()>;

    static constexpr int PhotoSize = 64;
    // Chosen pictures are stored as JPEG no larger than this on either side.
    static constexpr int StoredPhotoSize = 320;

    explicit ContactEditor(QWidget *parent = nullptr);
    ~ContactEditor() override;

    void setContact(const Contact &contact);

    // Read-back of the single entities; each carries the id and srcId it was loaded from.
    [[nodiscard]] Entity nameEntity() const;
    [[nodiscard]] Entity photoEntity() const;
    [[nodiscard]] Entity nicknameEntity() const;
    [[nodiscard]] Entity organizationEntity() const;
    [[nodiscard]] Entity noteEntity() const;

    [[nodiscard]] GenericEntitiesEditor *phones() const { return m_phones; }
    [[nodiscard]] GenericEntitiesEditor *emails() const { return m_emails; }
    [[nodiscard]] DateEntitiesEditor *dates() const { return m_dates; }
    [[nodiscard]] IMEntitiesEditor *ims() const { return m_ims; }
    [[nodiscard]] GenericEntitiesEditor *relations() const { return m_relations; }
    [[nodiscard]] AddrEntitiesEditor *addresses() const { return m_addresses; }
    [[nodiscard]] GenericEntitiesEditor *urls() const { return m_urls; }

    // Ids of the stored entities setContact put into a field or a row. Only these can have been
    // removed by the user: everything else of the contact was never shown.
    [[nodiscard]] const QSet<qint64> &loadedEntityIds() const { return m_loadedIds; }

    [[nodiscard]] QByteArray photoBytes() const { return m_photo.bytes; }
    [[nodiscard]] QLabel *photoLabel() const { return m_photoLabel; }
    // Takes a JPEG or PNG file as the new photo; false (nothing changes) for anything else.
    bool setPhotoFromFile(const QString &path);
    // Seam for the file dialog of the photo click.
    void setImageFileAsker(ImageFileAsker asker) { m_askImageFile = std::move(asker); }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The text of the link is ignored.
    void resetPhoto(const QString &link = QString());

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Line edits or a plain-text box bound to columns of one entity.
    struct Binder
    {
        Entity entity; // as loaded; id 0 when the contact had none
        QList<std::pair<int, QWidget *>> fields;
        QStringList shown;
    };
    struct PhotoBinder
    {
        Entity entity;
        QByteArray bytes;
        bool changed = false;
    };

    void buildHeader(QVBoxLayout *contentLayout);
    void buildNotes(QVBoxLayout *contentLayout);
    QLineEdit *addLineEdit(const QString &placeholder, const char *objectName, QLayout *layout);
    void fill(Binder &binder, const Contact &contact, pim::EntityType type);
    // The loaded entity with every changed field overwritten; `changed` tells whether any was.
    [[nodiscard]] static Entity readBack(const Binder &binder, bool *changed = nullptr);
    void showPhoto();

    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_photoLabel = nullptr;
    Binder m_name;
    Binder m_nickname;
    Binder m_organization;
    Binder m_note;
    PhotoBinder m_photo;
    GenericEntitiesEditor *m_phones = nullptr;
    GenericEntitiesEditor *m_emails = nullptr;
    DateEntitiesEditor *m_dates = nullptr;
    IMEntitiesEditor *m_ims = nullptr;
    GenericEntitiesEditor *m_relations = nullptr;
    AddrEntitiesEditor *m_addresses = nullptr;
    GenericEntitiesEditor *m_urls = nullptr;
    QSet<qint64> m_loadedIds;
    ImageFileAsker m_askImageFile;
};
