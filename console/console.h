// Console services of both programs: the screen model shown on the sysop's
// terminal, the PC keyboard queue filled from it, tone, clock and fixed waits.
// With no local screen the model still runs and keys never arrive.
#pragma once

#include <cstdint>

#include "console/screen.h"
#include "platform/clock.h"
#include "platform/throttle.h"

// Where the local screen is: a terminal device, standard input and output, a
// Unix socket that a sysop attaches to, or none.
struct ConsoleTarget {
    enum Kind { None, Stdio, Device, Socket } Where = None;
    const char* Path = nullptr;
};

// The command line's --console, or else TARNWICK_CONSOLE: a device path,
// "unix:<path>", "none", or unset: standard I/O when both are terminals and
// the caller's line does not use them.
ConsoleTarget ChooseConsole(bool callerOnStdio, const char* spec = nullptr);

// later: a terminal is opened at the first flush instead of now, so that the
// caller's first bytes need not wait for it (the screen model runs all the
// same, and the terminal then shows it whole).
void ConsoleStart(ConsoleTarget target, bool later = false);
// Restores the sysop's terminal; a parting line, when given, stays on it.
void ConsoleStop(const char* parting = nullptr);
bool ConsoleHasScreen();
// Whether keys can come from the sysop's side: a terminal, or a socket that a
// sysop may attach to.
bool ConsoleCanTakeKeys();
// Whether a sysop's screen is there or may yet be (a terminal, one to open
// at the first flush, a socket a sysop may attach to, which then sees the
// whole screen). Where none can ever be, what only the screen model would
// show need not be drawn on it at all.
bool ConsoleMayBeSeen();
// The tests' fakes read the screen model itself, as a sysop's screen would
// show it: from here until the next ConsoleReset it is drawn all the same.
void ConsoleWatchModel();
// Called once when the sysop's own terminal is gone for good (end of file,
// a hang-up, EIO), after it has been let go. An attached sysop who leaves is
// no such thing: the call goes on and another may attach.
using KeyboardGoneFn = void (*)();
void SetKeyboardGone(KeyboardGoneFn fn);
int ConsoleOutputFd();  // the sysop's terminal for a started program; -1 without one
void ConsoleReset();

// Brings the sysop's terminal up to date (also done before every wait).
void ConsoleFlush();

constexpr int KeyQueueSize = 64;
// A sysop attached over the socket whose side takes nothing for this long is
// let go, as if the sysop had left.
constexpr int ConsoleStuckLimitMs = 60000;

namespace console_detail {
extern int QueuedKeys;         // keys in the queue
extern PumpThrottle Throttle;  // how often the terminal is looked at
bool KeyWaitingSlow();
}  // namespace console_detail

// Asked after every character of a display: a queued key answers at once, the
// terminal is looked at only every so many checks.
inline bool KeyWaiting() {
    if (console_detail::QueuedKeys > 0) return true;
    if (!console_detail::Throttle.CountCheck()) return false;
    return console_detail::KeyWaitingSlow();
}
// A run of characters shown without a check counts as that many checks.
inline void ConsoleCountChecks(size_t checks) {
    console_detail::Throttle.CountChecks(checks);
}
// Waits for a key; an extended key gives 0 and then its scan code.
uint8_t ReadKey();
// Whether the queue holds the extended key with this scan code.
bool ConsoleExtendedQueued(uint8_t scan);
// Reads what the terminal has for us now (KeyWaiting does this, at most every few ms).
void ConsolePump();
// How long a wait may sleep before a lone ESC must be settled or the
// terminal redrawn of its own accord; -1 for no limit.
int ConsoleWaitLimitMs();

// The scripted keyboard of tests, and nothing else, pushes keys directly.
void ConsolePushKey(uint8_t code);
void ConsolePushExtended(uint8_t scan);

void StartTone(int hertz);
void StopTone();
void WaitMs(int ms);
TimeOfDay GetTimeOfDay();
