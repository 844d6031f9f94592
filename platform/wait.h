// The one place where the programs block. A wait sleeps in ppoll on the
// descriptors that can bring input (the sysop's terminal, the caller's line)
// until one is readable, the time-out passes or an ending signal arrives;
// before it sleeps, every registered flush runs, so that everything shown or
// sent so far has reached the sysop and the caller.
#pragma once

// The sources that wake a wait: input from the console, the line and the
// console's listening socket, and room for output that waits for the console.
enum WaitSource {
    WaitConsole = 0,
    WaitLine = 1,
    WaitConsoleListener = 2,
    WaitConsoleOutput = 3,
    WaitSourceCount = 4
};

using FlushFn = void (*)();
using IoWaitHook = void (*)(int timeoutMs, bool forInput);

void WaitSetFd(WaitSource source, int fd);  // -1 removes it
// first: runs before those added earlier (the caller's line goes before the
// sysop's screen, so that the caller never waits for a redraw).
void WaitAddFlush(FlushFn fn, bool first = false);
void FlushAll();

// Blocks up to timeoutMs (negative: no limit). An ending signal halts with
// exit code 10, the code of a lost carrier.
void IoWait(int timeoutMs);

// Blocks up to timeoutMs for the rest of something that has begun to
// arrive (the bytes behind an ESC): input wakes it as it wakes IoWait, but to
// the test hook it is a pause in which nothing new comes, since a script
// gives what arrives at once as one event.
void IoWaitForRest(int timeoutMs);

// Blocks up to timeoutMs until fd can take output or the sysop types (the
// caller's line is not watched: its input waits until the output has gone).
// Returns fd's poll events (0 on time-out). An ending signal halts with exit
// code 10, but while Halt runs its clean-ups it gives POLLERR instead.
int IoWaitWritable(int fd, int timeoutMs);

// Takes an exclusive lock on fd, waiting for another program to let it go
// for at most timeoutMs: a flock, or a POSIX lock of the open file
// description over the whole file (fd open for writing), which NFSv4 keeps
// across machines. The lock is handed over the moment it is let go; input
// does not wake the wait, but an ending signal and the caller's hang-up do,
// and both halt with exit code 10 (while Halt runs its clean-ups they give
// up the wait instead). Failed: the lock cannot be had at all (*err is the
// errno), as on a file system without locks.
enum class LockKind : unsigned char { Flock, OpenFileWrite };
enum class LockWait : unsigned char { Locked, TimedOut, Failed };
LockWait WaitForLock(int fd, LockKind kind, int timeoutMs, int* err);

// Sleeps for ms milliseconds without regard to input (still ends on a signal).
void SleepMs(int ms);

// Tests replace both waits: the hook sees the time-out, and whether the wait
// was for input (IoWait) or a fixed pause (SleepMs).
void SetIoWaitHook(IoWaitHook hook);
void ResetWait();
