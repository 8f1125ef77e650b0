#pragma once

#include "cli/CliCommand.h"

// android-write DB SERIAL|IP [--port N] [--dry-run]: reads the phone into its cache, then
// transfers every contact of DB to it, merged by full name into what the phone already holds.
class AndroidWriteCommand final : public CliCommand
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
