// archive/PRUNED of any bytes: ids the archive could hold, and written
// back as the door writes the file, the same ids again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/archive.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<PrunedId> pruned =
        ParsePruned(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text;
    for (const PrunedId& p : pruned) {
        Require(PlausibleMessageId(p.Id));
        text += p.Id + " " + std::to_string(p.EpochSeconds) + "\n";
    }
    std::vector<PrunedId> again = ParsePruned(text);
    Require(again.size() == pruned.size());
    for (size_t i = 0; i < again.size(); ++i)
        Require(again[i].Id == pruned[i].Id && again[i].EpochSeconds == pruned[i].EpochSeconds);
    return 0;
}
