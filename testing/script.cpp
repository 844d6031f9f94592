#include "testing/script.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/ansi.h"
#include "console/screen.h"

namespace {

int Beeps = 0;
void CountBeep() {
    ++Beeps;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        char c = text[++i];
        switch (c) {
            case 'e': out.push_back('\x1b'); break;
            case 'r': out.push_back('\r'); break;
            case 'n': out.push_back('\n'); break;
            case 'b': out.push_back('\b'); break;
            case 'a': out.push_back('\a'); break;
            case 'f': out.push_back('\f'); break;
            case 'x':
                out.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
                break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

// The quoted string of a line, unescaped.
std::string Quoted(const std::string& line) {
    size_t first = line.find('"'), last = line.rfind('"');
    if (first == std::string::npos || last == first) return "";
    return Unescape(line.substr(first + 1, last - first - 1));
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 27)
            out += "\\e";
        else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out.push_back(char(c));
    }
    return out;
}

std::string RowText(int row) {
    std::string text;
    for (int c = 1; c <= ScreenColumns; ++c) text.push_back(char(ScreenCellAt(c, row).Char));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void StartCase() {
    ScreenReset();
    SetBeepHook(CountBeep);
    Beeps = 0;
    AnsiClearAll();
    AnsiReset();
}

}  // namespace

std::vector<ScriptFailure> RunScriptFile(const std::string& path, int* cases) {
    std::vector<ScriptFailure> failures;
    std::ifstream in(path);
    std::string line, name, lastResult;
    int number = 0;
    *cases = 0;
    if (!in) failures.push_back({"", 0, "cannot open " + path});
    auto fail = [&](const std::string& message) { failures.push_back({name, number, message}); };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "case") {
            name = line.substr(5);
            ++*cases;
            StartCase();
            lastResult.clear();
        } else if (verb == "window") {
            int l, t, r, b;
            words >> l >> t >> r >> b;
            SetWindow(l, t, r, b);
        } else if (verb == "move") {
            int c, r;
            words >> c >> r;
            MoveCursor(c, r);
        } else if (verb == "colour") {
            int f, b;
            words >> f >> b;
            SetForeground(f);
            SetBackground(b);
        } else if (verb == "push") {
            lastResult.clear();
            for (char c : Quoted(line)) {
                AnsiResult r = AnsiInterpret(uint8_t(c));
                if (r.Size() > 1 || (r.Size() == 1 && r.At(0) == 27))
                    lastResult += std::string(r.View());
                WriteConsole(r.View());
            }
        } else if (verb == "write") {
            WriteConsole(Quoted(line));
        } else if (verb == "clear") {
            ClearWindow();
        } else if (verb == "eol") {
            ClearToRowEnd();
        } else if (verb == "?cursor") {
            int c, r;
            words >> c >> r;
            if (CursorColumn() != c || CursorRow() != r)
                fail("cursor at " + std::to_string(CursorColumn()) + "," +
                     std::to_string(CursorRow()) + ", expected " + std::to_string(c) + "," +
                     std::to_string(r));
        } else if (verb == "?row") {
            int r;
            words >> r;
            std::string want = Quoted(line);
            if (RowText(r) != want)
                fail("row " + std::to_string(r) + " is \"" + Printable(RowText(r)) + "\"");
        } else if (verb == "?cell") {
            int c, r;
            std::string ch, attr;
            words >> c >> r;
            std::string rest;
            std::getline(words, rest);
            std::string want = Quoted(rest);
            size_t after = rest.rfind('"');
            int wantAttr = std::stoi(rest.substr(after + 1), nullptr, 16);
            ScreenCell cell = ScreenCellAt(c, r);
            if (!want.empty() && cell.Char != uint8_t(want[0]))
                fail("cell " + std::to_string(c) + "," + std::to_string(r) + " holds " +
                     Printable(std::string(1, char(cell.Char))));
            if (cell.Attr != wantAttr) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "cell %d,%d attribute 0x%02X", c, r, cell.Attr);
                fail(buf);
            }
        } else if (verb == "?attr") {
            std::string hex;
            words >> hex;
            int want = std::stoi(hex, nullptr, 16);
            if (TextAttribute() != want) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "attribute 0x%02X", TextAttribute());
                fail(buf);
            }
        } else if (verb == "?result") {
            std::string want = Quoted(line);
            if (lastResult != want) fail("result \"" + Printable(lastResult) + "\"");
        } else if (verb == "?state") {
            std::string want;
            words >> want;
            const char* names[] = {"text", "escape", "sequence"};
            if (want != names[AnsiCurrentState()])
                fail(std::string("state ") + names[AnsiCurrentState()]);
        } else if (verb == "?beeps") {
            int want;
            words >> want;
            if (Beeps != want) fail("beeps " + std::to_string(Beeps));
        } else {
            fail("unknown verb " + verb);
        }
    }
    return failures;
}
