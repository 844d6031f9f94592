// The caller on a socket that speaks telnet. libtelnet does the protocol:
// negotiation, commands and subnegotiation taken out of the data wherever a
// read splits them, IAC IAC in and out. What is left to us is the data: a
// telnet client ends a line with CR LF or CR NUL, which is one Enter.
//
// A subnegotiation is cut short at SubnegotiationCap bytes before libtelnet
// sees it: one that never ends would otherwise fill libtelnet's buffer, and
// past that libtelnet hands the rest on as data, the caller's keys.
#include <cstddef>

#include <libtelnet.h>

#include "platform/line.h"

namespace {

constexpr size_t SubnegotiationCap = 4096;
constexpr uint8_t Iac = 255, Sb = 250, Will = 251, Dont = 254;

// The door echoes and wants single characters, in 8 bits (code page 437).
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};
const telnet_telopt_t NoOptions[] = {{-1, 0, 0}};

class TelnetLine : public LineDriver {
public:
    TelnetLine(int fd, bool passive) : LineDriver(fd, fd) {
        // Passive: no options table, so libtelnet refuses whatever is asked.
        Telnet = telnet_init(passive ? NoOptions : Options, OnEvent, 0, this);
        if (passive) return;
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
        char kept[2048];
        while (size > 0) {
            size_t n = size < 1024 ? size : 1024, count = 0;
            for (size_t i = 0; i < n; ++i)
                count += CapSubnegotiation(data[i], reinterpret_cast<uint8_t*>(kept + count));
            telnet_recv(Telnet, kept, count);
            data += n;
            size -= n;
        }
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
    // The protocol's framing, as far as needed to find subnegotiations: the
    // bytes to pass on for one received byte go to out (0 to 2 of them).
    enum class Frame : uint8_t { Data, Command, Option, Sub, SubCommand };
    size_t CapSubnegotiation(uint8_t byte, uint8_t* out) {
        switch (FrameState) {
            case Frame::Data:
                if (byte == Iac) FrameState = Frame::Command;
                break;
            case Frame::Command:
                if (byte == Sb) {
                    FrameState = Frame::Sub;
                    SubLength = 0;
                } else {
                    FrameState = byte >= Will && byte <= Dont ? Frame::Option : Frame::Data;
                }
                break;
            case Frame::Option: FrameState = Frame::Data; break;
            case Frame::Sub:
                if (byte == Iac) {
                    FrameState = Frame::SubCommand;
                    return 0;  // held until the next byte says what it is
                }
                return ++SubLength <= SubnegotiationCap ? (out[0] = byte, 1) : 0;
            case Frame::SubCommand:
                if (byte == Iac) {  // a 255 of the subnegotiation's own
                    FrameState = Frame::Sub;
                    if (++SubLength > SubnegotiationCap) return 0;
                } else {
                    // IAC SE ends it; any other command ends it as well, as
                    // libtelnet takes it.
                    FrameState = Frame::Data;
                }
                out[0] = Iac;
                out[1] = byte;
                return 2;
        }
        out[0] = byte;
        return 1;
    }

    static void OnEvent(telnet_t*, telnet_event_t* ev, void* self) {
        auto* line = static_cast<TelnetLine*>(self);
        switch (ev->type) {
            case TELNET_EV_DATA:
                line->Data(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
                break;
            case TELNET_EV_SEND:
                line->SendProtocol(reinterpret_cast<const uint8_t*>(ev->data.buffer),
                                   ev->data.size);
                break;
            // A peer's protocol error is no reason to drop the call: libtelnet
            // reports it and goes on.
            default: break;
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
    Frame FrameState = Frame::Data;
    size_t SubLength = 0;
    bool LastWasCr = false;
    bool Receiving = false;
    uint8_t Pending[4096] = {};
    size_t PendingCount = 0;
};

}  // namespace

std::unique_ptr<LineDriver> OpenTelnetLine(int fd, bool passive) {
    return std::make_unique<TelnetLine>(fd, passive);
}
