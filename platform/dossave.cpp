#include "platform/dossave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/wait.h"

namespace {

struct SaveState {
    void (*PairHook)() = nullptr;
};
SaveState State;

int WriteAll(int fd, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosErrorFromErrno(errno, path, true);
        }
        if (n == 0) return DosWriteIncomplete;
        data += n;
        size -= size_t(n);
    }
    return DosOk;
}

// What mkstemp puts in place of XXXXXX.
bool IsTempSuffix(const char* s) {
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i]))) return false;
    return s[6] == '\0';
}

// The temporary files of earlier saves of this file, killed before their
// rename: ".<name>.XXXXXX" in its folder, and nothing else.
void RemoveStaleTemps(const std::string& folder, const std::string& base) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::string prefix = "." + base + ".";
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        if (!IsTempSuffix(entry->d_name + prefix.size())) continue;
        std::string stale = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
    }
    closedir(dir);
}

std::string RealFolderOf(const std::string& path) {
    std::string folder = DosFolderOf(DosLinkTarget(path));
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return folder;
    std::string out = real;
    std::free(real);
    return out;
}

void SyncFolder(const std::string& folder) {
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

// A new file written whole beside the file it is to replace.
struct Prepared {
    std::string Temp, Target;
};

// Whether the file that path really names may be replaced or removed: not a
// folder, not write-protected, in a folder that is there. *old and *exists
// say what stands there now.
int CheckTarget(const std::string& path, struct stat* old, bool* exists) {
    *exists = stat(path.c_str(), old) == 0;
    if (*exists && (S_ISDIR(old->st_mode) || DosIsWriteProtected(path))) return DosAccessDenied;
    return DosIsFolder(DosFolderOf(path)) ? DosOk : DosPathNotFound;
}

int Prepare(const std::string& linkOrPath, const void* data, size_t size, Prepared* out) {
    std::string path = DosLinkTarget(linkOrPath);
    struct stat old;
    bool exists = false;
    if (int err = CheckTarget(path, &old, &exists)) return err;
    std::string folder = DosFolderOf(path);
    RemoveStaleTemps(folder, DosBaseOf(path));

    std::string temp = folder + "/." + DosBaseOf(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return DosErrorFromErrno(errno, temp, true);
    int err = WriteAll(fd, static_cast<const char*>(data), size, temp);
    if (!err && fsync(fd) != 0) err = DosErrorFromErrno(errno, temp, true);
    if (!err) {
        mode_t mode;
        if (exists) {
            mode = old.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0) err = DosErrorFromErrno(errno, temp, true);
    }
    if (close(fd) != 0 && !err) err = DosWriteIncomplete;
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    out->Temp = temp;
    out->Target = path;
    return DosOk;
}

// The rename; a failed one leaves the new file where it is. A removal (no
// new file) unlinks the target instead.
int Rename(const Prepared& p) {
    if (p.Temp.empty()) {
        if (unlink(p.Target.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, p.Target, true);
    } else if (rename(p.Temp.c_str(), p.Target.c_str()) != 0) {
        return DosErrorFromErrno(errno, p.Target, true);
    }
    SyncFolder(DosFolderOf(p.Target));
    return DosOk;
}

void Discard(const Prepared& p) {
    if (!p.Temp.empty()) unlink(p.Temp.c_str());
}

// One file of a pair made ready: a new file written beside its target, or,
// for a removal, only the target checked (a write-protected file is not
// removed, as it is not replaced).
int PrepareOne(const DosReplacement& r, Prepared* out) {
    if (!r.Remove) return Prepare(r.Path, r.Data, r.Size, out);
    std::string path = DosLinkTarget(r.Path);
    struct stat old;
    bool exists = false;
    if (int err = CheckTarget(path, &old, &exists)) return err;
    *out = Prepared{"", path};
    return DosOk;
}

int Commit(const Prepared& p) {
    int err = Rename(p);
    if (err) unlink(p.Temp.c_str());
    return err;
}

// The record of a pending pair: a first line that names it, then each
// rename as its temporary file and its target, each ended by a NUL (a path
// may hold any other byte); an empty temporary file is a removal of the
// target.
constexpr const char PendingHeader[] = "tarnwick pending renames 1\n";
constexpr size_t PendingMaxBytes = 65536;

std::string PendingRecord(const Prepared& a, const Prepared& b) {
    std::string record = PendingHeader;
    for (const Prepared* p : {&a, &b}) {
        record += p->Temp;
        record.push_back('\0');
        record += p->Target;
        record.push_back('\0');
    }
    return record;
}

}  // namespace

bool DosCanReplace(const std::string& path) {
    return access(DosFolderOf(DosLinkTarget(path)).c_str(), W_OK) == 0;
}

int DosRewriteInPlace(const std::string& path, const void* data, size_t size) {
    int fd = -1;
    int err = DosOpenReadWrite(path, &fd);
    if (err) return err;
    err = WriteAll(fd, static_cast<const char*>(data), size, path);
    if (!err && ftruncate(fd, off_t(size)) != 0) err = DosErrorFromErrno(errno, path, true);
    if (!err && fsync(fd) != 0) err = DosErrorFromErrno(errno, path, true);
    if (close(fd) != 0 && !err) err = DosWriteIncomplete;
    return err;
}

int DosReplaceFile(const std::string& linkOrPath, const void* data, size_t size) {
    Prepared p;
    int err = Prepare(linkOrPath, data, size, &p);
    return err ? err : Commit(p);
}

int DosAppendLine(const std::string& path, std::string_view line) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return DosErrorFromErrno(errno, path, true);
    int err = DosOk;
    for (;;) {
        ssize_t n = write(fd, line.data(), line.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = DosErrorFromErrno(errno, path, true);
        else if (size_t(n) != line.size()) err = DosWriteIncomplete;
        break;
    }
    if (close(fd) != 0 && !err) err = DosWriteIncomplete;
    return err;
}

int DosEnsureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && DosIsFolder(path))) return DosOk;
    return DosErrorFromErrno(errno == EEXIST ? ENOTDIR : errno, path, true);
}

