#pragma once

#include <QElapsedTimer>
#include <QString>

// A one-line progress counter on stderr for long imports and exports, shown only when stderr
// is a terminal so that scripts and logs never see it.
class TerminalProgress final
{
public:
    explicit TerminalProgress(QString verb);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    void update(qsizetype current, qsizetype total);

private:
    QString m_verb;
    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_sinceLast;
};
