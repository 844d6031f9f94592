// DOOR.SYS, DOOR32.SYS and DORINFOn.DEF as the BBS (or anyone) may write
// them; the first byte says which.
#include <cstddef>
#include <cstdint>

#include "support/doorsys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DropFileInfo info;
    if (size == 0) return 0;
    int kind = data[0] % 3;
    bool door32 = kind == 1;
    int err = kind == 1   ? ParseDoor32Sys(data + 1, size - 1, &info)
              : kind == 2 ? ParseDorinfo(data + 1, size - 1, &info)
                          : ParseDoorSys(data + 1, size - 1, &info);
    if (err != 0 && err != 106) __builtin_trap();
    if (info.UserName.Size() > 36 || info.ComPortName.Size() > 5) __builtin_trap();
    if (door32 && !err &&
        (info.CommType < -99 || info.CommType > 99 || info.GraphicsCode.Size() != 2))
        __builtin_trap();
    return 0;
}
