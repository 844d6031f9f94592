// The locks that the writers of a folder take turns under: every node of a
// board saving at once, the sysop's commands and the setup program. A folder's
// lock is two locks taken together: a POSIX lock of the open file description
// on the lock file TARNWICK.LCK in the folder (made when missing), which
// local file systems and NFSv4 keep across machines, and a flock on the
// folder itself, which older versions of the door take and which NFS does
// not have. Where the lock file cannot be made or opened for writing (a
// folder the program may not write) the flock alone serves. A lock held by
// another program is waited for; one that cannot be had for any other
// reason is refused, so that nothing is written without it.
#pragma once

#include <string>

constexpr const char* DosLockFileName = "TARNWICK.LCK";

// How long a lock is waited for before the writer gives up with 5.
constexpr int DosLockWaitMs = 30000;

// An exclusive lock on the folder that really holds path (links followed),
// until DosUnlock; nothing held (and DosOk) when that folder does not exist, so that the writer
// then fails as it would without a lock. A lock held by another program is waited for at most
// DosLockWaitMs, and one that cannot be had gives DosAccessDenied. An ending signal or the caller's
// hang-up while waiting ends the program with exit code 10.
struct DosFolderLock {
    int LockFile = -1;  // TARNWICK.LCK, its lock taken
    int Folder = -1;    // the folder, flocked
};
int DosLockFolderOf(const std::string& path, DosFolderLock* lock);
void DosUnlock(DosFolderLock& lock);

// The lock of the folder that really holds path as it is now, taken by
// nobody: free, held by another program, or not to be had (*why says why).
enum class DosLockState : unsigned char { Free, Held, CannotLock };
DosLockState DosFolderLockState(const std::string& path, std::string* why);

// The locks of the folders of two files at once, taken in the order of the
// folders' real paths, so that two programs saving both never wait on each
// other; one lock where both are in one folder.
struct DosFolderLocks {
    DosFolderLock Locks[2];
};
int DosLockFoldersOf(const std::string& first, const std::string& second, DosFolderLocks* locks);
void DosUnlock(DosFolderLocks& locks);

// A lock on fd itself (a file open for writing, such as the call log), for
// one write: waited for at most timeoutMs; a DOS error number, or 0. It goes
// when fd is closed.
int DosLockForWriting(int fd, int timeoutMs);
