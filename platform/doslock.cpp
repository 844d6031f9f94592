#include "platform/doslock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/wait.h"

namespace {

std::string RealFolderOf(const std::string& path) {
    std::string folder = DosFolderOf(DosLinkTarget(path));
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return folder;
    std::string out = real;
    std::free(real);
    return out;
}

// The lock file opened for writing, made when missing; never a link or
// anything but a regular file. Returns the descriptor, or -1 with errno.
int OpenLockFile(const std::string& folder, bool create) {
    std::string path = folder + "/" + DosLockFileName;
    int fd = open(path.c_str(),
                  O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The lock file is not to be had here, but the folder may still be locked:
// the program may not make or write files in it.
bool OnlyTheFolderLock(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

// A folder that does not exist: no lock, and no error of the lock's own.
bool NoSuchFolder(int err) {
    return err == ENOENT || err == ENOTDIR;
}

int LockFolder(const std::string& folder, DosFolderLock* lock) {
    *lock = DosFolderLock{};
    int64_t giveUp = ClockMonotonicMs() + DosLockWaitMs;
    int err = 0;
    int file = OpenLockFile(folder, true);
    if (file < 0) {
        if (NoSuchFolder(errno)) return DosOk;
        if (!OnlyTheFolderLock(errno))
            return DosAccessDenied;  // a link, a pipe... where the lock file goes
    } else if (WaitForLock(file, LockKind::OpenFileWrite, DosLockWaitMs, &err) !=
               LockWait::Locked) {
        close(file);
        return DosAccessDenied;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (file >= 0) {
            lock->LockFile = file;
            return DosOk;
        }
        return NoSuchFolder(errno) ? DosOk : DosAccessDenied;
    }
    int64_t left = giveUp - ClockMonotonicMs();
    LockWait folderLock = WaitForLock(dir, LockKind::Flock, int(left > 0 ? left : 0), &err);
    if (folderLock == LockWait::Failed && file >= 0) {
        // NFS has no flock on a folder; the lock file's lock serves there.
        close(dir);
        lock->LockFile = file;
        return DosOk;
    }
    if (folderLock != LockWait::Locked) {
        close(dir);
        if (file >= 0) close(file);
        return DosAccessDenied;
    }
    lock->LockFile = file;
    lock->Folder = dir;
    return DosOk;
}

void Close(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

}  // namespace

int DosLockFolderOf(const std::string& path, DosFolderLock* lock) {
    return LockFolder(RealFolderOf(path), lock);
}

void DosUnlock(DosFolderLock& lock) {
    Close(&lock.LockFile);
    Close(&lock.Folder);
}

namespace {

// Whether a writer's lock of the whole file would meet another's now: 0, or
// the errno of a file system that has no such locks. *held is set.
int Probe(int fd, bool* held) {
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &range) != 0) return errno;
    *held = range.l_type != F_UNLCK;
    return 0;
}

}  // namespace

DosLockState DosFolderLockState(const std::string& path, std::string* why) {
    why->clear();
    std::string folder = RealFolderOf(path);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 && NoSuchFolder(errno))
        return DosLockState::Free;  // no save gets as far as its lock
    // The lock file's lock, as a writer would take it; without the file
    // (the first writer makes it), the same kind of lock probed on the
    // folder, which tells whether the file system has them.
    bool fileLock = false, held = false;
    int err = 0;
    int file = OpenLockFile(folder, false);
    if (file >= 0) {
        err = Probe(file, &held);
        close(file);
        fileLock = err == 0;
    } else if (errno == ENOENT) {
        if (access(folder.c_str(), W_OK) == 0 && dir >= 0) {
            err = Probe(dir, &held);
            fileLock = err == 0;
        }
    } else if (!OnlyTheFolderLock(errno)) {
        if (dir >= 0) close(dir);
        *why = std::string(DosLockFileName) + " is no regular file (a link, or something else)";
        return DosLockState::CannotLock;
    }
    if (held) {
        close(dir);
        return DosLockState::Held;
    }
    int folderErr = dir < 0 ? errno : 0;
    if (dir >= 0) {
        int rc = flock(dir, LOCK_EX | LOCK_NB);
        folderErr = rc == 0 ? 0 : errno;
        close(dir);
        if (folderErr == EWOULDBLOCK) return DosLockState::Held;
    }
    if (folderErr == 0 || fileLock) return DosLockState::Free;
    *why = std::string(err ? "no lock of a file: " + std::string(std::strerror(err)) + "; "
                           : "no lock file can be made here; ") +
           "no lock of the folder: " + std::strerror(folderErr);
    return DosLockState::CannotLock;
}

int DosLockFoldersOf(const std::string& first, const std::string& second, DosFolderLocks* locks) {
    *locks = DosFolderLocks{};
    std::string a = RealFolderOf(first), b = RealFolderOf(second);
    if (b < a) std::swap(a, b);
    int err = LockFolder(a, &locks->Locks[0]);
    if (!err && b != a) err = LockFolder(b, &locks->Locks[1]);
    if (err) DosUnlock(*locks);
    return err;
}

void DosUnlock(DosFolderLocks& locks) {
    for (DosFolderLock& lock : locks.Locks) DosUnlock(lock);
}

int DosLockForWriting(int fd, int timeoutMs) {
    int err = 0;
    return WaitForLock(fd, LockKind::OpenFileWrite, timeoutMs, &err) == LockWait::Locked
               ? DosOk
               : DosAccessDenied;
}
