/*
 * Renders one message file in each form and holds the forms against one another, so that most
 * expectations come from the renderer's own output. The ANSI bytes are checked first; the UTF-8
 * form must equal them recoded, and the HTML page, parsed back into characters and coloured cells,
 * must show the same characters as the plain text. The later tests feed in control bytes and
 * markup, the facts shown in the page's heading, and the cases with no message. A parsed page
 * gives one cell per character, so a position found in the text also finds its colours.
 */
#include "support/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "testing/htmlpage.h"
#include "testing/messagefiles.h"

namespace {

// Takes the text through code page 437 and back, which leaves one char32_t per character for
// comparison with the parsed page. Newlines bypass the glyph table so that they stay line breaks,
// and the cast keeps bytes from 0x80 up from becoming negative indexes.
std::u32string Decoded(const std::string& utf8) {
    std::string cp437;
    EXPECT_TRUE(Utf8ToCp437(utf8, &cp437));
    std::u32string out;
    for (char c : cp437)
        out.push_back(c == '\n' ? U'\n' : Cp437ToUnicode[static_cast<unsigned char>(c)]);
    return out;
}

TEST(Render, TheFormsOfOneMessage) {
    std::string file = EveryColourMessageFile();
    std::string ansi = RenderMessage(file, MessageFormat::Ansi);
    EXPECT_EQ(ansi.substr(0, 7), "\x1b[2J\x1b[H") << "the door's clear";
    EXPECT_EQ(ansi.substr(ansi.size() - 4), "\x1b[0m");
    EXPECT_NE(ansi.find("\x1b[0;1;33m\xC9\xCD\xCD\xBB"), std::string::npos)
        << "yellow, box glyphs in code page 437";
    EXPECT_NE(ansi.find("\r\n"), std::string::npos);
    EXPECT_EQ(ansi.find("CLS"), std::string::npos) << "a typed clear is no clear";
    EXPECT_EQ(ansi.find("PAUSE"), std::string::npos) << "the pause is the BBS's";
    // Starting at 1 steps over the opening clear at offset 0, so a match here would be a second
    // one.
    EXPECT_EQ(ansi.find("\x1b[2J", 1), std::string::npos);

    std::string utf8 = RenderMessage(file, MessageFormat::Utf8);
    EXPECT_EQ(utf8, Cp437ToTerminalUtf8(ansi)) << "the same bytes with every glyph in UTF-8";
    EXPECT_NE(utf8.find("\u2554\u2550\u2550\u2557 \u2591\u2592\u2593\u2588 caf\u00e9"),
              std::string::npos);

    std::string text = RenderMessage(file, MessageFormat::Text);
    // Without the cast, the bytes of a UTF-8 glyph would be negative where char is signed and
    // would fail the comparison. A carriage return fails it too: lines end in a bare newline.
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << int(c);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("\n\u2500\u2500 left by Jane <Caller> \u2500\u2500\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("5 < 6 & 7 > 4 \"quoted\" 'single' typed short twice\n"), std::string::npos)
        << text;

    std::string page = RenderMessage(file, MessageFormat::Html);
    EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (const char* outside : {"<script", "<link", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos)
            << "the page needs nothing else: " << outside;
    std::u32string shown;
    std::vector<Cell> cells;
    ASSERT_TRUE(ParsePage(page, &shown, &cells)) << page;
    EXPECT_EQ(shown, Decoded(text)) << "the page's text is the text form";

    // Each colour row: letter a + fg in foreground fg on background bg.
    std::u32string all(shown);
    // The sixteen letters "abcdefghijklmnop" are the same for each background, so a row is known
    // by its order alone. Overwriting one character in the copy keeps its length, and the position
    // found still fits cells.
    for (int bg = 0; bg < 8; ++bg) {
        std::u32string row;
        for (int fg = 0; fg < 16; ++fg) row.push_back(char32_t('a' + fg));
        size_t at = all.find(row);
        ASSERT_NE(at, std::u32string::npos) << bg;
        all[at] = U'.';  // the next row is found after this one
        for (int fg = 0; fg < 16; ++fg) {
            EXPECT_EQ(cells[at + size_t(fg)].Foreground, fg) << bg << "," << fg;
            EXPECT_EQ(cells[at + size_t(fg)].Background, bg) << bg << "," << fg;
        }
    }
    size_t box = shown.find(U'\u2554');
    ASSERT_NE(box, std::u32string::npos);
    // Colour 14 is the 1;33 of the ANSI form: yellow is 6 in the PC palette, and bold adds 8.
    EXPECT_EQ(cells[box].Foreground, 14);
    // This takes the first capital J on the page, so the sample message must not show one before
    // the author's name.
    EXPECT_EQ(cells[shown.find(U'J')].Foreground, 13) << "the author in light magenta";
}

TEST(Render, WhatAHandEditedFileHoldsBecomesNeitherControlNorMarkup) {
    // The length is passed because the literal holds a NUL after 16 bytes, where a string built
    // from the pointer alone would end.
    std::string file = std::string(
        "@CLS@\r\n<b>\x1b[2J\x07\x0c\x00&amp;</pre><script>x</script>\x7f\r\n@PAUSE@\r\n", 57);
    std::string page = RenderMessage(file, MessageFormat::Html);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("</pre>"), page.rfind("</pre>")) << "one end of the <pre>, the page's own";
    EXPECT_NE(page.find("&amp;amp;"), std::string::npos);
    std::string text = RenderMessage(file, MessageFormat::Text);
    // Only the ESC byte goes, so its "[2J" stays as plain characters. Byte 0x7f is a glyph in code
    // page 437, the house U+2302, and is therefore kept.
    EXPECT_EQ(text, "\n<b>[2J&amp;</pre><script>x</script>\u2302\n");
    std::string ansi = RenderMessage(file, MessageFormat::Ansi);
    // The first three bytes must be absent and 0x7f present, which the one comparison covers for
    // both cases.
    for (char c : {'\x07', '\x0c', '\x00', '\x7f'})
        EXPECT_EQ(ansi.find(c) == std::string::npos, c != '\x7f') << int(c);
    EXPECT_EQ(ansi.find("\x1b[2J", 1), std::string::npos) << "the file's own ESC is gone";
}

