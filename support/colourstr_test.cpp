#include "support/colourstr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ColourStrings, TrimRight) {
    struct Case {
        std::string In, Out;
    } cases[] = {{"word   ", "word"}, {" lead", " lead"}, {"   ", " "}, {"", ""},
                 {"tab\t", "tab\t"},  {"a b ", "a b"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(TrimRight(c.In).View()), c.Out) << "[" << c.In << "]";
}

TEST(ColourStrings, PadOrCut) {
    struct Case {
        std::string In;
        int Width;
        std::string Out;
    } cases[] = {
        {"abc", 5, "abc  "},
        {"abcdefg", 5, "abcde"},
        {"abc", 0, ""},
        {"abcde", 5, "abcde"},
        {"\xDB\xDBS\xDB\xDB and more", 5, "\xDB\xDBS\xDB\xDB"},
        {"@0E@text", 2, "@0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(PadOrCut(c.In, c.Width).View()), c.Out) << c.In;
}

TEST(ColourStrings, Initials) {
    struct Case {
        std::string In, Out;
    } cases[] = {
        {"sam sysop", "SS"},   {"Mary-Ann O'Neil", "MO"},
        {"Sam  Sysop", "S S"}, {" sam", " S"},
        {"sam ", "S"},         {"", ""},
        {"ANONYMOUS", "A"},    {"\x82ric", "\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(Initials(c.In).View()), c.Out) << c.In;
}

TEST(ColourStrings, VisibleLengthAndStrip) {
    struct Case {
        std::string In;
        int Visible;
        std::string Stripped;
    } cases[] = {
        {"@0F@hello", 5, "hello"},
        {"@0F@", 0, ""},
        {"@@@@", 0, ""},
        {"@CLS@", 5, "@CLS@"},
        {"@0F", 3, "@0F"},
        {"@0F@ab@", 3, "ab@"},
        {"one @0E@two@09@ three", 13, "one two three"},
        {"@@0F@", 1, "@"},
        {"no codes", 8, "no codes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleLength(c.In), c.Visible) << c.In;
        EXPECT_EQ(std::string(StripColourCodes(c.In).View()), c.Stripped) << c.In;
    }
}

}  // namespace