int DosRemoveFile(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, path, true);
    return DosOk;
}

int DosRemoveFolder(const std::string& path) {
    for (const std::string& name : DosFolderNames(path)) {
        if (name == "." || name == "..") continue;
        std::string file = path + "/" + name;
        if (unlink(file.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, file, true);
    }
    if (rmdir(path.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, path, true);
    SyncFolder(DosFolderOf(path));
    return DosOk;
}

int DosMakeFolderWith(const std::string& path, const DosReplacement* files, int count, bool* taken) {
    *taken = false;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        *taken = true;
        return DosOk;
    }
    std::string temp = DosFolderOf(path) + "/." + DosBaseOf(path) + ".XXXXXX";
    if (!mkdtemp(temp.data())) return DosErrorFromErrno(errno, temp, true);
    int err = DosOk;
    for (int i = 0; i < count && !err; ++i) {
        std::string file = temp + "/" + files[i].Path;
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = DosErrorFromErrno(errno, file, true);
            break;
        }
        err = WriteAll(fd, static_cast<const char*>(files[i].Data), files[i].Size, file);
        if (!err && fsync(fd) != 0) err = DosErrorFromErrno(errno, file, true);
        if (close(fd) != 0 && !err) err = DosWriteIncomplete;
    }
    if (!err) {
        // The folder as any other the program makes, not mkdtemp's owner-only.
        mode_t mask = umask(0);
        umask(mask);
        if (chmod(temp.c_str(), 0777 & ~mask) != 0) err = DosErrorFromErrno(errno, temp, true);
    }
    if (!err) {
        SyncFolder(temp);
        // A folder renamed onto one that exists (made meanwhile) fails: it is
        // taken, and this one goes.
        if (rename(temp.c_str(), path.c_str()) == 0) {
            SyncFolder(DosFolderOf(path));
            return DosOk;
        }
        if (errno == EEXIST || errno == ENOTEMPTY)
            *taken = true;
        else
            err = DosErrorFromErrno(errno, path, true);
    }
    DosRemoveFolder(temp);
    return err;
}

void SetDosPairHook(void (*hook)()) { State.PairHook = hook; }

void DosSaveReset() { State = SaveState{}; }

