// A record of a pending pair (SAVE.PND) of any bytes: refused, or naming
// nothing but the pair's own two files and their own temporary files, and
// then exactly the record that a save would write for them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pendingrecord.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string targets[PendingRenameCount] = {"RECALL.DAT", "/bbs/text/HELLO3.BBS"};
    PendingRename renames[PendingRenameCount];
    std::string why;
    if (!ParsePendingRecord(bytes, targets, renames, &why)) {
        Require(!why.empty());
        return 0;
    }
    Require(renames[0].Target != renames[1].Target);
    for (const PendingRename& r : renames) {
        Require(r.Target == targets[0] || r.Target == targets[1]);
        Require(r.Temp.empty() || IsTemporaryOf(r.Temp, r.Target));
        Require(r.Temp.find('\0') == std::string::npos);
    }
    Require(FormatPendingRecord(renames) == bytes);
    return 0;
}
