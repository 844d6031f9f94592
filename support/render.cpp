#include "support/render.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "support/colourcode.h"
#include "support/messagejson.h"
#include "support/messagetext.h"
#include "support/messagewalk.h"

namespace {

// The one list of the forms' names, in the order of MessageFormat.
struct FormatRow {
    const char* Name;
    bool OfTheFile;
};
constexpr FormatRow Formats[] = {
    {"ansi", true}, {"utf8", true}, {"text", true},  {"html", true},
    {"png", true},  {"json", true}, {"atom", false},
};
static_assert(sizeof Formats / sizeof Formats[0] == size_t(MessageFormat::Atom) + 1);

constexpr std::string_view AnsiClear = "\x1b[2J\x1b[H";
constexpr std::string_view AnsiReset = "\x1b[0m";

// Boards that show a file read codes of their own in it (docs/formats.md
// has the table, board by board): Synchronet's "@CODE@" (which can show any
// file or run a program), PCBoard's "@X", Wildcat's "@XY@", the pipe codes
// of Renegade, Mystic, WWIV and DayDream, ENiGMA's and Renegade's "%XY",
// DayDream's "~#XX", Mystic's "$C##", Iniquity's "^X##", Telegard's "`XY".
// Every such introducer in the message's text is followed by the colour
// sequence in effect, which changes nothing on the screen but leaves no code
// to read: none goes on with an ESC.
constexpr std::string_view BoardCodeIntroducers = "@|%~$^`";
bool StartsBoardCode(char c) {
    return BoardCodeIntroducers.find(c) != std::string_view::npos;
}

struct AnsiSink {
    std::string Out;
    bool WithClear = true;
    bool GuardCodes = true;
    bool AsTerminalsShowIt = false;  // a reset for a sequence a terminal reads as one (the picture)
    std::string Current = std::string(AnsiReset);  // before any colour: what a reset gives
    void Clear() {
        if (WithClear) Out += AnsiClear;
    }
    // A line that opens with text rather than a colour opens with the colour
    // in effect: a board may read the first character of a line as a
    // command of its own (IcyBoard's "!", "$" and "%").
    bool LineOpen = true;
    // The picture's drawer wraps a line the moment it fills the 80th
    // column, where a terminal waits for the next character: the line end
    // after a full row is left out there, so that the rows stay the
    // screen's.
    int Column = 0;
    bool LineEndDue = false;
    bool WrapsAtOnce(char c) {
        if (!AsTerminalsShowIt) return false;
        if (c == '\r') {
            LineEndDue = Column > 0 && Column % 80 == 0;
            Column = 0;
            return LineEndDue;
        }
        if (c == '\n') {
            bool skip = LineEndDue;
            LineEndDue = false;
            Column = 0;
            return skip;
        }
        ++Column;
        LineEndDue = false;
        return false;
    }
    void Text(std::string_view text) {
        for (char c : text) {
            if (WrapsAtOnce(c)) continue;
            if (GuardCodes && LineOpen && c != '\r' && c != '\n') Out += Current;
            if (c == '\n')
                LineOpen = true;
            else if (c != '\r')
                LineOpen = false;
            Out.push_back(c);
            if (GuardCodes && StartsBoardCode(c)) Out += Current;
        }
    }
    void Colour(int foreground, int background) {
        char sequence[20];
        ColourSequence(foreground, background, sequence, sizeof sequence);
        if (AsTerminalsShowIt && ColourSequenceResets(background))
            std::snprintf(sequence, sizeof sequence, "\x1b[0m");
        Out += sequence;
        Current = sequence;
        LineOpen = false;
    }
};

struct TextSink {
    std::string Cp437;
    void Clear() {}
    void Text(std::string_view text) {
        for (char c : text)
            if (c != '\r') Cp437.push_back(c);
    }
    void Colour(int, int) {}
};

// The page: its 80 columns as wide as the window wherever that leaves the
// text readable (the font a fiftieth of the width, a monospace cell being
// 0.6 of the font, but never under 12 px: on a phone the message scrolls
// sideways in its own box, the page does not), lines as close as the box
// glyphs are tall, so that box lines are unbroken, and nothing wrapped.
const char* const HtmlStyleHead =
    "<style>\n"
    "body { margin: 0; background: #000; color: #aaa;\n"
    "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n"
    "h1 { margin: 0; padding: 1vw 1vw 0; font-size: clamp(14px, 2.4vw, 24px); font-weight: normal; "
    "color: #55ffff; }\n"
    "p { margin: 0; padding: 0.5vw 1vw 0; font-size: clamp(12px, 2vw, 16px); color: #aaa; }\n"
    "pre { margin: 0; padding: 1vw; background: #000; color: #aaa; font-family: inherit;\n"
    "      font-size: max(12px, 2vw); line-height: 1.1; white-space: pre; overflow-x: auto; }\n";

const char* const HtmlTail = "</pre>\n</body>\n</html>\n";

}  // namespace

