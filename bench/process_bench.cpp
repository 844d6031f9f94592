// The display as a sysop would measure it: the whole tarnwick process
// showing 1 MiB of ANSI art (or of plain text) as MLOGON.ASC, the caller's
// side read as fast as it can be, against `cat` of the same file to the same
// kind of endpoint in the same run (the art only where ../shared/ansi-art is
// beside the repository). Runs are interleaved and the medians
// printed: the door from its start to the pause prompt that follows the file,
// cat from its start to the end of its output.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/archivefolder.h"
#include "bench/loopback.h"
#include "bench/realart.h"
#include "bench/rows.h"
#include "testing/e2e.h"

namespace {

constexpr size_t FileSize = 1 << 20;

int64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::string PlainText() {
    std::string line =
        "The quick brown fox jumps over the lazy dog, and the next caller reads it.\r\n";
    std::string text;
    while (text.size() < FileSize) text += line;
    text.resize(FileSize);
    return text;
}

enum class Endpoint { Pty, Tcp };

// The caller's end: a pty master, or the accepted side of a loopback socket.
struct Caller {
    int Fd = -1;       // read here
    int ChildFd = -1;  // give this to the program
    void Open(Endpoint kind) {
        if (kind == Endpoint::Pty) {
            winsize ws = {25, 80, 0, 0};
            openpty(&Fd, &ChildFd, nullptr, nullptr, &ws);
            termios tio;
            tcgetattr(ChildFd, &tio);
            cfmakeraw(&tio);
            tcsetattr(ChildFd, TCSANOW, &tio);
            return;
        }
        LoopbackPair(&ChildFd, &Fd);
    }
    void Close() {
        if (Fd >= 0) close(Fd);
        if (ChildFd >= 0) close(ChildFd);
        Fd = ChildFd = -1;
    }
};

// Reads fd until text has been seen (or, with text empty, to the end);
// returns the bytes read.
size_t Drain(int fd, const char* text, int sysopFd) {
    static char buf[1 << 16];
    size_t total = 0;
    std::string tail;
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {sysopFd, POLLIN, 0}};
        if (poll(p, sysopFd >= 0 ? 2 : 1, 10000) <= 0) return total;
        if (sysopFd >= 0 && (p[1].revents & POLLIN)) {
            ssize_t ignored = read(sysopFd, buf, sizeof buf);
            (void)ignored;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return total;
        total += size_t(n);
        if (*text) {
            tail.append(buf, size_t(n));
            if (tail.find(text) != std::string::npos) return total;
            if (tail.size() > 64) tail.erase(0, tail.size() - 64);
        }
    }
}

// One run of the door; microseconds from start to the pause prompt.
double DoorRunUs(const TempDir& dir, Endpoint kind, bool screen) {
    Caller caller;
    caller.Open(kind);
    int sysopMaster = -1, sysopSlave = -1;
    if (screen) {
        winsize ws = {25, 80, 0, 0};
        openpty(&sysopMaster, &sysopSlave, nullptr, nullptr, &ws);
    }
    std::string console = screen ? ttyname(sysopSlave) : "none";
    int64_t start = NowUs();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.Path().c_str()) != 0) _exit(126);
        dup2(caller.ChildFd, 3);
        setenv("TARNWICK_CONSOLE", console.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        setenv("TARNWICK_COM1", kind == Endpoint::Pty ? ttyname(caller.ChildFd) : "fd:3", 1);
        std::string door = BinaryPath("tarnwick");
        execl(door.c_str(), door.c_str(), (char*)nullptr);
        _exit(127);
    }
    Drain(caller.Fd, "Press a key", sysopMaster);
    double us = double(NowUs() - start);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    caller.Close();
    if (sysopMaster >= 0) close(sysopMaster);
    if (sysopSlave >= 0) close(sysopSlave);
    return us;
}

