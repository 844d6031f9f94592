// archive/INDEX of any bytes (anyone who can write in the door's folder can
// write it): read back as the door writes it, the same entries again, marks
// and all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/archiveindex.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<IndexedEntry> entries;
    if (!ParseArchiveIndex(std::string_view(reinterpret_cast<const char*>(data), size), &entries))
        return 0;
    std::vector<IndexedEntry> again;
    Require(ParseArchiveIndex(FormatArchiveIndex(entries), &again));
    Require(again.size() == entries.size());
    for (size_t i = 0; i < again.size(); ++i) {
        const IndexedEntry &a = entries[i], &b = again[i];
        Require(a.Id == b.Id && a.Entry == b.Entry);
        if (a.Entry)
            Require(a.EpochSeconds == b.EpochSeconds && a.Nanoseconds == b.Nanoseconds &&
                    a.Waiting == b.Waiting);
    }
    return 0;
}