std::string TitleOf(const std::string& plain, const std::string& at, const std::string& boardUtf8) {
    if (boardUtf8.empty()) return Cp437ToGlyphs(plain);
    std::string with = Cp437ToGlyphs(at);
    size_t mark = with.find("%s");
    return mark == std::string::npos ? with : with.replace(mark, 2, boardUtf8);
}

void AppendEscaped(std::string* out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '"': *out += "&quot;"; break;
            case '\'': *out += "&#39;"; break;
            default:
                // Of the controls XML takes only these; the forms hold no other.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
                    out->push_back(c);
        }
    }
}

namespace {

// "2026-12-24T15:20:38+01:00" as a reader reads it: "24 December 2026, 15:20",
// the month's name the texts' (UTF-8).
std::string ShownTime(const std::string& time, const PageTexts& texts) {
    std::vector<std::string> months;
    std::string names = Cp437ToGlyphs(texts.Months);
    for (size_t at = 0; at <= names.size() && months.size() < 12;) {
        size_t blank = names.find(' ', at);
        if (blank == std::string::npos) blank = names.size();
        if (blank > at) months.push_back(names.substr(at, blank - at));
        at = blank + 1;
    }
    while (months.size() < 12) months.push_back(std::to_string(months.size() + 1));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(time.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) !=
            5 ||
        month < 1 || month > 12)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d", day, months[size_t(month - 1)].c_str(),
                  year, hour, minute);
    return text;
}

// A language tag as BCP 47 has it: letters, digits and "-" alone.
std::string LanguageTag(const std::string& tag) {
    std::string out;
    for (char c : tag)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out.push_back(c);
    return out.empty() ? "en" : out;
}

std::string HtmlPageHead(const MessageFacts& facts) {
    std::string title;
    AppendEscaped(&title,
                  TitleOf(facts.Texts.Title, facts.Texts.TitleAt, Cp437ToGlyphs(facts.BoardName)));
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"" + LanguageTag(facts.Texts.Language) +
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        title + "</title>\n" + HtmlStyleHead;
    char line[80];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(line, sizeof line, ".f%d { color: %s; }\n", i, PcColourCss[i]);
        out += line;
    }
    for (int i = 0; i < 8; ++i) {
        std::snprintf(line, sizeof line, ".b%d { background: %s; }\n", i, PcColourCss[i]);
        out += line;
    }
    out += "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
    std::string shown = ShownTime(facts.Time, facts.Texts), leftOn;
    AppendEscaped(&leftOn, Cp437ToGlyphs(facts.Texts.LeftOn));
    if (!shown.empty()) {
        out += "<p>" + leftOn + "<time datetime=\"" + facts.Time + "\">";
        AppendEscaped(&out, shown);
        out += "</time></p>\n";
    }
    return out + "<pre>";
}

