// The message display file at the configured path: what the BBS shows the
// next caller. Lines end in CR LF; colour codes, "@CLS@" and "@PAUSE@" are the
// BBS's own.
#pragma once

#include <cstddef>
#include <string_view>

#include "door/editorstate.h"
#include "records/records.h"

constexpr size_t MessageFileMaxSize = 32768;

// The file's bytes for a message written by author; returns the size (0 when
// the caller saved without typing).
size_t BuildMessageFile(const EditorState& message, std::string_view author, char* out, size_t size);

// The lines a finished message holds (those before its save mark).
int SavedLineCount(const EditorState& message);

// The save sequence: under the locks of both folders, RECALL.DAT and the
// message file as one pair (platform/dossave.h), so that a save killed at
// any point leaves both files from one call. Neither changes when either
// cannot be written. Then, under the same locks, the archive and the
// published forms (records/records.h).
void SaveMessage(const EditorState& message);

// The pair replaced as a save replaces it, for the sysop's commands too:
// record nullptr removes RECALL.DAT. whileLocked runs after the pair, with
// the locks still held, to keep the records of the change (records/records.h),
// whose record of what is pending is written before the pair.
// A failure ends the program with the run-time error report.
struct RecallRecord;
void ReplaceMessagePair(MessageChange change, std::string_view id, const RecallRecord* record,
                        std::string_view message, void (*whileLocked)(void*), void* context);
// A save killed between its renames left the record of the pair in the
// door's folder: its renames are made now, before either file is read; with
// withRecords, a change whose records were cut short is completed too.
void CompletePendingSave(bool withRecords);
// The record of a pending pair, in the door's folder beside RECALL.DAT.
constexpr const char* PendingSaveName = "SAVE.PND";
