#include "support/optionwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OptionWords, AsAShellSplitsThemWithoutExpandingAnything) {
    using Words = std::vector<std::string>;
    struct Case {
        const char* Text;
        Words Want;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"--idle 10 --encoding utf8", {"--idle", "10", "--encoding", "utf8"}},
        {"--log \"/a b/x.log\"", {"--log", "/a b/x.log"}},
        {"--log '/a b/x.log'", {"--log", "/a b/x.log"}},
        {"--log=/a\\ b/x.log", {"--log=/a b/x.log"}},
        {"--publish \"html:/srv/w w/m.html\" --idle\t5\n",
         {"--publish", "html:/srv/w w/m.html", "--idle", "5"}},
        {"'it''s' \"\\\"q\\\"\"", {"its", "\"q\""}},
        {"\"a\\nb\" '\\$x'", {"a\\nb", "\\$x"}},
        {"\"$(rm -rf /)\" `id` $HOME *", {"$(rm -rf /)", "`id`", "$HOME", "*"}},
        {"'' x", {"", "x"}},
    };
    for (const auto& c : cases) {
        Words words;
        std::string error;
        EXPECT_TRUE(SplitOptionWords(c.Text, &words, &error)) << c.Text << ": " << error;
        EXPECT_EQ(words, c.Want) << c.Text;
    }
    for (const char* bad : {"--log \"/a b", "--log '/a", "x\\"}) {
        Words words;
        std::string error;
        EXPECT_FALSE(SplitOptionWords(bad, &words, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
