#include "door/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testing/fakes.h"

namespace {

LocalDateTime When(int second, int nanoseconds = 0) {
    LocalDateTime t;
    t.Year = 2026, t.Month = 12, t.Day = 24, t.Hour = 15, t.Minute = 20, t.Second = second;
    t.OffsetMinutes = 60;
    t.EpochSeconds = 1798122000 + second;
    t.Nanoseconds = nanoseconds;
    return t;
}

RecallRecord Quote(const std::string& text) {
    RecallRecord r{};
    r.QuoteLines[0].Assign(text);
    return r;
}

class ArchiveTest : public ::testing::Test {
protected:
    // Archives a message saved at the given second; returns its id.
    std::string Save(const std::string& file, int second, int nanoseconds = 0, int node = 1) {
        LocalDateTime t = When(second, nanoseconds);
        std::string id;
        EXPECT_EQ(ArchiveMessage(MakeMessageId(t, node), file, Quote("q " + file),
                                 MakeArchiveAbout(t, node, "Jane Caller", 2, false), &id),
                  0);
        return id;
    }
    ScratchFolder Folder;
};

TEST_F(ArchiveTest, IdsAreTheTimeAndNodeAndStayUnique) {
    EXPECT_EQ(MakeMessageId(When(38), 12), "20261224-152038-n12");
    EXPECT_EQ(Save("one", 38), "20261224-152038-n1");
    EXPECT_EQ(Save("two", 38, 5), "20261224-152038-n1-2") << "two in one second on one node";
    EXPECT_EQ(Save("three", 38, 9), "20261224-152038-n1-3");
    EXPECT_EQ(Save("four", 38, 9, 2), "20261224-152038-n2");
    std::string message;
    RecallRecord record;
    ASSERT_TRUE(ReadArchivedMessage("20261224-152038-n1-2", &message, &record));
    EXPECT_EQ(message, "two");
    EXPECT_EQ(record.QuoteLines[0].View(), "q two");
    for (const char* bad : {"", "../TARNWICK.CFG", "nope", ".hidden", "a/b"})
        EXPECT_FALSE(ReadArchivedMessage(bad, &message, &record)) << bad;
}

TEST_F(ArchiveTest, NewestFirstAndPrunedToWhatIsKept) {
    Save("a", 1);
    Save("c", 3);
    Save("b", 2);
    Save("c2", 3, 500);
    auto entries = ListArchive();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Id, "20261224-152003-n1-2");
    EXPECT_EQ(entries[1].Id, "20261224-152003-n1");
    EXPECT_EQ(entries[2].Id, "20261224-152002-n1");
    EXPECT_EQ(entries[3].Id, "20261224-152001-n1");
    EXPECT_EQ(entries[0].RealName, "Jane Caller");
    EXPECT_EQ(entries[0].Time, "2026-12-24T15:20:03+01:00");
    EXPECT_EQ(entries[0].Lines, 2);
    // A folder that is not a whole entry is no entry, and pruning leaves it
    // to the sysop; a save's half-made folder goes.
    Folder.Write("archive/notes.txt", "the sysop's own");
    std::filesystem::create_directory(Folder.Path() + "/archive/.20261224-152004-n1.AbC123");
    EXPECT_EQ(PruneArchive(2), 0);
    entries = ListArchive();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Id, "20261224-152003-n1");
    EXPECT_TRUE(Folder.Exists("archive/notes.txt"));
    EXPECT_FALSE(Folder.Exists("archive/.20261224-152004-n1.AbC123"));
    EXPECT_EQ(PruneArchive(0), 0);
    EXPECT_TRUE(ListArchive().empty());
}

TEST_F(ArchiveTest, TheCurrentMessageIsTheOneTheFileHolds) {
    std::string id = Save("the message", 5);
    EXPECT_EQ(SetCurrentMessage(id), 0);
    EXPECT_EQ(CurrentMessageId("the message"), id);
    EXPECT_EQ(CurrentMessageId("edited by hand"), "") << "not the archived bytes: not that message";
    EXPECT_EQ(SetCurrentMessage(""), 0);
    EXPECT_EQ(CurrentMessageId("the message"), "");
    Folder.Write("archive/CURRENT", "../../etc/passwd");
    EXPECT_EQ(CurrentMessageId("the message"), "");
}

TEST_F(ArchiveTest, AboutRecordsThatAreNotOneAreRefused) {
    ArchiveAbout about = MakeArchiveAbout(When(7), 3, "Jane", 4, true);
    about.Id.Assign("20261224-152007-n3");
    ArchiveInfo info;
    ASSERT_TRUE(ReadArchiveAbout(&about, sizeof about, &info));
    EXPECT_TRUE(info.Anonymous);
    EXPECT_EQ(info.Node, 3);
    EXPECT_EQ(info.EpochSeconds, When(7).EpochSeconds);
    EXPECT_FALSE(ReadArchiveAbout(&about, sizeof about - 1, &info)) << "short";
    ArchiveAbout bad = about;
    bad.Signature[0] = 'X';
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "signature";
    bad = about;
    bad.Id.Assign("../x");
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "an id with a path";
    bad = about;
    bad.Time.Length = 0xFF;
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "a length beyond its field";
}

}  // namespace
