#pragma once

// Ctrl-C, SIGTERM and SIGHUP while a command writes: the first asks the work to stop at its next
// step, which rolls the database back and leaves no journal behind; a second one ends the
// program at once (SQLite recovers that on the next open).
namespace interruption {

void install();
// Whether a stop was asked for; safe to call from any thread.
[[nodiscard]] bool requested();
// The signal that asked for it, 0 when none did.
[[nodiscard]] int signalNumber();

} // namespace interruption
