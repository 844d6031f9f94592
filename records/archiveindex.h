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

// The index's text, and read back (false for one that is not whole).
std::string FormatArchiveIndex(const std::vector<IndexedEntry>& entries);
bool ParseArchiveIndex(std::string_view text, std::vector<IndexedEntry>* out);

// Whether the index holds exactly the names (the folder's names that could
// be entries).
bool IndexMatchesNames(const std::vector<IndexedEntry>& index, std::vector<std::string> names);
