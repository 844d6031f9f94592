// RECALL.DAT, the quote store, as the editor makes and takes it: its record
// (support/recallrecord.h) built from a message, read, and brought into one.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/editorstate.h"
#include "support/bstring.h"
#include "support/recallrecord.h"

// The record for a message written by the given author.
void BuildRecallRecord(const EditorState& message, std::string_view author, RecallRecord* out);
// RECALL.DAT in the current folder; false when there is no quote (a
// missing, short or unreadable store, or a link that is not followed:
// records/messagestore.h, ResolveRecallPath).
bool ReadRecallFile(RecallRecord* out);

// Takes a record into a message: lines 1 to 99 and the line typing goes on at
// (ResumeLine, taken into 1..99); the lines after it are emptied. The
// editor's CTRL-Q (LoadRecallFile, door/editor) then redraws.
void ApplyRecallRecord(const RecallRecord& record, EditorState* message);
