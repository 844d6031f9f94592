#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder whose name equals name without regard to case; the exact
// name wins when both exist.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == "..") return name;
    std::string exact = (folder == "/" ? "/" : folder + "/") + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return name;
    std::string found = name;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

int DosErrorFromErrno(int err, const std::string& path, bool writing) {
    switch (err) {
        case ENOENT: return IsFolder(FolderOf(path)) ? DosFileNotFound : DosPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DosPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY: return DosAccessDenied;
        case EMFILE:
        case ENFILE: return DosTooManyOpenFiles;
        case EBADF: return DosInvalidHandle;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DosWriteIncomplete;
        case EIO: return writing ? DosDeviceWriteFault : DosDeviceReadFault;
        default: return DosHardwareFailure;
    }
}

bool DosErrorIsPassing(int err) {
    return err == DosWriteIncomplete || err == DosDeviceWriteFault || err == DosDeviceReadFault;
}

int ResolveDosPath(std::string_view configured, std::string* out) {
    std::string rest(configured);
    for (char& c : rest)
        if (c == '\\') c = '/';
    std::string base;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        char var[] = "TARNWICK_DRIVE_X";
        var[sizeof var - 2] = char(std::toupper(static_cast<unsigned char>(rest[0])));
        const char* root = std::getenv(var);
        if (!root || !*root) return DosPathNotFound;
        base = root;
        rest = rest.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    } else if (!rest.empty() && rest[0] == '/') {
        base = "/";
        rest.erase(0, 1);
    }
    std::string path = base;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            if (end == rest.size()) break;
            continue;
        }
        std::string folder = path.empty() ? "." : path;
        std::string name = MatchInFolder(folder, part);
        if (path.empty())
            path = name;
        else if (path.back() == '/')
            path += name;
        else
            path += "/" + name;
        if (end == rest.size()) break;
    }
    *out = path.empty() ? "." : path;
    return DosOk;
}

bool DosIsWriteProtected(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

int DosOpenRead(const std::string& path, int* fd) {
    // Opened without waiting: a named pipe would otherwise hold the open
    // until a writer came, deaf to every signal.
    *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (*fd < 0) return DosErrorFromErrno(errno, path);
    struct stat st;
    if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A folder, pipe, device or socket is no file to read.
        close(*fd);
        *fd = -1;
        return DosAccessDenied;
    }
    int flags = fcntl(*fd, F_GETFL);
    if (flags >= 0) fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK);
    return DosOk;
}

int DosOpenReadWrite(const std::string& path, int* fd) {
    *fd = -1;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno, path);
    if (!S_ISREG(st.st_mode) || DosIsWriteProtected(path)) return DosAccessDenied;
    *fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (*fd < 0) return DosErrorFromErrno(errno, path, true);
    if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(*fd);
        *fd = -1;
        return DosAccessDenied;
    }
    int flags = fcntl(*fd, F_GETFL);
    if (flags >= 0) fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK);
    return DosOk;
}

int DosRead(int fd, void* buf, size_t size, size_t* got) {
    for (;;) {
        ssize_t n = read(fd, buf, size);
        if (n >= 0) {
            *got = size_t(n);
            return DosOk;
        }
        if (errno == EINTR) continue;
        *got = 0;
        return errno == EIO ? DosDeviceReadFault : DosErrorFromErrno(errno, ".");
    }
}

int DosReadExact(int fd, void* buf, size_t size) {
    char* p = static_cast<char*>(buf);
    while (size > 0) {
        size_t got = 0;
        int err = DosRead(fd, p, size, &got);
        if (err) return err;
        if (got == 0) return DosReadPastEnd;
        p += got;
        size -= got;
    }
    return DosOk;
}

int DosClose(int fd) {
    if (close(fd) != 0 && errno != EINTR)
        return errno == EIO ? DosDeviceWriteFault : DosInvalidHandle;
    return DosOk;
}

std::string DosLinkTarget(const std::string& path) {
    std::string now = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(now.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return now;
        char target[4096];
        ssize_t n = readlink(now.c_str(), target, sizeof target - 1);
        if (n <= 0) return now;
        target[n] = '\0';
        now = target[0] == '/' ? std::string(target) : FolderOf(now) + "/" + target;
    }
    return now;
}

