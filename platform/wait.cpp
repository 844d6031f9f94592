#include "platform/wait.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "platform/clock.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"

namespace {

constexpr int MaxFlushes = 8;
// How often a wait for a lock looks at the line and the clock.
constexpr int LockLookMs = 200;

struct WaitState {
    int Fds[WaitSourceCount] = {-1, -1, -1, -1};
    FlushFn Flushes[MaxFlushes] = {};
    int FlushCount = 0;
    IoWaitHook Hook = nullptr;
};
WaitState State;

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Sleeps in ppoll with the ending signals unblocked; returns false on timeout.
bool PollOnce(pollfd* fds, int count, int timeoutMs, bool haltOnSignal = true) {
    sigset_t open;
    sigemptyset(&open);
    timespec ts;
    timespec* tsp = nullptr;
    if (timeoutMs >= 0) {
        ts.tv_sec = timeoutMs / 1000;
        ts.tv_nsec = long(timeoutMs % 1000) * 1000000L;
        tsp = &ts;
    }
    int rc = ppoll(fds, nfds_t(count), tsp, &open);
    if (PendingSignal() && haltOnSignal) Halt(ExitLostCarrier);
    return rc > 0;
}

}  // namespace

void ResetWait() {
    State = WaitState{};
}

void WaitSetFd(WaitSource source, int fd) {
    State.Fds[source] = fd;
}

void WaitAddFlush(FlushFn fn, bool first) {
    for (int i = 0; i < State.FlushCount; ++i)
        if (State.Flushes[i] == fn) return;
    if (State.FlushCount == MaxFlushes) return;
    int at = first ? 0 : State.FlushCount;
    for (int i = State.FlushCount; i > at; --i) State.Flushes[i] = State.Flushes[i - 1];
    State.Flushes[at] = fn;
    ++State.FlushCount;
}

void FlushAll() {
    for (int i = 0; i < State.FlushCount; ++i) State.Flushes[i]();
}

void SetIoWaitHook(IoWaitHook hook) {
    State.Hook = hook;
}

void IoWait(int timeoutMs) {
    FlushAll();
    if (State.Hook) {
        State.Hook(timeoutMs, true);
        return;
    }
    pollfd fds[WaitSourceCount];
    int count = 0;
    for (int source = 0; source < WaitSourceCount; ++source) {
        if (State.Fds[source] < 0) continue;
        fds[count].fd = State.Fds[source];
        fds[count].events = source == WaitConsoleOutput ? POLLOUT : POLLIN;
        fds[count].revents = 0;
        ++count;
    }
    PollOnce(fds, count, timeoutMs);
}

void IoWaitForRest(int timeoutMs) {
    if (State.Hook) {
        FlushAll();
        State.Hook(timeoutMs, false);
        return;
    }
    IoWait(timeoutMs);
}

int IoWaitWritable(int fd, int timeoutMs) {
    if (State.Hook) {
        State.Hook(timeoutMs, true);
        return POLLOUT;
    }
    pollfd fds[WaitSourceCount + 1];
    fds[0] = {fd, POLLOUT, 0};
    int count = 1;
    for (int source : {WaitConsole, WaitConsoleListener}) {
        if (State.Fds[source] < 0) continue;
        fds[count++] = {State.Fds[source], POLLIN, 0};
    }
    bool halting = Halting();
    PollOnce(fds, count, timeoutMs, !halting);
    if (halting && PendingSignal()) return POLLERR;
    return fds[0].revents;
}

namespace {

// The caller's line has hung up: asked for no event, a descriptor still
// reports its hang-up, and a socket whose far end has closed POLLRDHUP.
bool LineHungUp() {
    pollfd line = {State.Fds[WaitLine], POLLRDHUP, 0};
    return line.fd >= 0 && poll(&line, 1, 0) > 0 &&
           (line.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

// One try for the lock, waiting or not: 0, or the errno.
int TryLock(int fd, LockKind kind, bool wait) {
    int rc;
    if (kind == LockKind::Flock) {
        rc = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } else {
        struct flock range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
    }
    return rc == 0 ? 0 : errno;
}

// Another program holds it.
bool Held(LockKind kind, int err) {
    return kind == LockKind::Flock ? err == EWOULDBLOCK : err == EAGAIN || err == EACCES;
}

// An ending signal or a hang-up while waiting: the program ends, unless it
// is ending already, when the wait is given up.
bool EndOfWait() {
    if (!PendingSignal() && !LineHungUp()) return false;
    if (!Halting()) Halt(ExitLostCarrier);
    return true;
}

// The scripted tests: each try is followed by a pause that the hook sees.
LockWait WaitForLockByHook(int fd, LockKind kind, int timeoutMs, int* err) {
    int64_t giveUp = ClockMonotonicMs() + timeoutMs;
    for (;;) {
        *err = TryLock(fd, kind, false);
        if (*err == 0) return LockWait::Locked;
        if (!Held(kind, *err)) return LockWait::Failed;
        int64_t left = giveUp - ClockMonotonicMs();
        if (left <= 0) return LockWait::TimedOut;
        State.Hook(int(left < LockLookMs ? left : LockLookMs), false);
    }
}

void OnLockTimer(int) {}

}  // namespace

LockWait WaitForLock(int fd, LockKind kind, int timeoutMs, int* err) {
    *err = TryLock(fd, kind, false);
    if (*err == 0) return LockWait::Locked;
    if (!Held(kind, *err)) return LockWait::Failed;
    FlushAll();
    if (State.Hook) return WaitForLockByHook(fd, kind, timeoutMs, err);
    // The lock call blocks, and the kernel hands the lock over as it is let
    // go; a timer interrupts it now and then to look at the line, and the
    // ending signals are let in while it blocks.
    struct sigaction timer = {}, oldTimer;
    timer.sa_handler = OnLockTimer;  // no SA_RESTART: the wait is interrupted
    sigemptyset(&timer.sa_mask);
    sigaction(SIGALRM, &timer, &oldTimer);
    itimerval every = {{0, LockLookMs * 1000}, {0, LockLookMs * 1000}}, off = {};
    setitimer(ITIMER_REAL, &every, nullptr);
    sigset_t open, before;
    sigemptyset(&open);
    int64_t giveUp = NowMs() + timeoutMs;
    LockWait result = LockWait::TimedOut;
    for (;;) {
        pthread_sigmask(SIG_SETMASK, &open, &before);
        *err = TryLock(fd, kind, true);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (*err == 0 || *err != EINTR) {
            result = *err == 0 ? LockWait::Locked : LockWait::Failed;
            break;
        }
        if (PendingSignal() || LineHungUp()) {
            setitimer(ITIMER_REAL, &off, nullptr);
            sigaction(SIGALRM, &oldTimer, nullptr);
            if (EndOfWait()) return LockWait::Failed;
        }
        if (NowMs() >= giveUp) break;
    }
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &oldTimer, nullptr);
    return result;
}

void SleepMs(int ms) {
    FlushAll();
    if (State.Hook) {
        State.Hook(ms, false);
        return;
    }
    int64_t end = NowMs() + ms;
    for (;;) {
        int64_t left = end - NowMs();
        if (left <= 0) return;
        PollOnce(nullptr, 0, int(left));
    }
}
