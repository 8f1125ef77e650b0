#pragma once

#include "cli/CliCommand.h"

// itunes-list [--dir FOLDER]: the iPhone backups of the default backup folder (or FOLDER) with
// their device names, last backup dates and whether they are encrypted.
class ItunesListCommand final : public CliCommand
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

// itunes-import FOLDER DB: merges the contacts of one iPhone backup into a database; all or
// nothing. The backup folder is only read.
class ItunesImportCommand final : public CliCommand
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString headline() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QList<CliArgument> arguments() const override;

protected:
    void execute(const CliInvocation &invocation, QTextStream &out) override;
};
