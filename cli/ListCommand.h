#pragma once

#include "cli/CliCommand.h"

// list DB: the contacts of a database, optionally of one group or matching a word.
class ListCommand final : public CliCommand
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
