// The sysop's terminal: shows the 80 × 25 PC screen through ncursesw and hands
// over the raw bytes typed at it. Nothing outside platform/ sees curses.
#pragma once

#include <cstdint>

struct TerminalCell {
    uint8_t Char;  // code page 437
    uint8_t Attr;  // bits 0-3 foreground, 4-6 background, 7 blink
};

constexpr int TerminalColumns = 80;
constexpr int TerminalRows = 25;

// device: a terminal device path, or nullptr for standard input and output.
// Returns false (after one line on standard error) when the terminal cannot be
// used: no TERM, an unknown TERM, a device that cannot be opened.
bool TerminalOpen(const char* device);
// Restores the terminal as it was before TerminalOpen; a parting line, when
// given, is then written on the terminal's own screen, where it stays.
void TerminalClose(const char* parting = nullptr);
bool TerminalActive();
// Whether standard input and output are both terminals.
bool StandardIoIsTerminal();
// A sysop attached over a connected socket: the terminal type is TERM's, or
// xterm-256color; the screen is drawn 80 x 25 whatever the far end's size.
bool TerminalAttachSocket(int fd);
bool TerminalRemote();

// Brings the terminal up to date with the screen; only changed cells are sent.
// A terminal smaller than 80 x 25 shows both bars (the bottom one on its last
// row; on fewer than 80 columns each bar is closed up so that its last part,
// such as the minutes left, stays in view) and the rows and columns around the
// cursor. For a few seconds a notice of the size stands in the top bar's row;
// a change of size redraws everything.
void TerminalDraw(const TerminalCell* cells, int cursorColumn, int cursorRow);

// Whether the terminal needs drawing although the screen has not changed: a
// SIGWINCH has come since the last draw, or the notice of a small terminal
// is due to go.
bool TerminalNeedsDraw();
// Writes what waits for the terminal, as much as it takes now (the draws
// write nothing themselves that could wait). The descriptor to wait on for
// room when something waits, else -1; since when it has taken nothing, or -1.
void TerminalPushOutput();
int TerminalWaitingOutputFd();
int64_t TerminalStuckSinceMs();
// Milliseconds until the terminal needs drawing of its own accord (the small
// terminal's notice goes); -1 when nothing is due.
int TerminalMsUntilDue();

int TerminalInputFd();   // -1 when there is nothing to read from
int TerminalOutputFd();  // -1 without a terminal
// Whether the terminal is the very file that descriptor fd is (standard error).
bool TerminalIsFileOf(int fd);
// Reads what has been typed, without blocking; 0 when nothing waits.
int TerminalReadBytes(uint8_t* buf, int max);

// Tone: the Linux console's speaker where the terminal is a virtual console,
// otherwise one bell for each sequence of tones (hz 0 ends a sequence).
void TerminalTone(int hz);
void TerminalBell();
