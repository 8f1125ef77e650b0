#pragma once

#include "ui/common/WinMovable.h"

#include <QDialog>
#include <QDir>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The small chooser dialog: picks an iPhone backup (listing the backup folder, each backup named
// by its device) or, as a generic chooser, one of several items such as the phone a transfer
// goes to. Created on the stack and run once.
class DataSourceSelForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSourceSelForm)

public:
    struct iTunesBackupInfo
    {
        QDir dir{QString()};
        QString deviceName; // empty when the backup's Info.plist gives none
    };

    // One entry of the generic chooser. `id` comes back when the entry is chosen: use a list
    // position or a device id and look the item up again after the dialog (a phone may have
    // gone meanwhile), never an address. 0 is the answer for a cancelled dialog.
    struct Item
    {
        QString text;
        QString iconPath;
        int id = 0;
    };

    explicit DataSourceSelForm(QWidget *parent = nullptr);
    ~DataSourceSelForm() override;

    // Runs the dialog as the backup chooser over the backups in `root`. True when one was
    // chosen (from the list or picked by hand); `out` then holds it.
    bool chooseBackup(iTunesBackupInfo &out, const QDir &root);
    bool chooseBackup(iTunesBackupInfo &out);
    // Runs the dialog as the generic chooser; the chosen item's id, or 0 when cancelled.
    int selectItem(const QString &title, const QList<Item> &items);

    // The folder picker behind the manual link; tests replace it. It returns the picked
    // folder, or an empty text when the user cancelled.
    void setFolderPicker(std::function<QString()> picker) { m_folderPicker = std::move(picker); }

    [[nodiscard]] QLabel *promptLabel() const { return m_lbSelDevice; }
    [[nodiscard]] QComboBox *deviceBox() const { return m_cbDevice; }
    [[nodiscard]] QLabel *manualLink() const { return m_btnOpenOther; }
    [[nodiscard]] QPushButton *okButton() const { return m_btnOK; }
    [[nodiscard]] QPushButton *closeButton() const { return m_btnClose; }

    // The text an entry of the backup list shows for a backup folder.
    [[nodiscard]] static QString entryText(const QString &folderName, const QString &deviceName);

public slots:
    void onBtnOkPressed();
    void onBtnOpenOtherItunesDb(const QString &link);

private:
    WinMovable m_mover;
    QLabel *m_lbSelDevice = nullptr;
    QComboBox *m_cbDevice = nullptr;
    QLabel *m_btnOpenOther = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnClose = nullptr;
    QString m_otherPath;
    std::function<QString()> m_folderPicker;
};

Q_DECLARE_METATYPE(DataSourceSelForm::iTunesBackupInfo)
