#include "door/languagefile.h"

#include "door/steering.h"
#include "records/records.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "support/linereader.h"

namespace {

constexpr size_t LanguageMaxBytes = 1 << 16;
// A text's bytes, colour codes and all: as much as one of the door's
// strings holds.
constexpr size_t TextMaxBytes = 255;

std::string Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, last - first + 1));
}

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

// What is wrong with a text for its row, or empty.
std::string TextProblem(const TextRow& row, const std::string& cp437) {
    char why[200];
    for (char c : cp437) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) return Quoted(row.Key) + " holds a control character";
    }
    if (cp437.size() > TextMaxBytes) {
        std::snprintf(why, sizeof why,
                      " is %zu bytes long; a text takes at most %zu, its colour codes counted",
                      cp437.size(), TextMaxBytes);
        return Quoted(row.Key) + why;
    }
    if (row.Keys) {
        bool letters = int(cp437.size()) == row.Limit;
        for (size_t i = 0; i < cp437.size() && letters; ++i) {
            char c = char(cp437[i] >= 'a' && cp437[i] <= 'z' ? cp437[i] - 'a' + 'A' : cp437[i]);
            letters = c >= 'A' && c <= 'Z';
            for (size_t k = 0; k < i && letters; ++k)
                letters =
                    c != (cp437[k] >= 'a' && cp437[k] <= 'z' ? cp437[k] - 'a' + 'A' : cp437[k]);
        }
        if (letters) return "";
        std::snprintf(why, sizeof why,
                      " must be %d letters from A to Z, no two alike: one key for each answer",
                      row.Limit);
        return Quoted(row.Key) + why;
    }
    if (row.Value != TextValue::None) {
        const char* placeholder = row.Value == TextValue::BbsName ? "%s" : "%d";
        size_t first = cp437.find(placeholder);
        if (first == std::string::npos || cp437.find(placeholder, first + 2) != std::string::npos) {
            std::snprintf(why, sizeof why, " must hold %s once, for %s", placeholder,
                          row.Value == TextValue::BbsName ? "the BBS's name" : "the number");
            return Quoted(row.Key) + why;
        }
    }
    int width = TextWidth(row, cp437);
    if (width > row.Limit) {
        std::snprintf(why, sizeof why, " takes %d characters on screen%s; it has room for %d",
                      width,
                      row.Value == TextValue::BbsName  ? " with a name of 40"
                      : row.Value == TextValue::Number ? " with a number of 4 digits"
                                                       : "",
                      row.Limit);
        return Quoted(row.Key) + why;
    }
    return "";
}

}  // namespace

void ParseLanguageFile(std::string_view bytes, std::vector<LanguageEntry>* entries,
                       std::vector<LanguageProblem>* problems) {
    entries->clear();
    problems->clear();
    int seen[size_t(TextName::Count)] = {};
    LineReader lines(bytes);
    auto problem = [&](bool fatal, std::string text) {
        problems->push_back({lines.Number(), fatal, std::move(text)});
    };
    std::string_view line;
    while (lines.Next(&line)) {
        if (!IsUtf8(line)) {
            problem(true, "is not UTF-8");
            continue;
        }
        std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            problem(true, "is no \"name = text\"");
            continue;
        }
        std::string name = Trimmed(trimmed.substr(0, equals)),
                    text = Trimmed(trimmed.substr(equals + 1));
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        const TextRow* row = FindTextRow(name);
        if (!row) {
            problem(false, "no text " + Quoted(name) +
                               " (tarnwick --texts lists them); the line is left out");
            continue;
        }
        int& first = seen[size_t(row->Name)];
        if (first) {
            problem(true, Quoted(name) + " is given already, on line " + std::to_string(first));
            continue;
        }
        first = lines.Number();
        std::string cp437;
        char32_t missing = 0;
        if (!Utf8ToCp437(text, &cp437, &missing)) {
            char why[120];
            std::snprintf(why, sizeof why, " holds U+%04X, which code page 437 has not",
                          unsigned(missing));
            problem(true, Quoted(name) + why);
            continue;
        }
        std::string why = TextProblem(*row, cp437);
        if (!why.empty()) {
            problem(true, why);
            continue;
        }
        entries->push_back({lines.Number(), row->Name, cp437});
    }
}

bool ReadLanguageFile(const std::string& path, std::vector<LanguageEntry>* entries,
                      std::vector<LanguageProblem>* problems, std::string* error) {
    std::string bytes;
    const char* operation = "";
    int err = DosReadWhole(path, LanguageMaxBytes, &bytes, &operation);
    if (err) {
        *error = path + ": cannot be read (" + DosErrorDescription(err) + ")";
        return false;
    }
    ParseLanguageFile(bytes, entries, problems);
    return true;
}

bool LoadLanguageFile(const std::string& path, std::string* error) {
    std::string why;
    if (!SteeringFileTrusted(path, &why)) {
        SysopWarning(why + ": it is not read, and callers see the door's own texts");
        return true;
    }
    std::vector<LanguageEntry> entries;
    std::vector<LanguageProblem> problems;
    if (!ReadLanguageFile(path, &entries, &problems, error)) return false;
    for (const LanguageProblem& p : problems) {
        if (!p.Fatal) continue;
        *error = path + " line " + std::to_string(p.Line) + ": " + p.Text;
        return false;
    }
    for (const LanguageEntry& e : entries) SetText(e.Name, e.Text);
    return true;
}
