/*
 * Provides the parts every sub-command shares. The usage line and help text are built from each
 * command's arguments() and options(), and run() checks options and positional arguments against
 * those declarations before calling execute(). A JSON writer completes the set. CliInvocation is
 * what run() hands on: the positional arguments, the values of the options that were given, and
 * the --json flag.
 */
#include "cli/CliCommand.h"

#include "cli/CliError.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

const QString kHelp = QStringLiteral("help");
const QString kJson = QStringLiteral("json");

QString optionSyntax(const CliOption &option)
{
    // Gives --port N for a valued option and --dry-run for a switch.
    QString text = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        text += u' ' + option.valueName;
    return text;
}

QString table(const QList<QPair<QString, QString>> &rows)
{
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &row : rows)
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second + u'\n';
    return text;
}

} // namespace

std::optional<QString> CliInvocation::option(const QString &name) const
{
    const auto it = m_values.constFind(name);
    // A switch that was given yields an engaged optional holding an empty string, so callers test
    // has_value rather than emptiness.
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

QString CliCommand::usageLine() const
{
    QString line = QStringLiteral("contact-porter-cli ") + name();
    for (const CliArgument &argument : arguments())
        line += argument.optional ? QStringLiteral(" [") + argument.name + u']' : u' ' + argument.name;
    for (const CliOption &option : options())
        line += QStringLiteral(" [") + optionSyntax(option) + u']';
    line += QStringLiteral(" [--json]");
    return line;
}

QString CliCommand::helpText() const
{
    QString text = QStringLiteral("Usage: ") + usageLine() + QStringLiteral("\n\n") + summary()
                   + QStringLiteral("\n");
    const QList<CliArgument> args = arguments();
    if (!args.isEmpty()) {
        QList<QPair<QString, QString>> rows;
        for (const CliArgument &argument : args)
            rows.append({argument.name, argument.description});
        text += QStringLiteral("\nArguments:\n") + table(rows);
    }
    QList<QPair<QString, QString>> rows;
    for (const CliOption &option : options())
        rows.append({optionSyntax(option), option.description});
    rows.append({QStringLiteral("--json"), QStringLiteral("Print the result as JSON.")});
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("Show this help.")});
    text += QStringLiteral("\nOptions:\n") + table(rows);
    return text;
}

int CliCommand::run(const QStringList &args, QTextStream &out)
{
    QCommandLineParser parser;
    // Switches and valued options are declared separately, so the parser knows which ones take the
    // next word as their value; an unknown option makes parse() fail.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
    parser.addOption(QCommandLineOption(kJson));
    const QList<CliOption> ownOptions = options();
    for (const CliOption &option : ownOptions) {
        if (option.valueName.isEmpty())
            parser.addOption(QCommandLineOption(option.name));
        else
            parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    }

    const QString seeHelp = QStringLiteral(" (see 'contact-porter-cli %1 --help')").arg(name());
    // The parser treats its first element as the program name.
    if (!parser.parse(QStringList{name()} + args))
        throw CliError::usage(name() + QStringLiteral(": ") + parser.errorText() + seeHelp);
    // Help is answered before the positional checks, so --help works even when required arguments
    // are missing.
    if (parser.isSet(kHelp)) {
        out << helpText();
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    const QList<CliArgument> expected = arguments();
    const auto required = std::count_if(expected.cbegin(), expected.cend(),
                                        [](const CliArgument &argument) { return !argument.optional; });
    if (positional.size() < required) {
        // Since optional arguments come last, the number given is the index of the first missing
        // one: android-write with only DB names SERIAL|IP.
        throw CliError::usage(name() + QStringLiteral(": missing argument ")
                              + expected.at(positional.size()).name + seeHelp);
    }
    if (positional.size() > expected.size()) {
        throw CliError::usage(name() + QStringLiteral(": unexpected argument '")
                              + positional.at(expected.size()) + u'\'' + seeHelp);
    }

    QMap<QString, QString> values;
    for (const CliOption &option : ownOptions) {
        if (!parser.isSet(option.name))
            continue;
        const QStringList given = parser.values(option.name);
        // Silently taking the last of two filters would hide a typo in a script.
        if (given.size() > 1) {
            throw CliError::usage(name() + QStringLiteral(": option --") + option.name
                                  + QStringLiteral(" given more than once"));
        }
        // A switch is stored with an empty value, so its presence is the only information it
        // carries.
        values.insert(option.name, option.valueName.isEmpty() ? QString() : given.value(0));
    }

    // execute returns nothing, so run reports 0 once it comes back; errors arrive as exceptions.
    execute(CliInvocation(positional, values, parser.isSet(kJson)), out);
    return 0;
}

void CliCommand::writeJson(QTextStream &out, const QJsonValue &value)
{
    // A value that is neither an array nor an object becomes an empty object, since
    // QJsonValue::toObject returns one for other types.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray())
                                                   : QJsonDocument(value.toObject());
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}
