#include "console/console.h"

#include <cstdlib>
#include <cstring>

#include "platform/console_socket.h"
#include "platform/halt.h"
#include "platform/keymap.h"
#include "platform/runerror.h"
#include "platform/terminal.h"
#include "platform/wait.h"

static_assert(sizeof(ScreenCell) == sizeof(TerminalCell),
              "the terminal shows screen cells as they are");

namespace {

constexpr int RedrawIntervalMs = 30;

struct ConsoleState {
    bool HasScreen = false;
    bool ModelWatched = false;  // a test reads the screen model itself
    uint8_t Keys[KeyQueueSize] = {};
    int KeyHead = 0;
    int64_t LastByteMs = 0;
    int64_t LastDrawMs = 0;
    bool Listening = false;  // on a Unix socket for a sysop to attach
    ConsoleTarget Later;     // a terminal to open at the first flush; None when there is none
    KeyboardGoneFn KeyboardGone = nullptr;
};
ConsoleState State;

void Push(uint8_t code) {
    if (console_detail::QueuedKeys == KeyQueueSize) return;
    State.Keys[(State.KeyHead + console_detail::QueuedKeys) % KeyQueueSize] = code;
    ++console_detail::QueuedKeys;
}

void PushKey(PcKey key) {
    // An extended key goes in whole or not at all.
    if (key.Extended) {
        if (console_detail::QueuedKeys > KeyQueueSize - 2) return;
        Push(0);
    }
    Push(key.Code);
}

void Beep() {
    TerminalBell();
}

void DrawNow() {
    if (!State.HasScreen) return;
    TerminalDraw(reinterpret_cast<const TerminalCell*>(ScreenCells()), CursorScreenColumn(),
                 CursorScreenRow());
    ScreenClearDirty();
    State.LastDrawMs = ClockMonotonicMs();
}

// The run-time error report on the local screen, which is then given back
// to the sysop's terminal; whether that is where standard error goes.
bool ReportOnScreen(const char* text) {
    bool stderrToo = ConsoleOutputFd() >= 0 && TerminalIsFileOf(2);
    WriteConsole(text);
    WriteConsole("\r\n");
    ConsoleStop(text);
    return stderrToo;
}

void StopAtHalt() {
    ConsoleStop();
}

// A sysop attaches: the screen as it is now, then live. A second is turned away.
void AttachWaitingSysop() {
    int fd = ConsoleSocketAccept();
    if (fd < 0) return;
    if (State.HasScreen || !TerminalAttachSocket(fd)) {
        ConsoleSocketRefuse(fd);
        return;
    }
    State.HasScreen = true;
    KeyMapReset();
    WaitSetFd(WaitConsole, TerminalInputFd());
    DrawNow();
}

// The attached sysop went away; the call goes on without a screen.
void DetachSysop() {
    TerminalClose();
    State.HasScreen = false;
    WaitSetFd(WaitConsole, -1);
    WaitSetFd(WaitConsoleOutput, -1);
}

}  // namespace

ConsoleTarget ChooseConsole(bool callerOnStdio, const char* spec) {
    const char* setting = spec ? spec : std::getenv("TARNWICK_CONSOLE");
    ConsoleTarget target;
    if (setting && *setting) {
        if (std::strncmp(setting, "unix:", 5) == 0) {
            target.Where = ConsoleTarget::Socket;
            target.Path = setting + 5;
        } else if (std::strcmp(setting, "none") != 0) {
            target.Where = ConsoleTarget::Device;
            target.Path = setting;
        }
        return target;
    }
    if (!callerOnStdio && StandardIoIsTerminal()) target.Where = ConsoleTarget::Stdio;
    return target;
}

void ConsoleReset() {
    State = ConsoleState{};
    console_detail::QueuedKeys = 0;
    console_detail::Throttle = PumpThrottle{};
    ScreenReset();
    KeyMapReset();
    SetRunTimeErrorScreen(ReportOnScreen);
}

namespace {

void OpenTerminal(ConsoleTarget target) {
    State.HasScreen = TerminalOpen(target.Where == ConsoleTarget::Device ? target.Path : nullptr);
    if (!State.HasScreen) {
        // Nobody will ever see this screen: the display need not draw it.
        KeepScreenCells(false);
        return;
    }
    WaitSetFd(WaitConsole, TerminalInputFd());
    // The first screen is drawn at the first flush, after the caller's line
    // has had its bytes, not in the middle of the first display.
    State.LastDrawMs = ClockMonotonicMs();
}

// The terminal put off by ConsoleStart, now.
void OpenLater() {
    if (State.Later.Where == ConsoleTarget::None) return;
    ConsoleTarget target = State.Later;
    State.Later = ConsoleTarget{};
    OpenTerminal(target);
}

}  // namespace

void ConsoleStart(ConsoleTarget target, bool later) {
    SetBeepHook(Beep);
    if (target.Where == ConsoleTarget::Socket) {
        if (ConsoleSocketListen(target.Path)) {
            State.Listening = true;
            WaitSetFd(WaitConsoleListener, ConsoleSocketListenFd());
            WaitAddFlush(ConsoleFlush);
            AtHalt(StopAtHalt);
            return;
        }
        KeepScreenCells(false);
        return;
    }
    if (target.Where == ConsoleTarget::None) {
        KeepScreenCells(false);
        return;
    }
    if (later) {
        State.Later = target;
        State.LastDrawMs = ClockMonotonicMs();
    } else
        OpenTerminal(target);
    if (!State.HasScreen && !later) return;
    WaitAddFlush(ConsoleFlush);
    // Registered after the terminal's own clean-up, so it runs first: every
    // way out draws the last screen and gives the sysop's terminal back.
    AtHalt(StopAtHalt);
    // The first flush draws the whole screen; nothing is shown before there is something to see.
}

