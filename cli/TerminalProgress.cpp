/*
 * Draws and clears the one-line counter. update rewrites the line in place, starting it with a
 * carriage return. The destructor erases the line with an escape sequence, but only if something
 * was drawn.
 */
#include "cli/TerminalProgress.h"

#include <cstdio>
#include <unistd.h>

TerminalProgress::TerminalProgress(QString verb)
    : m_verb(std::move(verb))
    , m_enabled(isatty(fileno(stderr)) == 1)
{
    m_sinceLast.start();
}

TerminalProgress::~TerminalProgress()
{
    if (m_shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void TerminalProgress::update(qsizetype current, qsizetype total)
{
    // A few redraws a second are enough; the terminal must not slow the work down.
    if (!m_enabled || (current != total && m_sinceLast.elapsed() < 200))
        return;
    m_sinceLast.restart();
    // Integer percent, guarded against total 0; e.g. 37 of 120 gives 3700/120 = 30.
    const int percent = total > 0 ? int(current * 100 / total) : 0;
    const QString line = QStringLiteral("\r%1 %2/%3 (%4%)").arg(m_verb).arg(current).arg(total).arg(percent);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}
