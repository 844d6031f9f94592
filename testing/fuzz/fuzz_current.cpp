// archive/CURRENT of any bytes, as anyone who can write in the door's folder
// may leave it: it names an archived message or nothing, never a path.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "records/archive.h"
#include "testing/fuzz/fuzz.h"

namespace {

// A door's folder with one archived message, worked in.
void Prepare() {
    static bool done = [] {
        char templ[] = "/tmp/tarnwick-fuzz-current-XXXXXX";
        if (!mkdtemp(templ)) __builtin_trap();
        static std::string made = templ;
        if (chdir(made.c_str()) != 0) __builtin_trap();
        std::atexit([] { std::filesystem::remove_all(made); });
        LocalDateTime when{};
        when.Year = 2026, when.Month = 12, when.Day = 24, when.Hour = 15;
        std::string id;
        static RecallRecord record{};
        Require(ArchiveMessage(MakeMessageId(when, 1), "the message", record,
                               MakeArchiveAbout(when, 1, "Jane", 1, false), &id) == 0);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    std::ofstream(std::string(ArchiveFolderName) + "/CURRENT", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string id = CurrentMessageId("the message");
    Require(id.empty() || (PlausibleMessageId(id) &&
                           id == std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
