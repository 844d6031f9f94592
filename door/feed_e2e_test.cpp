// The feed and the forms as their readers take them: each run of an
// entry in its own colours (kept by a sanitizing reader), the feed's own
// links, no entry for a save with nothing typed, an updated that never goes
// back, the default id as documented, and a new form every user may read.
// End to end on the real door.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testing/door_home.h"
#include "testing/e2e.h"

namespace {

class FeedE2E : public DoorHome {
protected:
    // The feed read back: its root, freed with the test.
    xmlNodePtr Feed() {
        std::string feed = Home.Read("feed.atom");
        if (Doc) xmlFreeDoc(Doc);
        Doc = xmlReadMemory(feed.data(), int(feed.size()), "feed.atom", nullptr, XML_PARSE_NONET);
        EXPECT_NE(Doc, nullptr) << feed;
        return Doc ? xmlDocGetRootElement(Doc) : nullptr;
    }
    std::vector<xmlNodePtr> Children(xmlNodePtr parent, const char* name) {
        std::vector<xmlNodePtr> out;
        for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0)
                out.push_back(n);
        return out;
    }
    std::string Text(xmlNodePtr node) {
        xmlChar* text = xmlNodeGetContent(node);
        std::string out = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        return out;
    }
    std::string Attribute(xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, BAD_CAST name);
        std::string out = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return out;
    }
    void TearDown() override {
        if (Doc) xmlFreeDoc(Doc);
    }
    xmlDocPtr Doc = nullptr;
};

TEST_F(FeedE2E, WhatFeedReadersFind) {
    Home.Write(
        "TARNWICK.INI",
        "publish = atom:feed.atom\npublish = html:page.html\n"
        "feed-url = https://bbs.example.org/feed.atom\npage-url = https://bbs.example.org/\n");
    // Under Synchronet's umask: the new forms are still every user's to read.
    auto first = Call("Jane Caller", {}, {});
    CallerIntoEditor(*first);
    CallerTypes(*first, "@0C@red words @0A@green words", "green words");
    CallerSaves(*first, "n");
    ASSERT_EQ(first->WaitExit(), 0) << first->Stderr;

    // A save with nothing typed is no entry.
    auto empty = Call("Bob Nothing");
    CallerIntoEditor(*empty);
    CallerSaves(*empty, "n");
    ASSERT_EQ(empty->WaitExit(), 0) << empty->Stderr;

    xmlNodePtr root = Feed();
    ASSERT_NE(root, nullptr);
    std::vector<xmlNodePtr> entries = Children(root, "entry");
    ASSERT_EQ(entries.size(), 1u) << "the empty save is no entry";
    bool self = false, alternate = false;
    for (xmlNodePtr link : Children(root, "link")) {
        self = self || (Attribute(link, "rel") == "self" &&
                        Attribute(link, "href") == "https://bbs.example.org/feed.atom");
        alternate = alternate || (Attribute(link, "rel") == "alternate" &&
                                  Attribute(link, "href") == "https://bbs.example.org/");
    }
    EXPECT_TRUE(self && alternate) << Home.Read("feed.atom");
    std::string content = Text(Children(entries[0], "content")[0]);
    int spans = 0;
    for (size_t at = content.find("<span"); at != std::string::npos;
         at = content.find("<span", at + 1)) {
        ++spans;
        std::string tag = content.substr(at, content.find('>', at) - at);
        EXPECT_NE(tag.find("style=\"color:#"), std::string::npos) << tag;
        EXPECT_NE(tag.find(";background-color:#"), std::string::npos) << tag;
    }
    EXPECT_GT(spans, 2);
    EXPECT_NE(content.find("style=\"color:#ff5555;background-color:#000000\">red words"),
              std::string::npos)
        << content;

    // updated is the time of the last change: a removal does not move it back.
    std::string before = Text(Children(root, "updated")[0]);
    RunOutput removed = Command({"--remove"});
    ASSERT_EQ(removed.Exit, 0) << removed.Err;
    root = Feed();
    EXPECT_GE(Text(Children(root, "updated")[0]), before);
    EXPECT_EQ(Children(root, "entry").size(), 1u)
        << "the removal took the empty save down, not Jane's";

    // Without feed-url, --check says readers would have nothing to open.
    Home.Write("TARNWICK.INI", "publish = atom:feed.atom\n");
    RunOutput check = Command({"--check"});
    EXPECT_NE(check.Out.find("warn publish atom:" + Home.File("feed.atom") + ": no feed-url"),
              std::string::npos)
        << check.Out;

    // The default id, as documented: the folder without "/./".
    ASSERT_EQ(Command({"--restore", ListedMessages(Command({"--list"}).Out).back().Id()}).Exit, 0);
    root = Feed();
    std::string id = Text(Children(root, "id")[0]);
    EXPECT_EQ(id.find("/./"), std::string::npos) << id;
    EXPECT_NE(id.find(",2026:tarnwick" + Home.Path() + "/test-bbs"), std::string::npos) << id;
}

