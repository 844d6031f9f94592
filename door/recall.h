// RECALL.DAT, the quote store: every saved message again in quoted form, for
// the next writer to bring in with CTRL-Q. One record of 25602 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/editorstate.h"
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
// The record for a message written by the given author.
void BuildRecallRecord(const EditorState& message, std::string_view author, RecallRecord* out);
// RECALL.DAT in the current folder; false when there is no quote (a
// missing, short or unreadable store).
bool ReadRecallFile(RecallRecord* out);
// Takes a record into a message: lines 1 to 99 and the line typing goes on at
// (ResumeLine, taken into 1..99); the lines after it are emptied. The
// editor's CTRL-Q (LoadRecallFile, door/editor) then redraws.
void ApplyRecallRecord(const RecallRecord& record, EditorState* message);
