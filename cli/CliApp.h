#pragma once

#include "cli/CliCommand.h"

#include <QStringList>

#include <memory>
#include <vector>

class QTextStream;

// Picks the command named by the first argument and reports its failure as one line.
class CliApp final
{
public:
    CliApp();

    // arguments: without the program name. Returns the process exit code.
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

private:
    [[nodiscard]] QString helpText() const;
    [[nodiscard]] CliCommand *command(const QString &name) const;
    int dispatch(const QStringList &arguments, QTextStream &out);

    std::vector<std::unique_ptr<CliCommand>> m_commands;
};
