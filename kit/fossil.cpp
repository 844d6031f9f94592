#include "kit/fossil.h"

#include <cstdio>
#include <initializer_list>

#include "console/console.h"
#include "kit/settings.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/wait.h"

namespace {

struct FossilState {
    FossilRegisters Registers = {};
    FossilInterrupt Interrupt = LinuxFossilInterrupt;
    int LastReceived = -1;  // the caller's last character; -1 before the first
};
FossilState State;

void Call(int function, uint8_t al = 0) {
    State.Registers.AX = uint16_t(function << 8 | al);
    State.Registers.DX = uint16_t(Kit().ComPort - 1);
    // A direct call to our own driver can be inlined; a test's driver is reached through the
    // pointer.
    if (State.Interrupt == LinuxFossilInterrupt)
        LinuxFossilInterrupt(State.Registers);
    else
        State.Interrupt(State.Registers);
}

void ClearRegisters() {
    State.Registers = FossilRegisters{};
}

// Our own driver answers transmit and status without the register record;
// a test's driver sees every call in it.
bool DirectDriver() {
    return fossil_detail::Direct;
}
uint16_t Port() {
    return uint16_t(Kit().ComPort - 1);
}

uint16_t Status() {
    if (DirectDriver()) return FossilStatus(Port());
    ClearRegisters();
    Call(0x03);
    return State.Registers.AX;
}

}  // namespace

bool fossil_detail::Direct = true;

void FossilReset() {
    // The interrupt is kept: a test's driver stays in place across resets.
    FossilInterrupt interrupt = State.Interrupt;
    State = FossilState{};
    State.Interrupt = interrupt;
    fossil_detail::Direct = interrupt == LinuxFossilInterrupt;
}

void SetFossilInterrupt(FossilInterrupt interrupt) {
    State.Interrupt = interrupt ? interrupt : LinuxFossilInterrupt;
    fossil_detail::Direct = State.Interrupt == LinuxFossilInterrupt;
}

bool FossilInit() {
    if (!Kit().RemoteMode) return true;
    ClearRegisters();
    Call(0x04);
    return State.Registers.AX == FossilSignature;
}

uint8_t LineParameterByte(uint16_t speed, uint8_t dataBits, char parity, uint8_t stopBits) {
    uint8_t bits;
    switch (speed) {
        case 300: bits = 2; break;
        case 600: bits = 3; break;
        case 1200: bits = 4; break;
        case 2400: bits = 5; break;
        case 4800: bits = 6; break;
        case 9600: bits = 7; break;
        case 38400: bits = 1; break;
        default: bits = 0; break;  // 19200, and every rate not in the table
    }
    uint8_t byte = uint8_t(bits << 5);
    if (dataBits >= 5 && dataBits <= 8) byte |= uint8_t(dataBits - 5);
    if (parity == 'O' || parity == 'o') byte |= 8;
    if (parity == 'E' || parity == 'e') byte |= 24;
    if (stopBits == 2) byte |= 4;
    return byte;
}

void SetLine(uint16_t speed, uint8_t dataBits, char parity, uint8_t stopBits) {
    if (!Kit().RemoteMode) return;
    ClearRegisters();
    if (speed == 0) return;
    Call(0x00, LineParameterByte(speed, dataBits, parity, stopBits));
}

bool CarrierPresent() {
    if (!Kit().RemoteMode) return true;
    return (Status() & 0x80) != 0;
}

void HaltWithLevel(int code) {
    SetForeground(7);
    SetBackground(0);
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    char text[40];
    std::snprintf(text, sizeof text, "Halting with ERRORLEVEL %d.\r\n", code);
    WriteConsole(text);
    Halt(code);
}

bool CharWaiting() {
    if (!Kit().RemoteMode) return false;
    // One status call answers both: a character waiting, and the carrier.
    uint16_t status = Status();
    bool ready = (status & 0x0100) != 0;
    if (!(status & 0x80)) {
        if (Kit().SetupBuild) HaltWithLevel(ExitLostCarrier);
        Halt(ExitLostCarrier);
    }
    return ready;
}

uint8_t ReceiveChar() {
    if (!Kit().RemoteMode) return 0;
    ClearRegisters();
    Call(0x02);
    uint8_t byte = uint8_t(State.Registers.AX & 0xFF);
    State.LastReceived = byte;
    // Most terminals send DEL for the Backspace key: to the door both are
    // Backspace, and DEL never reaches a text.
    return byte == 127 ? 8 : byte;
}

int PeekChar() {
    if (!Kit().RemoteMode) return -1;
    ClearRegisters();
    Call(0x0C);
    return State.Registers.AX == 0xFFFF ? -1 : State.Registers.AX & 0xFF;
}

bool EnterTailWaiting() {
    int next = PeekChar();
    if (next != '\n' && next != 0) return false;
    return State.LastReceived < 0 || State.LastReceived == '\r';
}

void fossil_detail::SendThroughInterrupt(uint8_t ch) {
    ClearRegisters();
    Call(0x01, ch);
}

void SendRun(const uint8_t* data, size_t size) {
    if (!Kit().RemoteMode) return;
    if (fossil_detail::Direct) {
        FossilTransmitRun(uint16_t(Kit().ComPort - 1), data, size);
        return;
    }
    for (size_t i = 0; i < size; ++i) fossil_detail::SendThroughInterrupt(data[i]);
}

void CountInputChecks(size_t checks) {
    ConsoleCountChecks(checks);
    if (Kit().RemoteMode && fossil_detail::Direct) FossilCountChecks(checks);
}

void SendString(std::string_view s) {
    if (!Kit().RemoteMode) return;
    for (char c : s) SendChar(uint8_t(c));
}

void PurgeInput() {
    if (Kit().RemoteMode) {
        // The one call that reuses the registers as they are.
        State.Registers.AX = 0x0A00;
        State.Registers.DX = uint16_t(Kit().ComPort - 1);
        State.Interrupt(State.Registers);
    }
    ConsolePump();
    while (KeyWaiting()) {
        if (ReadKey() == 0) ReadKey();  // an extended key goes whole
    }
}

void KitIdle(int maxMs) {
    for (int limit : {ConsoleWaitLimitMs(), Kit().RemoteMode ? FossilDriverMsUntilDue() : -1})
        if (limit >= 0 && (maxMs < 0 || limit < maxMs)) maxMs = limit;
    IoWait(maxMs);
    ConsolePump();
    if (Kit().RemoteMode) FossilDriverPump();
}
