#include "support/messagetext.h"

#include <strings.h>

#include "support/colourstr.h"

namespace {

constexpr std::string_view ClearMacro = "@CLS@";
constexpr std::string_view PauseMacro = "@PAUSE@";

bool MacroAt(std::string_view text, size_t at, std::string_view macro) {
    return text.size() - at >= macro.size() &&
           strncasecmp(text.data() + at, macro.data(), macro.size()) == 0;
}

// The length of the macro at text[at], or 0.
size_t MacroLength(std::string_view text, size_t at) {
    if (MacroAt(text, at, ClearMacro)) return ClearMacro.size();
    if (MacroAt(text, at, PauseMacro)) return PauseMacro.size();
    return 0;
}

// Drops every macro; a removal that brings a new one together ("@CL@CLS@S@")
// is looked at again until none is left.
std::string DropMacros(std::string text) {
    for (bool again = true; again;) {
        again = false;
        std::string out;
        for (size_t i = 0; i < text.size();) {
            size_t n = text[i] == '@' ? MacroLength(text, i) : 0;
            if (n) {
                i += n;
                again = true;
            } else {
                out.push_back(text[i++]);
            }
        }
        text = std::move(out);
    }
    return text;
}

bool ShownControl(unsigned char c) {
    return c >= 32 || c == '\r' || c == '\n';
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (ShownControl(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

}  // namespace

String255 WithoutBoardMacros(std::string_view line) {
    return String255(DropMacros(std::string(line)));
}

ShownMessage PrepareShownMessage(std::string_view file) {
    ShownMessage m;
    std::string text = WithoutControls(file);
    std::string_view rest = text;
    if (rest.substr(0, ClearMacro.size()) == ClearMacro) {
        m.Clear = true;
        rest.remove_prefix(ClearMacro.size());
    }
    // The last line: "@PAUSE@" and nothing after it but line ends.
    size_t end = rest.size();
    while (end > 0 && (rest[end - 1] == '\r' || rest[end - 1] == '\n')) --end;
    size_t lineStart = rest.find_last_of("\r\n", end == 0 ? 0 : end - 1);
    lineStart = lineStart == std::string_view::npos || end == 0 ? 0 : lineStart + 1;
    if (end - lineStart == PauseMacro.size() &&
        rest.substr(lineStart, PauseMacro.size()) == PauseMacro) {
        m.Pause = true;
        m.After = std::string(rest.substr(end));
        rest = rest.substr(0, lineStart);
    }
    m.Body = DropMacros(std::string(rest));
    return m;
}

namespace {

// A line of a quote that CTRL-Q brought in (support/recallrecord.h), as the
// message file holds it behind the line's own colour: its header, or a line
// of the quoted message with the writer's initials.
bool IsQuoteLine(std::string_view line) {
    if (line.substr(0, 4) == "@0F@") line.remove_prefix(4);
    if (line.substr(0, 4) == "@09@" &&
        line.find("This quote from a message by ") != std::string_view::npos)
        return true;
    size_t mark = line.find("@09@>@07@");
    return line.substr(0, 4) == "@03@" && mark != std::string_view::npos && mark <= 8;
}

}  // namespace

std::string FirstTypedLine(std::string_view file) {
    size_t at = 0;
    for (int skip = 0; skip < 3 && at != std::string::npos; ++skip) {
        at = file.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    while (at != std::string::npos && at < file.size()) {
        size_t end = file.find('\n', at);
        std::string line(file.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "@0E@\xCD") == 0) break;  // the closing rule
        if (IsQuoteLine(line)) continue;
        std::string shown;
        for (char c : std::string(StripColourCodes(line).View()))
            if (static_cast<unsigned char>(c) >= 32) shown.push_back(c);
        shown = std::string(TrimRight(shown).View());
        if (!shown.empty()) return shown;
    }
    return {};
}
