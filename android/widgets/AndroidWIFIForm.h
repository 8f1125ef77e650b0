#pragma once

#include "android/IAndroidConnector.h"
#include "ui/common/WinMovable.h"

#include <QAbstractSocket>
#include <QDialog>

#include <memory>

class AndroidWifiConnector;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the WiFi address the companion app shows on the phone and greets the companion
// there. On success the dialog closes and hands over the greeted connector.
class AndroidWIFIForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AndroidWIFIForm)

public:
    explicit AndroidWIFIForm(QWidget *parent = nullptr, const ConnectorPauses &pauses = {},
                             int greetingPort = companion::kWifiPort);
    ~AndroidWIFIForm() override;

    // Runs the dialog; the greeted connector when the user connected, else null.
    std::unique_ptr<AndroidWifiConnector> execConnector();
    // The connector of the last successful greeting, handed over once.
    std::unique_ptr<AndroidWifiConnector> takeConnector();

    [[nodiscard]] QLineEdit *addressEdit() const { return m_txtWifiSocket; }
    [[nodiscard]] QPushButton *connectButton() const { return m_btnConnect; }
    [[nodiscard]] QPushButton *closeButton() const { return m_btnClose; }

    // What the error box says when the companion at `address` cannot be reached: the fixed
    // sentence, then a line with the cause and what to check.
    [[nodiscard]] static QString connectionProblem(const QString &address, QAbstractSocket::SocketError cause,
                                                   int port = companion::kWifiPort);

public slots:
    void onBtnConnect();

private:
    void showConnectionProblem(const QString &address, QAbstractSocket::SocketError cause);

    WinMovable m_mover;
    ConnectorPauses m_pauses;
    int m_greetingPort;
    QLineEdit *m_txtWifiSocket = nullptr;
    QPushButton *m_btnConnect = nullptr;
    QPushButton *m_btnClose = nullptr;
    std::unique_ptr<AndroidWifiConnector> m_connector;
};
