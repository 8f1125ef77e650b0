#pragma once

#include "core/model/Contact.h"

#include <QScrollArea>

#include <functional>

class QLabel;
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

    explicit ContactDisplayer(QWidget *parent = nullptr);

    void showContact(const Contact &contact);
    void clearDisplay();

    [[nodiscard]] const Contact &contact() const { return m_contact; }
    // The file name offered for saving the shown contact's photo: the full name with ".jpg",
    // in the home folder.
    [[nodiscard]] QString proposedPhotoPath() const;

    // Seams for the file dialog and the warning box, so both can be answered without a user.
    void setSaveFileNameAsker(SaveFileNameAsker asker) { m_askSaveFileName = std::move(asker); }
    void setWarningShower(WarningShower shower) { m_showWarning = std::move(shower); }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replaceContent();
    void addHeader();
    void addSection(const QString &title, const QStringList &lines, Qt::TextFormat format = Qt::PlainText);
    void savePhoto();

    Contact m_contact;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    SaveFileNameAsker m_askSaveFileName;
    WarningShower m_showWarning;
};
