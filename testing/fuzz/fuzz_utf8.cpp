// A caller's UTF-8 terminal, both ways at once: whatever the door sends goes
// out through one UTF-8 line and is read back through another, which must
// give the same code page 437 bytes, less the ones a terminal shows only as
// glyphs of control codes. Whatever a caller types is decoded on the way.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/line.h"

namespace {

std::unique_ptr<LineDriver> Door, Caller;

void Open() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
    fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    Door = OpenRawFdLine(sv[0]);
    Caller = OpenRawFdLine(sv[1]);
    Door->SetEncoding(LineEncoding::Utf8);
    Caller->SetEncoding(LineEncoding::Utf8);
}

std::string Expected(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b == 12)
            out += "\x1b[H\x1b[2J";
        else if (b >= 0x80 || (b >= 0x20 && b < 0x7F) || b == 0 || b == 7 || b == 8 || b == 10 ||
                 b == 13 || b == 27)
            out.push_back(char(b));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Door) Open();
    for (size_t at = 0; at < size; at += 256) {
        size_t n = size - at < 256 ? size - at : 256;
        Door->Send(data + at, n);
        Door->Flush();
        std::string want = Expected(data + at, n), got;
        for (int tries = 0; tries < 64 && got.size() < want.size(); ++tries) {
            Caller->Pump();
            while (Caller->Waiting()) got.push_back(char(Caller->Take()));
        }
        if (got != want) std::abort();
    }
    // The same bytes as typed by the caller: decoded, never more than came.
    if (size > 0 && data[0] & 1) {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
        auto typed = OpenRawFdLine(sv[0]);
        typed->SetEncoding(LineEncoding::Utf8);
        size_t queued = 0, sent = size < 3000 ? size : 3000;
        if (write(sv[1], data, sent) != ssize_t(sent)) std::abort();
        close(sv[1]);
        for (int tries = 0; tries < 8; ++tries) {
            typed->Pump();
            while (typed->Waiting()) {
                typed->Take();
                ++queued;
            }
        }
        if (queued > sent) std::abort();
        close(sv[0]);
    }
    return 0;
}
