/*
 * Holds one instance of each sub-command and routes the command line to them. dispatch handles the
 * program-level help and version requests; otherwise it finds the command whose name equals the
 * first argument and runs it with the rest. run wraps dispatch, turning any CliError or standard
 * exception into one line on the error stream plus an exit code. It flushes both streams before
 * returning.
 */
#include "cli/CliApp.h"

#include "cli/AndroidReadCommand.h"
#include "cli/AndroidWriteCommand.h"
#include "cli/CliError.h"
#include "cli/CopyCommand.h"
#include "cli/CreateCommand.h"
#include "cli/DbsCommand.h"
#include "cli/ExportCommand.h"
#include "cli/GroupsCommand.h"
#include "cli/ImportCommand.h"
#include "cli/IphoneReadCommand.h"
#include "cli/ItunesCommands.h"
#include "cli/ListCommand.h"
#include "cli/ShowCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace {

const QString kProgram = QStringLiteral("contact-porter-cli");

// Scripts read errors line by line: a message from below (SQLite, the file system) must not
// spread over several.
QString singleLine(QString message)
{
    // Each CR and LF becomes a space before trimming. A trailing line break is therefore lost, and
    // a break written as CR LF leaves two spaces where it was.
    message.replace(u'\r', u' ').replace(u'\n', u' ');
    return message.trimmed();
}

} // namespace

CliApp::CliApp()
{
    // This order is the order of the overview help. Lookup takes the first command with a matching
    // name, so names must differ.
    m_commands.push_back(std::make_unique<DbsCommand>());
    m_commands.push_back(std::make_unique<CreateCommand>());
    m_commands.push_back(std::make_unique<ListCommand>());
    m_commands.push_back(std::make_unique<ShowCommand>());
    m_commands.push_back(std::make_unique<GroupsCommand>());
    m_commands.push_back(std::make_unique<CopyCommand>());
    m_commands.push_back(std::make_unique<ImportCommand>());
    m_commands.push_back(std::make_unique<ExportCommand>());
    m_commands.push_back(std::make_unique<IphoneReadCommand>());
    m_commands.push_back(std::make_unique<AndroidReadCommand>());
    m_commands.push_back(std::make_unique<AndroidWriteCommand>());
    m_commands.push_back(std::make_unique<ItunesListCommand>());
    m_commands.push_back(std::make_unique<ItunesImportCommand>());
}

CliCommand *CliApp::command(const QString &name) const
{
    const auto it = std::find_if(m_commands.cbegin(), m_commands.cend(),
                                 [&name](const auto &command) { return command->name() == name; });
    // Null for an unknown name; callers turn that into a usage error.
    return it == m_commands.cend() ? nullptr : it->get();
}

QString CliApp::helpText() const
{
    QString text = QStringLiteral("Usage: %1 COMMAND [ARGUMENTS] [--json]\n\n"
                                  "Moves contacts between iPhones, iPhone backups, Android phones, files and the local contact databases.\n\n"
                                  "Commands:\n")
                       .arg(kProgram);
    qsizetype width = 0;
    for (const auto &command : m_commands)
        width = std::max(width, command->usageLine().size());
    for (const auto &command : m_commands) {
        // Each command takes two lines: its usage line indented by two spaces, then its headline
        // indented by six.
        text += QStringLiteral("  ") + command->usageLine() + u'\n' + QStringLiteral("      ")
                + command->headline() + u'\n';
    }
    text += QStringLiteral("\nA DB is a local database name (a file NAME.db in the local database folder)\n"
                           "or the path of a database file. Every command takes --help and --json.\n"
                           "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n");
    return text;
}

int CliApp::dispatch(const QStringList &arguments, QTextStream &out)
{
    if (arguments.isEmpty())
        throw CliError::usage(QStringLiteral("missing command (see '%1 --help')").arg(kProgram));
    const QString &first = arguments.first();
    if (first == u"--help" || first == u"-h" || first == u"help") {
        // Only the word help looks at a second argument. help COMMAND prints that command's own
        // help, as COMMAND --help would, while --help or -h followed by anything still prints the
        // overview.
        if (first == u"help" && arguments.size() > 1) {
            if (CliCommand *wanted = command(arguments.at(1)))
                return wanted->run({QStringLiteral("--help")}, out);
            throw CliError::usage(QStringLiteral("unknown command '%1' (see '%2 --help')").arg(arguments.at(1), kProgram));
        }
        out << helpText();
        return 0;
    }
    if (first == u"--version") {
        out << kProgram << u' ' << QCoreApplication::applicationVersion() << u'\n';
        return 0;
    }
    CliCommand *chosen = command(first);
    if (!chosen)
        throw CliError::usage(QStringLiteral("unknown command '%1' (see '%2 --help')").arg(first, kProgram));
    // The command sees only what follows its name.
    return chosen->run(arguments.mid(1), out);
}

int CliApp::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    int code = 0;
    try {
        code = dispatch(arguments, out);
    } catch (const CliError &e) {
        err << kProgram << QStringLiteral(": ") << singleLine(e.message()) << u'\n';
        // A CliError carries its own exit code, and any other standard exception counts as a
        // failure. Thrown types outside these two are not caught here.
        code = e.exitCode();
    } catch (const std::exception &e) {
        err << kProgram << QStringLiteral(": ") << singleLine(QString::fromUtf8(e.what())) << u'\n';
        code = CliError::Failure;
    }
    out.flush();
    err.flush();
    return code;
}
