#include "kit/keys.h"

#include <cstdio>

#include "console/console.h"
#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "platform/clock.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/runerror.h"
#include "platform/wait.h"

namespace {

struct KeysState {
    int64_t IdleSinceMs = -1;  // -1: the count has not started
    bool IdleWarned = false;
    IdleWarningFn ShowIdleWarning = nullptr;
    CallEndingFn CallEnding = nullptr;
    uint8_t PuntScan = 0;
    int PuntCode = 0;
    uint8_t LastKey = ' ';
    bool FromCaller = false;
    bool CallerCrPending = false;  // the last caller key was CR: a following LF belongs to it
};
KeysState State;

// Why the kit itself ends the call, kept and told before it does.
void NoteEndCause(KitEndCause cause) {
    Kit().EndCause = cause;
    if (State.CallEnding) State.CallEnding(cause);
}

void WatchClockAndCarrier() {
    TimeOfDay now = GetTimeOfDay();
    if (now.Minute != Kit().LastMinute) {
        Kit().LastMinute = now.Minute;
        if (Kit().MinutesLeft > 0) --Kit().MinutesLeft;
    }
    // The last minute gone, or none left in the drop file: the call is over.
    if (Kit().MinutesLeft == 0) {
        NoteEndCause(KitEndCause::TimeUsedUp);
        Halt(ExitLostCarrier);
    }
    if (!CarrierPresent()) Halt(ExitLostCarrier);
}

constexpr uint32_t AllControls = 0xFFFFFFFFu;

// A control character that the wait does not take as a key: not echoed, not
// returned, as if it had never been typed.
bool Ignored(uint8_t key, uint32_t controlKeys) {
    return key >= 1 && key <= 31 && !(controlKeys >> key & 1);
}

int64_t IdleLimitMs() {
    return int64_t(Kit().IdleMinutes) * 60000;
}
int64_t IdleWarningMs() {
    return Kit().IdleMinutes == 1 ? 30000 : IdleLimitMs() - 60000;
}

// The shortest sleep among the minute's change and the idle time-out.
int WaitLimitMs() {
    int minute = MsUntilNextMinute(), idle = MsUntilIdleDue();
    return idle >= 0 && idle < minute ? idle : minute;
}

// One wait; purge false keeps keys that are already waiting. controlKeys has
// bit n set for each control character n (1 to 31) that counts as a key.
uint8_t Wait(bool echo, bool purge, uint32_t controlKeys = AllControls, uint32_t silentKeys = 0) {
    auto echoes = [&](uint8_t key) {
        return echo && !(key >= 1 && key <= 31 && (silentKeys >> key & 1));
    };
    if (purge) {
        PurgeInput();
        State.CallerCrPending = false;
    }
    State.LastKey = ' ';
    for (;;) {
        bool taken = false, read = false;
        if (KeyWaiting()) {
            uint8_t key = ReadKey();
            read = true;
            State.CallerCrPending = false;
            if (!Ignored(key, controlKeys)) {
                State.LastKey = key;
                State.FromCaller = false;
                taken = true;
                if (!Kit().RemoteMode) IdleKeySeen();
                if (echoes(key)) EchoLocalKey();
                // An extended key (ALT-P, ALT-C) is the sysop's command: it is
                // answered before the caller's next key, which would otherwise
                // take its place in this pass and leave its scan code behind.
                if (key == 0) {
                    WatchClockAndCarrier();
                    return key;
                }
            }
        }
        if (CharWaiting()) {
            uint8_t key = ReceiveChar();
            read = true;
            IdleKeySeen();
            // In the editor's typing wait a caller's NUL is nothing at all (it
            // must not stand for a local extended key), and an LF right behind
            // a CR is part of that Enter.
            bool swallow = !purge && ((State.CallerCrPending && key == '\n') || key == 0);
            swallow = swallow || Ignored(key, controlKeys);
            // An arrow or function key of the caller's terminal is no key of
            // the door's: its letters must not be taken for commands. At a
            // prompt, where an ESC means nothing, an ESC with a key right
            // behind it gives way to that key (the next wait's purge would
            // otherwise drop it); in the editor the ESC is the command key.
            if (!swallow && key == 27) {
                AfterEsc after = CallerKeySequence();
                swallow = after == AfterEsc::Sequence || (purge && after == AfterEsc::AnotherKey);
            }
            State.CallerCrPending = key == '\r';
            if (!swallow) {
                State.LastKey = key;
                State.FromCaller = true;
                taken = true;
                if (echoes(key)) EchoCallerKey();
            }
        }
        WatchClockAndCarrier();
        if (taken) return State.LastKey;
        WatchIdle(purge ? IdleWait::Prompt : IdleWait::Typing);
        if (!read) KitIdle(WaitLimitMs());
    }
}

}  // namespace

