// The one owner of terminal settings. Every descriptor whose termios the
// program changes (the caller's terminal on standard input, a serial device,
// the sysop's terminal) is recorded here, with its settings as the program
// found them, before the first change; every change goes through here; and
// every way out puts each one back: Halt's clean-ups, the ordinary close of
// each user, and fatal signals (with async-signal-safe calls only), so the BBS
// gets its line and the sysop the terminal as they were handed over.
#pragma once

#include <termios.h>

constexpr int MaxTerminalSettings = 4;

// Records fd's present settings as the ones to restore (once: a second call
// keeps the first record). resetText, when given, is written to the
// terminal before a restore after a fatal signal (the sysop's screen needs its
// colours and cursor back); it must outlive the record. False when fd is no
// terminal or the table is full.
bool TermSettingsSave(int fd, const char* resetText = nullptr);
// Applies settings to a recorded descriptor (TCSANOW or TCSADRAIN).
bool TermSettingsApply(int fd, const termios& settings, int when);
// Records fd and sets it raw (cfmakeraw, reads of one byte at a time, and
// extraCflag added), applied when given (TCSANOW or TCSADRAIN). False when
// fd is no terminal.
bool TermSettingsSetRaw(int fd, int when, tcflag_t extraCflag = 0);
// Puts fd back as it was recorded and forgets it; nothing when not recorded.
// drain: after the output already written has gone (never for a terminal
// that may have stopped taking it).
void TermSettingsRestore(int fd, bool drain = true);
// Every recorded descriptor back, async-signal-safe.
void TermSettingsRestoreAll();
// Forgets a descriptor without restoring it (the program restored it itself).
void TermSettingsForget(int fd);

// The same for a descriptor's file status flags (O_NONBLOCK), which belong to
// the open file that the BBS shares with us: recorded before the first change,
// put back by TermSettingsRestoreFlags, TermSettingsRestoreAll and the
// fatal-signal path. Works on any descriptor, not only terminals.
bool TermSettingsSaveFlags(int fd);
void TermSettingsRestoreFlags(int fd);
void TermSettingsReset();
