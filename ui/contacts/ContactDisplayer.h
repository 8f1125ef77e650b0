#pragma once

#include "core/model/Contact.h"

#include <QScrollArea>

#include <functional>

class QLabel;
class QMenu;
class QVBoxLayout;

// The read-only view of one contact: photo and name block, then one titled section per kind
// of data. A left click on the photo offers to save the picture to a file.
class ContactDisplayer final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactDisplayer)

public:
    // Returns the chosen file name for the proposed one; empty when the user cancels.
    using SaveFileNameAsker = std::function<QString(const QString &proposedPath)>;
    using WarningShower = std::function<void(const QString &message)>;

    static constexpr int PhotoSize = 128;
    static constexpr int MinimumWidth = PhotoSize + 130;

    explicit ContactDisplayer(QWidget *parent = nullptr);

    void showContact(const Contact &contact);
    void clearDisplay();

    [[nodiscard]] const Contact &contact() const { return m_contact; }
    // The file name offered for saving the shown contact's photo: the full name with ".jpg"
    // (".png" for a PNG picture, whose bytes are saved unchanged), in the home folder.
    [[nodiscard]] QString proposedPhotoPath() const;
    // The save dialog's filter: the picture's real type first.
    [[nodiscard]] QString photoFileFilter() const;
    // The photo's context menu ("Save Photo As…"), owned by the caller.
    [[nodiscard]] QMenu *newPhotoMenu(QWidget *parent);

    // Seams for the file dialog and the warning box, so both can be answered without a user.
    void setSaveFileNameAsker(SaveFileNameAsker asker) { m_askSaveFileName = std::move(asker); }
    void setWarningShower(WarningShower shower) { m_showWarning = std::move(shower); }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replaceContent();
    void addHeader();
    // A section with its title, added to the content; its lines are added by the caller.
    QWidget *addSectionTitled(const QString &title);
    void addSection(const QString &title, const QStringList &lines);
    // Each address as its label and its lines.
    void addAddressSection(const QString &title, const QList<QStringList> &addresses);
    void savePhoto();

    Contact m_contact;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    SaveFileNameAsker m_askSaveFileName;
    WarningShower m_showWarning;
};
