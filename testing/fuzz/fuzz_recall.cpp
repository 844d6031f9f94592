// RECALL.DAT: any 25602 bytes, any ResumeLine, brought into the editor.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "door/editor.h"
#include "door/recall.h"
#include "door/run.h"
#include "testing/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < size_t(RecallRecordSize)) return 0;
    DoorResetAll();
    InstallFakes();
    static RecallRecord record;
    std::memcpy(&record, data, RecallRecordSize);
    ApplyRecallRecord(record);
    int line = Editor().CurrentLine;
    if (line < 1 || line > MessageLinesTyped) __builtin_trap();
    return 0;
}
