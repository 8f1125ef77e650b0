/*
 * A frameless fixed-size dialog that takes a WiFi address and greets the companion there.
 * onBtnConnect checks the text in two steps, first its shape with a pattern and then each number's
 * range. It then creates a connector, calls hello, and keeps the connector and accepts only when
 * hello returns without throwing. execConnector runs the dialog and hands that connector over
 * through takeConnector. Connection failures go through connectionProblem, which pairs a fixed
 * sentence with a cause-specific hint.
 */
#include "android/widgets/AndroidWIFIForm.h"

#include "android/AndroidWifiConnector.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

// Base window size; only the height can grow, when the bottom note needs more room.
constexpr int kWidth = 404;
constexpr int kHeight = 226;
constexpr int kTipsMinHeight = 31;
constexpr int kBottomMargin = 4;

// Four numbers from 0 to 255: the pattern alone lets 999.1.1.1 through.
bool isIpv4Address(const QString &text)
{
    const QStringList parts = text.split(u'.');
    return parts.size() == 4 && std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
               bool ok = false;
               const int value = part.toInt(&ok);
               return ok && value >= 0 && value <= 255;
           });
}

} // namespace

AndroidWIFIForm::AndroidWIFIForm(QWidget *parent, const ConnectorPauses &pauses, int greetingPort)
    : QDialog(parent)
    , m_mover(this)
    , m_pauses(pauses)
    , m_greetingPort(greetingPort)
{
    setObjectName(QStringLiteral("AndroidWIFIForm"));
    // The catalogue gives the key its English title: task bars and window lists show it.
    setWindowTitle(tr("AndroidWIFIForm"));

    auto *heading = new QLabel(tr("Connect Android via WiFi"), this);
    heading->setObjectName(QStringLiteral("label_2"));
    // Widgets are placed at fixed coordinates inside the fixed-size window; there is no layout.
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

    // Without a frame there is no title-bar close button, so Cancel is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The extra rule comes after the application sheet and targets the tips label by the object
    // name set above.
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath())
                  + QStringLiteral(" #lbTipsDownloadWifiConnection { font-size:9px; color:#767B7C; margin:0 10px;}"));

    // The bottom note takes the lines its text needs in the styled font, so its last line is
    // never cut; the window grows below it when the fonts are larger than the layout's.
    tips->ensurePolished();
    // A worked case: if the styled note needs 36 px at its width, it is resized to 36 and the
    // window becomes max(226, 190 + 36 + 4) = 230 px high.
    const int tipsHeight = std::max(kTipsMinHeight, tips->heightForWidth(tips->width()));
    tips->resize(tips->width(), tipsHeight);
    setFixedSize(kWidth, std::max(kHeight, tips->y() + tipsHeight + kBottomMargin));

    // Connected to pressed, so the buttons act as soon as the mouse goes down rather than on
    // release.
    connect(m_btnClose, &QPushButton::pressed, this, &QDialog::reject);
    connect(m_btnConnect, &QPushButton::pressed, this, &AndroidWIFIForm::onBtnConnect);
}

AndroidWIFIForm::~AndroidWIFIForm() = default;

// Accepted only happens through onBtnConnect, which stores the connector before calling accept.
std::unique_ptr<AndroidWifiConnector> AndroidWIFIForm::execConnector()
{
    if (exec() == QDialog::Accepted)
        return takeConnector();
    return {};
}

// Moving leaves m_connector null, so a second call returns null.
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
    const QString address = match.captured(1);
    // A number out of range is reported as HostNotFoundError, which selects the "not a valid
    // address" text in connectionProblem.
    if (!isIpv4Address(address)) {
        showConnectionProblem(address, QAbstractSocket::HostNotFoundError);
        return;
    }
    // A new connector is made for each attempt and kept only after hello succeeds, so a failed
    // greeting leaves m_connector as it was.
    auto connector = std::make_unique<AndroidWifiConnector>(m_pauses, m_greetingPort);
    // The greeting is bounded (connect and answer), so the wait cursor never stays for good.
    setCursor(Qt::WaitCursor);
    try {
        connector->hello(address);
    } catch (const WifiServiceTimeoutException &e) {
        unsetCursor();
        showConnectionProblem(address, e.cause());
        return;
    } catch (const std::exception &e) {
        unsetCursor();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // The wait cursor is cleared on each of the three exits.
    unsetCursor();
    m_connector = std::move(connector);
    accept();
}

// Static, so the text can be built without a dialog; the port appears only in the timeout and
// default texts.
QString AndroidWIFIForm::connectionProblem(const QString &address, QAbstractSocket::SocketError cause, int port)
{
    QString why;
    switch (cause) {
    case QAbstractSocket::ConnectionRefusedError:
        why = tr("%1 refused the connection: Quillmarten Contacts Sync is not waiting for it. On the phone, open "
                 "the app and tap its Connection button, then connect again.")
                  .arg(address);
        break;
    case QAbstractSocket::NetworkError:
        why = tr("There is no route to %1: this computer cannot reach that address. Check that the phone and this "
                 "computer are on the same WiFi network and that the address is the one the app shows.")
                  .arg(address);
        break;
    case QAbstractSocket::HostNotFoundError:
        why = tr("%1 is not a valid address: each of its four numbers is between 0 and 255. Type the address "
                 "exactly as the app on the phone shows it.")
                  .arg(address);
        break;
    case QAbstractSocket::SocketTimeoutError:
        // Whole seconds by integer division: for example, 10000 ms shows as 10 and 2500 ms as 2.
        why = tr("%1 did not answer within %2 seconds. Check that the phone is on the same WiFi network as this "
                 "computer, that its screen is on with the app open, and that no firewall blocks port %3.")
                  .arg(address)
                  .arg(companion::kConnectTimeoutMs / 1000)
                  .arg(port);
        break;
    default:
        why = tr("%1 could not be reached on port %2. Check that the phone is on the same WiFi network as this "
                 "computer and that the app on it shows this address.")
                  .arg(address)
                  .arg(port);
        break;
    }
    // The fixed sentence is looked up in the "QObject" context, not this class's, and the
    // cause-specific hint follows on its own line.
    return QCoreApplication::translate("QObject", "IDS_WIFI_CONNECTOR_CONNECT_TIMEOUT") + u'\n' + why;
}

// Passes the dialog's own greeting port, so the message names the port that was actually tried.
void AndroidWIFIForm::showConnectionProblem(const QString &address, QAbstractSocket::SocketError cause)
{
    // A typo or a phone out of reach: the user can mend it, support cannot.
    showMendableError(connectionProblem(address, cause, m_greetingPort));
}
