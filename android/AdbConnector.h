#pragma once

#include "android/AdbRunner.h"
#include "android/IAndroidConnector.h"

// The link to a phone attached by USB: everything goes through adb.
class AdbConnector final : public IAndroidConnector
{
public:
    explicit AdbConnector(const QString &serial, const ConnectorPauses &pauses = {},
                          const QString &adbProgram = QStringLiteral("adb"));

    [[nodiscard]] const QString &serial() const { return m_serial; }

    void installCompanion() override;
    QString startBackup(int port) override;
    QString startRestore(int port) override;

    // Whether this build carries an installable companion package.
    [[nodiscard]] static bool companionPackageBundled();

private:
    QString startService(const QString &uriPattern, int port);

    AdbRunner m_adb;
    QString m_serial;
    ConnectorPauses m_pauses;
};
