/*
 * A modal, frameless dialog that asks which local database file to write to. It fills an editable
 * combo box with the .db files of the local database folder and prefills its text with a default
 * name. Pressing OK checks the text with nameProblem, then either warns and stays open or accepts.
 * askDbName runs the dialog and returns the accepted name with a ".db" suffix ensured.
 */
#include "ui/dialogs/LocalDbSelForm.h"

#include "core/folders/DataFolders.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

LocalDbSelForm::LocalDbSelForm(QWidget *parent, const QString &defaultName)
    : QDialog(parent)
    , m_mover(this)
{
    setObjectName(QStringLiteral("LocalDbSelForm"));
    // The size is fixed, and every child below is placed at absolute coordinates inside these 423
    // by 156 pixels.
    setFixedSize(423, 156);
    setWindowTitle(tr("选择要备份到哪个数据库"));

    m_label = new QLabel(tr("选择或输入新的数据库名称:"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(10, 20, 401, 16);

    m_cbLocalDbNames = new QComboBox(this);
    m_cbLocalDbNames->setObjectName(QStringLiteral("cbLocalDbNames"));
    m_cbLocalDbNames->setGeometry(10, 40, 401, 22);
    m_cbLocalDbNames->setEditable(true);
    // A typed name that matches no item must stay typed, not become a new item.
    m_cbLocalDbNames->setInsertPolicy(QComboBox::NoInsert);
    m_cbLocalDbNames->setToolTip(
        tr("选择现有的数据库会将短信息附加到里面,输入新的名字会创建新的本地数据库."));

    auto *layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(100, 120, 211, 25);
    auto *horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_btnOK = new QPushButton(tr("确定"), layoutWidget);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    horizontalLayout->addWidget(m_btnOK);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnClose = new QPushButton(tr("取消"), layoutWidget);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    horizontalLayout->addWidget(m_btnClose);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    // The OK button is connected to pressed rather than clicked, so the check runs on mouse press,
    // not on release.
    connect(m_btnOK, &QPushButton::pressed, this, &LocalDbSelForm::onBtnOkPress);
    connect(m_btnClose, &QPushButton::pressed, this, &QDialog::reject);

    // Item 0 is an empty entry, so the file names start at index 1.
    m_cbLocalDbNames->addItem(QString());
    // Only regular files matching *.db are listed. QDir::Time puts the newest first, and
    // QDir::Reversed turns that around, so the most recently modified file comes last.
    const QFileInfoList files = localDbFolder().entryInfoList({QStringLiteral("*.db")}, QDir::Files,
                                                              QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files)
        m_cbLocalDbNames->addItem(file.fileName());
    // Index -1 selects no item, so no item's text replaces the edit text. setEditText then shows
    // defaultName even when no file has that name.
    m_cbLocalDbNames->setCurrentIndex(-1);
    m_cbLocalDbNames->setEditText(defaultName);
}

LocalDbSelForm::~LocalDbSelForm() = default;

// The checks run in order and the first failure's message is returned. "  " gets the
// select-or-input message, "a:b" the invalid-name message, and ".x" the leading-dot message. Only
// the emptiness test trims, so " x" passes.
QString LocalDbSelForm::nameProblem(const QString &name)
{
    static const QRegularExpression invalid(QStringLiteral("[\\\\/:\\*\\?\"<>|]+"));
    if (name.trimmed().isEmpty())
        return tr("IDS_PLEASE_SELECT_DATABASE_OR_INPUT_NEW_NAME");
    if (invalid.match(name).hasMatch())
        return tr("IDS_INVALID_LOCALDB_NAME");
    // A hidden file: the next start would not list it and the database would seem lost.
    if (name.startsWith(u'.'))
        return tr("A Local Database name can't start with \".\".");
    return {};
}

void LocalDbSelForm::onBtnOkPress()
{
    // The text is stored before the check, so askDbName returns exactly the text that passed,
    // surrounding spaces included.
    m_chosenName = m_cbLocalDbNames->currentText();
    const QString problem = nameProblem(m_chosenName);
    if (!problem.isEmpty()) {
        showWarning(problem);
        return;
    }
    accept();
}

QString LocalDbSelForm::askDbName()
{
    if (exec() != QDialog::Accepted || m_chosenName.isEmpty())
        return {};
    // The suffix test is case-sensitive: "work" becomes "work.db", "work.db" stays as it is, and
    // "work.DB" becomes "work.DB.db".
    if (m_chosenName.endsWith(QLatin1String(".db")))
        return m_chosenName;
    return m_chosenName + QLatin1String(".db");
}
