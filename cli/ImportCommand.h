#pragma once

#include "cli/CliCommand.h"

// import FILE DB: stores the contacts of a vCard or CSV file into a database, merging those
// whose full name it already holds; all or nothing.
class ImportCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
