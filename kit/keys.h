// Waiting for one key from the sysop's keyboard or the caller's line, whichever
// comes first, while the caller's minutes are counted down by the clock's
// minute and the carrier is watched; both end the program with exit code 10.
// The wait sleeps in poll until input comes or the minute is due.
#pragma once

#include <cstdint>

uint8_t WaitKey();
uint8_t WaitKeyEcho();
// The editor's typing wait: like WaitKeyEcho, but keys already waiting are
// taken in order instead of being thrown away, and an LF right behind a
// caller's CR is part of that Enter. Of the control characters 1 to 31, only
// those whose bit is set in controlKeys are keys; the rest, from either side,
// are neither echoed nor returned (the local keyboard's NUL of an extended
// key always is).
uint8_t WaitTypingKeyEcho(uint32_t controlKeys = 0xFFFFFFFFu);

void EchoLocalKey();
void EchoCallerKey();
uint8_t LastKey();
void SetLastKey(uint8_t key);

// Which side the last key came from.
bool LastKeyFromCaller();

// The setup program's end of a lost call: grey on black, whole screen cleared,
// "Halting with ERRORLEVEL n." and the exit code.
[[noreturn]] void HaltWithLevel(int code);
void KeysReset();
