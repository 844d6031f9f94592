// Whole-process figures of the real door, each beside its baseline measured
// in the same run: start-up to the first byte at the caller and peak memory,
// a door idling at a prompt, a caller's key-to-echo latency, and 200 doors at
// once, each with its own scripted caller, all saving to one message file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/rows.h"
#include "testing/e2e.h"

namespace {

int64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

std::string Status(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void Prepare(const TempDir& dir, const std::string& messagePath = "HELLO3.BBS") {
    dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
    dir.Write("TARNWICK.CFG", MakeConfig("Bench BBS", messagePath));
    dir.Write("MLOGON.ASC", "%CLS\x1b[1;33mWelcome\x1b[0m\r\n");
}

// From the harness starting a program (its ptys made, the fork) to the first
// byte at the caller's pty. The door and the trivial program are started the
// same way, with as many ptys, in turn, so that both carry the same cost of
// the harness and the machine's moods alike.
double FirstByteMs(const TempDir& dir, RunOptions options, long* peakKb = nullptr) {
    int64_t start = NowUs();
    DoorRun run(dir.Path(), options);
    run.WaitFor([&] { return !run.CallerBytes.empty(); }, 5000);
    double ms = double(NowUs() - start) / 1000.0;
    if (peakKb) {
        run.WaitForCaller("Press a key", 5000);
        *peakKb = std::max(*peakKb, std::atol(Status(run.Pid(), "VmHWM").c_str()));
    }
    return ms;
}

void StartUp(bool withConsole) {
    std::vector<double> door, trivial;
    long peakKb = 0;
    for (int i = 0; i < 31; ++i) {
        TempDir dir;
        Prepare(dir);
        RunOptions options;
        options.SysopConsole = withConsole;
        door.push_back(FirstByteMs(dir, options, &peakKb));
        RunOptions baseline = options;
        baseline.Command = {BinaryPath("trivial_start")};
        baseline.CallerOnStdio = true;  // its one byte goes to the caller's pty
        trivial.push_back(FirstByteMs(dir, baseline));
    }
    std::printf(
        "start-up to first byte at the caller, %s: median %.2f ms (trivial program: %.2f ms, ratio "
        "%.2f)\n",
        withConsole ? "sysop's screen on a pty" : "no local screen", Percentile(door, 0.5),
        Percentile(trivial, 0.5), Percentile(door, 0.5) / Percentile(trivial, 0.5));
    std::printf("peak memory (VmHWM) at the pause, %s: %ld KiB\n",
                withConsole ? "sysop's screen on a pty" : "no local screen", peakKb);
    const char* screen = withConsole ? "the sysop's screen on a pty" : "no sysop's screen";
    PrintRow(std::string("start-up to the first byte of MLOGON.ASC at the caller, ") + screen,
             Fixed(Percentile(door, 0.5), 2, " ms"),
             Fixed(Percentile(trivial, 0.5), 2,
                   " ms, a program reading three small files, started the same way"),
             Fixed(Percentile(door, 0.5) / Percentile(trivial, 0.5), 2));
    PrintRow(std::string("peak memory at the pause, ") + screen,
             Fixed(double(peakKb) / 1024, 1, " MiB"), "", "");
}

void Idle() {
    TempDir dir;
    Prepare(dir);
    DoorRun run(dir.Path());
    run.WaitForCaller("Press a key", 5000);
    run.Caller("k");
    run.WaitForCaller("next caller? :", 5000);
    run.WaitFor([] { return false; }, 500);
    double cpu0 = CpuMs(run.Pid());
    long switches0 = std::atol(Status(run.Pid(), "voluntary_ctxt_switches").c_str());
    time_t wall0 = time(nullptr);
    run.WaitFor([] { return false; }, 10000);
    double cpu1 = CpuMs(run.Pid());
    long switches1 = std::atol(Status(run.Pid(), "voluntary_ctxt_switches").c_str());
    int minuteChanges = int((time(nullptr) / 60) - (wall0 / 60));
    std::printf(
        "idle at the question for 10 s: CPU %.1f ms (target under 1 ms; clock tick %ld ms), "
        "wake-ups %ld (minute changes in that time: %d)\n",
        cpu1 - cpu0, 1000 / sysconf(_SC_CLK_TCK), switches1 - switches0, minuteChanges);
    PrintRow("a door idling at the opening question for 10 s",
             Fixed(cpu1 - cpu0, 1, " ms CPU, ") + std::to_string(switches1 - switches0) +
                 " wake-ups (" + std::to_string(minuteChanges) + " minute changes)",
             "", "");
}

// A bare pseudo-terminal round trip: a process that echoes every byte.
double BareRoundTripP99(std::vector<double>* all) {
    std::string slave;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(slave.c_str(), O_RDWR);
        termios tio;
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        char c;
        while (read(fd, &c, 1) == 1)
            if (write(fd, &c, 1) != 1) break;
        _exit(0);
    }
    usleep(100000);
    for (int i = 0; i < 300; ++i) {
        char c = 'a' + char(i % 26), back;
        int64_t start = NowUs();
        if (write(master, &c, 1) != 1) break;
        pollfd p = {master, POLLIN, 0};
        poll(&p, 1, 2000);
        if (read(master, &back, 1) == 1) all->push_back(double(NowUs() - start) / 1000.0);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return Percentile(*all, 0.99);
}

void Echo() {
    TempDir dir;
    Prepare(dir);
    DoorRun run(dir.Path());  // a pty as the line and another as the sysop's screen
    run.WaitForCaller("Press a key", 5000);
    run.Caller("k");
    run.WaitForCaller("next caller? :", 5000);
    run.Caller("y");
    run.WaitForCaller("01:", 5000);
    std::vector<double> door;
    for (int i = 0; i < 300; ++i) {
        char c = (i % 60 == 59) ? '\r' : char('a' + i % 26);
        size_t before = run.CallerBytes.size();
        int64_t start = NowUs();
        run.Caller(std::string(1, c));
        while (run.CallerBytes.size() == before && NowUs() - start < 2000000) run.Pump(5);
        door.push_back(double(NowUs() - start) / 1000.0);
        run.Pump(1);
    }
    std::vector<double> bare;
    double bareP99 = BareRoundTripP99(&bare);
    std::printf(
        "key to echo at the caller (local screen on a pty): median %.3f ms, p99 %.3f ms "
        "(bare pty round trip: median %.3f ms, p99 %.3f ms; ratio of p99 %.2f)\n",
        Percentile(door, 0.5), Percentile(door, 0.99), Percentile(bare, 0.5), bareP99,
        Percentile(door, 0.99) / bareP99);
    PrintRow("key to echo at the caller, the sysop's screen on a pty",
             Fixed(Percentile(door, 0.99), 3, " ms p99"),
             Fixed(bareP99, 3, " ms p99, a bare pty round trip"),
             Fixed(Percentile(door, 0.99) / bareP99, 2));
}

// One scripted caller of the load run.
const int64_t LoadTimeLimitUs = std::getenv("TARNWICK_BENCH_DEBUG") ? 5000000 : 300000000;

struct ScriptedCaller {
    std::unique_ptr<TempDir> Dir;
    std::unique_ptr<DoorRun> Run;
    int Step = 0;
    size_t Typed = 0;
    std::string Text;
    int64_t SentAt = 0;
    size_t BytesAt = 0;
    bool Done = false;
    int Exit = -1;
};

void Load(int count) {
    rlimit lim;
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    TempDir shared;
    std::string messagePath = shared.File("HELLO3.BBS");
    std::vector<ScriptedCaller> callers(static_cast<size_t>(count));
    int64_t start = NowUs();
    for (int i = 0; i < count; ++i) {
        ScriptedCaller& c = callers[size_t(i)];
        c.Dir = std::make_unique<TempDir>();
        Prepare(*c.Dir, messagePath);
        c.Text = "@0E@Node " + std::to_string(i) +
                 " says hello@0F@\r@0C@and a second line\rthird line ends";
        RunOptions options;
        options.SysopConsole = false;
        c.Run = std::make_unique<DoorRun>(c.Dir->Path(), options);
    }
    std::vector<double> latency;
    int remaining = count;
    std::vector<bool> ready(callers.size(), true);
    while (remaining > 0 && NowUs() - start < LoadTimeLimitUs) {
        for (size_t i = 0; i < callers.size(); ++i) {
            ScriptedCaller& c = callers[i];
            if (c.Done || !ready[i]) continue;
            DoorRun& run = *c.Run;
            run.Pump(0);
            const std::string& got = run.CallerBytes;
            // The prompts answered with one key: what to wait for, the key, the next step.
            static const struct {
                int Step;
                const char* Wait;
                const char* Key;
                int Next;
            } answers[] = {{0, "Press a key", "k", 1},
                           {1, "next caller? :", "y", 2},
                           {4, "Command?", "s", 5},
                           {5, "(Y/N):", "n", 6}};
            for (const auto& a : answers) {
                if (c.Step == a.Step && got.find(a.Wait) != std::string::npos) {
                    run.Caller(a.Key);
                    c.Step = a.Next;
                    break;
                }
            }
            switch (c.Step) {
                case 2:
                    // The first line's prompt is the last thing sent: "01", ": ", then white.
                    if (got.find("CTRL-Q to quote") != std::string::npos && got.size() > 6 &&
                        got.compare(got.size() - 6, 6, "\x1b[0;1m") == 0) {
                        c.Step = 3;
                        c.BytesAt = got.size();
                        c.SentAt = 0;
                    }
                    break;
                case 3:
                    if (c.SentAt && got.size() > c.BytesAt) {
                        latency.push_back(double(NowUs() - c.SentAt) / 1000.0);
                        c.SentAt = 0;
                    }
                    if (!c.SentAt) {
                        if (c.Typed == c.Text.size()) {
                            run.Caller("\x1b");
                            c.Step = 4;
                            break;
                        }
                        // A colour code shows nothing until it is complete: it goes as one.
                        size_t n = c.Text[c.Typed] == '@' ? 4 : 1;
                        c.BytesAt = got.size();
                        c.SentAt = NowUs();
                        run.Caller(c.Text.substr(c.Typed, n));
                        c.Typed += n;
                    }
                    break;
                case 6:
                    if (!run.Running()) {
                        c.Exit = run.WaitExit(0);
                        c.Done = true;
                        --remaining;
                    }
                    break;
            }
        }
        // Sleep until some caller's terminal has something; serve only those.
        std::vector<pollfd> fds;
        std::vector<size_t> owner;
        for (size_t i = 0; i < callers.size(); ++i) {
            // The exit is looked for every round, and so is a caller about to type.
            ready[i] = callers[i].Step == 6 || (callers[i].Step == 3 && callers[i].SentAt == 0);
            if (!callers[i].Done && callers[i].Run->LineMaster() >= 0) {
                fds.push_back({callers[i].Run->LineMaster(), POLLIN, 0});
                owner.push_back(i);
            }
        }
        poll(fds.data(), nfds_t(fds.size()), 5);
        for (size_t k = 0; k < fds.size(); ++k)
            if (fds[k].revents) ready[owner[k]] = true;
    }
    int ok = 0;
    for (ScriptedCaller& c : callers) ok += c.Exit == 0;
    if (std::getenv("TARNWICK_BENCH_DEBUG"))
        for (ScriptedCaller& c : callers)
            std::fprintf(stderr, "step %d exit %d stderr [%s] bytes %zu\n", c.Step, c.Exit,
                         c.Run->Stderr.c_str(), c.Run->CallerBytes.size());
    std::string message = shared.Read("HELLO3.BBS");
    bool whole = false;
    for (int i = 0; i < count && !whole; ++i) {
        std::string mine = "@0F@@0E@Node " + std::to_string(i) +
                           " says hello@0F@\r\n@0F@@0C@and a second line\r\n";
        whole = message.find(mine) != std::string::npos &&
                message.rfind("@PAUSE@\r\n") == message.size() - 9;
    }
    bool recallWhole = true;
    for (ScriptedCaller& c : callers)
        recallWhole = recallWhole && c.Dir->Read("RECALL.DAT").size() == 25602;
    double seconds = double(NowUs() - start) / 1e6;
    std::printf(
        "%d doors at once: %d ended with 0 in %.1f s; message file whole and from one run: %s; "
        "every quote store whole: %s\n",
        count, ok, seconds, whole ? "yes" : "NO", recallWhole ? "yes" : "NO");
    std::printf("key to echo under that load: median %.2f ms, p99 %.2f ms (%zu keys)\n",
                Percentile(latency, 0.5), Percentile(latency, 0.99), latency.size());
    PrintRow(std::to_string(count) +
                 " doors at once, each with its own scripted caller, saving to one message file",
             std::to_string(ok) + " ended with 0 in " + Fixed(seconds, 1, " s") +
                 "; message file " + (whole ? "whole" : "NOT whole") + ", quote stores " +
                 (recallWhole ? "whole" : "NOT whole"),
             "", "");
    PrintRow("key to echo under that load",
             Fixed(Percentile(latency, 0.5), 2, " ms median, ") +
                 Fixed(Percentile(latency, 0.99), 2, " ms p99"),
             "", "");
}

}  // namespace

int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    int loadCount = argc > 2 ? std::atoi(argv[2]) : 200;
    if (only.empty() || only == "startup") {
        StartUp(false);
        StartUp(true);
    }
    if (only.empty() || only == "echo") Echo();
    if (only.empty() || only == "idle") Idle();
    if (only.empty() || only == "load") Load(loadCount);
    return 0;
}
