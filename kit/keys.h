// Waiting for one key from the sysop's keyboard or the caller's line, whichever
// comes first, while the caller's minutes are counted down by the clock's
// minute and the carrier is watched; both end the program with exit code 10.
// The wait sleeps in poll until input comes or the minute is due.
#pragma once

#include <cstdint>

#include "kit/settings.h"

uint8_t WaitKey();
uint8_t WaitKeyEcho();
// The editor's typing wait: like WaitKeyEcho, but keys already waiting are
// taken in order instead of being thrown away, and an LF right behind a
// caller's CR is part of that Enter. Of the control characters 1 to 31, only
// those whose bit is set in controlKeys are keys; the rest, from either side,
// are neither echoed nor returned (the local keyboard's NUL of an extended
// key always is); of those that are keys, the ones set in silentKeys are
// returned without an echo (a command key whose byte would act on the
// caller's terminal, and would stay on both screens when the command shows
// nothing).
uint8_t WaitTypingKeyEcho(uint32_t controlKeys = 0xFFFFFFFFu, uint32_t silentKeys = 0);

// The inactivity time-out (Kit().IdleMinutes): the count runs from the first
// wait and starts again at each key from the caller (from the keyboard on a
// local call). A minute before the end (half-way for a limit of one minute)
// the warning is shown; at the end the call ends with exit code 10, and the
// sysop is told why. The waits for the caller watch it and wake for it.
enum class IdleWait : uint8_t { Prompt, Typing, LineEntry };
// Shows the warning to the caller; seconds: how long before the call ends.
using IdleWarningFn = void (*)(IdleWait where, int seconds);
void SetIdleWarning(IdleWarningFn show);
// Told why the kit ends the call itself (the caller's time used up, or the
// caller idle), just before it does: the door hands it to its records.
using CallEndingFn = void (*)(KitEndCause cause);
void SetCallEnding(CallEndingFn told);
// For a wait loop: ends the call when the time is up; true when the warning
// has just been shown.
bool WatchIdle(IdleWait where);
// How long a wait may sleep before the time-out needs a look; -1: for ever.
int MsUntilIdleDue();
// A key from the caller (or, on a local call, the keyboard) was read.
void IdleKeySeen();

// While output waits for a caller who does not read: the clock, the carrier
// and the sysop's keyboard are still watched (for the line driver to call).
void WatchWhileOutputWaits();
// A local extended key that ends the call with code at once, also while
// output waits; scan 0: none.
void SetPuntKey(uint8_t scan, int code);

// After a caller's ESC: whether a key sequence follows at once (an arrow,
// function, Home, End or Delete key: "[" or "O", then parameters up to a
// final byte, each within KeySequenceGapMs of the one before). Such a
// sequence is taken whole, to be dropped with its ESC; an ESC with nothing
// behind it, or with anything else, is a key of its own.
constexpr int KeySequenceGapMs = 50;
enum class AfterEsc : uint8_t { Alone, Sequence, AnotherKey };
// Sequence: taken whole; AnotherKey: a byte that begins no sequence came
// at once and waits to be read; Alone: nothing came within the gap.
AfterEsc CallerKeySequence();

void EchoLocalKey();
void EchoCallerKey();
uint8_t LastKey();
void SetLastKey(uint8_t key);

// Which side the last key came from.
bool LastKeyFromCaller();

void KeysReset();
