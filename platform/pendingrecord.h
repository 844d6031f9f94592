// The record of a pending pair (SAVE.PND): the two renames that replace the
// quote store and the message file as one, written before they are made, so
// that the next writer can make them after a kill. The record lies in the
// door's folder, where anyone who can write there can put one, so it is
// obeyed only where it names what a save of this door could have written:
// each target one of the pair's files, each temporary file one that a save
// of that target makes beside it, or none for a removal.
//
// Its form: a first line that names it, then each rename as its temporary
// file and its target, each ended by a NUL (a path may hold any other
// byte); an empty temporary file is a removal of the target, which only
// the first of the two targets (the quote store) may be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int PendingRenameCount = 2;
constexpr size_t PendingRecordMaxBytes = 65536;

struct PendingRename {
    std::string Temp, Target;
};

std::string FormatPendingRecord(const PendingRename (&renames)[PendingRenameCount]);

// The renames of a record, checked against the pair's two targets (the
// paths a save of them renames onto): false, with *why, for a record that is
// not whole or names anything else.
bool ParsePendingRecord(std::string_view bytes, const std::string (&targets)[PendingRenameCount],
                        PendingRename (&out)[PendingRenameCount], std::string* why);

// Whether temp is a temporary file that a save of target makes:
// ".NAME.XXXXXX" in target's folder, XXXXXX six letters or digits.
bool IsTemporaryOf(std::string_view temp, std::string_view target);
