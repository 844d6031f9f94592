#include "platform/halt.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

struct HaltState {
    HaltHook Hook = nullptr;
    CleanupFn Cleanups[MaxCleanups] = {};
    int CleanupCount = 0;
    bool Halting = false;
    int Code = 0;
};
HaltState State;

volatile sig_atomic_t Pending = 0;
CleanupFn Emergency = nullptr;

void OnEndSignal(int sig) {
    Pending = sig;
}

void OnFatalSignal(int sig) {
    if (Emergency) Emergency();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void ResetHalt() {
    State = HaltState{};
    Pending = 0;
    Emergency = nullptr;
}

void SetHaltHook(HaltHook hook) {
    State.Hook = hook;
}

void AtHalt(CleanupFn fn) {
    for (int i = 0; i < State.CleanupCount; ++i)
        if (State.Cleanups[i] == fn) return;
    if (State.CleanupCount < MaxCleanups) State.Cleanups[State.CleanupCount++] = fn;
}

void RemoveAtHalt(CleanupFn fn) {
    for (int i = 0; i < State.CleanupCount; ++i) {
        if (State.Cleanups[i] != fn) continue;
        for (int j = i + 1; j < State.CleanupCount; ++j) State.Cleanups[j - 1] = State.Cleanups[j];
        --State.CleanupCount;
        return;
    }
}

bool Halting() {
    return State.Halting;
}
int HaltCode() {
    return State.Code;
}

void Halt(int code) {
    State.Halting = true;
    State.Code = code;
    // Each clean-up is taken off the list before it runs, so one that halts
    // again cannot loop.
    while (State.CleanupCount > 0) {
        CleanupFn fn = State.Cleanups[--State.CleanupCount];
        fn();
    }
    if (State.Hook) State.Hook(code);
    std::fflush(nullptr);
    std::exit(code);
}

void SetEmergencyRestore(CleanupFn fn) {
    Emergency = fn;
}

int PendingSignal() {
    return Pending;
}

void InstallSignalHandlers() {
    struct sigaction sa = {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);

    struct sigaction fatal = {};
    fatal.sa_handler = OnFatalSignal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &fatal, nullptr);

    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);  // a file size limit shows up as a failed write

    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGQUIT);
    sigprocmask(SIG_BLOCK, &block, nullptr);
}
