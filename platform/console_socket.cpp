#include "platform/console_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/halt.h"
#include "platform/runerror.h"

namespace {

struct SocketState {
    int ListenFd = -1;
    std::string Path;
};
SocketState State;

void CloseAtHalt() {
    ConsoleSocketClose();
}

bool FillAddress(const char* path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr->sun_path) return false;
    std::strcpy(addr->sun_path, path);
    return true;
}

// A socket file that nobody listens on is left over from a door that died.
bool InUse(const sockaddr_un& addr) {
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    bool used = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(probe);
    return used;
}

// What a path holds that is not a socket, for the sysop's message.
const char* ThingAt(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    return "a device";
}

}  // namespace

bool ConsoleSocketListen(const char* path) {
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
        TellSysopf("console socket path too long: %s", path);
        return false;
    }
    struct stat st;
    if (lstat(path, &st) == 0) {
        // Only a socket that nobody listens on is ours to replace.
        const char* what = S_ISSOCK(st.st_mode) ? nullptr : ThingAt(st.st_mode);
        if (what) {
            TellSysopf("console socket %s: %s is there, not a socket; running without it", path,
                       what);
            return false;
        }
        if (InUse(addr)) {
            TellSysopf("console socket %s is in use by another door; running without it", path);
            return false;
        }
        unlink(path);
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    mode_t old = umask(077);  // owner only, from the moment it exists
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (rc != 0 || listen(fd, 2) != 0) {
        TellSysopf("cannot listen on console socket %s: %s", path, std::strerror(errno));
        close(fd);
        return false;
    }
    State.ListenFd = fd;
    State.Path = path;
    AtHalt(CloseAtHalt);
    return true;
}

int ConsoleSocketListenFd() {
    return State.ListenFd;
}

int ConsoleSocketAccept() {
    if (State.ListenFd < 0) return -1;
    int fd = accept4(State.ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    return fd;
}

void ConsoleSocketRefuse(int fd) {
    static const char text[] = "Another sysop is attached to this call.\r\n";
    ssize_t n = send(fd, text, sizeof text - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)n;
    close(fd);
}

void ConsoleSocketClose() {
    if (State.ListenFd < 0) return;
    close(State.ListenFd);
    unlink(State.Path.c_str());
    State = SocketState{};
    RemoveAtHalt(CloseAtHalt);
}
