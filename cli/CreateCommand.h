#pragma once

#include "cli/CliCommand.h"

// create NAME: a new, empty local database; never replaces an existing one.
class CreateCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
