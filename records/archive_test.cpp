#include "records/archive.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dosfolder.h"
#include "records/archiveindex.h"
#include "records/feed.h"
#include "testing/fakes.h"

namespace {

// The fields and the epoch seconds name the same moment: 1798122000 is 15:20:00 on that day at an
// offset of 60 minutes. Change one and the other must follow, since ids come from the fields while
// the order of saves and the age of pruned ids come from the seconds.
LocalDateTime When(int second, int nanoseconds = 0) {
    LocalDateTime t;
    t.Year = 2026, t.Month = 12, t.Day = 24, t.Hour = 15, t.Minute = 20, t.Second = second;
    t.OffsetMinutes = 60;
    t.EpochSeconds = 1798122000 + second;
    t.Nanoseconds = nanoseconds;
    return t;
}

// The braces zero the whole record, so only the first quote line holds anything.
RecallRecord Quote(const std::string& text) {
    RecallRecord r{};
    r.QuoteLines[0].Assign(text);
    return r;
}

// GoogleTest builds a new fixture for each test, so each starts with its own Folder and no
// messages from another test.
class ArchiveTest : public ::testing::Test {
protected:
    // Archives a message saved at the given second; returns its id.
    std::string Save(const std::string& file, int second, int nanoseconds = 0, int node = 1) {
        LocalDateTime t = When(second, nanoseconds);
        std::string id;
        // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in
        // a function that returns a string. After a failed save the id goes back as it stands, and
        // the caller's own checks fail too.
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
    // The nanoseconds are no part of the id, so this save asks for the same name as the one before
    // and gets "-2" behind it.
    EXPECT_EQ(Save("two", 38, 5), "20261224-152038-n1-2") << "two in one second on one node";
    EXPECT_EQ(Save("three", 38, 9), "20261224-152038-n1-3");
    // Another node makes another base id, which is still free, so no number is added.
    EXPECT_EQ(Save("four", 38, 9, 2), "20261224-152038-n2");
    std::string message, why;
    RecallRecord record;
    ASSERT_TRUE(ReadArchivedMessage("20261224-152038-n1-2", &message, &record, &why));
    EXPECT_EQ(message, "two");
    EXPECT_EQ(record.QuoteLines[0].View(), "q two");
    // None of these can name an entry: an empty name, a way out of the archive, a name with
    // nothing behind it, a hidden name and one with a folder in it.
    for (const char* bad : {"", "../TARNWICK.CFG", "nope", ".hidden", "a/b"})
        EXPECT_FALSE(ReadArchivedMessage(bad, &message, &record, &why)) << bad;
}

TEST_F(ArchiveTest, NewestFirstAndPrunedToWhatIsKept) {
    // Saved out of order, so that the list has to sort by the moment in each record. "c" and "c2"
    // share second 3 and are told apart by nanoseconds alone, 0 against 500.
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
    // The name a killed save leaves: a dot, the id, a dot and six characters. The leading dot
    // keeps it apart from ids.
    std::filesystem::create_directory(Folder.Path() + "/archive/.20261224-152004-n1.AbC123");
    // Of the four entries the two of second 3 stay; those of seconds 1 and 2 go.
    EXPECT_EQ(PruneArchive(2, When(4).EpochSeconds), 0);
    entries = ListArchive();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Id, "20261224-152003-n1");
    EXPECT_TRUE(Folder.Exists("archive/notes.txt"));
    EXPECT_FALSE(Folder.Exists("archive/.20261224-152004-n1.AbC123"));
    EXPECT_EQ(PruneArchive(0, When(4).EpochSeconds), 0);
    EXPECT_TRUE(ListArchive().empty());
}

TEST_F(ArchiveTest, TheCurrentMessageIsTheOneTheFileHolds) {
    std::string id = Save("the message", 5);
    EXPECT_EQ(SetCurrentMessage(id), 0);
    EXPECT_EQ(CurrentMessageId("the message"), id);
    EXPECT_EQ(CurrentMessageId("edited by hand"), "") << "not the archived bytes: not that message";
    // An empty id means that no archived message is current, though the bytes asked about are
    // still those of an entry.
    EXPECT_EQ(SetCurrentMessage(""), 0);
    EXPECT_EQ(CurrentMessageId("the message"), "");
    // CURRENT can be written by others, so its text is checked before it is used as the name of a
    // folder.
    Folder.Write("archive/CURRENT", "../../etc/passwd");
    EXPECT_EQ(CurrentMessageId("the message"), "");
}

TEST_F(ArchiveTest, AboutRecordsThatAreNotOneAreRefused) {
    ArchiveAbout about = MakeArchiveAbout(When(7), 3, "Jane", 4, true);
    // MakeArchiveAbout takes no id, so a record made without ArchiveMessage needs one put in by
    // hand.
    about.Id.Assign("20261224-152007-n3");
    ArchiveInfo info;
    ASSERT_TRUE(ReadArchiveAbout(&about, sizeof about, &info));
    EXPECT_TRUE(info.Anonymous);
    EXPECT_EQ(info.Node, 3);
    EXPECT_EQ(info.EpochSeconds, When(7).EpochSeconds);
    EXPECT_FALSE(ReadArchiveAbout(&about, sizeof about - 1, &info)) << "short";
    // Each spoiled record starts again from the good one, so that one fault alone accounts for
    // each refusal.
    ArchiveAbout bad = about;
    bad.Signature[0] = 'X';
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "signature";
    bad = about;
    bad.Id.Assign("../x");
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "an id with a path";
    bad = about;
    // The field has room for 31 characters; a length of 255 taken at its word would read on into
    // the fields behind it.
    bad.Time.Length = 0xFF;
    EXPECT_FALSE(ReadArchiveAbout(&bad, sizeof bad, &info)) << "a length beyond its field";
}

void KillNow() {
    raise(SIGKILL);
}

// Nothing in archive/ is followed: a link in place of an entry, of one of
// its files or of a save's leftover is no entry. It is not listed or
// restored, pruning removes nothing through it, and the checks name it.
TEST_F(ArchiveTest, NothingInTheArchiveIsFollowed) {
    namespace fs = std::filesystem;
    std::string real = Save("a real one", 1);
    // A whole entry elsewhere, linked in under an id of its own; a secret
    // file linked in as an entry's message; a folder of the sysop's linked
    // in under the name of a save's leftover.
    fs::create_directories(Folder.Path() + "/elsewhere/20261224-152002-n1");
    fs::create_directories(Folder.Path() + "/keep");
    Folder.Write("elsewhere/20261224-152002-n1/MESSAGE.BBS", "x");
    fs::copy(Folder.Path() + "/archive/" + real + "/RECALL.DAT",
             Folder.Path() + "/elsewhere/20261224-152002-n1/RECALL.DAT");
    ArchiveAbout about = MakeArchiveAbout(When(2), 1, "Eve", 1, false);
    about.Id.Assign("20261224-152002-n1");
    Folder.Write("elsewhere/20261224-152002-n1/ABOUT.DAT",
                 std::string(reinterpret_cast<char*>(&about), sizeof about));
    fs::create_directory_symlink(Folder.Path() + "/elsewhere/20261224-152002-n1",
                                 Folder.Path() + "/archive/20261224-152002-n1");
    std::string secretive = Save("to be replaced", 3);
    Folder.Write("secret", "root's own");
    fs::remove(Folder.Path() + "/archive/" + secretive + "/MESSAGE.BBS");
    fs::create_symlink(Folder.Path() + "/secret",
                       Folder.Path() + "/archive/" + secretive + "/MESSAGE.BBS");
    Folder.Write("keep/precious", "the sysop's");
    fs::create_directory_symlink(Folder.Path() + "/keep",
                                 Folder.Path() + "/archive/.20261224-152009-n1.AbC123");

    auto entries = ListArchive();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Id, real);
    std::string message, why;
    RecallRecord record;
    EXPECT_FALSE(ReadArchivedMessage("20261224-152002-n1", &message, &record, &why));
    EXPECT_EQ(why, "it is a link or no folder");
    EXPECT_FALSE(ReadArchivedMessage(secretive, &message, &record, &why));
    EXPECT_EQ(why, "its files are not all there as regular files");
    EXPECT_FALSE(ReadArchivedFile(secretive, &message));
    Folder.Write("archive/CURRENT", secretive);
    EXPECT_EQ(CurrentMessageId("root's own"), "");
    std::vector<std::string> named;
    for (const ArchiveProblem& p : ArchiveProblems()) named.push_back(p.Name);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{".20261224-152009-n1.AbC123", "20261224-152002-n1",
                                               secretive}));

    EXPECT_EQ(PruneArchive(0, When(10).EpochSeconds), 0);
    EXPECT_TRUE(ListArchive().empty());
    EXPECT_EQ(Folder.Read("keep/precious"), "the sysop's");
    EXPECT_EQ(Folder.Read("elsewhere/20261224-152002-n1/MESSAGE.BBS"), "x");
    EXPECT_EQ(Folder.Read("secret"), "root's own");
    EXPECT_TRUE(fs::is_symlink(Folder.Path() + "/archive/20261224-152002-n1")) << "left alone";
}

