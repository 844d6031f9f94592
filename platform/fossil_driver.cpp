#include "platform/fossil_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/throttle.h"
#include "platform/wait.h"

namespace {

struct DriverState {
    std::unique_ptr<LineDriver> Line;
    int Port = -1;
    LineCoding Coding;
    std::string Spec;  // instead of the environment's, when not empty
    char Error[200] = "";
    LineDriver::StallWatchFn StallWatch = nullptr;
    PumpThrottle Throttle;
};
DriverState State;

void FlushAtExit() {
    FossilDriverFlush();
}

bool Open(int port) {
    if (State.Line && State.Port == port) return true;
    const char* spec = FossilPortSpec(port + 1);
    State.Line = OpenLineDriver(spec, State.Error, sizeof State.Error);
    if (!State.Line) return false;
    State.Line->SetCoding(State.Coding);
    State.Line->SetStallWatch(State.StallWatch);
    State.Port = port;
    WaitSetFd(WaitLine, State.Line->InputFd());
    WaitAddFlush(FossilDriverFlush, true);
    AtHalt(FlushAtExit);
    return true;
}

[[gnu::noinline]] void PumpIfDue() {
    if (State.Throttle.Due()) FossilDriverPump();
}

// A status call per character of a display must cost neither a system call
// nor a clock read: the line is looked at every few milliseconds.
inline void PumpSometimes() {
    if (State.Throttle.CountCheck()) PumpIfDue();
}

}  // namespace

void SetFossilLineSpec(const char* spec) {
    State.Spec = spec ? spec : "";
}

const char* FossilLineError() {
    return State.Error;
}

const char* FossilPortSpec(int port) {
    if (!State.Spec.empty()) return State.Spec.c_str();
    char name[32];
    std::snprintf(name, sizeof name, "TARNWICK_COM%d", port);
    const char* spec = std::getenv(name);
    return spec && *spec ? spec : "stdio";
}

FossilLineSettings DecodeLineByte(uint8_t byte) {
    static const unsigned speeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
    FossilLineSettings s;
    s.Speed = speeds[byte >> 5];
    s.DataBits = 5 + (byte & 3);
    int parity = (byte >> 3) & 3;
    s.Parity = parity == 1 ? 'O' : parity == 3 ? 'E' : 'N';
    s.StopBits = (byte & 4) ? 2 : 1;
    return s;
}

void FossilCountChecks(size_t checks) {
    State.Throttle.CountChecks(checks);
}

void FossilDriverPump() {
    if (!State.Line) return;
    State.Throttle.Pumped(ClockMonotonicMs());
    State.Line->Pump();
}

int FossilDriverMsUntilDue() {
    return State.Line ? State.Line->MsUntilDue() : -1;
}

void FossilDriverFlush() {
    if (State.Line) State.Line->Flush();
}

void FossilDriverReset() {
    State = DriverState{};
}

void SetFossilLineEncoding(LineEncoding encoding) {
    bool utf8 = encoding == LineEncoding::Utf8;
    State.Coding = LineCoding{utf8, utf8, utf8};
}

void SetFossilLineCoding(LineCoding coding) {
    State.Coding = coding;
}

void SetFossilStallWatch(LineDriver::StallWatchFn watch) {
    State.StallWatch = watch;
    if (State.Line) State.Line->SetStallWatch(watch);
}

// Kept out of line, so that the two hot calls stay a small leaf.
[[gnu::noinline]] void FossilSlowCall(FossilRegisters& regs);

void FossilTransmit(uint16_t port, uint8_t byte) {
    if (State.Line && State.Port == port) State.Line->SendByte(byte);
}

void FossilTransmitRun(uint16_t port, const uint8_t* data, size_t size) {
    if (State.Line && State.Port == port) State.Line->Send(data, size);
}

uint16_t FossilStatus(uint16_t port) {
    LineDriver* line = State.Port == port ? State.Line.get() : nullptr;
    if (!line) return 0;
    if (!line->Waiting()) PumpSometimes();
    return uint16_t((line->Waiting() ? 0x0100 : 0) | (line->Carrier() ? 0x80 : 0));
}

// Transmit and status are called for every character shown: they are
// answered first, without the dispatch of the rest.
void LinuxFossilInterrupt(FossilRegisters& regs) {
    int function = regs.AX >> 8;
    if (function == 0x01) {
        FossilTransmit(regs.DX, uint8_t(regs.AX & 0xFF));
        return;
    }
    if (function == 0x03) {
        regs.AX = FossilStatus(regs.DX);
        return;
    }
    FossilSlowCall(regs);
}

void FossilSlowCall(FossilRegisters& regs) {
    int function = regs.AX >> 8;
    int port = regs.DX;
    if (function == 0x04) {
        regs.AX = Open(port) ? FossilSignature : 0;
        return;
    }
    if (!State.Line || State.Port != port) {
        regs.AX = 0;
        return;
    }
    LineDriver& line = *State.Line;
    switch (function) {
        case 0x00: {
            FossilLineSettings s = DecodeLineByte(uint8_t(regs.AX & 0xFF));
            line.SetLine(s.Speed, s.DataBits, s.Parity, s.StopBits);
            break;
        }
        case 0x01: line.SendByte(uint8_t(regs.AX & 0xFF)); break;
        case 0x02:
            while (!line.Waiting() && line.Carrier()) {
                IoWait(-1);
                FossilDriverPump();
            }
            regs.AX = line.Take();
            break;
        case 0x0A: line.Purge(); break;
        case 0x0C:
            if (!line.Waiting()) FossilDriverPump();
            regs.AX = line.Waiting() ? uint16_t(line.Peek()) : 0xFFFF;
            break;
        default: break;
    }
}
