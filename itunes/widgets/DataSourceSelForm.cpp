/*
 * A frameless dialog whose one combo box serves two modes. chooseBackup fills the combo with the
 * backups found under a root, each item carrying an iTunesBackupInfo as its data, and answers
 * either the chosen item or a folder taken through the manual link. selectItem fills it with
 * generic items and answers the chosen item's id. Each mode resets the prompt, the combo and
 * m_otherPath before exec(), so a manual pick from an earlier run cannot leak into a later one.
 * The OK button accepts only with an item selected, while the manual link accepts on its own once
 * a folder is picked.
 */
#include "itunes/widgets/DataSourceSelForm.h"

#include "itunes/ItunesBackupFolder.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

DataSourceSelForm::DataSourceSelForm(QWidget *parent)
    : QDialog(parent)
    , m_mover(this)
{
    // So that a chosen backup can travel in the combo box's item data.
    qRegisterMetaType<iTunesBackupInfo>("DataSourceSelForm::iTunesBackupInfo");

    setObjectName(QStringLiteral("DataSourceSelForm"));
    setWindowTitle(tr("Dialog"));
    // The labels and the combo are placed by absolute geometry inside this fixed size; only the
    // button row has a layout.
    setFixedSize(421, 152);

    m_lbSelDevice = new QLabel(tr("Please select one iTunes Backup"), this);
    m_lbSelDevice->setObjectName(QStringLiteral("lbSelDevice"));
    m_lbSelDevice->setGeometry(10, 20, 401, 16);

    m_cbDevice = new QComboBox(this);
    m_cbDevice->setObjectName(QStringLiteral("cbDevice"));
    m_cbDevice->setGeometry(10, 50, 401, 22);
    m_cbDevice->setEditable(false);

    m_btnOpenOther = new QLabel(tr("(To manually select iTunes Backup, click <a href=\"#\">HERE</a>.)"), this);
    m_btnOpenOther->setObjectName(QStringLiteral("btnOpenOther"));
    m_btnOpenOther->setGeometry(10, 76, 391, 16);
    m_btnOpenOther->setTextFormat(Qt::RichText);
    // Link interaction must be on for the label to emit linkActivated; the keyboard flag also lets
    // the link be reached and triggered without a mouse.
    m_btnOpenOther->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto *layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(100, 110, 211, 25);
    auto *horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_btnOK = new QPushButton(tr("Confirm"), layoutWidget);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    horizontalLayout->addWidget(m_btnOK);
    m_btnClose = new QPushButton(tr("Cancel"), layoutWidget);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    horizontalLayout->addWidget(m_btnClose);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));

    // The default picker is a parentless folder dialog, which yields an empty text when cancelled.
    m_folderPicker = [] {
        return QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    };

    connect(m_btnOpenOther, &QLabel::linkActivated, this, &DataSourceSelForm::onBtnOpenOtherItunesDb);
    connect(m_btnOK, &QPushButton::pressed, this, &DataSourceSelForm::onBtnOkPressed);
    connect(m_btnClose, &QPushButton::pressed, this, &QDialog::reject);
}

DataSourceSelForm::~DataSourceSelForm() = default;

QString DataSourceSelForm::entryText(const QString &folderName, const QString &deviceName)
{
    if (deviceName.isEmpty())
        return folderName;
    // The device id (with the dash after it) gives way to the device's name; a suffix such as a
    // date stays. Newer phones' ids hold a dash of their own ("00008030-001A2B3C4D5E6F70"); any
    // other name loses what precedes its first dash.
    static const QRegularExpression newerDeviceId(QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{16}(?![0-9A-Za-z])-?"));
    static const QRegularExpression deviceId(QStringLiteral("^[^-]+\\-?"));
    // Example with device "Phone": folder "00008030-001A2B3C4D5E6F70-old" becomes "Phoneold" by
    // the first pattern, "abc123-old" becomes "Phoneold" by the second, and "abcdef", having no
    // dash, becomes just "Phone".
    QString text = folderName;
    // The newer form is tried first because the plain pattern stops at the first dash: it would
    // replace only "00008030-" and leave the rest of the id in the text.
    if (newerDeviceId.match(text).hasMatch())
        return text.replace(newerDeviceId, deviceName);
    return text.replace(deviceId, deviceName);
}

bool DataSourceSelForm::chooseBackup(iTunesBackupInfo &out)
{
    return chooseBackup(out, itunes::defaultBackupRoot());
}

bool DataSourceSelForm::chooseBackup(iTunesBackupInfo &out, const QDir &root)
{
    // The manual link is shown here because selectItem hides it.
    m_btnOpenOther->show();
    m_lbSelDevice->setText(tr("IDS_TITLE_SEL_ONE_ITUNES_BACKUP"));
    m_cbDevice->clear();
    m_cbDevice->setEnabled(true);
    m_otherPath.clear();

    for (const QString &folder : itunes::backupFolders(root)) {
        iTunesBackupInfo info;
        info.dir = QDir(folder);
        info.deviceName = itunes::readBackupDeviceName(folder);
        m_cbDevice->addItem(QIcon(), entryText(info.dir.dirName(), info.deviceName), QVariant::fromValue(info));
    }
    // A single backup is preselected; with several none is, so OK warns until one is chosen rather
    // than silently taking the first.
    m_cbDevice->setCurrentIndex(m_cbDevice->count() == 1 ? 0 : -1);
    // With no backups the combo is disabled, but the manual link still lets the user pick a
    // folder.
    if (m_cbDevice->count() == 0) {
        m_lbSelDevice->setText(tr("Fond no iTunes Backup"));
        m_cbDevice->setEnabled(false);
    }

    if (exec() != QDialog::Accepted)
        return false;
    // A folder picked by hand wins over the combo; its device name is read from that folder the
    // same way as for listed backups.
    if (!m_otherPath.isEmpty()) {
        out.dir = QDir(m_otherPath);
        out.deviceName = itunes::readBackupDeviceName(m_otherPath);
        return true;
    }
    const QVariant data = m_cbDevice->currentData();
    if (data.canConvert<iTunesBackupInfo>())
        out = data.value<iTunesBackupInfo>();
    return true;
}

int DataSourceSelForm::selectItem(const QString &title, const QList<Item> &items)
{
    // The generic mode has no manual path, so the link is hidden and m_otherPath stays empty.
    m_btnOpenOther->hide();
    m_lbSelDevice->setText(title);
    m_cbDevice->clear();
    m_cbDevice->setEnabled(true);
    m_otherPath.clear();
    // The first item added to the emptied combo becomes current, so in this mode OK accepts
    // without an explicit pick.
    for (const Item &item : items)
        m_cbDevice->addItem(QIcon(item.iconPath), item.text, item.id);
    if (exec() != QDialog::Accepted)
        return 0;
    // An accepted dialog has a current item here, so this is the id stored with it.
    return m_cbDevice->currentData().toInt();
}

void DataSourceSelForm::onBtnOkPressed()
{
    // Index -1 means nothing is selected: warn and keep the dialog open.
    if (m_cbDevice->currentIndex() == -1) {
        showWarning(tr("IDS_PLEASE_SELECT_ONE_DATASOURCE"));
        return;
    }
    accept();
}

void DataSourceSelForm::onBtnOpenOtherItunesDb(const QString &link)
{
    Q_UNUSED(link)
    const QString picked = m_folderPicker ? m_folderPicker() : QString();
    // An empty text comes from a cancelled picker or from having none; the dialog then stays open
    // with its list intact.
    if (picked.isEmpty())
        return;
    m_otherPath = picked;
    accept();
}