// The page names the board in its title and heading and says when the
// message was left, where that is known; its 80 columns are sized by the
// window's width and never wrapped.
TEST(Render, ThePageNamesTheBoardAndWhenTheMessageWasLeft) {
    MessageFacts facts;
    // The name is given in code page 437, where 0x82 is the e with an acute accent; the page must
    // recode it as well as escape it.
    facts.BoardName = "Harbour & <Light> caf\x82";
    facts.Time = "2026-12-24T15:20:38+01:00";
    std::string page = RenderMessage(EveryColourMessageFile(), MessageFormat::Html, facts);
    const std::string named =
        "The message for the next caller at Harbour &amp; &lt;Light&gt; caf\u00e9";
    EXPECT_NE(page.find("<title>" + named + "</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h1>" + named + "</h1>"), std::string::npos);
    // The attribute keeps the whole timestamp, while the visible text drops the seconds and shows
    // the hour as written, not shifted by the offset.
    EXPECT_NE(
        page.find("<time datetime=\"2026-12-24T15:20:38+01:00\">24 December 2026, 15:20</time>"),
        std::string::npos);
    EXPECT_NE(page.find("font-size: max(12px, 2vw)"), std::string::npos)
        << "the font follows the window's width, and stays readable on a phone";
    EXPECT_NE(page.find("overflow-x: auto"), std::string::npos)
        << "the message scrolls in its own box";
    EXPECT_NE(page.find("white-space: pre"), std::string::npos) << "nothing wrapped";
    std::string bare = RenderMessage(EveryColourMessageFile(), MessageFormat::Html);
    EXPECT_NE(bare.find("<title>The message for the next caller</title>"), std::string::npos);
    EXPECT_EQ(bare.find("<time"), std::string::npos) << "--render knows no time";
    std::string none = RenderNoMessage(MessageFormat::Html, facts);
    EXPECT_NE(none.find("<h1>" + named + "</h1>"), std::string::npos);
    EXPECT_EQ(none.find("<time"), std::string::npos) << "no message was left at any time";
}

TEST(Render, NoMessageAndTheNamesOfTheForms) {
    for (MessageFormat f : {MessageFormat::Ansi, MessageFormat::Utf8, MessageFormat::Text})
        EXPECT_EQ(RenderNoMessage(f), "") << MessageFormatName(f);
    std::string page = RenderNoMessage(MessageFormat::Html);
    EXPECT_NE(page.find("There is no message yet."), std::string::npos);
    EXPECT_EQ(RenderMessage("", MessageFormat::Ansi), "\x1b[0m")
        << "an empty message file: a reset only";
    // Each name must survive the trip to a format and back; the two refusals below show that
    // unknown names and other letter cases are not accepted.
    for (const char* name : {"ansi", "utf8", "text", "html", "png"}) {
        MessageFormat f;
        ASSERT_TRUE(ParseMessageFormat(name, &f)) << name;
        EXPECT_STREQ(MessageFormatName(f), name);
    }
    MessageFormat f;
    EXPECT_FALSE(ParseMessageFormat("jpeg", &f));
    EXPECT_FALSE(ParseMessageFormat("ANSI", &f));
}

}  // namespace
