/*
 * Turns the archive's entries into the text of its index and back, and tells whether an index
 * names the same things as a list of names. The text is one stamp line of fixed width, then a line
 * for each name. The reader takes only the form the writer makes: one bad line refuses the whole
 * index. A parsed index shows only that its text is well formed; comparing its names is a separate
 * step.
 */
#include "records/archiveindex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_set>

namespace {

// Version 2 keeps each entry's WAITING mark ("w" behind its time) and the
// folder's stamp. An index of version 1, or one a door that knows no marks
// wrote over this one's, is no index to this door: it is made anew, marks
// and all.
constexpr std::string_view Header = "tarnwick archive index 2 ";

// The whole text must be one number in range: an empty text, a blank or a trailing character
// fails.
bool Number(std::string_view text, int64_t* out) {
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && rest == text.data() + text.size();
}

}  // namespace

bool IndexedNewer(const IndexedEntry& a, const IndexedEntry& b) {
    if (a.EpochSeconds != b.EpochSeconds) return a.EpochSeconds > b.EpochSeconds;
    if (a.Nanoseconds != b.Nanoseconds) return a.Nanoseconds > b.Nanoseconds;
    // Equal times fall back on the ids compared as text, so "...-n1-2" comes before "...-n1".
    return a.Id > b.Id;
}

std::string FormatArchiveStamp(const ArchiveStamp& stamp) {
    char line[ArchiveStampLineSize + 1];
    std::snprintf(line, sizeof line, "%s%020lld.%09lld %014lld\n", std::string(Header).c_str(),
                  static_cast<long long>(stamp.Seconds), static_cast<long long>(stamp.Nanoseconds),
                  static_cast<long long>(stamp.Links));
    return line;
}

std::string FormatArchiveIndex(const std::vector<IndexedEntry>& entries) {
    // The zero stamp holds the place: the line's width is fixed, so a real stamp can later be
    // written over it without moving the entries.
    std::string out = FormatArchiveStamp({});
    for (const IndexedEntry& e : entries) {
        if (e.Entry)
            out += e.Id + " " + std::to_string(e.EpochSeconds) + " " +
                   std::to_string(e.Nanoseconds) + (e.Waiting ? " w\n" : "\n");
        else
            out += e.Id + " -\n";
    }
    return out;
}

// Use *out only on true: after a bad line it still holds the entries read before it, and *stamp
// may already be set.
bool ParseArchiveIndex(std::string_view text, std::vector<IndexedEntry>* out, ArchiveStamp* stamp) {
    out->clear();
    if (text.size() < ArchiveStampLineSize || text.substr(0, Header.size()) != Header ||
        text[ArchiveStampLineSize - 1] != '\n')
        return false;
    std::string_view line = text.substr(Header.size(), ArchiveStampLineSize - 1 - Header.size());
    ArchiveStamp read;
    // 20 digits, a dot, 9 digits, a blank and 14 digits make 45; the size is tested first, so that
    // the fixed offsets lie inside the line.
    if (line.size() != 45 || line[20] != '.' || line[30] != ' ' ||
        !Number(line.substr(0, 20), &read.Seconds) ||
        !Number(line.substr(21, 9), &read.Nanoseconds) || !Number(line.substr(31), &read.Links))
        return false;
    if (stamp) *stamp = read;
    text.remove_prefix(ArchiveStampLineSize);
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;  // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank == 0) return false;
        IndexedEntry e;
        e.Id = std::string(line.substr(0, blank));
        std::string_view rest = line.substr(blank + 1);
        if (rest == "-") {
            e.Entry = false;
        } else {
            // The mark comes off before the numbers are read: "1798122001 500 w" leaves
            // "1798122001 500".
            if (rest.size() > 2 && rest.substr(rest.size() - 2) == " w") {
                e.Waiting = true;
                rest.remove_suffix(2);
            }
            size_t second = rest.find(' ');
            int64_t ns = 0;
            if (second == std::string_view::npos ||
                !Number(rest.substr(0, second), &e.EpochSeconds) ||
                !Number(rest.substr(second + 1), &ns) || ns < 0 || ns > 999999999)
                return false;
            e.Nanoseconds = int(ns);
        }
        out->push_back(std::move(e));
    }
    return true;
}

// With equal counts and no id twice, finding each of the distinct names proves both sets the same;
// without the test for doubles, an index of a, a, b would pass for the names a, b and one more
// only by its count.
bool IndexMatchesNames(const std::vector<IndexedEntry>& index, std::vector<std::string> names) {
    if (index.size() != names.size()) return false;
    std::unordered_set<std::string_view> ids;
    ids.reserve(index.size());
    for (const IndexedEntry& e : index)
        if (!ids.insert(e.Id).second) return false;  // an id twice is no index of these names
    for (const std::string& name : names)
        if (!ids.count(name)) return false;
    return true;
}
