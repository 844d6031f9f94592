// A save's records against the size of the archive: the same save (the
// pair, the archive entry, the prune, archive/CURRENT and the atom feed)
// into archives of 100, 1,000 and 10,000 entries, in one run. The figure to
// read is the ratio of the largest to the smallest.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/archivefolder.h"
#include "bench/rowreporter.h"
#include "platform/clock.h"
#include "records/archive.h"
#include "records/messagestore.h"
#include "records/publish.h"
#include "testing/e2e.h"

namespace {

// A door's folder for the saves of a bench, with the records' settings and
// the feed they publish.
struct SaveFolder {
    std::string Path;
    RecordsSettings Settings;
    std::vector<PublishTarget> Targets;
    std::vector<double> Ms;
};

SaveFolder PrepareSaveFolder(int size, bool hold, bool notify) {
    SaveFolder f;
    f.Path = MakeArchiveFolder(size);
    f.Settings.BoardName = "Bench BBS";
    f.Settings.MessageFilePath = "HELLO3.BBS";
    f.Settings.Keep = 100000;
    f.Settings.Hold = hold;
    f.Settings.Notify = notify ? "true" : "";
    std::string target = "atom:" + f.Path + "/feed.atom";
    const char* given[] = {target.c_str()};
    f.Targets = PublishTargetsOf(given, 1);
    return f;
}

SavedMessage BenchMessage() {
    SavedMessage message;
    message.File = "@CLS@\r\n@0F@a message\r\n@PAUSE@\r\n";
    message.Node = 1;
    return message;
}

// The same save again and again into the folder; the first makes the index
// of what is an earlier version's archive, and is not counted.
void Saves(benchmark::State& state, const SaveFolder& f) {
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(f.Path);
    SetRecordsSettings(f.Settings);
    SetPublishTargets(f.Targets);
    SavedMessage message = BenchMessage();
    ChangeMessage(MessageChange::Saved, message);
    for (auto _ : state) ChangeMessage(MessageChange::Saved, message);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(f.Path);
}

void BM_SaveIntoArchive(benchmark::State& state) {
    Saves(state, PrepareSaveFolder(int(state.range(0)), false, false));
}
BENCHMARK(BM_SaveIntoArchive)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The sysop's say costs the caller little: the same save into 1,000
// entries plain, held for the sysop (hold = yes), with a notify command
// (true(1), started detached), and with both. The figures to read are each
// against the plain one (within 1 ms or 5 %).
void BM_SaveWithTheSysopsSay(benchmark::State& state) {
    bool hold = state.range(0) & 1, notify = state.range(0) & 2;
    Saves(state, PrepareSaveFolder(1000, hold, notify));
    state.SetLabel(std::string(hold ? "held" : "shown") + (notify ? ", notify" : ""));
}
// At most 100 wait: 60 saves a run leave room for the first.
BENCHMARK(BM_SaveWithTheSysopsSay)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The rows: the same saves again, interleaved (one into each folder in
// turn, round after round), so that the machine's moods fall on all alike;
// medians.
void Interleave(std::vector<SaveFolder>& folders, int rounds) {
    std::string previous = std::filesystem::current_path();
    SavedMessage message = BenchMessage();
    for (int round = -1; round < rounds; ++round) {  // round -1: each index made once
        for (SaveFolder& f : folders) {
            std::filesystem::current_path(f.Path);
            SetRecordsSettings(f.Settings);
            SetPublishTargets(f.Targets);
            auto start = std::chrono::steady_clock::now();
            ChangeMessage(MessageChange::Saved, message);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (round >= 0) f.Ms.push_back(ms);
        }
    }
    std::filesystem::current_path(previous);
    for (SaveFolder& f : folders) std::filesystem::remove_all(f.Path);
}

double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    RowReporter r = RunWithRows(argc, argv);
    if (!r.Has("BM_SaveIntoArchive/100")) return 0;  // a filter left them out
    const char* where = std::getenv("TARNWICK_BENCH_DIR");
    std::string in = std::string(" (interleaved, in ") + (where && *where ? where : "/tmp") + ")";
    std::vector<SaveFolder> sizes;
    for (int size : {100, 1000, 10000}) sizes.push_back(PrepareSaveFolder(size, false, false));
    Interleave(sizes, 30);
    double floor = MedianMs(sizes[0].Ms);
    const char* names[] = {"", "1,000", "10,000"};
    for (int i = 1; i <= 2; ++i) {
        double t = MedianMs(sizes[size_t(i)].Ms);
        PrintRow(std::string("a save's records (pair, archive, prune, CURRENT, atom feed) "
                             "into an archive of ") +
                     names[i] + " entries" + in,
                 Fixed(t, 2, " ms"), Fixed(floor, 2, " ms with 100 entries"), Fixed(t / floor, 2));
    }
    // At most 100 wait: 60 rounds leave room.
    std::vector<SaveFolder> say;
    for (int k = 0; k < 4; ++k) say.push_back(PrepareSaveFolder(1000, k & 1, k & 2));
    Interleave(say, 60);
    double shown = MedianMs(say[0].Ms);
    const char* kinds[] = {"", "held for the sysop (hold = yes)", "with a notify command",
                           "held, with a notify command"};
    for (int k = 1; k <= 3; ++k) {
        double t = MedianMs(say[size_t(k)].Ms);
        PrintRow(std::string("a save into 1,000 entries ") + kinds[k] + in,
                 Fixed(t, 2, " ms (") + Fixed(t - shown, 2, " ms)"),
                 Fixed(shown, 2, " ms, the same save shown, no notify"), Fixed(t / shown, 2));
    }
    return 0;
}