bool DosPendingExists(const std::string& pending) {
    struct stat st;
    return lstat(pending.c_str(), &st) == 0;
}

int DosCompletePending(const std::string& pending) {
    int fd = -1;
    int err = DosOpenRead(pending, &fd);
    if (err == DosFileNotFound || err == DosPathNotFound) return DosOk;
    if (err) return err;
    static char buf[PendingMaxBytes];
    size_t total = 0, got = 0;
    while (total < sizeof buf && !(err = DosRead(fd, buf + total, sizeof buf - total, &got)) && got > 0) total += got;
    DosClose(fd);
    if (err) return err;
    std::string record(buf, total);
    size_t header = sizeof PendingHeader - 1;
    if (record.compare(0, header, PendingHeader) == 0) {
        // Each rename that has not been made yet is made now.
        size_t at = header;
        for (;;) {
            size_t tempEnd = record.find('\0', at);
            if (tempEnd == std::string::npos) break;
            size_t targetEnd = record.find('\0', tempEnd + 1);
            if (targetEnd == std::string::npos) break;
            Prepared p{record.substr(at, tempEnd - at), record.substr(tempEnd + 1, targetEnd - tempEnd - 1)};
            at = targetEnd + 1;
            struct stat st;
            if (!p.Temp.empty() && lstat(p.Temp.c_str(), &st) != 0) continue;  // made before the writer died
            if ((err = Rename(p)) != DosOk) return err;
        }
    }
    // A record that is not whole cannot be: it is written by a rename.
    if (unlink(pending.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, pending, true);
    SyncFolder(DosFolderOf(pending));
    return DosOk;
}

int DosReplacePair(const std::string& pending, DosReplacement& first, DosReplacement& second) {
    first.Failed = second.Failed = false;
    // A pair left by a killed writer is completed before its temporary files
    // could be taken for stale ones.
    int err = DosCompletePending(pending);
    if (err) return err;
    Prepared a, b;
    if ((err = PrepareOne(first, &a)) != DosOk) {
        first.Failed = true;
        return err;
    }
    if ((err = PrepareOne(second, &b)) != DosOk) {
        Discard(a);
        second.Failed = true;
        return err;
    }
    std::string record = PendingRecord(a, b);
    if ((err = DosReplaceFile(pending, record.data(), record.size())) != DosOk) {
        Discard(a);
        Discard(b);
        first.Failed = true;
        return err;
    }
    if ((err = Rename(a)) != DosOk) {
        // Nothing renamed yet: neither file changes.
        Discard(a);
        Discard(b);
        unlink(pending.c_str());
        first.Failed = true;
        return err;
    }
    // From here on the pair is made, if not by this writer then by the next.
    if (State.PairHook) State.PairHook();
    if ((err = Rename(b)) != DosOk) {
        second.Failed = true;
        return err;
    }
    unlink(pending.c_str());
    SyncFolder(DosFolderOf(pending));
    return DosOk;
}

namespace {

int LockFolder(const std::string& folder, int* lockFd) {
    *lockFd = -1;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DosOk;
    if (!WaitForLock(fd, DosLockWaitMs)) {
        close(fd);
        return DosAccessDenied;
    }
    *lockFd = fd;
    return DosOk;
}

}  // namespace

int DosLockFolderOf(const std::string& path, int* lockFd) { return LockFolder(RealFolderOf(path), lockFd); }

bool DosFolderLockFree(const std::string& path) {
    int fd = open(RealFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    close(fd);
    return free;
}

void DosUnlock(int lockFd) {
    if (lockFd >= 0) close(lockFd);
}

int DosLockFoldersOf(const std::string& first, const std::string& second, DosFolderLocks* locks) {
    *locks = DosFolderLocks{};
    std::string a = RealFolderOf(first), b = RealFolderOf(second);
    if (b < a) std::swap(a, b);
    int err = LockFolder(a, &locks->Fds[0]);
    if (!err && b != a) err = LockFolder(b, &locks->Fds[1]);
    if (err) DosUnlock(*locks);
    return err;
}

void DosUnlock(DosFolderLocks& locks) {
    for (int& fd : locks.Fds) {
        DosUnlock(fd);
        fd = -1;
    }
}
