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

}  // namespace

int DosErrorFromErrno(int err, const std::string& path, bool writing) {
    switch (err) {
        case ENOENT:
            return IsFolder(FolderOf(path)) ? DosFileNotFound : DosPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return DosAccessDenied;
        case EMFILE:
        case ENFILE:
            return DosTooManyOpenFiles;
        case EBADF:
            return DosInvalidHandle;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DosWriteIncomplete;
        case EIO:
            return writing ? DosDeviceWriteFault : DosDeviceReadFault;
        default:
            return DosHardwareFailure;
    }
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
    *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0) return DosErrorFromErrno(errno, path);
    struct stat st;
    if (fstat(*fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(*fd);
        *fd = -1;
        return DosAccessDenied;
    }
    return DosOk;
}

int DosOpenReadWrite(const std::string& path, int* fd) {
    *fd = -1;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno, path);
    if (S_ISDIR(st.st_mode) || DosIsWriteProtected(path)) return DosAccessDenied;
    *fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (*fd < 0) return DosErrorFromErrno(errno, path, true);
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
    if (close(fd) != 0 && errno != EINTR) return errno == EIO ? DosDeviceWriteFault : DosInvalidHandle;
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
    std::string folder = FolderOf(DosLinkTarget(path));
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return folder;
    std::string out = real;
    std::free(real);
    return out;
}

}  // namespace

bool DosCanReplace(const std::string& path) { return access(FolderOf(DosLinkTarget(path)).c_str(), W_OK) == 0; }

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
    std::string path = DosLinkTarget(linkOrPath);
    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || DosIsWriteProtected(path))) return DosAccessDenied;
    std::string folder = FolderOf(path);
    if (!IsFolder(folder)) return DosPathNotFound;
    RemoveStaleTemps(folder, BaseOf(path));

    std::string temp = folder + "/." + BaseOf(path) + ".XXXXXX";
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
    if (!err && rename(temp.c_str(), path.c_str()) != 0) err = DosErrorFromErrno(errno, path, true);
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return DosOk;
}

namespace {

int LockFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

}  // namespace

int DosLockFolderOf(const std::string& path) { return LockFolder(RealFolderOf(path)); }

void DosUnlock(int lockFd) {
    if (lockFd >= 0) close(lockFd);
}

DosFolderLocks DosLockFoldersOf(const std::string& first, const std::string& second) {
    DosFolderLocks locks;
    std::string a = RealFolderOf(first), b = RealFolderOf(second);
    if (b < a) std::swap(a, b);
    locks.Fds[0] = LockFolder(a);
    if (b != a) locks.Fds[1] = LockFolder(b);
    return locks;
}

void DosUnlock(DosFolderLocks& locks) {
    for (int& fd : locks.Fds) {
        DosUnlock(fd);
        fd = -1;
    }
}
