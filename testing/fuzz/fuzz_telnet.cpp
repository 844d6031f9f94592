// Whatever a telnet peer sends, taken apart by the telnet line.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/line.h"

namespace {

int Peer = -1;
std::unique_ptr<LineDriver> Line;

void DrainPeer() {
    char buf[65536];
    pollfd p = {Peer, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && read(Peer, buf, sizeof buf) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Line) {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
        Peer = sv[1];
        fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);  // as the door has it
        Line = OpenTelnetLine(sv[0]);
    }
    for (size_t at = 0; at < size; at += 4096) {
        size_t n = size - at < 4096 ? size - at : 4096;
        if (write(Peer, data + at, n) != ssize_t(n)) return 0;
        Line->Pump();
        while (Line->Waiting()) Line->Take();
        Line->Flush();
        DrainPeer();
    }
    if (!Line->Carrier()) {
        Line.reset();
        close(Peer);
    }
    return 0;
}
