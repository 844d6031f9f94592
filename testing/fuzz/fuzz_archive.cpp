// An archive's ABOUT.DAT of any bytes: read or refused, never more.
#include <cstddef>
#include <cstdint>

#include "records/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArchiveInfo info;
    if (ReadArchiveAbout(data, size, &info) && !PlausibleMessageId(info.Id)) __builtin_trap();
    return 0;
}
