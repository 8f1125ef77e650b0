#pragma once

#include "android/IAndroidConnector.h"

#include <QAbstractSocket>

#include <exception>

// The greeting listener of the companion could not be reached: it refused, there was no route
// to it, or it did not accept in time. The cause tells which, so the user can be told what to check.
class WifiServiceTimeoutException final : public std::exception
{
public:
    WifiServiceTimeoutException() = default;
    explicit WifiServiceTimeoutException(QAbstractSocket::SocketError cause)
        : m_cause(cause)
    {
    }
    [[nodiscard]] const char *what() const noexcept override { return "WifiServiceTimeoutException"; }
    [[nodiscard]] QAbstractSocket::SocketError cause() const noexcept { return m_cause; }

private:
    QAbstractSocket::SocketError m_cause = QAbstractSocket::SocketTimeoutError;
};

// The link to a phone on the local network: the companion listens for one greeting line per
// connection on its WiFi port and opens the asked-for service.
class AndroidWifiConnector final : public IAndroidConnector
{
public:
    explicit AndroidWifiConnector(const ConnectorPauses &pauses = {}, int greetingPort = companion::kWifiPort);

    // Greets the companion at `address` and learns the phone's identifier. Call once, first.
    // Throws WifiServiceTimeoutException when nothing answers.
    void hello(const QString &address);
    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    [[nodiscard]] const QString &address() const { return m_address; }

    // The user installs the companion from the phone's store; nothing to do here.
    void installCompanion() override {}
    QString startBackup(int port) override;
    QString startRestore(int port) override;

private:
    QString requestService(const QString &word, int port);

    ConnectorPauses m_pauses;
    int m_greetingPort;
    QString m_address;
    QString m_identifier;
};
