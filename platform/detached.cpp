#include "platform/detached.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {

// The watcher keeps the program's standard error here, to say what a
// failure said.
constexpr int ErrorsFd = 3;
constexpr int GraceMs = 2000;

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string NameOf(const std::string& assignment) {
    return assignment.substr(0, assignment.find('='));
}

// The door's environment with the command's own put over it.
std::vector<std::string> EnvironmentFor(const DetachedCommand& command) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& own : command.Environment)
            if (NameOf(own) == NameOf(entry)) replaced = true;
        if (!replaced) out.push_back(entry);
    }
    for (const std::string& own : command.Environment) out.push_back(own);
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits up to ms for the child to end; true, with its status, when it has.
// It blocks in poll on the child's pidfd, or where the kernel has none, in
// sigtimedwait on SIGCHLD (blocked since before the child was made).
bool WaitFor(pid_t child, int ms, int* status) {
    int64_t deadline = NowMs() + ms;
    int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        pid_t got = waitpid(child, status, WNOHANG);
        if (got == child || (got < 0 && errno != EINTR)) {
            if (pidfd >= 0) close(pidfd);
            return got == child;
        }
        int64_t left = deadline - NowMs();
        if (left <= 0) break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, int(left));
        } else {
            sigset_t chld;
            sigemptyset(&chld);
            sigaddset(&chld, SIGCHLD);
            timespec wait{time_t(left / 1000), long(left % 1000) * 1000000};
            sigtimedwait(&chld, nullptr, &wait);
        }
    }
    if (pidfd >= 0) close(pidfd);
    return false;
}

// The first line the program wrote to its standard error, cut short and
// without controls, for the log.
std::string FirstErrorLine() {
    char text[201] = "";
    ssize_t n = pread(ErrorsFd, text, sizeof text - 1, 0);
    std::string line;
    for (ssize_t i = 0; i < n && text[i] != '\n'; ++i)
        line.push_back(static_cast<unsigned char>(text[i]) < 32 || text[i] == 127 ? '?' : text[i]);
    return line;
}

[[noreturn]] void Watch(std::vector<char*>& argv, std::vector<char*>& envp, int input, int errors,
                        int seconds, const DetachedTrouble& trouble) {
    // The door's handlers restore its terminals: none of that here.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // Standard input the bytes, output /dev/null, standard error kept for
    // the program; nothing else of the door's stays open.
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(input, 0);
    dup2(null, 1);
    dup2(errors, ErrorsFd);
    dup2(null, 2);
    fcntl(ErrorsFd, F_SETFD, FD_CLOEXEC);
    if (syscall(SYS_close_range, ErrorsFd + 1, ~0u, 0) != 0)
        for (int fd = ErrorsFd + 1; fd < 65536; ++fd) close(fd);
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        trouble(127, std::string("could not be started: ") + std::strerror(errno));
        _exit(0);
    }
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        dup2(ErrorsFd, 2);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvpe(argv[0], argv.data(), envp.data());
        int err = errno;
        ssize_t ignored = write(started[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(started[1]);
    if (child < 0) {
        trouble(127, std::string("could not be started: ") + std::strerror(errno));
        _exit(0);
    }
    setpgid(child, child);
    int err = 0;
    ssize_t n;
    do n = read(started[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    int status = 0;
    if (n == ssize_t(sizeof err)) {
        waitpid(child, &status, 0);
        trouble(127, std::string("could not be started: ") + std::strerror(err));
        _exit(0);
    }
    if (!WaitFor(child, seconds * 1000, &status)) {
        kill(-child, SIGTERM);
        if (!WaitFor(child, GraceMs, &status)) {
            kill(-child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        trouble(code, "was ended after " + std::to_string(seconds) + " s, the most it may run");
        _exit(0);
    }
    if (WIFSIGNALED(status)) {
        trouble(128 + WTERMSIG(status), "was ended by signal " + std::to_string(WTERMSIG(status)));
    } else if (WEXITSTATUS(status) != 0) {
        std::string said = FirstErrorLine();
        trouble(WEXITSTATUS(status), "failed with exit code " +
                                         std::to_string(WEXITSTATUS(status)) +
                                         (said.empty() ? "" : ": " + said));
    }
    _exit(0);
}

}  // namespace

bool StartDetached(const DetachedCommand& command, DetachedTrouble trouble, std::string* why) {
    if (command.Words.empty()) {
        *why = "no command";
        return false;
    }
    // Everything is made before the forks.
    std::vector<std::string> words = command.Words;
    std::vector<std::string> environment = EnvironmentFor(command);
    std::vector<char*> argv = Pointers(words), envp = Pointers(environment);
    int input = memfd_create("tarnwick-input", MFD_CLOEXEC);
    int errors = memfd_create("tarnwick-errors", MFD_CLOEXEC);
    if (input < 0 || errors < 0 || !WriteAll(input, command.Input) ||
        lseek(input, 0, SEEK_SET) != 0) {
        *why = std::string("cannot hold its input: ") + std::strerror(errno);
        if (input >= 0) close(input);
        if (errors >= 0) close(errors);
        return false;
    }
    // The watcher makes a session of its own and is left to run: the door
    // does not wait for it (one that ends first is a zombie only until the
    // door, which ends soon after a change, is gone).
    pid_t watcher = fork();
    if (watcher == 0) {
        setsid();
        Watch(argv, envp, input, errors, command.Seconds, trouble);
    }
    int err = errno;
    close(input);
    close(errors);
    if (watcher < 0) {
        *why = std::string("cannot start its watcher: ") + std::strerror(err);
        return false;
    }
    return true;
}
