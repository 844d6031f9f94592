#include "support/messagetext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, ACallersMacrosAreWrittenNowhere) {
    struct Case {
        const char* Name;
        std::string Typed, Written;
    } cases[] = {
        {"plain text", "hello @0E@world", "hello @0E@world"},
        {"a clear", "before@CLS@after", "beforeafter"},
        {"a pause", "@PAUSE@@PAUSE@wait", "wait"},
        {"in small letters", "a@cls@b@Pause@c", "abc"},
        {"one that a removal brings together", "@CL@CLS@S@!", "!"},
        {"half of one", "@CLS and PAUSE@", "@CLS and PAUSE@"},
        {"an at sign", "me@home.example", "me@home.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(WithoutBoardMacros(c.Typed).View()), c.Written) << c.Name;
}

TEST(MessageText, OnlyTheDoorsOwnClearAndPauseAct) {
    struct Case {
        const char* Name;
        std::string File;
        bool Clear;
        std::string Body;
        bool Pause;
        std::string After;
    } cases[] = {
        {"as the door writes it", "@CLS@\r\n@0F@hi\r\n \r\n@PAUSE@\r\n", true,
         "\r\n@0F@hi\r\n \r\n", true, "\r\n"},
        {"a clear inside", "@CLS@\r\n@0F@a@CLS@b\r\n@PAUSE@\r\n", true, "\r\n@0F@ab\r\n", true,
         "\r\n"},
        {"a pause inside", "@CLS@\r\n@PAUSE@ x\r\n@0F@b\r\n", true, "\r\n x\r\n@0F@b\r\n", false,
         ""},
        {"no line end after the pause", "hi\r\n@PAUSE@", false, "hi\r\n", true, ""},
        {"controls of a file edited by hand",
         std::string("@CLS@\r\na\x00\x05\x07\x0c\x0e\x1b[2J\tb\r\n", 21), true,
         std::string("\r\na[2Jb\r\n"), false, ""},
        {"an empty file", "", false, "", false, ""},
        {"only a pause", "@PAUSE@\r\n", false, "", true, "\r\n"},
    };
    for (const auto& c : cases) {
        ShownMessage m = PrepareShownMessage(c.File);
        EXPECT_EQ(m.Clear, c.Clear) << c.Name;
        EXPECT_EQ(m.Body, c.Body) << c.Name;
        EXPECT_EQ(m.Pause, c.Pause) << c.Name;
        EXPECT_EQ(m.After, c.After) << c.Name;
    }
}

}  // namespace
