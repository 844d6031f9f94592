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
#include "platform/dosfolder.h"
#include "platform/pendingrecord.h"
#include "platform/wait.h"

namespace {

// A line is written in a moment: a lock held longer is a writer that is
// stopped, and the line is given up.
constexpr int AppendLockWaitMs = 5000;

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
    while (dirent* entry = readdir(dir)) {
        if (!DosIsTempOf(entry->d_name, base)) continue;
        std::string stale = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
    }
    closedir(dir);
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

// Whether the file at path may be replaced or removed: not a folder, not
// write-protected, in a folder that is there. *old and *exists say what
// stands there now (a link itself, where links are not followed).
int CheckTarget(const std::string& path, DosLinks links, struct stat* old, bool* exists) {
    *exists =
        (links == DosLinks::Replace ? lstat(path.c_str(), old) : stat(path.c_str(), old)) == 0;
    if (*exists && S_ISDIR(old->st_mode)) return DosAccessDenied;
    if (*exists && S_ISREG(old->st_mode) && DosIsWriteProtected(path)) return DosAccessDenied;
    return DosIsFolder(DosFolderOf(path)) ? DosOk : DosPathNotFound;
}

// The file that a save of path writes: where links are followed, the file
// at the end of them, as long as the kernel's rule for links in shared
// folders lets each be followed.
int TargetOf(const std::string& path, DosLinks links, std::string* target) {
    switch (links) {
        case DosLinks::Replace: *target = path; return DosOk;
        case DosLinks::FollowOwned: return DosFollowOwnLinks(path, target);
        case DosLinks::Follow: break;
    }
    return DosFollowLinks(path, target);
}

int Prepare(const std::string& linkOrPath, DosLinks links, const void* data, size_t size,
            int newMode, Prepared* out, DosTemps temps = DosTemps::Sweep) {
    std::string path;
    if (int err = TargetOf(linkOrPath, links, &path)) return err;
    struct stat old;
    bool exists = false;
    if (int err = CheckTarget(path, links, &old, &exists)) return err;
    std::string folder = DosFolderOf(path);
    if (temps == DosTemps::Sweep) RemoveStaleTemps(folder, DosBaseOf(path));

    std::string temp = folder + "/." + DosBaseOf(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return DosErrorFromErrno(errno, temp, true);
    int err = WriteAll(fd, static_cast<const char*>(data), size, temp);
    if (!err && fsync(fd) != 0) err = DosErrorFromErrno(errno, temp, true);
    if (!err) {
        mode_t mode;
        if (exists && S_ISREG(old.st_mode)) {
            mode = old.st_mode & 07777;
        } else if (newMode >= 0) {
            mode = mode_t(newMode);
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
        if (unlink(p.Target.c_str()) != 0 && errno != ENOENT)
            return DosErrorFromErrno(errno, p.Target, true);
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
    if (!r.Remove) return Prepare(r.Path, r.Links, r.Data, r.Size, -1, out);
    std::string path;
    if (int err = TargetOf(r.Path, r.Links, &path)) return err;
    struct stat old;
    bool exists = false;
    if (int err = CheckTarget(path, r.Links, &old, &exists)) return err;
    *out = Prepared{"", path};
    return DosOk;
}

int Commit(const Prepared& p) {
    int err = Rename(p);
    if (err) unlink(p.Temp.c_str());
    return err;
}

// The record as it lies in the folder, never read through a link: a DOS
// error number, or 0 (2 when there is none). One byte more than a record
// can hold tells one that is too long.
int ReadRecord(const std::string& pending, std::string* out) {
    return DosReadNoFollow(pending, PendingRecordMaxBytes + 1, out);
}

// The record's renames when they may be made: the record whole and naming
// only the pair's own files, and each temporary file still there a regular
// file of one link, as a save makes it (a symbolic link renamed onto the
// message file would make it name anything; a hard link would make it
// another file of the sysop's, TARNWICK.CFG say).
bool Obeyable(const std::string& record, const std::string (&targets)[2],
              PendingRename (&renames)[2], std::string* why) {
    if (record.size() > PendingRecordMaxBytes) {
        *why = "it is too long to be one";
        return false;
    }
    if (!ParsePendingRecord(record, targets, renames, why)) return false;
    for (const PendingRename& r : renames) {
        struct stat st;
        if (!r.Temp.empty() && lstat(r.Temp.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            *why = "one of its new files is no regular file";
            return false;
        }
        if (!r.Temp.empty() && lstat(r.Temp.c_str(), &st) == 0 && st.st_nlink != 1) {
            *why = "one of its new files is another file's name too (a hard link)";
            return false;
        }
    }
    return true;
}

}  // namespace

void DosPairTargets(const std::string& first, const std::string& second, std::string (&out)[2]) {
    DosFollowOwnLinks(first, &out[0]);
    out[1] = DosLinkTarget(second);
}

DosPendingState DosCheckPending(const std::string& pending, const std::string (&targets)[2],
                                std::string* why) {
    std::string record;
    int err = ReadRecord(pending, &record);
    if (err == DosFileNotFound || err == DosPathNotFound) return DosPendingState::None;
    PendingRename renames[2];
    if (err) {
        *why = "it cannot be read: " + DosErrorDescription(err);
        return DosPendingState::Refused;
    }
    return Obeyable(record, targets, renames, why) ? DosPendingState::Whole
                                                   : DosPendingState::Refused;
}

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

int DosReplaceFile(const std::string& linkOrPath, const void* data, size_t size, DosLinks links,
                   int newMode, DosTemps temps) {
    Prepared p;
    int err = Prepare(linkOrPath, links, data, size, newMode, &p, temps);
    return err ? err : Commit(p);
}

bool DosIsTempOf(std::string_view name, std::string_view base) {
    return name.size() == base.size() + 8 && name[0] == '.' &&
           name.substr(1, base.size()) == base && name[base.size() + 1] == '.' &&
           IsTempSuffix(std::string(name.substr(base.size() + 2)).c_str());
}

int DosAppendLine(const std::string& linkOrPath, std::string_view line, DosLinks links) {
    std::string path = linkOrPath;
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY;
    if (links == DosLinks::FollowOwned) {
        if (int err = DosFollowOwnLinks(linkOrPath, &path)) return err;
        flags |= O_NOFOLLOW;  // and no link put there since
    } else if (links == DosLinks::Replace) {
        flags |= O_NOFOLLOW;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return DosErrorFromErrno(errno, path, true);
    // O_APPEND alone is not atomic on NFS: the line goes in under a lock of
    // the file itself, and without the lock it does not go in at all.
    int err = DosLockForWriting(fd, AppendLockWaitMs);
    while (!err) {
        ssize_t n = write(fd, line.data(), line.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            err = DosErrorFromErrno(errno, path, true);
        else if (size_t(n) != line.size())
            err = DosWriteIncomplete;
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
        if (unlink(file.c_str()) != 0 && errno != ENOENT)
            return DosErrorFromErrno(errno, file, true);
    }
    if (rmdir(path.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, path, true);
    SyncFolder(DosFolderOf(path));
    return DosOk;
}

int DosMakeFolderWith(const std::string& path, const DosReplacement* files, int count,
                      bool* taken) {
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

void SetDosPairHook(void (*hook)()) {
    State.PairHook = hook;
}

void DosSaveReset() {
    State = SaveState{};
}

bool DosPendingExists(const std::string& pending) {
    struct stat st;
    return lstat(pending.c_str(), &st) == 0;
}

int DosCompletePending(const std::string& pending, const std::string (&targets)[2],
                       std::string* refused) {
    refused->clear();
    std::string record;
    int err = ReadRecord(pending, &record);
    if (err == DosFileNotFound || err == DosPathNotFound) return DosOk;
    PendingRename renames[2];
    std::string why;
    if (err) {
        why = "it cannot be read: " + DosErrorDescription(err);
    } else if (Obeyable(record, targets, renames, &why)) {
        // Each rename that has not been made yet is made now.
        for (const PendingRename& r : renames) {
            struct stat st;
            if (!r.Temp.empty() && lstat(r.Temp.c_str(), &st) != 0)
                continue;  // made before the writer died
            if ((err = Rename(Prepared{r.Temp, r.Target})) != DosOk) return err;
        }
        if (unlink(pending.c_str()) != 0 && errno != ENOENT)
            return DosErrorFromErrno(errno, pending, true);
        SyncFolder(DosFolderOf(pending));
        return DosOk;
    }
    // Nothing of it is done: it goes out of the way, for the sysop to see.
    *refused = why;
    std::string aside = pending + DosRefusedSuffix;
    if (rename(pending.c_str(), aside.c_str()) != 0) return DosErrorFromErrno(errno, aside, true);
    SyncFolder(DosFolderOf(pending));
    return DosOk;
}

int DosReplacePair(const std::string& pending, DosReplacement& first, DosReplacement& second,
                   std::string* refused) {
    first.Failed = second.Failed = false;
    // A pair left by a killed writer is completed before its temporary files
    // could be taken for stale ones.
    std::string targets[2], ignored;
    DosPairTargets(first.Path, second.Path, targets);
    int err = DosCompletePending(pending, targets, refused ? refused : &ignored);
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
    PendingRename renames[2] = {{a.Temp, a.Target}, {b.Temp, b.Target}};
    std::string record = FormatPendingRecord(renames);
    if ((err = DosReplaceFile(pending, record.data(), record.size(), DosLinks::Replace)) != DosOk) {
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
