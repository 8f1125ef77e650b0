#pragma once

#include "cli/CliCommand.h"

// android-read SERIAL|IP [--db PATH] [--port N]: reads an Android phone, attached by USB (adb
// serial) or reached over WiFi (numeric address), into a contact cache database.
class AndroidReadCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;
    [[nodiscard]] QList<CliOption> options() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