void KeysReset() {
    State = KeysState{};
}

void SetIdleWarning(IdleWarningFn show) {
    State.ShowIdleWarning = show;
}

void SetCallEnding(CallEndingFn told) {
    State.CallEnding = told;
}

void SetPuntKey(uint8_t scan, int code) {
    State.PuntScan = scan;
    State.PuntCode = code;
}

void WatchWhileOutputWaits() {
    ConsolePump();
    if (State.PuntScan && ConsoleExtendedQueued(State.PuntScan)) Halt(State.PuntCode);
    WatchClockAndCarrier();
}

namespace {

void IdleRestart() {
    State.IdleSinceMs = ClockMonotonicMs();
    State.IdleWarned = false;
}

}  // namespace

void IdleKeySeen() {
    if (Kit().IdleMinutes) IdleRestart();
}

int MsUntilIdleDue() {
    if (!Kit().IdleMinutes || State.IdleSinceMs < 0) return -1;
    int64_t due = State.IdleSinceMs + (State.IdleWarned ? IdleLimitMs() : IdleWarningMs());
    int64_t left = due - ClockMonotonicMs();
    return left < 0 ? 0 : int(left);
}

bool WatchIdle(IdleWait where) {
    if (!Kit().IdleMinutes) return false;
    int64_t now = ClockMonotonicMs();
    if (State.IdleSinceMs < 0) State.IdleSinceMs = now;
    int64_t idle = now - State.IdleSinceMs;
    if (idle >= IdleLimitMs()) {
        char text[100];
        std::snprintf(text, sizeof text,
                      "The caller was idle for %u minute%s: the call has been ended.",
                      unsigned(Kit().IdleMinutes), Kit().IdleMinutes == 1 ? "" : "s");
        NoteEndCause(KitEndCause::Idle);
        EndWithNotice(ExitLostCarrier, text);
    }
    if (State.IdleWarned || idle < IdleWarningMs()) return false;
    State.IdleWarned = true;
    // The warning names the time that the rule gives, not a wake-up's lateness.
    if (State.ShowIdleWarning)
        State.ShowIdleWarning(where, int((IdleLimitMs() - IdleWarningMs()) / 1000));
    return true;
}

namespace {

// The caller's next byte if it comes within the gap; -1 otherwise.
int FollowingByte() {
    int64_t until = ClockMonotonicMs() + KeySequenceGapMs;
    for (;;) {
        int next = PeekChar();
        if (next >= 0) return next;
        int64_t left = until - ClockMonotonicMs();
        if (left <= 0) return -1;
        IoWaitForRest(int(left));
        FossilDriverPump();
    }
}

}  // namespace

AfterEsc CallerKeySequence() {
    int next = FollowingByte();
    if (next < 0) return AfterEsc::Alone;
    if (next != '[' && next != 'O') return AfterEsc::AnotherKey;
    ReceiveChar();
    // Parameters and intermediates (0x20 to 0x3F) up to the final byte
    // (0x40 to 0x7E); anything else ends it and is left for the next key.
    for (;;) {
        next = FollowingByte();
        if (next < 0x20 || next > 0x7E) return AfterEsc::Sequence;
        ReceiveChar();
        if (next >= 0x40) return AfterEsc::Sequence;
    }
}

uint8_t WaitKey() {
    return Wait(false, true);
}
uint8_t WaitKeyEcho() {
    return Wait(true, true);
}
uint8_t WaitTypingKeyEcho(uint32_t controlKeys, uint32_t silentKeys) {
    return Wait(true, false, controlKeys, silentKeys);
}

void EchoLocalKey() {
    if (State.LastKey != 0 && State.LastKey != 8) OutChar(State.LastKey);
}

void EchoCallerKey() {
    if (State.LastKey != 8) OutChar(State.LastKey);
}

uint8_t LastKey() {
    return State.LastKey;
}
void SetLastKey(uint8_t key) {
    State.LastKey = key;
}
bool LastKeyFromCaller() {
    return State.FromCaller;
}
