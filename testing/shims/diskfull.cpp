// Preloaded into the real programs by tests, to make one folder's disk full:
// every write to a file in TARNWICK_FULL_FOLDER (the folder itself, not the
// folders below it) fails with ENOSPC, as a full file system's does, while
// every other file is written as usual.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool InFullFolder(int fd) {
    const char* full = getenv("TARNWICK_FULL_FOLDER");
    if (!full || !*full) return false;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    size_t length = strlen(full);
    return strncmp(path, full, length) == 0 && path[length] == '/' &&
           !strchr(path + length + 1, '/');
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (size > 0 && InFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    static auto real =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    return real(fd, data, size);
}