// A published form is public: one made new is every user's to read whatever
// the umask (Synchronet's is 077); one that is there keeps its mode.
TEST_F(FeedE2E, ANewFormIsEveryUsersToRead) {
    Home.Write("kept.txt", "");
    chmod(Home.File("kept.txt").c_str(), 0600);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Wrapper = {"sh", "-c", "umask 077; exec \"$@\"", "sh"};
    Home.Write(Message, "@CLS@\r\n@0F@a message\r\n@PAUSE@\r\n");
    options.Args = {"--home",
                    Home.Path(),
                    "--remove",
                    "--publish",
                    "json:" + Home.File("new.json"),
                    "--publish",
                    "text:" + Home.File("kept.txt")};
    RunOutput removed = RunForOutput(Home.Path(), options);
    ASSERT_EQ(removed.Exit, 0) << removed.Err;
    struct stat made, kept;
    ASSERT_EQ(stat(Home.File("new.json").c_str(), &made), 0);
    ASSERT_EQ(stat(Home.File("kept.txt").c_str(), &kept), 0);
    EXPECT_EQ(made.st_mode & 0777, 0644u);
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
}

// json: a web site finds the writer's own lines apart from the screen's.
TEST_F(FeedE2E, TheJsonNamesTheLinesTheWriterTyped) {
    auto run = Call("Jane Caller");
    CallerIntoEditor(*run);
    CallerTypes(*run, "the first line\r@0E@the second", "the second");
    CallerSaves(*run, "n");
    ASSERT_EQ(run->WaitExit(), 0) << run->Stderr;
    RunOutput json = Command({"--render", Home.File(Message), "--format", "json"});
    ASSERT_EQ(json.Exit, 0) << json.Err;
    nlohmann::json message = nlohmann::json::parse(json.Out);
    ASSERT_EQ(message["typed"].size(), 2u) << json.Out;
    EXPECT_EQ(message["typed"][0]["text"], "the first line");
    EXPECT_EQ(message["typed"][1]["text"], "the second");
    EXPECT_EQ(message["typed"][1]["runs"][0]["fg"], 14);
    EXPECT_GT(message["lines"].size(), 5u) << "the screen's lines are all still there";
}

// A reader that sanitizes what it shows keeps each run's colours.
TEST_F(FeedE2E, ASanitizingReaderKeepsTheColours) {
    // Debian's python3, where the package puts the module.
    if (std::system("/usr/bin/python3 -c 'import feedparser' 2>/dev/null") != 0)
        GTEST_SKIP()
            << "python3-feedparser is not installed (/usr/bin/python3 cannot import feedparser)";
    auto run = Call("Jane Caller", {"--publish", "atom:" + Home.File("feed.atom")});
    CallerIntoEditor(*run);
    CallerTypes(*run, "@0E@yellow words", "yellow words");
    CallerSaves(*run, "n");
    ASSERT_EQ(run->WaitExit(), 0) << run->Stderr;
    std::string script = Home.File("read.py");
    Home.Write("read.py",
               "import feedparser, sys\n"
               "d = feedparser.parse(sys.argv[1])\n"
               "print(d.entries[0].content[0].value)\n");
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Command = {"/usr/bin/python3", script, Home.File("feed.atom")};
    RunOutput read = RunForOutput(Home.Path(), options);
    ASSERT_EQ(read.Exit, 0) << read.Err;
    EXPECT_NE(read.Out.find("color: #ffff55"), std::string::npos) << read.Out;
}

}  // namespace
