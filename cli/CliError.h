#pragma once

#include <QString>

#include <stdexcept>

// A failure the command line reports as one line on stderr, with the exit code scripts test.
class CliError final : public std::runtime_error
{
public:
    enum ExitCode : int {
        Failure = 1,
        UsageError = 2,
    };

    CliError(ExitCode code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
        , m_message(message)
    {
    }

    [[nodiscard]] static CliError usage(const QString &message) { return {UsageError, message}; }
    [[nodiscard]] static CliError failure(const QString &message) { return {Failure, message}; }
    // Stopped by a signal: the shell's convention, 128 + the signal's number.
    [[nodiscard]] static CliError interrupted(int signal, const QString &message)
    {
        CliError error(Failure, message);
        error.m_code = 128 + signal;
        return error;
    }

    [[nodiscard]] int exitCode() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};
