// TARNWICK.CFG: a file of fixed 775-byte records, of which the first is used.
// Both programs read it; only the setup program writes it, as one record.
// Bytes that nobody asks for (the reserved fields and the bytes behind a text's
// last character) are written back exactly as they were read.
#pragma once

#include <cstdint>

#include "support/bstring.h"

struct ConfigRecord {
    uint8_t Reserved1[256];
    String255 BbsName;          // offset 256
    String255 MessageFilePath;  // offset 512
    uint8_t DataBits;           // 768
    uint8_t StopBits;           // 769
    char Parity;                // 770
    uint8_t LockedSpeedFlag;    // 771
    uint8_t LockedSpeed;        // 772: see LockedSpeedRate
    uint8_t Reserved2[2];       // 773
};

constexpr int ConfigRecordSize = 775;
static_assert(sizeof(ConfigRecord) == ConfigRecordSize,
              "the record is stored as it lies in memory");

constexpr const char* ConfigFileName = "TARNWICK.CFG";

// The locked speed byte holds the rate's place among the eight rates offered
// (1 = 300 … 8 = 38400). A byte that an older setup wrote as the low eight
// bits of the rate (44, 88, 176, 96, 192, 128) still reads as that rate; any
// other byte is taken as a rate in itself, so 0 leaves the port alone.
constexpr int LockedRateCount = 8;
extern const uint16_t LockedRates[LockedRateCount];
uint16_t LockedSpeedRate(uint8_t stored);
// The byte for a typed rate: the offered rate nearest to it.
uint8_t LockedSpeedByte(long typedRate);

// Read the first record; a failure ends the program with the run-time error
// report (2 missing, 5 write-protected, 100 shorter than one record).
void ReadConfigRecord(ConfigRecord* out);
// Replace the file with the one record; a failure leaves the old file whole
// and ends the program with the run-time error report.
void WriteConfigRecord(const ConfigRecord& record);
