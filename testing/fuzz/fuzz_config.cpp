// TARNWICK.CFG: any 775 bytes, taken as the door takes them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/screen.h"
#include "kit/kit.h"
#include "setup/configrecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < ConfigRecordSize) return 0;
    static bool started = false;
    if (!started) {
        KitResetAll();
        started = true;
    }
    ConfigRecord record;
    std::memcpy(&record, data, ConfigRecordSize);
    uint16_t speed = record.LockedSpeedFlag ? LockedSpeedRate(record.LockedSpeed) : 2400;
    LineParameterByte(speed, record.DataBits, record.Parity, record.StopBits);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    PrintString("Now returning to ");
    PrintString(record.BbsName.View());
    PrintString(record.MessageFilePath.View());
    return 0;
}
