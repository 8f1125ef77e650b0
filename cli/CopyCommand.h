#pragma once

#include "cli/CliCommand.h"

// copy SRC DST: merges every contact of one database into another, in one transaction.
class CopyCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
