// The message display file at the configured path: what the BBS shows the
// next caller. Lines end in CR LF; colour codes, "@CLS@" and "@PAUSE@" are the
// BBS's own.
#pragma once

#include <cstddef>
#include <string_view>

#include "door/editorstate.h"

constexpr size_t MessageFileMaxSize = 32768;

// The file's bytes for a message written by author; returns the size (0 when
// the caller saved without typing).
size_t BuildMessageFile(const EditorState& message, std::string_view author, char* out, size_t size);

// The save sequence: under the locks of both folders, RECALL.DAT and the
// message file as one pair (platform/dossave.h), so that a save killed at
// any point leaves both files from one call. Neither changes when either
// cannot be written.
void SaveMessage(const EditorState& message);
// A save killed between its renames left the record of the pair in the
// door's folder: its renames are made now, before either file is read.
void CompletePendingSave();
// The record of a pending pair, in the door's folder beside RECALL.DAT.
constexpr const char* PendingSaveName = "SAVE.PND";
