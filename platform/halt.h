// Process end and the signals that lead to it. Every way out of either program
// goes through Halt, which runs the registered clean-ups (terminal restore,
// line flush) in reverse order of registration before the exit code is given.
#pragma once

using HaltHook = void (*)(int code);
using CleanupFn = void (*)();

[[noreturn]] void Halt(int code);
// Whether Halt is running its clean-ups: what they do must not halt again.
bool Halting();
// The exit code that the running Halt was given (0 before any).
int HaltCode();

// Tests replace the process exit with a hook that throws; the hook must not return.
void SetHaltHook(HaltHook hook);

// Clean-ups run once each, last registered first. At most MaxCleanups.
constexpr int MaxCleanups = 16;
void AtHalt(CleanupFn fn);
void RemoveAtHalt(CleanupFn fn);

// SIGTERM, SIGHUP and SIGINT are blocked and taken only inside the waits of
// platform/wait.h, where they end the run as a lost carrier; SIGPIPE is ignored
// so that a closed peer shows up as a write error. Fatal signals restore the
// terminal through the emergency hook before the process dies.
void InstallSignalHandlers();
void SetEmergencyRestore(CleanupFn fn);  // must be async-signal-safe
int PendingSignal();                     // 0 when none
void ResetHalt();
