#pragma once

#include "cli/CliCommand.h"

// iphone-read [UDID] [--db PATH]: reads an attached iPhone's contacts into its cache database
// (the one the window shows) or into a new database file.
class IphoneReadCommand final : public CliCommand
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
