// The caller's serial port through the FOSSIL interrupt. On a local call
// (RemoteMode off) no operation calls the driver; each gives a fixed answer.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/settings.h"
#include "platform/fossil_driver.h"

using FossilInterrupt = void (*)(FossilRegisters& regs);
// Tests put a recording driver here; the default is the Linux driver.
void SetFossilInterrupt(FossilInterrupt interrupt);

bool FossilInit();
// Builds the parameter byte of function 00h; speed 0 makes no call.
uint8_t LineParameterByte(uint16_t speed, uint8_t dataBits, char parity, uint8_t stopBits);
void SetLine(uint16_t speed, uint8_t dataBits, char parity, uint8_t stopBits);
bool CarrierPresent();
bool CharWaiting();  // ends the program with exit code 10 when the carrier is gone
// The setup program's end of a lost call, from CharWaiting: grey on black,
// whole screen cleared, "Halting with ERRORLEVEL n." and the exit code.
[[noreturn]] void HaltWithLevel(int code);
uint8_t ReceiveChar();
// The caller's next character without taking it (function 0Ch); -1 when none
// waits, and always on a local call.
int PeekChar();
// Whether the caller's next character is only the end of an Enter: an LF or
// NUL right behind a CR, or before any character of the call, where the BBS
// has taken the CR of the Enter that chose the door.
bool EnterTailWaiting();

namespace fossil_detail {
extern bool Direct;  // the interrupt is our own driver: transmit is called directly
void SendThroughInterrupt(uint8_t ch);
}  // namespace fossil_detail

// Called for every character shown, so the common case is answered here.
inline void SendChar(uint8_t ch) {
    if (!Kit().RemoteMode) return;
    if (fossil_detail::Direct)
        FossilTransmit(uint16_t(Kit().ComPort - 1), ch);
    else
        fossil_detail::SendThroughInterrupt(ch);
}
void SendString(std::string_view s);
// SendChar for each byte of a run: one copy into the line's buffer where the
// driver is our own.
void SendRun(const uint8_t* data, size_t size);
void PurgeInput();
// A run of characters shown between two looks at the input counts as that many
// looks, so that a long run still reaches the next real look within a few
// milliseconds.
void CountInputChecks(size_t checks);

// Sleeps until the console or the line has input, or maxMs pass; then takes in
// what arrived. The one wait of every loop that waits for a key.
void KitIdle(int maxMs);
void FossilReset();
