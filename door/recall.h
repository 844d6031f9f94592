// RECALL.DAT, the quote store: every saved message again in quoted form, for
// the next writer to bring in with CTRL-Q. One record of 25602 bytes.
#pragma once

#include <cstdint>

#include "support/bstring.h"

constexpr int RecallLineCount = 100;

struct RecallRecord {
    uint8_t ResumeLine[2];  // 16-bit signed, low byte first
    String255 QuoteLines[RecallLineCount];
};

constexpr int RecallRecordSize = 25602;
static_assert(sizeof(RecallRecord) == RecallRecordSize, "the record is stored as it lies in memory");
constexpr const char* RecallFileName = "RECALL.DAT";

int16_t ResumeLineOf(const RecallRecord& record);
// The record for the message in the editor, written by the given author.
void BuildRecallRecord(std::string_view author, RecallRecord* out);
// CTRL-Q: brings the stored quote into the editor. A missing, short or
// unreadable store is no quote: nothing happens.
void LoadRecallFile();
// Takes a record into the editor (ResumeLine clamped to 1..99).
void ApplyRecallRecord(const RecallRecord& record);
