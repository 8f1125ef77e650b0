#include "android/widgets/AndroidWIFIForm.h"

#include "android/AndroidWifiConnector.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <exception>

AndroidWIFIForm::AndroidWIFIForm(QWidget *parent, const ConnectorPauses &pauses, int greetingPort)
    : QDialog(parent)
    , m_mover(this)
    , m_pauses(pauses)
    , m_greetingPort(greetingPort)
{
    setObjectName(QStringLiteral("AndroidWIFIForm"));
    setWindowTitle(tr("AndroidWIFIForm"));
    setFixedSize(404, 226);

    auto *heading = new QLabel(tr("Connect Android via WiFi"), this);
    heading->setObjectName(QStringLiteral("label_2"));
    heading->setGeometry(20, 10, 271, 16);

    auto *info = new QLabel(tr("Run Quillmarten Contacts Sync on Android phone and click Connection button to get "
                               "the Wifi connection info. Now input the info to the following Text Box. "),
                            this);
    info->setObjectName(QStringLiteral("label"));
    info->setGeometry(40, 40, 341, 61);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setWordWrap(true);

    m_txtWifiSocket = new QLineEdit(this);
    m_txtWifiSocket->setObjectName(QStringLiteral("txtWifiSocket"));
    m_txtWifiSocket->setGeometry(40, 110, 331, 20);

    m_btnConnect = new QPushButton(tr("Connect"), this);
    m_btnConnect->setObjectName(QStringLiteral("btnConnect"));
    m_btnConnect->setGeometry(100, 140, 75, 23);

    m_btnClose = new QPushButton(tr("Cancel"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(230, 140, 75, 23);

    auto *tips = new QLabel(tr("If you haven't installed Quillmarten Contacts Sync on Android phone, please go the to "
                               "Market (Google Play) on your Android to search Quillmarten Contacts Sync to download "
                               "and install."),
                            this);
    tips->setObjectName(QStringLiteral("lbTipsDownloadWifiConnection"));
    tips->setGeometry(0, 190, 401, 31);
    tips->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    tips->setWordWrap(true);
    tips->setOpenExternalLinks(true);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath())
                  + QStringLiteral(" #lbTipsDownloadWifiConnection { font-size:9px; color:#767B7C; margin:0 10px;}"));

    connect(m_btnClose, &QPushButton::pressed, this, &QDialog::reject);
    connect(m_btnConnect, &QPushButton::pressed, this, &AndroidWIFIForm::onBtnConnect);
}

AndroidWIFIForm::~AndroidWIFIForm() = default;

std::unique_ptr<AndroidWifiConnector> AndroidWIFIForm::execConnector()
{
    if (exec() == QDialog::Accepted)
        return takeConnector();
    return {};
}

std::unique_ptr<AndroidWifiConnector> AndroidWIFIForm::takeConnector()
{
    return std::move(m_connector);
}

void AndroidWIFIForm::onBtnConnect()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3})$"));
    const QString text = m_txtWifiSocket->text().trimmed();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        showWarning(tr("IDS_WIFI_SOCK_WRONG_FOR_EXAMPLE"));
        return;
    }
    auto connector = std::make_unique<AndroidWifiConnector>(m_pauses, m_greetingPort);
    // The greeting is bounded (connect and answer), so the wait cursor never stays for good.
    setCursor(Qt::WaitCursor);
    try {
        connector->hello(match.captured(1));
    } catch (const WifiServiceTimeoutException &) {
        unsetCursor();
        showError(QCoreApplication::translate("QObject", "IDS_WIFI_CONNECTOR_CONNECT_TIMEOUT"));
        return;
    } catch (const std::exception &e) {
        unsetCursor();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    unsetCursor();
    m_connector = std::move(connector);
    accept();
}
