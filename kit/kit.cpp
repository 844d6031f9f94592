#include "kit/kit.h"

#include "console/ansi.h"
#include "console/console.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/wait.h"
#include "support/doorsys.h"

namespace {
KitSettings Settings;
}

KitSettings& Kit() { return Settings; }

void KitResetAll() {
    Settings = KitSettings{};
    ResetHalt();
    ResetWait();
    ResetClock();
    ConsoleReset();
    AnsiClearAll();
    AnsiReset();
    DoorSysReset();
    FossilDriverReset();
    FossilReset();
    OutputReset();
    KeysReset();
}
