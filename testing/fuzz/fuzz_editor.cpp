// The editor as a whole, driven by any stream of caller and sysop keys: it
// never holds a line outside 1 to 100 and every step comes back to a key wait
// or ends the run.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/commands.h"
#include "door/doorsettings.h"
#include "door/editor.h"
#include "door/run.h"
#include "kit/kit.h"
#include "records/records.h"
#include "support/doorsys.h"
#include "testing/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool moved = false;
    if (!moved) {
        char folder[] = "/tmp/tarnwick-fuzz-XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0) abort();
        moved = true;
    }
    InstallDoorCall();
    RecordsSettings settings;
    settings.MessageFilePath = "HELLO3.BBS";
    SetRecordsSettings(settings);
    // Each event: a byte that says who and how many, then that many keys.
    for (size_t i = 0; i < size;) {
        uint8_t head = data[i++];
        size_t n = 1 + (head & 0x0F);
        std::string keys(reinterpret_cast<const char*>(data + i), n < size - i ? n : size - i);
        i += keys.size();
        switch (head >> 6) {
            case 0: AddScript(Caller(keys)); break;
            case 1: AddScript(Local(keys)); break;
            case 2:
                if (!keys.empty() && uint8_t(keys[0]) != 25) AddScript(LocalScan(uint8_t(keys[0])));
                break;
            default:
                if ((head & 0x30) == 0x30) AddScript(MinutePasses());
                break;
        }
    }
    try {
        EditMessage();
        EndOfMessage();
    } catch (const ScriptExhausted&) {
    } catch (const HaltException&) {
    }
    const EditorState& ed = Editor();
    if (ed.CurrentLine < 1 || ed.CurrentLine > MessageLineCount) __builtin_trap();
    if (ed.LastLine < 1 || ed.LastLine > MessageLineCount) __builtin_trap();
    return 0;
}
