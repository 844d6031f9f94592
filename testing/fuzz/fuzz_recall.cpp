// RECALL.DAT: any 25602 bytes, any ResumeLine, brought into the editor. An
// input shorter than a record is laid out as one, so that the fuzzer finds
// its way from an empty corpus: two bytes of ResumeLine, then each quote line
// as its length byte and as many of its bytes as the input still has (a
// length may claim more than follows: the rest of the line is zero bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "door/editor.h"
#include "door/recall.h"
#include "door/run.h"
#include "testing/fakes.h"

namespace {

void LayOut(const uint8_t* data, size_t size, RecallRecord* record) {
    std::memset(record, 0, sizeof *record);
    auto* bytes = reinterpret_cast<uint8_t*>(record);
    if (size >= size_t(RecallRecordSize)) {
        std::memcpy(bytes, data, RecallRecordSize);
        return;
    }
    size_t at = 0;
    for (int i = 0; i < 2 && at < size; ++i) bytes[i] = data[at++];
    for (int line = 0; line < RecallLineCount && at < size; ++line) {
        uint8_t* slot = bytes + 2 + 256 * size_t(line);
        uint8_t length = data[at++];
        slot[0] = length;
        size_t n = length < size - at ? length : size - at;
        std::memcpy(slot + 1, data + at, n);
        at += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DoorResetAll();
    InstallFakes();
    static RecallRecord record;
    LayOut(data, size, &record);
    // As CTRL-Q takes it in: into the editor's message, then the redraw.
    ApplyRecallRecord(record, &Editor());
    RedrawEditor();
    ShowCurrentLine();
    int line = Editor().CurrentLine;
    if (line < 1 || line > MessageLinesTyped) __builtin_trap();
    return 0;
}