// archive/ itself may be a link the sysop made, to another disk.
TEST_F(ArchiveTest, TheArchiveMayBeALinkTheSysopMade) {
    std::filesystem::create_directory(Folder.Path() + "/disk");
    std::filesystem::create_directory_symlink(Folder.Path() + "/disk", Folder.Path() + "/archive");
    std::string id = Save("on the other disk", 1);
    EXPECT_EQ(SetCurrentMessage(id), 0);
    EXPECT_EQ(CurrentMessageId("on the other disk"), id);
    ASSERT_EQ(ListArchive().size(), 1u);
    EXPECT_TRUE(Folder.Exists("disk/" + id + "/MESSAGE.BBS"));
    EXPECT_EQ(ArchiveRefusedLink(), "");
    // Another user's link there is not followed: nothing is read or written
    // through it.
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user (lchown) needs root";
    ASSERT_EQ(lchown((Folder.Path() + "/archive").c_str(), 54321, 54321), 0);
    EXPECT_NE(ArchiveRefusedLink().find("archive/ is a link made by user 54321"),
              std::string::npos);
    EXPECT_TRUE(ListArchive().empty());
    EXPECT_EQ(CurrentMessageId("on the other disk"), "");
    EXPECT_EQ(SetCurrentMessage(""), DosAccessDenied);
    PruneArchive(0, When(9).EpochSeconds);
    EXPECT_TRUE(Folder.Exists("disk/" + id + "/MESSAGE.BBS")) << "not pruned through the link";
    std::string other;
    LocalDateTime t = When(2);
    EXPECT_EQ(ArchiveMessage(MakeMessageId(t, 1), "another", Quote("q"),
                             MakeArchiveAbout(t, 1, "Jane", 1, false), &other),
              DosAccessDenied);
    int folders = 0;
    for (const auto& e : std::filesystem::directory_iterator(Folder.Path() + "/disk"))
        folders += e.is_directory();
    EXPECT_EQ(folders, 1) << "no entry made through the link";
}

