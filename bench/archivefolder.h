// A door's folder whose archive holds a given number of entries, each its
// own id and time, as saves over a long while made them: for the benches
// of the records and of --list.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "records/archive.h"
#include "testing/e2e.h"

inline void WriteBenchFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A door's folder whose archive holds size entries, each its own id and time,
// in TARNWICK_BENCH_DIR (default /tmp): /dev/shm leaves the disk's flushes
// out of the figures, and what grows with the archive stands out.
inline std::string MakeArchiveFolder(int size) {
    const char* where = std::getenv("TARNWICK_BENCH_DIR");
    std::string templ = std::string(where && *where ? where : "/tmp") + "/tarnwick-bench-XXXXXX";
    std::string folder = mkdtemp(templ.data());
    WriteBenchFile(folder + "/TARNWICK.CFG", MakeConfig("Bench BBS", "HELLO3.BBS"));
    std::filesystem::create_directory(folder + "/archive");
    for (int i = 0; i < size; ++i) {
        LocalDateTime t = LocalAt(1700000000 + int64_t(i) * 60);
        std::string id = MakeMessageId(t, 1 + i % 7);
        ArchiveAbout about = MakeArchiveAbout(t, 1 + i % 7, "Jane Caller", 1, false);
        about.Id.Assign(id);
        std::string entry = folder + "/archive/" + id;
        std::filesystem::create_directory(entry);
        WriteBenchFile(entry + "/MESSAGE.BBS",
                       "@CLS@\r\n@0F@old " + std::to_string(i) + "\r\n@PAUSE@\r\n");
        WriteBenchFile(entry + "/RECALL.DAT", std::string(sizeof(RecallRecord), '\0'));
        WriteBenchFile(entry + "/ABOUT.DAT",
                       std::string(reinterpret_cast<const char*>(&about), sizeof about));
    }
    return folder;
}
