#include "support/messagejson.h"

#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "support/colourstr.h"
#include "support/messagewalk.h"

namespace {

void AppendJsonString(std::string* out, std::string_view utf8) {
    out->push_back('"');
    for (char c : utf8) {
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(b));
            *out += escape;
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

// A text of code page 437 as JSON: its glyphs in UTF-8.
void AppendCp437(std::string* out, std::string_view cp437) {
    AppendJsonString(out, Cp437ToGlyphs(cp437));
}

struct Run {
    ShownColours Colours;
    std::string Text;  // code page 437
};

// The shown message cut into its screen's lines, each a list of runs of one
// colour.
struct LinesSink {
    std::vector<std::vector<Run>> Lines{1};
    ShownColours Now;
    void Clear() {}
    void Text(std::string_view text) {
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                Lines.emplace_back();
                continue;
            }
            std::vector<Run>& line = Lines.back();
            if (line.empty() || !(line.back().Colours == Now)) line.push_back({Now, {}});
            line.back().Text.push_back(c);
        }
    }
    void Colour(int foreground, int background) { Now = ColoursShownFor(foreground, background); }
};

void AppendFacts(std::string* out, const MessageFacts& facts) {
    *out += "  \"board\": ";
    if (facts.BoardName.empty())
        *out += "null";
    else
        AppendCp437(out, facts.BoardName);
    *out += ",\n  \"id\": ";
    if (facts.Id.empty())
        *out += "null";
    else
        AppendJsonString(out, facts.Id);
    *out += ",\n  \"time\": ";
    if (facts.Time.empty())
        *out += "null";
    else
        AppendJsonString(out, facts.Time);
    *out +=
        ",\n  \"node\": " + (facts.Node < 0 ? std::string("null") : std::to_string(facts.Node)) +
        ",\n";
}

// The lines from..to of the screen, each as its text and its runs, and
// the list's closing bracket.
void AppendLines(std::string* out, const std::vector<std::vector<Run>>& lines, size_t from,
                 size_t to) {
    for (size_t i = from; i < to; ++i) {
        std::string text;
        for (const Run& run : lines[i]) text += run.Text;
        *out += i > from ? ",\n    {\"text\": " : "\n    {\"text\": ";
        AppendCp437(out, text);
        *out += ", \"runs\": [";
        for (size_t k = 0; k < lines[i].size(); ++k) {
            const Run& run = lines[i][k];
            *out += k ? ", {\"text\": " : "{\"text\": ";
            AppendCp437(out, run.Text);
            char colours[64];
            std::snprintf(colours, sizeof colours, ", \"fg\": %d, \"bg\": %d, \"blink\": %s}",
                          run.Colours.Foreground, run.Colours.Background,
                          run.Colours.Blink ? "true" : "false");
            *out += colours;
        }
        *out += "]}";
    }
    *out += to > from ? "\n  ]" : "]";
}

// Whether a screen line is one of the door's rules around the writer's
// lines: 79 double bars.
bool IsRule(const std::vector<Run>& line) {
    std::string text;
    for (const Run& run : line) text += run.Text;
    return text == std::string(79, '\xCD');
}

}  // namespace

std::string MessageFileAuthor(std::string_view file) {
    constexpr std::string_view Before = " left by @0D@", After = " @01@\xC4\xC4";
    size_t at = file.find(Before), line = file.find('\n');
    if (at == std::string_view::npos ||
        (line != std::string_view::npos && at > file.find('\n', line + 1)))
        return {};
    at += Before.size();
    size_t end = file.find(After, at);
    if (end == std::string_view::npos) return {};
    return std::string(file.substr(at, end - at));
}

std::string RenderMessageJson(std::string_view file, const MessageFacts& facts) {
    LinesSink sink;
    WalkShownMessage(file, sink);
    // The line ends of the last line end the screen: no empty line after it.
    if (sink.Lines.size() > 1 && sink.Lines.back().empty()) sink.Lines.pop_back();
    std::string out = "{\n";
    AppendFacts(&out, facts);
    out += "  \"message\": true,\n  \"author\": ";
    std::string author = MessageFileAuthor(file);
    if (author.empty())
        out += "null";
    else
        AppendCp437(&out, author);
    out += ",\n  \"lines\": [";
    AppendLines(&out, sink.Lines, 0, sink.Lines.size());
    // The writer's own lines: those between the door's two rules.
    size_t first = 0, last = 0;
    while (first < sink.Lines.size() && !IsRule(sink.Lines[first])) ++first;
    for (last = first + 1; last < sink.Lines.size() && !IsRule(sink.Lines[last]); ++last) {
    }
    out += ",\n  \"typed\": [";
    if (last < sink.Lines.size())
        AppendLines(&out, sink.Lines, first + 1, last);
    else
        out += "]";
    out += "\n}\n";
    return out;
}

std::string RenderNoMessageJson(const MessageFacts& facts) {
    MessageFacts board;
    board.BoardName = facts.BoardName;
    std::string out = "{\n";
    AppendFacts(&out, board);
    out += "  \"message\": false,\n  \"author\": null,\n  \"lines\": [],\n  \"typed\": []\n}\n";
    return out;
}
