#include "kit/kit.h"

#include "console/ansi.h"
#include "console/console.h"
#include "platform/dosfolder.h"
#include "platform/dossave.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/runerror.h"
#include "platform/termsettings.h"
#include "platform/wait.h"
#include "support/doorsys.h"

KitSettings KitState;

void KitResetAll() {
    KitState = KitSettings{};
    ResetHalt();
    RunErrorReset();
    DosSaveReset();
    DosFolderReset();
    TermSettingsReset();
    ResetWait();
    ResetClock();
    ConsoleReset();
    AnsiClearAll();
    AnsiReset();
    DoorSysReset();
    FossilDriverReset();
    LineStdioReset();
    FossilReset();
    OutputReset();
    KeysReset();
}
