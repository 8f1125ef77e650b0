#pragma once

#include "cli/CliCommand.h"

// groups DB: the groups of a database with their member counts.
class GroupsCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
