// DOOR.SYS as the BBS (or anyone) may write it.
#include <cstddef>
#include <cstdint>

#include "support/doorsys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DropFileInfo info;
    int err = ParseDoorSys(data, size, &info);
    if (err != 0 && err != 106) __builtin_trap();
    if (info.UserName.Size() > 36 || info.ComPortName.Size() > 5) __builtin_trap();
    return 0;
}
