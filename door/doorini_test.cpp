#include "door/doorini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fakes.h"

namespace {

struct Read {
    bool Ok;
    std::vector<IniSetting> Settings;
    std::string Error;
};

Read ReadText(const ScratchFolder& folder, const std::string& text) {
    folder.Write("TARNWICK.INI", text);
    Read r;
    r.Ok = ReadDoorIni(folder.Path() + "/TARNWICK.INI", &r.Settings, &r.Error);
    return r;
}

TEST(DoorIni, LinesAreNameAndValue) {
    ScratchFolder folder;
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Names;  // of the settings read
        const char* Error;               // a part of it; nullptr: read
    } cases[] = {
        {"comments, blanks and both line ends",
         "# the door's defaults\r\n\r\n  idle = 10\r\nencoding=utf8\n\tpublish = "
         "html:/srv/w/m.html  \n# publish = x\n",
         {"idle", "encoding", "publish"},
         nullptr},
        {"a byte-order mark", "\xEF\xBB\xBFkeep = 5\n", {"keep"}, nullptr},
        {"publish more than once",
         "publish = text:a\npublish = ansi:b\n",
         {"publish", "publish"},
         nullptr},
        {"every name it takes",
         "idle=1\nencoding=cp437\ninput=utf8\nclear=ansi\nlog=none\nkeep=0\npublish=png:p\n",
         {"idle", "encoding", "input", "clear", "log", "keep", "publish"},
         nullptr},
        {"no equals sign", "idle 10\n", {}, "line 1: is no \"name = value\""},
        {"an unknown name", "\n\ncolour = blue\n", {}, "line 3: no option 'colour'"},
        {"a name that differs per node", "home = /bbs\n", {}, "line 1: 'home' is not set here"},
        {"a mode", "show = yes\n", {}, "line 1: 'show' is not set here"},
        {"the caller's line", "line = stdio\n", {}, "line 1: 'line' is not set here"},
        {"not UTF-8", "log = /srv/\xE9t\xE9.log\n", {}, "line 1: is not UTF-8"},
        {"a name twice",
         "keep = 5\nidle = 3\nkeep = 6\n",
         {},
         "line 3: 'keep' is set a second time (first on line 1)"},
        {"a NUL in a value",
         std::string("keep = 5\0junk\n", 14),
         {},
         "line 1: the value of 'keep' holds a control character (0x00)"},
        {"an ESC in a value",
         "feed-id = tag:x\x1b]0;t\x07\n",
         {},
         "line 1: the value of 'feed-id' holds a control character (0x1B)"},
        {"a tab inside a value",
         "log = a\tb.log\n",
         {},
         "line 1: the value of 'log' holds a control character (0x09)"},
        {"two words",
         "log = my log.txt\n",
         {},
         "line 1: 'log' takes one value; put a value with blanks in quotes"},
        {"an unclosed quote",
         "log = \"my log.txt\n",
         {},
         "line 1: the value of 'log' cannot be read"},
    };
    for (const auto& c : cases) {
        Read r = ReadText(folder, c.Text);
        EXPECT_EQ(r.Ok, c.Error == nullptr) << c.Name << ": " << r.Error;
        if (c.Error) {
            EXPECT_NE(r.Error.find("TARNWICK.INI " + std::string(c.Error)), std::string::npos)
                << c.Name << ": " << r.Error;
            continue;
        }
        std::vector<std::string> names;
        for (const IniSetting& s : r.Settings) names.push_back(s.Name);
        EXPECT_EQ(names, c.Names) << c.Name;
    }
    // A value in quotes is one value, its blanks and all, without the quotes.
    Read quoted = ReadText(folder, "log = \"my log.txt\"\n");
    ASSERT_TRUE(quoted.Ok) << quoted.Error;
    EXPECT_EQ(quoted.Settings[0].Value, "my log.txt");
    std::vector<IniSetting> none;
    std::string error;
    EXPECT_TRUE(ReadDoorIni(folder.Path() + "/NONE.INI", &none, &error))
        << "a file that is not there sets nothing";
    EXPECT_TRUE(none.empty());
    // At the limit the file is read; past it, refused whole, not cut.
    std::string padding(IniMaxBytes - 8, '#');
    EXPECT_TRUE(ReadText(folder, padding + "\nkeep=5\n").Ok);
    Read large = ReadText(folder, padding + "\nkeep=55\n");
    EXPECT_FALSE(large.Ok);
    EXPECT_NE(large.Error.find("TARNWICK.INI: is longer than 65536 bytes"), std::string::npos)
        << large.Error;
}

// The file's values under the command line's: a value given there wins, one
// --publish there replaces the file's whole list, and the file's relative
// paths are the door's folder's.
TEST(DoorIni, TheCommandLineWins) {
    ScratchFolder folder;
    folder.Write("TARNWICK.INI",
                 "idle = 10\nencoding = utf8\nclear = ansi\nlog = calls.log\nkeep = 7\n"
                 "publish = html:web/m.html\npublish = text:/srv/m.txt\n");
    DoorOptions fileOnly;
    std::string error;
    ASSERT_TRUE(LoadDoorIni(folder.Path(), &fileOnly, &error)) << error;
    EXPECT_EQ(fileOnly.IdleMinutes, 10);
    EXPECT_EQ(fileOnly.Encoding, LineEncoding::Utf8);
    EXPECT_TRUE(fileOnly.AnsiClear);
    EXPECT_STREQ(fileOnly.Log, (folder.Path() + "/calls.log").c_str());
    EXPECT_EQ(fileOnly.Keep, 7);
    ASSERT_EQ(fileOnly.PublishedCount, 2);
    EXPECT_STREQ(fileOnly.Published[0], ("html:" + folder.Path() + "/web/m.html").c_str());
    EXPECT_STREQ(fileOnly.Published[1], "text:/srv/m.txt");

    DoorOptions given;
    char why[200] = "";
    ASSERT_TRUE(SetDoorOption(DoorOption::Idle, "3", &given, why, sizeof why));
    ASSERT_TRUE(SetDoorOption(DoorOption::Publish, "ansi:/bbs/last.ans", &given, why, sizeof why));
    ASSERT_TRUE(LoadDoorIni(folder.Path(), &given, &error)) << error;
    EXPECT_EQ(given.IdleMinutes, 3);
    EXPECT_EQ(given.Keep, 7) << "what the command line leaves comes from the file";
    ASSERT_EQ(given.PublishedCount, 1);
    EXPECT_STREQ(given.Published[0], "ansi:/bbs/last.ans");

    folder.Write("TARNWICK.INI", "idle = 10\n\nkeep = lots\n");
    DoorOptions bad;
    EXPECT_FALSE(LoadDoorIni(folder.Path(), &bad, &error));
    EXPECT_NE(error.find("TARNWICK.INI line 3: keep = lots: --keep takes"), std::string::npos)
        << error;
}

}  // namespace
