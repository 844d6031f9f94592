#include "kit/keys.h"

#include <cstdio>

#include "console/console.h"
#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "platform/clock.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"

namespace {

struct KeysState {
    uint8_t LastKey = ' ';
    bool FromCaller = false;
    bool CallerCrPending = false;  // the last caller key was CR: a following LF belongs to it
};
KeysState State;

void WatchClockAndCarrier() {
    TimeOfDay now = GetTimeOfDay();
    if (now.Minute != Kit().LastMinute) {
        Kit().LastMinute = now.Minute;
        --Kit().MinutesLeft;
        if (Kit().MinutesLeft == 0) Halt(ExitLostCarrier);
    }
    if (!CarrierPresent()) Halt(ExitLostCarrier);
}

// One wait; purge false keeps keys that are already waiting.
uint8_t Wait(bool echo, bool purge) {
    if (purge) {
        PurgeInput();
        State.CallerCrPending = false;
    }
    State.LastKey = ' ';
    for (;;) {
        bool taken = false, read = false;
        if (KeyWaiting()) {
            State.LastKey = ReadKey();
            State.FromCaller = false;
            State.CallerCrPending = false;
            taken = true;
            if (echo) EchoLocalKey();
        }
        if (CharWaiting()) {
            uint8_t key = ReceiveChar();
            read = true;
            // In the editor's typing wait a caller's NUL is nothing at all (it
            // must not stand for a local extended key), and an LF right behind
            // a CR is part of that Enter.
            bool swallow = !purge && ((State.CallerCrPending && key == '\n') || key == 0);
            State.CallerCrPending = key == '\r';
            if (!swallow) {
                State.LastKey = key;
                State.FromCaller = true;
                taken = true;
                if (echo) EchoCallerKey();
            }
        }
        WatchClockAndCarrier();
        if (taken) return State.LastKey;
        if (!read) KitIdle(MsUntilNextMinute());
    }
}

}  // namespace

void KeysReset() { State = KeysState{}; }

uint8_t WaitKey() { return Wait(false, true); }
uint8_t WaitKeyEcho() { return Wait(true, true); }
uint8_t WaitTypingKeyEcho() { return Wait(true, false); }

void EchoLocalKey() {
    if (State.LastKey != 0 && State.LastKey != 8) OutChar(State.LastKey);
}

void EchoCallerKey() {
    if (State.LastKey != 8) OutChar(State.LastKey);
}

uint8_t LastKey() { return State.LastKey; }
void SetLastKey(uint8_t key) { State.LastKey = key; }
bool LastKeyFromCaller() { return State.FromCaller; }

void HaltWithLevel(int code) {
    SetForeground(7);
    SetBackground(0);
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    char text[40];
    std::snprintf(text, sizeof text, "Halting with ERRORLEVEL %d.\r\n", code);
    WriteConsole(text);
    Halt(code);
}
