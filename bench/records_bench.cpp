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

#include "platform/clock.h"
#include "records/archive.h"
#include "records/messagestore.h"
#include "records/publish.h"
#include "testing/e2e.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A door's folder whose archive holds size entries, each its own id and time.
std::string MakeFolder(int size) {
    char templ[] = "/tmp/tarnwick-bench-XXXXXX";
    std::string folder = mkdtemp(templ);
    Write(folder + "/TARNWICK.CFG", MakeConfig("Bench BBS", "HELLO3.BBS"));
    std::filesystem::create_directory(folder + "/archive");
    for (int i = 0; i < size; ++i) {
        LocalDateTime t = LocalAt(1700000000 + int64_t(i) * 60);
        std::string id = MakeMessageId(t, 1 + i % 7);
        ArchiveAbout about = MakeArchiveAbout(t, 1 + i % 7, "Jane Caller", 1, false);
        about.Id.Assign(id);
        std::string entry = folder + "/archive/" + id;
        std::filesystem::create_directory(entry);
        Write(entry + "/MESSAGE.BBS", "@CLS@\r\n@0F@old " + std::to_string(i) + "\r\n@PAUSE@\r\n");
        Write(entry + "/RECALL.DAT", std::string(sizeof(RecallRecord), '\0'));
        Write(entry + "/ABOUT.DAT",
              std::string(reinterpret_cast<const char*>(&about), sizeof about));
    }
    return folder;
}

void BM_SaveIntoArchive(benchmark::State& state) {
    std::string folder = MakeFolder(int(state.range(0)));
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
    std::string folder = MakeFolder(1000);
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

BENCHMARK_MAIN();
