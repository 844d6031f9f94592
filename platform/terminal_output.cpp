#include "platform/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/termsettings.h"

namespace {

struct OutputState {
    int Fd = -1;      // the terminal
    int Memory = -1;  // what ncurses writes into
    FILE* Stream = nullptr;
    char StreamBuffer[16384] = {};
    char Queue[TerminalOutputLimit] = {};
    size_t Head = 0, Count = 0;
    bool Dropped = false;    // bytes were dropped: the terminal has an old screen
    bool RedrawDue = false;  // ... and now takes bytes again
    int64_t StuckSince = -1;
};
OutputState State;

void DropAll() {
    State.Head = State.Count = 0;
    State.Dropped = true;
    State.RedrawDue = false;
}

void Append(const char* data, size_t size) {
    if (State.Dropped) return;  // the redraw will say it all
    if (State.Count + size > TerminalOutputLimit) {
        DropAll();
        return;
    }
    if (State.Head + State.Count + size > TerminalOutputLimit) {
        std::memmove(State.Queue, State.Queue + State.Head, State.Count);
        State.Head = 0;
    }
    std::memcpy(State.Queue + State.Head + State.Count, data, size);
    State.Count += size;
}

// What ncurses wrote into memory goes into the queue, and the memory is
// used again from its start.
void Collect() {
    if (State.Memory < 0) return;
    std::fflush(State.Stream);
    struct stat st;
    if (fstat(State.Memory, &st) != 0 || st.st_size <= 0) return;
    off_t end = st.st_size;
    char buf[8192];
    for (off_t at = 0; at < end;) {
        ssize_t n = pread(State.Memory, buf,
                          size_t(end - at) < sizeof buf ? size_t(end - at) : sizeof buf, at);
        if (n <= 0) break;
        Append(buf, size_t(n));
        at += n;
    }
    // Written in append mode: the next write goes to the new end, 0.
    if (ftruncate(State.Memory, 0) != 0) {
    }
}

bool Writable() {
    pollfd p = {State.Fd, POLLOUT, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

void Push() {
    while (State.Count > 0) {
        ssize_t n = write(State.Fd, State.Queue + State.Head, State.Count);
        if (n > 0) {
            State.Head += size_t(n);
            State.Count -= size_t(n);
            State.StuckSince = -1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (State.StuckSince < 0) State.StuckSince = ClockMonotonicMs();
            return;
        }
        // The terminal is gone (its reader tells the console so): nobody
        // will read these.
        State.Head = State.Count = 0;
        return;
    }
    State.Head = 0;
    if (State.Dropped && Writable()) {
        State.Dropped = false;
        State.RedrawDue = true;
        State.StuckSince = -1;
    }
}

}  // namespace

FILE* TerminalOutputOpen(int fd) {
    State = OutputState{};
    int memory = memfd_create("tarnwick-sysop-screen", MFD_CLOEXEC);
    if (memory < 0) return nullptr;
    fcntl(memory, F_SETFL, fcntl(memory, F_GETFL) | O_APPEND);
    FILE* stream = fdopen(memory, "a");
    if (!stream) {
        close(memory);
        return nullptr;
    }
    // A whole screen is buffered, then collected in one piece.
    setvbuf(stream, State.StreamBuffer, _IOFBF, sizeof State.StreamBuffer);
    State.Fd = fd;
    State.Memory = memory;
    State.Stream = stream;
    TermSettingsSaveFlags(fd);
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return stream;
}

bool TerminalOutputFlush() {
    if (State.Fd < 0) return true;
    Collect();
    Push();
    return State.Count == 0 && !State.Dropped;
}

void TerminalOutputWrite(const char* data, size_t size) {
    Collect();
    Append(data, size);
}

bool TerminalOutputDropped() {
    return State.Dropped;
}

bool TerminalOutputPending() {
    return State.Fd >= 0 && (State.Count > 0 || State.Dropped);
}

int64_t TerminalOutputStuckSinceMs() {
    return State.Count > 0 || State.Dropped ? State.StuckSince : -1;
}

bool TerminalOutputTakeRedraw() {
    bool due = State.RedrawDue;
    State.RedrawDue = false;
    return due;
}

bool TerminalOutputRedrawDue() {
    return State.RedrawDue;
}

void TerminalOutputDrain(int ms) {
    if (State.Fd < 0) return;
    Collect();
    int64_t until = ClockMonotonicMs() + ms;
    for (;;) {
        Push();
        int64_t left = until - ClockMonotonicMs();
        if (State.Count == 0 || left <= 0) return;
        pollfd p = {State.Fd, POLLOUT, 0};
        if (poll(&p, 1, int(left)) <= 0) return;
    }
}

void TerminalOutputClose(int ms) {
    if (State.Fd < 0) return;
    TerminalOutputDrain(ms);
    TermSettingsRestoreFlags(State.Fd);
    if (State.Stream) fclose(State.Stream);
    State = OutputState{};
}
