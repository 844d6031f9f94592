// archive/INDEX: the archive's entries in their order, newest first, so
// that a save, a prune and the feed read the few entries they need rather
// than every record. The folder stays the truth: the index is used only
// where the names it holds are the names in the folder that could be
// entries; else (an archive of an earlier version, an older door on
// another machine that does not keep it, a name put there by hand) it is
// made anew from every ABOUT.DAT, and written where the caller holds the
// door's lock. A name that could be an entry but is none is kept in it as
// such, so that it costs the rebuild once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* ArchiveIndexName = "INDEX";

struct IndexedEntry {
    std::string Id;
    int64_t EpochSeconds = 0;
    int Nanoseconds = 0;
    bool Entry = true;  // false: a name that could be an entry's but is none
    // The entry's WAITING mark, kept here as the door makes or clears it,
    // so that counting and pruning held messages reads no entry.
    bool Waiting = false;
};

// Newest first: by time, then id, as the archive orders its entries.
bool IndexedNewer(const IndexedEntry& a, const IndexedEntry& b);

// What the folder was when the index was last known to hold its names: its
// modification time and its link count (on most file systems 2 and one for
// each folder in it). It is the index's first line, written in place as the
// lock is let go (which changes nothing in the folder), so that the next
// holder who finds the folder as it was need not read every name: any
// entry made, renamed or removed since, by whatever program, changes the
// folder's time, and one made or removed its link count too. A new index's
// stamp matches no folder.
struct ArchiveStamp {
    int64_t Seconds = 0, Nanoseconds = 0, Links = 0;
    bool operator==(const ArchiveStamp&) const = default;
};
// The first line, always of this length.
std::string FormatArchiveStamp(const ArchiveStamp& stamp);
constexpr size_t ArchiveStampLineSize = 71;

// The index's text (with a stamp that matches no folder), and read back
// (false for one that is not whole).
std::string FormatArchiveIndex(const std::vector<IndexedEntry>& entries);
bool ParseArchiveIndex(std::string_view text, std::vector<IndexedEntry>* out,
                       ArchiveStamp* stamp = nullptr);

// Whether the index holds exactly the names (the folder's names that could
// be entries).
bool IndexMatchesNames(const std::vector<IndexedEntry>& index, std::vector<std::string> names);
