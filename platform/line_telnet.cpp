// The caller on a socket that speaks telnet. libtelnet does the protocol:
// negotiation, commands and subnegotiation taken out of the data wherever a
// read splits them, IAC IAC in and out. What is left to us is the data: a
// telnet client ends a line with CR LF or CR NUL, which is one Enter.
#include <cstddef>

#include <libtelnet.h>

#include "platform/line.h"

namespace {

// The door echoes and wants single characters, in 8 bits (code page 437).
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine : public LineDriver {
public:
    explicit TelnetLine(int fd) : LineDriver(fd, fd) {
        Telnet = telnet_init(Options, OnEvent, 0, this);
        telnet_negotiate(Telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(Telnet, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(Telnet, TELNET_DO, TELNET_TELOPT_SGA);
    }
    ~TelnetLine() override {
        Flush();
        telnet_free(Telnet);
    }

protected:
    // Answers to the peer's negotiation are gathered while its bytes are taken
    // apart and go out together: one write each would cost a socket buffer
    // entry each, and a peer asking much could fill the buffer.
    void Received(const uint8_t* data, size_t size) override {
        Receiving = true;
        telnet_recv(Telnet, reinterpret_cast<const char*>(data), size);
        Receiving = false;
    }
    void FlushProtocol() override {
        if (PendingCount == 0) return;
        size_t n = PendingCount;
        PendingCount = 0;
        WriteRaw(Pending, n);
    }
    void Encode(const uint8_t* data, size_t size) override {
        telnet_send(Telnet, reinterpret_cast<const char*>(data), size);
    }

private:
    static void OnEvent(telnet_t*, telnet_event_t* ev, void* self) {
        auto* line = static_cast<TelnetLine*>(self);
        switch (ev->type) {
            case TELNET_EV_DATA:
                line->Data(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
                break;
            case TELNET_EV_SEND:
                line->SendProtocol(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
                break;
            // A peer's protocol error is no reason to drop the call: libtelnet
            // reports it and goes on.
            default:
                break;
        }
    }
    void SendProtocol(const uint8_t* data, size_t size) {
        if (!Receiving) {
            WriteRaw(data, size);
            return;
        }
        if (PendingCount + size > sizeof Pending) FlushProtocol();
        if (size > sizeof Pending) {
            WriteRaw(data, size);
            return;
        }
        for (size_t i = 0; i < size; ++i) Pending[PendingCount++] = data[i];
    }
    void Data(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            uint8_t byte = data[i];
            bool afterCr = LastWasCr;
            LastWasCr = byte == '\r';
            if (afterCr && (byte == '\n' || byte == 0)) continue;
            Queue(byte);
        }
    }
    telnet_t* Telnet = nullptr;
    bool LastWasCr = false;
    bool Receiving = false;
    uint8_t Pending[4096] = {};
    size_t PendingCount = 0;
};

}  // namespace

std::unique_ptr<LineDriver> OpenTelnetLine(int fd) { return std::make_unique<TelnetLine>(fd); }
