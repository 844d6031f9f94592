// Preloaded into the real programs by tests, to make locks fail the way a
// file system without them does: TARNWICK_FAIL_LOCKS=flock fails every flock
// (as a folder on NFS does), =all fails the POSIX record locks too (as NFSv3
// without lockd does). Each failing call gives ENOLCK.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>

namespace {

bool Failing(const char* what) {
    const char* setting = getenv("TARNWICK_FAIL_LOCKS");
    return setting && (strcmp(setting, "all") == 0 || strcmp(setting, what) == 0);
}

bool IsLockCommand(int cmd) {
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK ||
           cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK;
}

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int Fcntl(int fd, int cmd, void* arg) {
    if (IsLockCommand(cmd) && Failing("all")) {
        errno = ENOLCK;
        return -1;
    }
    static auto real = Next<int (*)(int, int, ...)>("fcntl");
    return real(fd, cmd, arg);
}

}  // namespace

extern "C" {

int flock(int fd, int operation) {
    if (Failing("flock")) {
        errno = ENOLCK;
        return -1;
    }
    static auto real = Next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return Fcntl(fd, cmd, arg);
}

// The same call under the name programs built for large files use.
int fcntl64(int fd, int cmd, ...) __attribute__((alias("fcntl")));
}