namespace {

// Follows the links at path while the rule lets each be followed: the
// kernel's protected_symlinks rule for sticky folders that others may write
// (everywhere false), or that rule applied in every folder, with root for
// the folder's owner (everywhere true). A refused link leaves *target on
// itself and its owner in *owner.
int WalkLinks(const std::string& path, bool everywhere, std::string* target, unsigned* owner) {
    std::string now = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link, folder;
        if (lstat(now.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        std::string where = FolderOf(now);
        bool refused;
        if (everywhere) {
            refused = link.st_uid != geteuid() && link.st_uid != 0;
        } else {
            bool shared = stat(where.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
                          (folder.st_mode & S_IWOTH);
            refused = shared && link.st_uid != geteuid() && link.st_uid != folder.st_uid;
        }
        if (refused) {
            if (owner) *owner = unsigned(link.st_uid);
            *target = now;
            return DosAccessDenied;
        }
        char next[4096];
        ssize_t n = readlink(now.c_str(), next, sizeof next - 1);
        if (n <= 0) break;
        next[n] = '\0';
        now = next[0] == '/' ? std::string(next) : where + "/" + next;
    }
    *target = now;
    return DosOk;
}

}  // namespace

int DosFollowLinks(const std::string& path, std::string* target) {
    return WalkLinks(path, false, target, nullptr);
}

int DosFollowOwnLinks(const std::string& path, std::string* target, unsigned* owner) {
    return WalkLinks(path, true, target, owner);
}

DosWriters DosWritersOf(const std::string& path) {
    DosWriters w;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return w;
    w.Exists = true;
    bool shared = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    w.Everyone = (st.st_mode & S_IWOTH) && !shared;
    w.Group = (st.st_mode & S_IWGRP) != 0;
    w.OtherOwner = st.st_uid != geteuid() && st.st_uid != 0;
    w.Owner = unsigned(st.st_uid);
    return w;
}

std::string DosFolderOf(const std::string& path) {
    return FolderOf(path);
}
std::string DosBaseOf(const std::string& path) {
    return BaseOf(path);
}
bool DosIsFolder(const std::string& path) {
    return IsFolder(path);
}

bool DosIsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* DosErrorName(int err) {
    switch (err) {
        case DosOk: return "no error";
        case DosFileNotFound: return "file not found";
        case DosPathNotFound: return "path not found";
        case DosTooManyOpenFiles: return "too many open files";
        case DosAccessDenied: return "access denied";
        case DosInvalidHandle: return "invalid handle";
        case DosReadPastEnd: return "read past the end";
        case DosWriteIncomplete: return "write incomplete";
        case DosInvalidNumber: return "invalid number";
        case DosDeviceWriteFault: return "device write fault";
        case DosDeviceReadFault: return "device read fault";
        default: return "system error";
    }
}

std::string DosErrorDescription(int err) {
    return std::string(DosErrorName(err)) + " (DOS error " + std::to_string(err) + ")";
}

std::vector<std::string> DosFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

std::string DosAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    if (path.empty() || path == ".") return cwd;  // the folder itself, with no "/." behind it
    return std::string(cwd) + "/" + path;
}

int DosReadWhole(const std::string& path, void* buf, size_t max, size_t* size,
                 const char** operation) {
    *size = 0;
    *operation = "opening";
    int fd = -1;
    int err = DosOpenRead(path, &fd);
    if (err) return err;
    char* at = static_cast<char*>(buf);
    while (*size < max) {
        size_t got = 0;
        err = DosRead(fd, at + *size, max - *size, &got);
        if (err || got == 0) break;
        *size += got;
    }
    int closed = DosClose(fd);
    *operation = err ? "reading" : "closing";
    return err ? err : closed;
}

int DosReadWhole(const std::string& path, size_t max, std::string* out, const char** operation) {
    // In pieces, so that a small file costs no buffer of max bytes.
    out->clear();
    if (operation) *operation = "opening";
    int fd = -1;
    int err = DosOpenRead(path, &fd);
    if (err) return err;
    char piece[65536];
    while (out->size() < max) {
        size_t got = 0;
        size_t want = max - out->size() < sizeof piece ? max - out->size() : sizeof piece;
        err = DosRead(fd, piece, want, &got);
        if (err || got == 0) break;
        out->append(piece, got);
    }
    int closed = DosClose(fd);
    if (operation) *operation = err ? "reading" : "closing";
    if (err || closed) out->clear();
    return err ? err : closed;
}
