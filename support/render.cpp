#include "support/render.h"

#include <cstdio>

#include "platform/cp437.h"
#include "support/colourcode.h"
#include "support/messagetext.h"

namespace {

constexpr const char* FormatNames[] = {"ansi", "utf8", "text", "html", "png"};

constexpr std::string_view AnsiClear = "\x1b[2J\x1b[H";
constexpr std::string_view AnsiReset = "\x1b[0m";

// The colours a colour sequence leaves in effect: it starts with a reset, so
// a background outside 1 to 7 is black.
struct Colours {
    int Foreground = 7, Background = 0;
    bool operator==(const Colours&) const = default;
};

// The shown message as a walk: the clear, then each piece of text in the
// colours it has, and each colour change.
template <typename Sink>
void Walk(std::string_view file, Sink& sink) {
    ShownMessage message = PrepareShownMessage(file);
    if (message.Clear) sink.Clear();
    ColourCodeReader reader;
    auto feed = [&](std::string_view text) {
        for (char c : text) {
            switch (ReadColourCode(&reader, static_cast<uint8_t>(c))) {
                case CodeStep::Text: sink.Text(std::string_view(&c, 1)); break;
                case CodeStep::Broken: sink.Text(reader.Broken.View()); break;
                case CodeStep::Colour: sink.Colour(reader.Foreground, reader.Background); break;
                case CodeStep::Held: break;
            }
        }
    };
    // The pause is the reader's own (a BBS's, a browser's): nothing of it.
    feed(message.Body);
    feed(message.After);
}

// Boards that show a file read codes of their own in it: Synchronet's
// "@CODE@" (which can show any file or run a program), PCBoard's "@X",
// Wildcat's "@XY@", Renegade's, Mystic's and ENiGMA's "|NN". Every "@" and
// "|" of the message's text is followed by the colour sequence in effect,
// which changes nothing on the screen but leaves no code to read: none
// begins with an ESC.
bool StartsBoardCode(char c) { return c == '@' || c == '|'; }

struct AnsiSink {
    std::string Out;
    bool WithClear = true;
    bool GuardCodes = true;
    std::string Current = std::string(AnsiReset);  // before any colour: what a reset gives
    void Clear() {
        if (WithClear) Out += AnsiClear;
    }
    void Text(std::string_view text) {
        for (char c : text) {
            Out.push_back(c);
            if (GuardCodes && StartsBoardCode(c)) Out += Current;
        }
    }
    void Colour(int foreground, int background) {
        char sequence[20];
        ColourSequence(foreground, background, sequence, sizeof sequence);
        Out += sequence;
        Current = sequence;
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

const char* const HtmlHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n"
    "<title>The message for the next caller</title>\n"
    "<style>\n"
    "body { margin: 0; background: #000; }\n"
    "pre { margin: 0; padding: 1em; background: #000; color: #aaa; line-height: 1.2;\n"
    "      font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n";

const char* const HtmlTail = "</pre>\n</body>\n</html>\n";

std::string HtmlStyle() {
    std::string out = HtmlHead;
    char line[80];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(line, sizeof line, ".f%d { color: %s; }\n", i, PcColourCss[i]);
        out += line;
    }
    for (int i = 0; i < 8; ++i) {
        std::snprintf(line, sizeof line, ".b%d { background: %s; }\n", i, PcColourCss[i]);
        out += line;
    }
    out += "</style>\n</head>\n<body>\n<pre>";
    return out;
}

void AppendEscaped(std::string* out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '"': *out += "&quot;"; break;
            case '\'': *out += "&#39;"; break;
            default: out->push_back(c);
        }
    }
}

// Each run of text in one pair of colours is a span with a class for each.
struct HtmlSink {
    std::string Out = HtmlStyle();
    Colours Now, Open;
    std::string Run;  // code page 437, without CR
    void Clear() {}
    void Flush() {
        if (Run.empty()) return;
        char tag[40];
        std::snprintf(tag, sizeof tag, "<span class=\"f%d b%d\">", Open.Foreground, Open.Background);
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
    void Colour(int foreground, int background) {
        Now.Foreground = foreground & 15;
        Now.Background = background >= 1 && background <= 7 ? background : 0;
    }
    std::string Finish() {
        Flush();
        return Out + HtmlTail;
    }
};

}  // namespace

const char* const PcColourCss[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                     "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                     "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

bool ParseMessageFormat(std::string_view name, MessageFormat* out) {
    for (int i = 0; i < 5; ++i) {
        if (name != FormatNames[i]) continue;
        *out = MessageFormat(i);
        return true;
    }
    return false;
}

const char* MessageFormatName(MessageFormat format) { return FormatNames[int(format)]; }

std::string RenderMessage(std::string_view file, MessageFormat format) {
    switch (format) {
        case MessageFormat::Ansi:
        case MessageFormat::Utf8:
        case MessageFormat::Png: {
            AnsiSink sink;
            sink.WithClear = format != MessageFormat::Png;
            sink.GuardCodes = format != MessageFormat::Png;  // a picture is read by nothing but its drawer
            Walk(file, sink);
            sink.Out += AnsiReset;
            return format == MessageFormat::Utf8 ? Cp437ToTerminalUtf8(sink.Out) : sink.Out;
        }
        case MessageFormat::Text: {
            TextSink sink;
            Walk(file, sink);
            return Cp437ToTerminalUtf8(sink.Cp437);
        }
        case MessageFormat::Html: {
            HtmlSink sink;
            Walk(file, sink);
            return sink.Finish();
        }
    }
    return {};
}

std::string RenderNoMessage(MessageFormat format) {
    if (format != MessageFormat::Html) return {};
    HtmlSink sink;
    sink.Colour(7, 0);
    sink.Text("There is no message yet.\n");
    return sink.Finish();
}
