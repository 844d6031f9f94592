#include "testing/htmlpage.h"

#include <cstdio>

#include "platform/cp437.h"

// Reads the page back as a browser would: the text of the <pre>, entities
// decoded, each character with the colours of the span it is in.
bool ParsePage(const std::string& page, std::u32string* text, std::vector<Cell>* cells) {
    size_t pre = page.find("<pre>"), end = page.find("</pre>");
    if (pre == std::string::npos || end == std::string::npos || end < pre) return false;
    std::string body = page.substr(pre + 5, end - pre - 5);
    int fg = 7, bg = 0;
    std::string utf8;
    std::vector<std::pair<int, int>> colours;
    for (size_t i = 0; i < body.size();) {
        if (body.compare(i, 13, "<span class=\"") == 0) {
            size_t close = body.find("\">", i);
            if (close == std::string::npos ||
                std::sscanf(body.c_str() + i, "<span class=\"f%d b%d\">", &fg, &bg) != 2)
                return false;
            i = close + 2;
        } else if (body.compare(i, 7, "</span>") == 0) {
            fg = 7, bg = 0;
            i += 7;
        } else if (body[i] == '<' || body[i] == '>') {
            return false;  // markup that is not ours
        } else {
            std::string ch(1, body[i]);
            if (body[i] == '&') {
                size_t semi = body.find(';', i);
                std::string entity = body.substr(i, semi - i + 1);
                static const char* const entities[][2] = {
                    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
                ch = std::string(1, '?');
                for (const auto& e : entities)
                    if (entity == e[0]) ch = std::string(e[1]);
                i = semi + 1;
            } else {
                ++i;
            }
            utf8 += ch;
            if ((static_cast<unsigned char>(ch[0]) & 0xC0) != 0x80) colours.push_back({fg, bg});
        }
    }
    // Continuation bytes belong to the character before them.
    std::string cp437;
    if (!Utf8ToCp437(utf8, &cp437)) return false;
    text->clear();
    cells->clear();
    for (size_t i = 0; i < cp437.size(); ++i) {
        char32_t c =
            cp437[i] == '\n' ? U'\n' : Cp437ToUnicode[static_cast<unsigned char>(cp437[i])];
        text->push_back(c);
        cells->push_back({c, colours[i].first, colours[i].second});
    }
    return true;
}
