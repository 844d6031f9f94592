#include "door/wordlist.h"

#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "support/colourstr.h"
#include "support/linereader.h"

namespace {

// The code page 437 letters that have both cases, capital then small.
constexpr unsigned char Pairs[][2] = {{0x8E, 0x84}, {0x99, 0x94}, {0x9A, 0x81}, {0x90, 0x82},
                                      {0x80, 0x87}, {0x92, 0x91}, {0x8F, 0x86}, {0xA5, 0xA4}};

char Fold(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return char(b - 'A' + 'a');
    for (const auto& pair : Pairs)
        if (b == pair[0]) return char(pair[1]);
    return c;
}

// Whether a byte is part of a word: a letter or digit, ASCII or code page 437's.
bool WordByte(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
           (b >= 0x80 && b <= 0xA5);
}

}  // namespace

std::string FoldCase(std::string_view cp437) {
    std::string out(cp437);
    for (char& c : out) c = Fold(c);
    return out;
}

bool ParseWordList(std::string_view bytes, std::vector<WordListEntry>* entries,
                   std::string* error) {
    entries->clear();
    LineReader lines(bytes);
    std::string_view line;
    while (lines.Next(&line)) {
        int number = lines.Number();
        auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line = line.substr(first, last - first + 1);
        if (!IsUtf8(line)) return bad("is not UTF-8");
        std::string cp437;
        char32_t missing = 0;
        if (!Utf8ToCp437(line, &cp437, &missing))
            return bad("holds a character code page 437 has not");
        for (char c : cp437)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                return bad("holds a control character");
        if (cp437.size() > WordListEntryMax) return bad("is longer than a message line");
        entries->push_back({number, FoldCase(cp437)});
    }
    return true;
}

const WordListEntry* MatchWordList(const std::vector<WordListEntry>& entries,
                                   const std::vector<std::string>& lines) {
    // The typed text as one: colour codes out, a line end a blank, one case.
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text.push_back(' ');
        text += std::string(StripColourCodes(line).View());
    }
    text = FoldCase(text);
    for (const WordListEntry& e : entries) {
        for (size_t at = text.find(e.Cp437); at != std::string::npos;
             at = text.find(e.Cp437, at + 1)) {
            bool before = at == 0 || !WordByte(text[at - 1]);
            size_t after = at + e.Cp437.size();
            if (before && (after >= text.size() || !WordByte(text[after]))) return &e;
        }
    }
    return nullptr;
}

namespace {

struct WordListState {
    std::string Path;
    std::vector<WordListEntry> Entries;
    std::string Problem;  // why the list cannot be used; then every message is held
};
WordListState State;

// The list at path read once: its entries, or why it cannot be used.
std::string ReadWordList(const std::string& path, std::vector<WordListEntry>* entries) {
    std::string bytes, error;
    const char* operation = "";
    int err = DosReadWhole(path, WordListMaxBytes + 1, &bytes, &operation);
    if (err) return "the word list " + path + " cannot be read (" + DosErrorDescription(err) + ")";
    if (bytes.size() > WordListMaxBytes) return "the word list " + path + " is longer than 1 MiB";
    if (!ParseWordList(bytes, entries, &error)) return "the word list " + path + " " + error;
    return {};
}

}  // namespace

std::string WordListProblem(const std::string& path, size_t* count) {
    std::vector<WordListEntry> entries;
    std::string problem = ReadWordList(path, &entries);
    *count = entries.size();
    return problem;
}

void LoadWordList(const std::string& path) {
    State = WordListState{};
    State.Path = path;
    if (!path.empty()) State.Problem = ReadWordList(path, &State.Entries);
}

bool WordListHolds(const std::vector<std::string>& lines, std::string* why) {
    if (State.Path.empty()) return false;
    if (!State.Problem.empty()) {
        *why = State.Problem + ": every message is held for the sysop";
        return true;
    }
    const WordListEntry* hit = MatchWordList(State.Entries, lines);
    if (!hit) return false;
    *why = "held for the sysop: the message holds line " + std::to_string(hit->Line) +
           " of the word list " + State.Path;
    return true;
}

void WordListReset() {
    State = WordListState{};
}
