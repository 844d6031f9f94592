// PUBLISH.PND of any bytes: read as one of the changes, and the id it
// names, where it names one, one the archive could hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/archive.h"
#include "records/records.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MessageChange change = MessageChange::Removed;
    std::string id = "left over";
    ParsePendingRecords(std::string_view(reinterpret_cast<const char*>(data), size), &change, &id);
    Require(change == MessageChange::Saved || change == MessageChange::Removed ||
            change == MessageChange::Restored || change == MessageChange::Held ||
            change == MessageChange::Approved || change == MessageChange::Rejected);
    Require(id.empty() || PlausibleMessageId(id));
    Require(change != MessageChange::Saved || id.empty());
    return 0;
}
