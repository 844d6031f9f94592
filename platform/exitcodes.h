// The exit codes of both programs, in one place. A failed file operation ends
// with its DOS error number instead (platform/dosfile.h).
#pragma once

constexpr int ExitOrdinary = 0;  // the caller answered N, saved or aborted; setup wrote its file
constexpr int ExitNoPort = 1;    // the caller's port cannot be opened or connected
constexpr int ExitBadCommandLine = 1;  // an option or argument that cannot be used
constexpr int ExitPunted = 3;          // the sysop threw the caller out (ALT-P)
constexpr int ExitLostCarrier = 10;  // carrier lost, an ending signal, or the caller's time used up