void ConsoleStop(const char* parting) {
    OpenLater();  // the last screen, or the report of a run-time error, is seen all the same
    if (State.Listening) {
        ConsoleSocketClose();
        State.Listening = false;
    }
    if (!State.HasScreen) return;
    DrawNow();
    TerminalClose(parting);
    WaitSetFd(WaitConsole, -1);
    WaitSetFd(WaitConsoleOutput, -1);
    State.HasScreen = false;
}

bool ConsoleHasScreen() {
    return State.HasScreen;
}

bool ConsoleCanTakeKeys() {
    return State.HasScreen || State.Listening || State.Later.Where != ConsoleTarget::None;
}

bool ConsoleMayBeSeen() {
    return State.ModelWatched || ConsoleCanTakeKeys();
}

void ConsoleWatchModel() {
    State.ModelWatched = true;
}

void SetKeyboardGone(KeyboardGoneFn fn) {
    State.KeyboardGone = fn;
}

int ConsoleOutputFd() {
    OpenLater();
    return State.HasScreen && !TerminalRemote() ? TerminalOutputFd() : -1;
}

void ConsoleFlush() {
    OpenLater();
    if (!State.HasScreen) return;
    TerminalPushOutput();
    if (ScreenDirty() || TerminalNeedsDraw()) DrawNow();
    // A sysop attached over the socket whose side has taken nothing for a
    // long while is as good as gone; a terminal of our own is kept.
    int64_t stuck = TerminalStuckSinceMs();
    if (TerminalRemote() && stuck >= 0 && ClockMonotonicMs() - stuck >= ConsoleStuckLimitMs) {
        DetachSysop();
        return;
    }
    WaitSetFd(WaitConsoleOutput, TerminalWaitingOutputFd());
}

void ConsolePump() {
    if (State.Listening) AttachWaitingSysop();
    if (!State.HasScreen) return;
    int64_t now = ClockMonotonicMs();
    console_detail::Throttle.Pumped(now);
    uint8_t buf[256];
    PcKey keys[KeyMapMaxOut];
    int n = TerminalReadBytes(buf, sizeof buf);
    for (int i = 0; i < n; ++i) {
        int count = KeyMapFeed(buf[i], keys);
        for (int k = 0; k < count; ++k) PushKey(keys[k]);
    }
    if (n > 0) {
        State.LastByteMs = now;
    } else if (KeyMapPending() && now - State.LastByteMs >= KeyMapEscDelayMs) {
        int count = KeyMapExpire(keys);
        for (int k = 0; k < count; ++k) PushKey(keys[k]);
    }
    if (TerminalInputFd() < 0) {
        if (TerminalRemote()) {
            DetachSysop();
            return;
        }
        ConsoleStop();
        KeepScreenCells(false);
        if (State.KeyboardGone) State.KeyboardGone();
        return;
    }
    WaitSetFd(WaitConsole, TerminalInputFd());
}

int ConsoleWaitLimitMs() {
    // The flush before every wait opens a terminal put off; so does the
    // wait's limit, which may then have a notice to time.
    OpenLater();
    int limit = KeyMapPending() ? KeyMapEscDelayMs : -1;
    int due = State.HasScreen ? TerminalMsUntilDue() : -1;
    return due >= 0 && (limit < 0 || due < limit) ? due : limit;
}

int console_detail::QueuedKeys = 0;
PumpThrottle console_detail::Throttle;

// The terminal is looked at every few milliseconds (platform/throttle.h).
bool console_detail::KeyWaitingSlow() {
    // A long first display opens a terminal put off, as it draws one.
    if (State.Later.Where != ConsoleTarget::None &&
        ClockMonotonicMs() - State.LastDrawMs >= RedrawIntervalMs)
        OpenLater();
    if (QueuedKeys == 0 && (State.HasScreen || State.Listening)) {
        if (Throttle.Due()) ConsolePump();
        int64_t now = ClockMonotonicMs();
        // Long runs of output without a wait still reach the sysop's screen.
        if (ScreenDirty() && now - State.LastDrawMs >= RedrawIntervalMs) DrawNow();
    }
    return QueuedKeys > 0;
}

uint8_t ReadKey() {
    while (!KeyWaiting()) {
        IoWait(ConsoleWaitLimitMs());
        ConsolePump();
    }
    uint8_t code = State.Keys[State.KeyHead];
    State.KeyHead = (State.KeyHead + 1) % KeyQueueSize;
    --console_detail::QueuedKeys;
    return code;
}

bool ConsoleExtendedQueued(uint8_t scan) {
    for (int i = 0; i + 1 < console_detail::QueuedKeys; ++i) {
        if (State.Keys[(State.KeyHead + i) % KeyQueueSize] != 0) continue;
        if (State.Keys[(State.KeyHead + i + 1) % KeyQueueSize] == scan) return true;
        ++i;  // a scan code is no key of its own
    }
    return false;
}

void ConsolePushKey(uint8_t code) {
    PushKey(PcKey{code, false});
}
void ConsolePushExtended(uint8_t scan) {
    PushKey(PcKey{scan, true});
}

void StartTone(int hertz) {
    TerminalTone(hertz);
}
void StopTone() {
    TerminalTone(0);
}
void WaitMs(int ms) {
    SleepMs(ms);
}
TimeOfDay GetTimeOfDay() {
    return ClockNow();
}
