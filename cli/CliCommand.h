#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// A positional argument of a command. Optional ones come last.
struct CliArgument
{
    QString name;
    QString description;
    bool optional = false;
};

// A "--name VALUE" option of a command (a plain switch when valueName is empty).
struct CliOption
{
    QString name;
    QString valueName;
    QString description;
};

// What a command was given after its options were checked.
class CliInvocation final
{
public:
    CliInvocation(QStringList positional, QMap<QString, QString> values, bool json)
        : m_positional(std::move(positional))
        , m_values(std::move(values))
        , m_json(json)
    {
    }

    [[nodiscard]] const QString &argument(int index) const { return m_positional.at(index); }
    // How many were given: fewer than declared when optional ones were left out.
    [[nodiscard]] qsizetype argumentCount() const { return m_positional.size(); }
    [[nodiscard]] std::optional<QString> option(const QString &name) const;
    [[nodiscard]] bool json() const { return m_json; }

private:
    QStringList m_positional;
    QMap<QString, QString> m_values;
    bool m_json;
};

// One sub-command. The base parses "--help", "--json" and the command's own options, checks
// the positional arguments, then hands over to execute().
class CliCommand
{
public:
    virtual ~CliCommand() = default;

    [[nodiscard]] virtual QString name() const = 0;
    // One sentence that stands on its own, for the program's overview.
    [[nodiscard]] virtual QString headline() const = 0;
    // What the command's own --help says about it.
    [[nodiscard]] virtual QString summary() const = 0;
    [[nodiscard]] virtual QList<CliArgument> arguments() const = 0;
    [[nodiscard]] virtual QList<CliOption> options() const { return {}; }

    [[nodiscard]] QString usageLine() const;
    [[nodiscard]] QString helpText() const;

    // args: what follows the command name. Throws CliError; returns the exit code.
    int run(const QStringList &args, QTextStream &out);

protected:
    virtual void execute(const CliInvocation &invocation, QTextStream &out) = 0;

    // Indented JSON plus a final newline, so that the output is also a proper text file.
    static void writeJson(QTextStream &out, const QJsonValue &value);
};
