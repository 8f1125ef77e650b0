#pragma once

#include "android/IAndroidConnector.h"

#include <exception>

// The greeting listener of the companion did not accept a connection in time.
class WifiServiceTimeoutException final : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "WifiServiceTimeoutException"; }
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
