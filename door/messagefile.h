// The message display file at the configured path: what the BBS shows the
// next caller. Lines end in CR LF; colour codes, "@CLS@" and "@PAUSE@" are the
// BBS's own.
#pragma once

#include <cstddef>
#include <string_view>

#include "door/editorstate.h"
#include "records/messagestore.h"

constexpr size_t MessageFileMaxSize = 32768;

// The file's bytes for a message written by author; returns the size (0 when
// the caller saved without typing).
size_t BuildMessageFile(const EditorState& message, std::string_view author, char* out,
                        size_t size);

// The lines a finished message holds (those before its save mark).
int SavedLineCount(const EditorState& message);

// The save sequence: the message as the store takes it
// (records/messagestore.h), which replaces RECALL.DAT and the message file
// as one pair under the locks of both folders, so that a save killed at any
// point leaves both files from one call, neither changed when either cannot
// be written, and then keeps the archive and the published forms. Where the
// sysop holds messages (hold = yes) it is kept for the sysop instead: Held,
// or Full where too many wait already.
ChangeOutcome SaveMessage(const EditorState& message);
