// A message file of any bytes, published in each text form: nothing in it
// becomes a control, an escape of its own or markup.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "support/render.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string ansi = RenderMessage(file, MessageFormat::Ansi);
    for (size_t i = 0; i < ansi.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ansi[i]);
        Require(c >= 32 || c == '\r' || c == '\n' || c == 27);
        // Every escape is the form's own: a clear, or a colour.
        if (c == 27) Require(i + 1 < ansi.size() && ansi[i + 1] == '[');
        // No board's code can begin in the text.
        if (c == '@' || c == '|') Require(ansi.compare(i + 1, 2, "\x1b[") == 0);
    }
    Require(RenderMessage(file, MessageFormat::Utf8) == Cp437ToTerminalUtf8(ansi));
    std::string text = RenderMessage(file, MessageFormat::Text);
    Require(IsUtf8(text));
    for (char c : text) Require(static_cast<unsigned char>(c) >= 32 || c == '\n');
    std::string page = RenderMessage(file, MessageFormat::Html);
    size_t pre = page.find("<pre>"), end = page.rfind("</pre>");
    Require(pre != std::string::npos && end != std::string::npos && pre < end);
    Require(page.find("</pre>") == end);
    for (size_t i = pre + 5; i < end; ++i) {
        if (page[i] == '<')
            Require(page.compare(i, 14, "<span class=\"f") == 0 ||
                    page.compare(i, 7, "</span>") == 0);
        Require(page[i] != '>' || page[i - 1] == '"' || page.compare(i - 6, 7, "</span>") == 0);
    }
    return 0;
}
