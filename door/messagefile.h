// The message display file at the configured path: what the BBS shows the
// next caller. Lines end in CR LF; colour codes, "@CLS@" and "@PAUSE@" are the
// BBS's own.
#pragma once

#include <cstddef>
#include <string_view>

constexpr size_t MessageFileMaxSize = 32768;

// The file's bytes for the message in the editor; returns the size (0 when the
// caller saved without typing).
size_t BuildMessageFile(std::string_view author, char* out, size_t size);
void WriteMessageFile(std::string_view author);

// The save sequence: under a lock on the message file's folder, RECALL.DAT
// first, then the message file.
void SaveMessage();