// A removal is whole or nothing: the entry is out of sight before its files
// go, and what a killed removal left is removed by the next prune.
TEST_F(ArchiveTest, AKilledRemovalLeavesNoPartOfAnEntry) {
    Save("older", 1);
    std::string newer = Save("newer", 2);
    // The kill has to hit a process other than the test runner. The child shares the scratch
    // folder but has its own copy of memory, so the hook it sets is not set here and the later
    // prune runs to its end.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetArchiveRemovalHook(KillNow);
        PruneArchive(1, When(3).EpochSeconds);
        // Reached only if the hook did not fire. It keeps the child from going on with the rest of
        // the tests, and the parent then sees an ordinary exit and fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the removal really got as far as the hook; without this the checks below could
    // pass after an undisturbed prune.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto entries = ListArchive();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Id, newer);
    EXPECT_TRUE(ArchiveProblems().empty()) << "a removal's leftover is no stray name";
    EXPECT_TRUE(Folder.Exists("archive/.20261224-152001-n1.gone"));
    // One entry is left and one may be kept, so the leftover is all there is to remove.
    EXPECT_EQ(PruneArchive(1, When(3).EpochSeconds), 0);
    EXPECT_FALSE(Folder.Exists("archive/.20261224-152001-n1.gone"));
    EXPECT_EQ(ListArchive().size(), 1u);
}

