// A word list of any bytes: refused with the line that is wrong, or entries
// of at most a message line's length, no control character in them, folded
// to one case; the list matched against its own bytes as typed lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/wordlist.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<WordListEntry> entries;
    std::string error;
    if (!ParseWordList(bytes, &entries, &error)) {
        Require(error.compare(0, 5, "line ") == 0);
        return 0;
    }
    for (const WordListEntry& e : entries) {
        Require(e.Line > 0 && !e.Cp437.empty() && e.Cp437.size() <= WordListEntryMax);
        for (char c : e.Cp437) Require(static_cast<unsigned char>(c) >= 32 && c != 127);
        Require(FoldCase(e.Cp437) == e.Cp437);
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size() && lines.size() < 99; at += 75)
        lines.emplace_back(bytes.substr(at, 75));
    const WordListEntry* hit = MatchWordList(entries, lines);
    Require(!hit || (hit >= entries.data() && hit < entries.data() + entries.size()));
    return 0;
}
