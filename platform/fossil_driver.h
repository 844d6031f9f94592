// Our own FOSSIL driver: the software interrupt 14h that the kit's serial port
// calls, answered from the Linux line driver that TARNWICK_COM<n> names.
// Functions: 00h set line, 01h transmit, 02h receive, 03h status, 04h
// initialise (answers 0x1954), 0Ah purge input, 0Ch read ahead (the next
// character without taking it, or 0xFFFF when none waits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/line.h"

struct FossilRegisters {
    uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};

constexpr uint16_t FossilSignature = 0x1954;

void LinuxFossilInterrupt(FossilRegisters& regs);

// Functions 01h and 03h without the register record, for the kit to call for
// every character it shows when the interrupt is ours: the same effect and the
// same AX as through LinuxFossilInterrupt.
void FossilTransmit(uint16_t port, uint8_t byte);
uint16_t FossilStatus(uint16_t port);
// Function 01h for each byte of a run, in one copy.
void FossilTransmitRun(uint16_t port, const uint8_t* data, size_t size);

// Counts a run of characters shown as that many status calls (see FossilStatus).
void FossilCountChecks(size_t checks);
// Moves what has arrived on the line into the driver's queue now.
void FossilDriverPump();
// How long a wait may sleep before the line has something to settle (a held
// UTF-8 lead byte); -1 for no limit.
int FossilDriverMsUntilDue();
// Hands every buffered byte to the line.
void FossilDriverFlush();
// The line spec for a 1-based port, from TARNWICK_COM<n>; "stdio" when unset.
const char* FossilPortSpec(int port);
void FossilDriverReset();
// The line for every port instead of TARNWICK_COM<n> (the command line's or
// the drop file's); nullptr: the environment's.
void SetFossilLineSpec(const char* spec);
// Why the port could not be opened, after an initialisation that failed.
const char* FossilLineError();
// What the caller's terminal speaks; set before the port is initialised.
void SetFossilLineEncoding(LineEncoding encoding);
void SetFossilLineCoding(LineCoding coding);
// What the line calls while its output waits (LineDriver::SetStallWatch).
void SetFossilStallWatch(LineDriver::StallWatchFn watch);

// The line parameter byte of function 00h, taken apart.
struct FossilLineSettings {
    unsigned Speed;
    int DataBits;
    char Parity;  // 'N', 'O' or 'E'
    int StopBits;
};
FossilLineSettings DecodeLineByte(uint8_t byte);
