// The bytes for the sysop's terminal, which must never hold up the call.
// ncurses writes them into a file in memory (where a write never blocks);
// from there they go to the terminal without blocking, as much as it takes
// each time. A terminal that stops taking them (stopped with CTRL-S, a viewer
// that hangs, a pty that nobody drains) has them kept up to a limit and
// then dropped; once it takes bytes again, the whole screen is drawn anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What is kept for a terminal that takes nothing before it is dropped.
constexpr size_t TerminalOutputLimit = 65536;

// Starts the output for the terminal at fd, which is made non-blocking (its
// file status flags are put back at exit). The stream is ncurses' to write
// into; nullptr when none can be made.
FILE* TerminalOutputOpen(int fd);
// Takes in what ncurses wrote since the last time, then writes what the
// terminal takes now. Returns true when nothing is left waiting.
bool TerminalOutputFlush();
// Bytes of our own for the terminal (they queue behind ncurses' own).
void TerminalOutputWrite(const char* data, size_t size);
bool TerminalOutputPending();
// Bytes were dropped and the terminal still takes nothing: drawing can wait.
bool TerminalOutputDropped();
// Since when the terminal has taken nothing with bytes waiting; -1 when it
// is not stuck.
int64_t TerminalOutputStuckSinceMs();
// True once, after bytes were dropped and the terminal takes bytes again:
// the screen is to be drawn whole.
bool TerminalOutputTakeRedraw();
bool TerminalOutputRedrawDue();
// What is left goes out while the terminal takes it, for at most ms.
void TerminalOutputDrain(int ms);
// At the end: the drain, then the descriptor's flags go back and the stream
// is closed.
void TerminalOutputClose(int ms);
