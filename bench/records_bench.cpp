// A save's records against the size of the archive: the same save (the
// pair, the archive entry, the prune, archive/CURRENT and the atom feed)
// into archives of 100, 1,000 and 10,000 entries, in one run. The figure to
// read is the ratio of the largest to the smallest.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/archivefolder.h"
#include "bench/rowreporter.h"
#include "platform/clock.h"
#include "records/archive.h"
#include "records/messagestore.h"
#include "records/publish.h"
#include "testing/e2e.h"

namespace {

void BM_SaveIntoArchive(benchmark::State& state) {
    std::string folder = MakeArchiveFolder(int(state.range(0)));
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    RecordsSettings settings;
    settings.BoardName = "Bench BBS";
    settings.MessageFilePath = "HELLO3.BBS";
    settings.Keep = 100000;
    SetRecordsSettings(settings);
    std::string target = "atom:" + folder + "/feed.atom";
    const char* given[] = {target.c_str()};
    SetPublishTargets(PublishTargetsOf(given, 1));
    SavedMessage message;
    message.File = "@CLS@\r\n@0F@a message\r\n@PAUSE@\r\n";
    message.Node = 1;
    ChangeMessage(MessageChange::Saved,
                  message);  // an earlier version's archive: its index made once
    for (auto _ : state) ChangeMessage(MessageChange::Saved, message);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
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
    std::string folder = MakeArchiveFolder(1000);
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    RecordsSettings settings;
    settings.BoardName = "Bench BBS";
    settings.MessageFilePath = "HELLO3.BBS";
    settings.Keep = 100000;
    settings.Hold = hold;
    settings.Notify = notify ? "true" : "";
    SetRecordsSettings(settings);
    std::string target = "atom:" + folder + "/feed.atom";
    const char* given[] = {target.c_str()};
    SetPublishTargets(PublishTargetsOf(given, 1));
    SavedMessage message;
    message.File = "@CLS@\r\n@0F@a message\r\n@PAUSE@\r\n";
    message.Node = 1;
    ChangeMessage(MessageChange::Saved, message);
    for (auto _ : state) ChangeMessage(MessageChange::Saved, message);
    state.SetLabel(std::string(hold ? "held" : "shown") + (notify ? ", notify" : ""));
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
// At most 100 wait: 60 saves a run leave room for the first.
BENCHMARK(BM_SaveWithTheSysopsSay)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    RowReporter r = RunWithRows(argc, argv);
    const char* hundred = "BM_SaveIntoArchive/100";
    if (r.Has(hundred)) {
        double floor = r.Of(hundred).RealTime;
        const char* sizes[][2] = {{"1000", "1,000"}, {"10000", "10,000"}};
        for (const auto& size : sizes) {
            double t = r.Of(std::string("BM_SaveIntoArchive/") + size[0]).RealTime;
            PrintRow(std::string("a save's records (pair, archive, prune, CURRENT, atom feed) "
                                 "into an archive of ") +
                         size[1] + " entries",
                     Fixed(t, 2, " ms"), Fixed(floor, 2, " ms with 100 entries"),
                     Fixed(t / floor, 2));
        }
    }
    const char* plain = "BM_SaveWithTheSysopsSay/0";
    if (r.Has(plain)) {
        double floor = r.Of(plain).RealTime;
        const char* kinds[] = {"", "held for the sysop (hold = yes)", "with a notify command",
                               "held, with a notify command"};
        for (int k = 1; k <= 3; ++k) {
            double t = r.Of("BM_SaveWithTheSysopsSay/" + std::to_string(k)).RealTime;
            PrintRow(std::string("a save into 1,000 entries ") + kinds[k],
                     Fixed(t, 2, " ms (") + Fixed(t - floor, 2, " ms)"),
                     Fixed(floor, 2, " ms, the same save shown, no notify"), Fixed(t / floor, 2));
        }
    }
    return 0;
}
