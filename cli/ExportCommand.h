#pragma once

#include "cli/CliCommand.h"

// export DB FILE: writes the contacts of a database (or of one group) to a contact file.
class ExportCommand final : public CliCommand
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
