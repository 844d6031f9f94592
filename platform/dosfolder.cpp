#include "platform/dosfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dosfile.h"

namespace {

// errno of a call on a name inside an open folder: the folder is there, so a
// missing name is a missing file, and a link where none may be is refused.
int ErrorIn(int err, bool writing = false) {
    if (err == ENOENT) return DosFileNotFound;
    if (err == ELOOP || err == ENOTDIR) return DosAccessDenied;
    return DosErrorFromErrno(err, ".", writing);
}

// How many files and folders were opened inside folders, for the tests
// that hold a reader to a number of opens whatever a folder holds.
struct FolderState {
    uint64_t Opens = 0;
};
FolderState State;

}  // namespace

uint64_t DosOpensInFolders() {
    return State.Opens;
}

void DosFolderReset() {
    State = FolderState{};
}

int DosOpenFolder(const std::string& path, int* fd) {
    *fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return *fd < 0 ? DosErrorFromErrno(errno, path + "/.") : DosOk;
}

void DosCloseFolder(int fd) {
    if (fd >= 0) close(fd);
}

int DosOpenFolderIn(int folder, std::string_view name, int* fd) {
    ++State.Opens;
    *fd =
        openat(folder, std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return *fd < 0 ? ErrorIn(errno) : DosOk;
}

DosEntryKind DosEntryKindIn(int folder, std::string_view name) {
    struct stat st;
    if (fstatat(folder, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DosEntryKind::Missing;
    if (S_ISREG(st.st_mode)) return DosEntryKind::File;
    if (S_ISDIR(st.st_mode)) return DosEntryKind::Folder;
    return DosEntryKind::Other;
}

std::vector<std::string> DosNamesIn(int folder) {
    std::vector<std::string> names;
    // The listing gets a descriptor of its own, so that the folder's stays
    // where it is.
    int copy = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<DosNamedKind> DosKindsIn(int folder) {
    std::vector<DosNamedKind> kinds;
    alignas(8) char buffer[4096];
    for (;;) {
        long n = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            struct Record {
                uint64_t Inode;
                int64_t Offset;
                unsigned short Length;
                unsigned char Type;
                char Name[1];
            };
            const Record* r = reinterpret_cast<const Record*>(buffer + at);
            at += r->Length;
            std::string_view name = r->Name;
            if (name == "." || name == "..") continue;
            DosEntryKind kind = r->Type == DT_REG       ? DosEntryKind::File
                                : r->Type == DT_DIR     ? DosEntryKind::Folder
                                : r->Type == DT_UNKNOWN ? DosEntryKindIn(folder, name)
                                                        : DosEntryKind::Other;
            kinds.push_back({std::string(name), kind});
        }
    }
    return kinds;
}

bool DosFolderTimes(int folder, int64_t* seconds, int64_t* nanoseconds, int64_t* links) {
    struct stat st;
    if (fstat(folder, &st) != 0) return false;
    *seconds = st.st_mtim.tv_sec;
    *nanoseconds = st.st_mtim.tv_nsec;
    *links = int64_t(st.st_nlink);
    return true;
}

int DosOverwriteIn(int folder, std::string_view name, const void* data, size_t size) {
    int fd =
        openat(folder, std::string(name).c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorIn(errno, true);
    struct stat st;
    int err = DosOk;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) < size)
        err = DosAccessDenied;
    else if (pwrite(fd, data, size, 0) != ssize_t(size))
        err = ErrorIn(errno, true);
    if (close(fd) != 0 && !err) err = DosWriteIncomplete;
    return err;
}

DosEntryKind KindIn(const std::vector<DosNamedKind>& kinds, std::string_view name) {
    for (const DosNamedKind& k : kinds)
        if (k.Name == name) return k.Kind;
    return DosEntryKind::Missing;
}

namespace {

int ReadIn(int folder, std::string_view name, size_t max, std::string* out, bool look) {
    ++State.Opens;
    out->clear();
    // Without waiting, as every read: a pipe would hold the open.
    int fd =
        openat(folder, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorIn(errno);
    struct stat st;
    if (look && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return DosAccessDenied;
    }
    char piece[65536];
    int err = DosOk;
    while (out->size() < max) {
        size_t want = max - out->size() < sizeof piece ? max - out->size() : sizeof piece;
        ssize_t n = read(fd, piece, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = ErrorIn(errno);
        if (n <= 0) break;
        out->append(piece, size_t(n));
        // A regular file gives less than asked only at its end: no read
        // more to learn that.
        if (size_t(n) < want) break;
    }
    close(fd);
    if (err) out->clear();
    return err;
}

}  // namespace

int DosReadIn(int folder, std::string_view name, size_t max, std::string* out) {
    return ReadIn(folder, name, max, out, true);
}

int DosReadListedIn(int folder, std::string_view name, size_t max, std::string* out) {
    return ReadIn(folder, name, max, out, false);
}

int DosReadNoFollow(const std::string& path, size_t max, std::string* out) {
    out->clear();
    int folder = -1;
    if (int err = DosOpenFolder(DosFolderOf(path), &folder)) return err;
    int err = DosReadIn(folder, DosBaseOf(path), max, out);
    DosCloseFolder(folder);
    return err;
}

int DosMarkIn(int folder, std::string_view name) {
    int fd = openat(folder, std::string(name).c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        DosSyncFolder(folder);
        return DosOk;
    }
    if (errno == EEXIST && DosEntryKindIn(folder, name) == DosEntryKind::File) return DosOk;
    return errno == EEXIST ? DosAccessDenied : ErrorIn(errno, true);
}

int DosUnmarkIn(int folder, std::string_view name) {
    if (DosEntryKindIn(folder, name) == DosEntryKind::Folder) return DosAccessDenied;
    if (unlinkat(folder, std::string(name).c_str(), 0) != 0 && errno != ENOENT)
        return ErrorIn(errno, true);
    DosSyncFolder(folder);
    return DosOk;
}

int DosRenameIn(int folder, std::string_view from, std::string_view to) {
    if (renameat(folder, std::string(from).c_str(), folder, std::string(to).c_str()) != 0)
        return ErrorIn(errno, true);
    return DosOk;
}

int DosRemoveFolderIn(int folder, std::string_view name) {
    int inner = -1;
    if (int err = DosOpenFolderIn(folder, name, &inner))
        return err == DosFileNotFound ? DosOk : err;
    int err = DosOk;
    for (const std::string& entry : DosNamesIn(inner)) {
        if (DosEntryKindIn(inner, entry) == DosEntryKind::Folder) {
            err = DosAccessDenied;
            continue;
        }
        // unlinkat never follows: a link is removed, not what it names.
        if (unlinkat(inner, entry.c_str(), 0) != 0 && errno != ENOENT) err = ErrorIn(errno, true);
    }
    close(inner);
    if (err) return err;
    if (unlinkat(folder, std::string(name).c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return ErrorIn(errno, true);
    DosSyncFolder(folder);
    return DosOk;
}

void DosSyncFolder(int folder) {
    fsync(folder);
}
