// The sysop's word list (filter = FILE): words and phrases that hold a
// message for the sysop whatever hold says. One a line, UTF-8 (kept as code
// page 437), "#" lines and blank lines nothing. A message holds an entry
// where the entry stands in the text its writer typed on word boundaries,
// colour codes taken out first, without regard to case for ASCII letters
// and the code page 437 letters that have both cases, a phrase matching
// across the end of a line as across a blank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr size_t WordListEntryMax = 79;  // as long as a message line
constexpr size_t WordListMaxBytes = 1 << 20;

struct WordListEntry {
    int Line = 0;
    std::string Cp437;  // folded to one case
};

// The list's entries; false, with *error ("line N: ..."), for a line that
// is not UTF-8, holds a character code page 437 lacks or a control
// character, or is longer than a message line.
bool ParseWordList(std::string_view bytes, std::vector<WordListEntry>* entries, std::string* error);

// The entry the typed lines (code page 437, colour codes and all) hold, or
// nullptr for none.
const WordListEntry* MatchWordList(const std::vector<WordListEntry>& entries,
                                   const std::vector<std::string>& lines);

// A code page 437 text folded to one case, as the matching takes it.
std::string FoldCase(std::string_view cp437);

// The run's list: read once at the start (LoadWordList, path empty for
// none). WordListHolds says whether a message of those typed lines is to
// wait for the sysop, and *why (for the log) which line of the list it
// holds, or why the list could not be used: a list that cannot be read or
// has a bad line holds every message, since the caller is not to be turned
// away for the sysop's typing error.
void LoadWordList(const std::string& path);
bool WordListHolds(const std::vector<std::string>& lines, std::string* why);
// Why the list at path cannot be used (empty when it can), and its size.
std::string WordListProblem(const std::string& path, size_t* entries);
void WordListReset();