// The index is used only where it holds the folder as it is: an entry that
// a program which keeps no index made or removed (an older door on another
// machine, the sysop's hand), or an index that is none, is found all the
// same; and the stamp written as the lock goes is one such folder's.
TEST_F(ArchiveTest, TheIndexGivesWayToTheFolder) {
    auto order = [] {
        std::vector<std::string> ids;
        VisitArchiveNewestFirst([&](const ArchiveInfo& e) {
            ids.push_back(e.Id);
            return true;
        });
        return ids;
    };
    auto byHand = [&](int second) {  // as a door that keeps no index makes one
        LocalDateTime t = When(second);
        std::string id = MakeMessageId(t, 5);
        ArchiveAbout about = MakeArchiveAbout(t, 5, "Old Door", 1, false);
        about.Id.Assign(id);
        std::filesystem::create_directory(Folder.Path() + "/archive/" + id);
        Folder.Write("archive/" + id + "/MESSAGE.BBS", "by hand");
        Folder.Write("archive/" + id + "/RECALL.DAT", std::string(sizeof(RecallRecord), '\0'));
        Folder.Write("archive/" + id + "/ABOUT.DAT",
                     std::string(reinterpret_cast<const char*>(&about), sizeof about));
        return id;
    };
    ArchiveHoldOrder(true);
    std::string a = Save("a", 1), b = Save("b", 2);
    ArchiveHoldOrder(false);
    ASSERT_EQ(order(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(Folder.Read("archive/INDEX").find("tarnwick archive index 2 00000000000000000000"),
              std::string::npos)
        << "stamped as the lock went";
    std::string c = byHand(3);
    EXPECT_EQ(order(), (std::vector<std::string>{c, b, a})) << "made at once, by another";
    std::filesystem::remove_all(Folder.Path() + "/archive/" + b);
    EXPECT_EQ(order(), (std::vector<std::string>{c, a})) << "removed by hand";
    ArchiveHoldOrder(true);
    std::string d = Save("d", 4);
    ArchiveHoldOrder(false);
    Folder.Write("archive/INDEX", "tarnwick archive index 2 garbage\n");
    EXPECT_EQ(order(), (std::vector<std::string>{d, c, a})) << "an index that is none";
    int64_t seconds = 0;
    int nanoseconds = 0;
    ASSERT_TRUE(NewestArchivedTime(&seconds, &nanoseconds));
    EXPECT_EQ(seconds, When(4).EpochSeconds);
}

// An index that another user wrote and stamped as the folder is, naming a
// path outside the archive, is no index: the prune never reaches through it.
TEST_F(ArchiveTest, AnIndexThatNamesAPathIsNone) {
    std::string a = Save("a", 1);
    Folder.Write("victim", "the door's folder's own file");
    std::string index = FormatArchiveIndex({{"../victim", When(0).EpochSeconds, 0, true, false},
                                            {a, When(1).EpochSeconds, 0, true, false}});
    Folder.Write("archive/INDEX", index);
    int archive = -1;
    ASSERT_EQ(DosOpenFolder(Folder.Path() + "/archive", &archive), 0);
    ArchiveStamp stamp;
    ASSERT_TRUE(DosFolderTimes(archive, &stamp.Seconds, &stamp.Nanoseconds, &stamp.Links));
    std::string line = FormatArchiveStamp(stamp);
    ASSERT_EQ(DosOverwriteIn(archive, ArchiveIndexName, line.data(), line.size()), 0);
    DosCloseFolder(archive);
    EXPECT_EQ(PruneArchive(0, When(3).EpochSeconds), 0);
    EXPECT_EQ(Folder.Read("victim"), "the door's folder's own file");
}

// A write of the archive's own files that was killed before its rename
// leaves its temporary file; the next prune removes it, and nothing else of
// that shape that is no file of ours.
TEST_F(ArchiveTest, AKilledWriteOfItsOwnFilesLeavesNothingForLong) {
    Save("one", 1);
    Folder.Write("archive/.INDEX.a1B2c3", "half an index");
    Folder.Write("archive/.CURRENT.Zz9yY8", "half");
    Folder.Write("archive/.CURRENT.short", "not a temporary file's name");
    Folder.Write("elsewhere", "the target of a link");
    ASSERT_EQ(symlink("../elsewhere", (Folder.Path() + "/archive/.PRUNED.q1w2e3").c_str()), 0);
    EXPECT_EQ(PruneArchive(10, When(3).EpochSeconds), 0);
    EXPECT_FALSE(Folder.Exists("archive/.INDEX.a1B2c3"));
    EXPECT_FALSE(Folder.Exists("archive/.CURRENT.Zz9yY8"));
    EXPECT_TRUE(Folder.Exists("archive/.CURRENT.short"));
    EXPECT_TRUE(std::filesystem::is_symlink(Folder.Path() + "/archive/.PRUNED.q1w2e3"))
        << "a link is left where it is";
    EXPECT_EQ(Folder.Read("elsewhere"), "the target of a link");
}

// An id is never given twice in one archive: not after its message was
// pruned in the same second, nor after a day (a clock put back).
TEST_F(ArchiveTest, APrunedIdIsNeverGivenAgain) {
    std::set<std::string> given;
    // The first four saves get n1, n1-2, n1-3 and n1-4, and the prune after the fourth removes n1.
    // The fifth save finds no folder n1, but PRUNED still names it, so it gets n1-5; otherwise n1
    // would be given twice and the set would hold four ids. The last prune removes n1-2 and leaves
    // three.
    for (int i = 0; i < 5; ++i) {
        given.insert(Save("message " + std::to_string(i), 38, i));
        EXPECT_EQ(PruneArchive(3, When(38).EpochSeconds), 0);
    }
    EXPECT_EQ(given.size(), 5u);
    EXPECT_EQ(given.count("20261224-152038-n1-5"), 1u);
    EXPECT_EQ(ListArchive().size(), 3u);
    // A day on, the remembered ids are forgotten; those of the kept
    // messages are taken by their folders.
    EXPECT_EQ(PruneArchive(3, When(38).EpochSeconds + 27 * 3600), 0);
    EXPECT_EQ(Folder.Read("archive/PRUNED"), "");
}

}  // namespace

namespace {

std::string XmlText(xmlNodePtr node) {
    // libxml2 hands out a copy that the caller must free, with the entities of the XML already
    // resolved.
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

// The children of node named name, in the Atom namespace.
std::vector<xmlNodePtr> AtomChildren(xmlNodePtr node, const char* name) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0 &&
            child->ns && xmlStrcmp(child->ns->href, BAD_CAST "http://www.w3.org/2005/Atom") == 0)
            found.push_back(child);
    return found;
}

// A message file as the door writes one, by an author, with a first line.
std::string MessageBy(const std::string& author, const std::string& line) {
    return "@CLS@\r\n@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@" + author +
           " @01@\xC4\xC4\r\n@0E@" + std::string(79, '\xCD') + "\r\n@0F@" + line + "\r\n@0E@" +
           std::string(79, '\xCD') + "\r\n@PAUSE@\r\n";
}

// The feed read by an XML parser: the Atom namespace and every element RFC
// 4287 requires, newest first, at most 50, nothing taken down, and no real
// name of an anonymous message anywhere in it.
TEST_F(ArchiveTest, TheFeedIsAtomOfTheNewestMessagesShown) {
    for (int i = 0; i < 55; ++i) {
        LocalDateTime t = When(i % 60);
        t.Minute = 20 + i / 60;
        bool anonymous = i == 54;
        std::string id;
        ASSERT_EQ(ArchiveMessage(MakeMessageId(t, 1),
                                 MessageBy(anonymous ? "ANONYMOUS" : "Caller " + std::to_string(i),
                                           "line of message " + std::to_string(i) + " <&>"),
                                 Quote("q"),
                                 MakeArchiveAbout(t, 1, "Secret Realname", 1, anonymous), &id),
                  0);
        if (i == 53) {
            ASSERT_EQ(MarkTakenDown(id, true), 0);
        }
    }
    std::string feed =
        RenderFeed({"tag:example.org,2026:harbour", "The Harbour Light", "/bbs/doors/tarnwick"},
                   "2026-12-25T00:00:00+01:00");
    EXPECT_EQ(feed.find("Secret Realname"), std::string::npos) << "a real name is never published";
    xmlDocPtr doc =
        xmlReadMemory(feed.data(), int(feed.size()), "feed.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << feed;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "feed");
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2005/Atom");
    for (const char* required : {"id", "title", "updated"})
        EXPECT_EQ(AtomChildren(root, required).size(), 1u) << required;
    EXPECT_EQ(XmlText(AtomChildren(root, "id")[0]), "tag:example.org,2026:harbour");
    EXPECT_NE(XmlText(AtomChildren(root, "title")[0]).find("The Harbour Light"), std::string::npos);
    auto entries = AtomChildren(root, "entry");
    ASSERT_EQ(entries.size(), size_t(FeedEntries));
    std::string newest = XmlText(AtomChildren(entries[0], "id")[0]);
    EXPECT_EQ(newest, "tag:example.org,2026:harbour/20261224-152054-n1")
        << "the anonymous one, newest";
    EXPECT_EQ(XmlText(AtomChildren(AtomChildren(entries[0], "author")[0], "name")[0]), "ANONYMOUS");
    EXPECT_EQ(XmlText(AtomChildren(entries[1], "id")[0]),
              "tag:example.org,2026:harbour/20261224-152052-n1")
        << "the one taken down is left out";
    for (xmlNodePtr entry : entries) {
        for (const char* required : {"id", "title", "updated", "author", "summary", "content"})
            EXPECT_EQ(AtomChildren(entry, required).size(), 1u) << required;
        EXPECT_EQ(AtomChildren(AtomChildren(entry, "author")[0], "name").size(), 1u);
        std::string content = XmlText(AtomChildren(entry, "content")[0]);
        EXPECT_EQ(content.compare(0, 5, "<pre>"), 0) << "the page's markup: " << content;
        EXPECT_NE(content.find("&lt;&amp;&gt;"), std::string::npos) << content;
        EXPECT_NE(XmlText(AtomChildren(entry, "summary")[0]).find("line of message"),
                  std::string::npos);
        EXPECT_EQ(XmlText(AtomChildren(entry, "title")[0]).compare(0, 16, "line of message "), 0);
    }
    EXPECT_EQ(XmlText(AtomChildren(root, "updated")[0]),
              XmlText(AtomChildren(entries[0], "updated")[0]));
    xmlFreeDoc(doc);
    EXPECT_EQ(DefaultFeedId("Bbs.Example.org", "/bbs/doors/tarnwick", "The Harbour Light"),
              "tag:bbs.example.org,2026:tarnwick/bbs/doors/tarnwick/the-harbour-light");
}

}  // namespace
