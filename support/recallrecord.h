// RECALL.DAT's record, the quote store: every saved message again in quoted
// form, for the next writer to bring in with CTRL-Q. One record of 25602
// bytes. The editor builds and applies it (door/recall.h); the archive keeps
// one with each message (records/archive.h).
#pragma once

#include <cstdint>

#include "support/bstring.h"

constexpr int RecallLineCount = 100;

struct RecallRecord {
    uint8_t ResumeLine[2];  // 16-bit signed, low byte first
    String255 QuoteLines[RecallLineCount];
};

constexpr int RecallRecordSize = 25602;
static_assert(sizeof(RecallRecord) == RecallRecordSize,
              "the record is stored as it lies in memory");
constexpr const char* RecallFileName = "RECALL.DAT";

inline int16_t ResumeLineOf(const RecallRecord& record) {
    return int16_t(record.ResumeLine[0] | (record.ResumeLine[1] << 8));
}