// Each run of text in one pair of colours is a span with a class for each.
// With InlineColours each span carries its colours in its own style too,
// for a feed reader, which shows an entry's markup without the page's
// style sheet (and whose sanitizer keeps color and background-color).
struct HtmlSink {
    explicit HtmlSink(const MessageFacts& facts) : Out(HtmlPageHead(facts)) {}
    explicit HtmlSink(std::string head) : Out(std::move(head)) {}
    std::string Out;
    ShownColours Now, Open;
    std::string Run;  // code page 437, without CR
    bool InlineColours = false;
    void Clear() {}
    void Flush() {
        if (Run.empty()) return;
        char tag[120];
        if (InlineColours)
            std::snprintf(tag, sizeof tag,
                          "<span class=\"f%d b%d\" style=\"color:%s;background-color:%s\">",
                          Open.Foreground, Open.Background, PcColourCss[Open.Foreground],
                          PcColourCss[Open.Background]);
        else
            std::snprintf(tag, sizeof tag, "<span class=\"f%d b%d\">", Open.Foreground,
                          Open.Background);
        Out += tag;
        AppendEscaped(&Out, Cp437ToTerminalUtf8(Run));
        Out += "</span>";
        Run.clear();
    }
    void Text(std::string_view text) {
        if (!(Now == Open)) {
            Flush();
            Open = Now;
        }
        for (char c : text)
            if (c != '\r') Run.push_back(c);
    }
    void Colour(int foreground, int background) { Now = ColoursShownFor(foreground, background); }
    std::string Finish() {
        Flush();
        return Out + HtmlTail;
    }
};

}  // namespace

const char* const PcColourCss[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

bool ParseMessageFormat(std::string_view name, MessageFormat* out) {
    for (size_t i = 0; i < sizeof Formats / sizeof Formats[0]; ++i) {
        if (name != Formats[i].Name) continue;
        *out = MessageFormat(i);
        return true;
    }
    return false;
}

const char* MessageFormatName(MessageFormat format) {
    return Formats[int(format)].Name;
}

bool FormOfTheFile(MessageFormat format) {
    return Formats[int(format)].OfTheFile;
}

std::string MessageFormatNames(bool fileOnly) {
    std::vector<const char*> names;
    for (const FormatRow& f : Formats)
        if (f.OfTheFile || !fileOnly) names.push_back(f.Name);
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

std::string RenderMessage(std::string_view file, MessageFormat format, const MessageFacts& facts) {
    switch (format) {
        case MessageFormat::Ansi:
        case MessageFormat::Utf8:
        case MessageFormat::Png: {
            AnsiSink sink;
            bool picture = format == MessageFormat::Png;
            sink.WithClear = !picture;
            sink.GuardCodes = !picture;  // a picture is read by nothing but its drawer
            sink.AsTerminalsShowIt = picture;
            WalkShownMessage(file, sink);
            sink.Out += AnsiReset;
            return format == MessageFormat::Utf8 ? Cp437ToTerminalUtf8(sink.Out) : sink.Out;
        }
        case MessageFormat::Text: {
            TextSink sink;
            WalkShownMessage(file, sink);
            return Cp437ToTerminalUtf8(sink.Cp437);
        }
        case MessageFormat::Html: {
            HtmlSink sink(facts);
            WalkShownMessage(file, sink);
            return sink.Finish();
        }
        case MessageFormat::Json: return RenderMessageJson(file, facts);
        case MessageFormat::Atom: break;  // of the archive, not of one file (records/feed.h)
    }
    return {};
}

std::string RenderFeedMarkup(std::string_view file) {
    HtmlSink sink(std::string("<pre>"));
    sink.InlineColours = true;
    WalkShownMessage(file, sink);
    sink.Flush();
    return sink.Out + "</pre>";
}

std::string RenderNoMessage(MessageFormat format, const MessageFacts& facts) {
    if (format == MessageFormat::Json) return RenderNoMessageJson(facts);
    if (format != MessageFormat::Html) return {};
    MessageFacts board;  // a message that is not there was left at no time
    board.BoardName = facts.BoardName;
    board.Texts = facts.Texts;
    HtmlSink sink(board);
    sink.Text(facts.Texts.NoMessage + "\n");
    return sink.Finish();
}
