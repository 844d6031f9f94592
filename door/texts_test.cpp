#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/editlines.h"
#include "door/idlewarning.h"
#include "door/languagefile.h"
#include "door/texts.h"
#include "testing/door_fixture.h"

namespace {

using TextsTest = DoorTest;

// Each text as the door ships it fits the room its line has and holds the
// value it takes: a text added to the table or changed is held to its limit.
TEST_F(TextsTest, EveryTextAsShippedFitsItsLineAndHoldsItsValue) {
    for (int i = 0; i < int(TextName::Count); ++i) {
        const TextRow& row = TextRowOf(TextName(i));
        EXPECT_EQ(row.Name, TextName(i)) << row.Key;
        EXPECT_EQ(FindTextRow(row.Key), &row) << row.Key;
        EXPECT_LE(TextWidth(row, row.Default), row.Limit) << row.Key;
        EXPECT_EQ(::Text(row.Name), row.Default) << row.Key;
        if (row.Value != TextValue::None) {
            EXPECT_NE(SplitText(row, row.Default).Before.size(), std::string(row.Default).size())
                << row.Key;
        }
    }
}

std::vector<LanguageEntry> Entries;
std::vector<LanguageProblem> Problems;

// One line of a language file: the text it gives (code page 437), or the
// problem it has.
TEST_F(TextsTest, EachLineOfALanguageFile) {
    struct Case {
        const char* Line;
        const char* Text;     // the text given; nullptr when none
        const char* Problem;  // a part of the problem's text; nullptr when none
        bool Fatal;
    } cases[] = {
        {"saved = Gespeichert!", "Gespeichert!", nullptr, false},
        {"  saved=Gespeichert!  ", "Gespeichert!", nullptr, false},
        {"idle-ends-in = \" Taste, oder Ende in \"", " Taste, oder Ende in ", nullptr, false},
        {"saved = \"\"Zitat\"\"", "\"Zitat\"", nullptr, false},
        {"saved = \"", "\"", nullptr, false},
        {"saved =", "", nullptr, false},
        {"paused-dash = \" \xE2\x94\x80 \"", " \xC4 ", nullptr, false},
        {"saved = @0C@Gr\xC3\xBC\xC3\x9F"
         "e",
         "@0C@Gr\x81\xE1"
         "e",
         nullptr, false},
        {"# saved = a comment", nullptr, nullptr, false},
        {"", nullptr, nullptr, false},
        {"saved", nullptr, "is no \"name = text\"", true},
        {"sav\xFF = x", nullptr, "is not UTF-8", true},
        {"farewell = Tsch\xC3\xBC\xC3\x9F", nullptr, "no text 'farewell'", false},
        {"saved = \xE2\x82\xAC", nullptr, "'saved' holds U+20AC", true},
        {"saved = a\tb", nullptr, "'saved' holds a control character", true},
        {"returning = Zur\xC3\xBC"
         "ck",
         nullptr, "'returning' must hold %s once", true},
        {"returning = %s und %s", nullptr, "'returning' must hold %s once", true},
        {"idle-seconds = in %s", nullptr, "'idle-seconds' must hold %d once", true},
        {"editor-title = 123456789012345678901234567890123456789012345", nullptr,
         "'editor-title' takes 45 characters on screen; it has room for 44", true},
        // Colour codes take no room; the name counts at its widest.
        {"editor-title = @0C@12345678901234567890123456789012345678901234",
         "@0C@12345678901234567890123456789012345678901234", nullptr, false},
        {"returning = 1234567890123456789012345678901234567890%s", nullptr, "with a name of 40",
         true},
    };
    for (const Case& c : cases) {
        ParseLanguageFile(c.Line, &Entries, &Problems);
        if (c.Text) {
            ASSERT_EQ(Entries.size(), 1u) << c.Line;
            EXPECT_EQ(Entries[0].Text, c.Text) << c.Line;
            EXPECT_EQ(Entries[0].Line, 1);
        } else {
            EXPECT_TRUE(Entries.empty()) << c.Line;
        }
        if (c.Problem) {
            ASSERT_EQ(Problems.size(), 1u) << c.Line;
            EXPECT_NE(Problems[0].Text.find(c.Problem), std::string::npos) << Problems[0].Text;
            EXPECT_EQ(Problems[0].Fatal, c.Fatal) << c.Line;
            EXPECT_EQ(Problems[0].Line, 1);
        } else {
            EXPECT_TRUE(Problems.empty())
                << c.Line << ": " << (Problems.empty() ? "" : Problems[0].Text);
        }
    }
}

// Lines are counted as an editor counts them, past a byte order mark and
// CR LF ends; a name given twice is a mistake, not a choice.
TEST_F(TextsTest, ProblemsNameTheirLine) {
    ParseLanguageFile(
        "\xEF\xBB\xBFsaved = eins\r\n\r\n# note\r\naborted = zwei\r\nsaved = drei\r\n", &Entries,
        &Problems);
    ASSERT_EQ(Entries.size(), 2u);
    EXPECT_EQ(Entries[1].Line, 4);
    EXPECT_EQ(Entries[1].Text, "zwei");
    ASSERT_EQ(Problems.size(), 1u);
    EXPECT_EQ(Problems[0].Line, 5);
    EXPECT_EQ(Problems[0].Text, "'saved' is given already, on line 1");
    EXPECT_TRUE(Problems[0].Fatal);
}

// A file that cannot be used changes no text: the call is not shown half of
// one language and half of another.
TEST_F(TextsTest, AFileThatCannotBeUsedChangesNoText) {
    ScratchFolder folder;
    folder.Write("bad.lng",
                 "saved = Gespeichert!\nreturning = Zur\xC3\xBC"
                 "ck\n");
    folder.Write("good.lng", "saved = Gespeichert!\nunknown = left out\n");
    std::string error;
    EXPECT_FALSE(LoadLanguageFile(folder.Path() + "/bad.lng", &error));
    EXPECT_EQ(error,
              folder.Path() + "/bad.lng line 2: 'returning' must hold %s once, for the BBS's name");
    EXPECT_EQ(::Text(TextName::Saved), "Zidorez az ovar uverad saved!");
    EXPECT_FALSE(LoadLanguageFile(folder.Path() + "/none.lng", &error));
    EXPECT_NE(error.find("none.lng: cannot be read"), std::string::npos) << error;
    EXPECT_TRUE(LoadLanguageFile(folder.Path() + "/good.lng", &error)) << error;
    EXPECT_EQ(::Text(TextName::Saved), "Gespeichert!");
    EXPECT_EQ(::Text(TextName::Aborted), "Message aborted!");
}

// What --texts writes reads back as the very texts, whatever they hold:
// quotes, spaces at the ends, colour codes, glyphs of code page 437.
TEST_F(TextsTest, TheTextsWrittenAsALanguageFileReadBackAsThemselves) {
    SetText(TextName::Saved, "\"quoted\"");
    SetText(TextName::IdleEndsIn, "  two spaces  ");
    SetText(TextName::Credit,
            " \xC4 @0C@Gr\x81\xE1"
            "e \xB0\xB1\xB2");
    SetText(TextName::IdleEnd, "");
    std::string file = TextsAsLanguageFile();
    std::vector<std::string> was;
    for (int i = 0; i < int(TextName::Count); ++i) was.emplace_back(::Text(TextName(i)));
    TextsReset();
    ParseLanguageFile(file, &Entries, &Problems);
    EXPECT_TRUE(Problems.empty()) << Problems[0].Text;
    ASSERT_EQ(Entries.size(), size_t(TextName::Count));
    for (const LanguageEntry& e : Entries)
        EXPECT_EQ(e.Text, was[size_t(e.Name)]) << TextRowOf(e.Name).Key;
}

// Texts in another language on the screens that lay them out: the boxes of
// the editor keep their width, the idle warning puts its number in.
TEST_F(TextsTest, TranslatedTextsKeepTheirScreensLaidOut) {
    SetText(TextName::EditorTitle, "Kurz");
    SetText(TextName::EditorHelpFirst,
            "@0C@Gr\x81\xE1"
            "e");
    EditorHeader();
    std::string sent = FakeSerial().Sent;
    EXPECT_NE(sent.find("\xB3 \x1b[0;1mKurz" + std::string(40, ' ') + "\x1b[0;1;34m\xB3"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find("Gr\x81\xE1"
                        "e" +
                        std::string(70, ' ') + "\x1b[0;35m\xB3"),
              std::string::npos)
        << sent;

    FakeSerial().Sent.clear();
    SetText(TextName::IdleQuestion, "Noch da?");
    SetText(TextName::IdleEndsIn, " Ende in ");
    SetText(TextName::IdleSeconds, "%d Sekunden");
    SetText(TextName::IdleMinutes, "%d Minuten");
    SetText(TextName::IdleAMinute, "einer Minute");
    SetText(TextName::IdleEnd, "!");
    struct Case {
        int Seconds;
        const char* When;
    } cases[] = {{30, "30 Sekunden"}, {60, "einer Minute"}, {150, "3 Minuten"}};
    for (const Case& c : cases) {
        FakeSerial().Sent.clear();
        ShowIdleWarning(IdleWait::Prompt, c.Seconds);
        EXPECT_NE(
            FakeSerial().Sent.find(std::string("Noch da?\x1b[0;1;34m Ende in ") + c.When + "!\a"),
            std::string::npos)
            << FakeSerial().Sent;
    }
}

}  // namespace
