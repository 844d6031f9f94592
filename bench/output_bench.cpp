// Throughput of the door's output paths beside their baselines, in one run:
// the display of a 1 MiB ANSI file and colour-coded text to a caller on a
// pseudo-terminal and on a loopback socket (local screen model included),
// against writing the same bytes straight to that line in large writes; and
// the local ANSI interpreter against libvterm with its screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/loopback.h"
#include "bench/realart.h"
#include "bench/rowreporter.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "kit/kit.h"
#include "platform/fossil_driver.h"

namespace {

constexpr size_t ArtSize = 1 << 20;
constexpr size_t RawChunk = 128 << 10;  // as cat writes

// The real art, 1 MiB of it; a benchmark that needs it is skipped without it.
const std::string* Art(benchmark::State& state) {
    // Null tells the benchmark to return at once: SkipWithError marks it as skipped but does not
    // leave the function that called it.
    std::string reason;
    const std::string& art = RealArt(TARNWICK_SOURCE_DIR, ArtSize, &reason);
    if (art.empty()) {
        state.SkipWithError(reason.c_str());
        return nullptr;
    }
    return &art;
}

// Grows by whole lines, so the result may run past ArtSize by less than one line. Print therefore
// counts text.size() and not ArtSize.
std::string ColourText() {
    std::string line;
    while (line.size() < ArtSize)
        line += "@0E@Hello @09@there, @0F@next caller @0C@\xDB\xDB\xDB @07@and so on.\r\n";
    return line;
}

// The far end of the caller's line: reads and throws away everything.
class Drain {
public:
    // Members are initialised in the order they are declared, not the order written here. Thread
    // stands last, so Fd and Stop are ready when Run starts to use them; keep it last.
    explicit Drain(int fd) : Fd(fd), Thread([this] { Run(); }) {}
    // Owns the descriptor. It is closed only after the join, since the thread may be polling or
    // reading it until then.
    ~Drain() {
        Stop = true;
        Thread.join();
        close(Fd);
    }

private:
    void Run() {
        char buf[65536];
        while (!Stop) {
            pollfd p = {Fd, POLLIN, 0};
            // The 20 ms timeout is what lets the loop see Stop on a quiet line. The end of the
            // stream or a read error ends the thread early.
            if (poll(&p, 1, 20) > 0 && read(Fd, buf, sizeof buf) <= 0) break;
        }
    }
    int Fd;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

struct Line {
    int DoorFd = -1;  // for the raw baseline
    std::string Spec;
    std::unique_ptr<Drain> Reader;
};

// The slave is opened here before the reader starts and stays open in DoorFd. On Linux a master
// whose last slave has been closed fails its reads, which would end the Drain.
Line PtyLine() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    Line line;
    line.Spec = ptsname(master);
    line.DoorFd = open(line.Spec.c_str(), O_RDWR | O_NOCTTY);
    line.Reader = std::make_unique<Drain>(master);
    return line;
}

// The spec carries the number of the descriptor itself, not a path: descriptor 7 gives "fd:7". The
// Drain takes over the server end.
Line SocketLine() {
    int client, server;
    LoopbackPair(&client, &server);
    Line line;
    line.DoorFd = client;
    line.Spec = "fd:" + std::to_string(client);
    line.Reader = std::make_unique<Drain>(server);
    return line;
}

// The order matters: the reset goes first so that it cannot undo the settings below it, and the
// line's spec and port are in place before FossilInit.
void StartKit(const std::string& spec) {
    KitResetAll();
    setenv("TARNWICK_COM1", spec.c_str(), 1);
    Kit().ComPort = 1;
    Kit().RemoteMode = true;
    Kit().GraphicsMode = "GR";
    FossilInit();
    SetWindow(1, 2, 80, 24);
}

void RawWrites(benchmark::State& state, Line (*make)()) {
    Line line = make();
    const std::string* artp = Art(state);
    if (!artp) return;
    const std::string& art = *artp;
    for (auto _ : state) {
        for (size_t at = 0; at < art.size(); at += RawChunk) {
            size_t n = std::min<size_t>(RawChunk, art.size() - at);
            // A write to a terminal or socket may take fewer bytes than it was offered, so the
            // rest of the chunk is offered again from where it stopped. Each pass has 1 MiB / 128
            // KiB = 8 chunks.
            for (size_t done = 0; done < n;) {
                ssize_t w = write(line.DoorFd, art.data() + at + done, n - done);
                if (w > 0) done += size_t(w);
            }
        }
    }
    // Turned by the library into bytes per second, the figure from which main builds its rows.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(art.size()));
}

void Display(benchmark::State& state, Line (*make)()) {
    Line line = make();
    StartKit(line.Spec);
    const std::string* artp = Art(state);
    if (!artp) return;
    const std::string& art = *artp;
    for (auto _ : state) {
        DisplayBytes(reinterpret_cast<const uint8_t*>(art.data()), art.size());
        // Inside the timed loop, so that sending what is still waiting counts in the pass that
        // produced it.
        FossilDriverFlush();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(art.size()));
}

void Print(benchmark::State& state, Line (*make)()) {
    Line line = make();
    StartKit(line.Spec);
    std::string text = ColourText();
    for (auto _ : state) {
        // Pieces of at most 255 bytes, cut by count and not at line ends; substr shortens the last
        // one.
        for (size_t at = 0; at < text.size(); at += 255)
            PrintString(std::string_view(text).substr(at, 255));
        FossilDriverFlush();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_RawWritePty(benchmark::State& s) {
    RawWrites(s, PtyLine);
}
void BM_DisplayFilePty(benchmark::State& s) {
    Display(s, PtyLine);
}
void BM_PrintStringPty(benchmark::State& s) {
    Print(s, PtyLine);
}
void BM_RawWriteSocket(benchmark::State& s) {
    RawWrites(s, SocketLine);
}
void BM_DisplayFileSocket(benchmark::State& s) {
    Display(s, SocketLine);
}
void BM_PrintStringSocket(benchmark::State& s) {
    Print(s, SocketLine);
}

void BM_AnsiInterpret(benchmark::State& state) {
    KitResetAll();
    const std::string* artp = Art(state);
    if (!artp) return;
    const std::string& art = *artp;
    for (auto _ : state) {
        // One call for each byte, against the runs of BM_AnsiWriteRun. The cast keeps bytes above
        // 127 from turning negative where char is signed.
        for (char c : art) WriteAnsiResult(AnsiInterpret(uint8_t(c)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(art.size()));
}

// The same bytes as the display hands them over: in runs.
void BM_AnsiWriteRun(benchmark::State& state) {
    KitResetAll();
    const std::string* artp = Art(state);
    if (!artp) return;
    const std::string& art = *artp;
    const auto* bytes = reinterpret_cast<const uint8_t*>(art.data());
    for (auto _ : state) {
        // 1 MiB makes 256 runs of 4096 bytes; the min below only matters for art whose size is not
        // a multiple of that.
        for (size_t i = 0; i < art.size(); i += 4096)
            AnsiWriteRun(bytes + i, std::min<size_t>(4096, art.size() - i));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(art.size()));
}

void BM_LibVterm(benchmark::State& state) {
    // libvterm takes the rows first, then the columns.
    VTerm* vt = vterm_new(25, 80);
    // With UTF-8 off, bytes above 127 are taken one by one as characters and not as parts of
    // longer sequences.
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const std::string* artp = Art(state);
    if (!artp) return;
    const std::string& art = *artp;
    for (auto _ : state) {
        vterm_input_write(vt, art.data(), art.size());
        // Flushed in every pass, so that the screen layer's pending damage is part of the measured
        // work.
        vterm_screen_flush_damage(screen);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(art.size()));
    vterm_free(vt);
}

// The line benchmarks are timed by the wall clock: their time is spent as
// much in the kernel and the reading thread as in this one.
BENCHMARK(BM_RawWritePty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayFilePty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintStringPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawWriteSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayFileSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintStringSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
// These three do all their work in this thread and in memory, so the default processor time is the
// fitting measure.
BENCHMARK(BM_AnsiInterpret)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiWriteRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibVterm)->Unit(benchmark::kMillisecond);

// Millions of bytes a second, not MiB: one pass of 1 MiB in 10 ms is about 105 MB/s.
double MBps(RowReporter& r, const std::string& name) {
    return r.Of(name).BytesPerSecond / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    RowReporter r = RunWithRows(argc, argv);
    // A filter on the command line or missing art can leave these without a figure. No rows are
    // printed then, and the baseline that the ratio divides by is known to be above zero.
    if (!r.Has("BM_DisplayFilePty") || r.Of("BM_RawWritePty").BytesPerSecond <= 0) return 0;
    auto row = [&](const char* figure, const std::string& door, const std::string& floor,
                   const char* floorWhat) {
        // The last column is the door's rate over the baseline's, so here, unlike in a ratio of
        // times, higher is better.
        double d = MBps(r, door), f = MBps(r, floor);
        PrintRow(figure, Fixed(d, 0, " MB/s"), Fixed(f, 0, " MB/s ") + floorWhat, Fixed(d / f, 2));
    };
    row("DisplayFile of 1 MiB of the shared art, a caller on a pty, the screen model drawn",
        "BM_DisplayFilePty", "BM_RawWritePty", "(the same bytes written straight, as cat does)");
    row("the same, a caller on a loopback TCP socket", "BM_DisplayFileSocket", "BM_RawWriteSocket",
        "(the same)");
    row("the local interpreter and its screen model, the art in the display's runs",
        "BM_AnsiWriteRun", "BM_LibVterm", "(libvterm with its screen)");
    return 0;
}