// One run of cat of the same file to the same kind of endpoint.
double CatRunUs(const std::string& file, Endpoint kind) {
    Caller caller;
    caller.Open(kind);
    int64_t start = NowUs();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(caller.ChildFd, 1);
        execlp("cat", "cat", file.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(caller.ChildFd);
    caller.ChildFd = -1;
    size_t got = 0;
    while (got < FileSize) {
        size_t n = Drain(caller.Fd, "", -1);
        if (n == 0) break;
        got += n;
    }
    double us = double(NowUs() - start);
    waitpid(pid, nullptr, 0);
    caller.Close();
    return us;
}

// One run of a program, its output to /dev/null; microseconds to its end.
double RunToEndUs(const std::vector<std::string>& words) {
    int64_t start = NowUs();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        setenv("COLUMNS", "100", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
    return double(NowUs() - start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MBps(double us) {
    return double(FileSize) / us;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    std::string reason;
    struct Content {
        const char* Name;
        std::string Bytes;
    } contents[] = {{"ANSI art", RealArt(SourcePath(""), FileSize, &reason)},
                    {"plain text", PlainText()}};
    if (!reason.empty()) std::printf("ANSI art %s\n", reason.c_str());
    std::printf("%-10s %-12s %-10s %12s %12s %8s\n", "line", "content", "screen", "tarnwick", "cat",
                "ratio");
    for (auto& content : contents) {
        if (content.Bytes.empty()) continue;
        TempDir dir;
        dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Bench Caller", 60));
        dir.Write("TARNWICK.CFG", MakeConfig("Bench BBS", "HELLO3.BBS"));
        dir.Write("MLOGON.ASC", content.Bytes);
        std::string file = dir.File("MLOGON.ASC");
        for (Endpoint kind : {Endpoint::Pty, Endpoint::Tcp}) {
            std::vector<double> off, on, cat;
            for (int i = 0; i < runs;
                 ++i) {  // interleaved, so that the machine's noise falls on all three
                off.push_back(DoorRunUs(dir, kind, false));
                on.push_back(DoorRunUs(dir, kind, true));
                cat.push_back(CatRunUs(file, kind));
            }
            const char* line = kind == Endpoint::Pty ? "pty" : "TCP";
            double c = MBps(Median(cat));
            for (bool screen : {false, true}) {
                double t = MBps(Median(screen ? on : off));
                std::printf("%-10s %-12s %-10s %7.1f MB/s %7.1f MB/s %8.3f\n", line, content.Name,
                            screen ? "on" : "off", t, c, t / c);
                PrintRow(std::string("the tarnwick process showing 1 MiB of ") + content.Name +
                             " as MLOGON.ASC to a caller on " +
                             (kind == Endpoint::Pty ? "a pty" : "loopback TCP") +
                             (screen ? ", the sysop's screen on a pty" : ", no sysop's screen"),
                         Fixed(t, 1, " MB/s"), Fixed(c, 1, " MB/s, cat to the same"),
                         Fixed(t / c, 2));
            }
        }
    }
    // The sysop's list of a large archive, against ls -l of its folder.
    std::string folder = MakeArchiveFolder(10000);
    std::vector<double> list, ls;
    RunToEndUs({BinaryPath("tarnwick"), "--list", "--home", folder});  // the index is made once
    for (int i = 0; i < runs; ++i) {
        list.push_back(RunToEndUs({BinaryPath("tarnwick"), "--list", "--home", folder}));
        ls.push_back(RunToEndUs({"ls", "-l", folder + "/archive"}));
    }
    std::printf("--list of 10,000 entries: %.1f ms; ls -l of archive/: %.1f ms\n",
                Median(list) / 1000, Median(ls) / 1000);
    PrintRow(
        "tarnwick --list of an archive of 10,000 entries", Fixed(Median(list) / 1000, 1, " ms"),
        Fixed(Median(ls) / 1000, 1, " ms, ls -l of archive/"), Fixed(Median(list) / Median(ls), 2));
    std::filesystem::remove_all(folder);
    return 0;
}
