// The store decides a change under the lock: a --remove that races a save
// takes down the message that is current when it holds the lock and says
// its id, a --restore that races one leaves the pair and archive/CURRENT of
// whichever came last, and saves at once are archived in the order they
// held the lock. Saves are made by children of the test through the store;
// the sysop's commands are the real door.
#include "records/messagestore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dosfolder.h"
#include "records/archive.h"
#include "records/publish.h"
#include "testing/e2e.h"
#include "testing/fakes.h"

namespace {

constexpr const char* Feed = "feed.atom";

class MessageStoreRace : public ::testing::Test {
protected:
    void SetUp() override {
        Folder.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        RecordsSettings settings;
        settings.BoardName = "Test BBS";
        settings.MessageFilePath = "HELLO3.BBS";
        settings.Keep = 1000;  // the older message of a restore is never pruned
        SetRecordsSettings(settings);
        std::string target = std::string("atom:") + Folder.Path() + "/" + Feed;
        const char* given[] = {target.c_str()};
        SetPublishTargets(PublishTargetsOf(given, 1));
    }
    // A save through the store in a child, after a pause of delayUs; its id
    // comes back through a pipe when it is waited for.
    struct Saving {
        pid_t Pid = -1;
        int Fd = -1;
    };
    Saving StartSave(const std::string& text, int delayUs) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            usleep(useconds_t(delayUs));
            SavedMessage message;
            message.File = "@CLS@\r\n@0F@" + text + "\r\n@PAUSE@\r\n";
            message.Record.QuoteLines[0].Assign(text);
            message.Lines = 1;
            message.Node = 1;
            std::string id;
            try {
                id = ChangeMessage(MessageChange::Saved, message).Message.Id;
            } catch (...) {
                _exit(2);
            }
            if (write(fds[1], id.data(), id.size()) < 0) _exit(3);
            _exit(0);
        }
        close(fds[1]);
        return {pid, fds[0]};
    }
    std::string Finish(Saving s) {
        int status = -1;
        waitpid(s.Pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string id;
        char buf[64];
        for (ssize_t n; (n = read(s.Fd, buf, sizeof buf)) > 0;) id.append(buf, size_t(n));
        close(s.Fd);
        return id;
    }
    RunOutput Door(std::vector<std::string> args, int delayUs) {
        usleep(useconds_t(delayUs));
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Folder.Path(), "--publish",
                        std::string("atom:") + Folder.Path() + "/" + Feed};
        options.Args.insert(options.Args.end(), args.begin(), args.end());
        return RunForOutput(Folder.Path(), options);
    }
    std::string Current() { return CurrentMessageId(MessageFileNow()); }
    // A delay from a fixed seed: 0 to 12 ms.
    int Delay() { return int((Seed = Seed * 1103515245u + 12345u) >> 8) % 12000; }
    unsigned Seed = 31;
    ScratchFolder Folder;
};

std::string TakenDownId(const std::string& out) {
    const std::string said = "the archive keeps it as ";
    size_t at = out.find(said);
    if (at == std::string::npos) return {};
    return out.substr(at + said.size(), out.find('.', at + said.size()) - at - said.size());
}

TEST_F(MessageStoreRace, ARemovalTakesDownTheMessageCurrentWhenItHoldsTheLock) {
    Finish(StartSave("the first message", 0));
    for (int round = 0; round < 200; ++round) {
        std::string before = Current();
        Saving save = StartSave("message " + std::to_string(round), Delay());
        RunOutput removed = Door({"--remove", "--keep", "1000"}, Delay());
        std::string saved = Finish(save);
        ASSERT_EQ(removed.Exit, 0) << removed.Err;
        ASSERT_FALSE(saved.empty());
        std::string gone = TakenDownId(removed.Out);
        std::string file = MessageFileNow();
        if (gone == saved) {
            // The save held the lock first: its message is the one taken down.
            EXPECT_EQ(file, "") << round;
            EXPECT_EQ(Current(), "") << round;
        } else {
            // The removal held it first: it took down what was current then.
            EXPECT_EQ(gone, before) << round << ": " << removed.Out;
            EXPECT_EQ(Current(), saved) << round;
            EXPECT_NE(file, "") << round;
        }
        if (!gone.empty()) {
            EXPECT_TRUE(Folder.Exists("archive/" + gone + "/TAKENDOWN")) << round;
            EXPECT_EQ(Folder.Read(Feed).find("/" + gone + "</id>"), std::string::npos)
                << round << ": the feed keeps " << gone;
        }
        if (HasFailure()) break;
    }
}

TEST_F(MessageStoreRace, ARestoreAndASaveLeaveTheOneThatCameLast) {
    std::string older = Finish(StartSave("an older message", 0));
    for (int round = 0; round < 100; ++round) {
        Saving save = StartSave("message " + std::to_string(round), Delay());
        RunOutput restored = Door({"--restore", older, "--keep", "1000"}, Delay());
        std::string saved = Finish(save);
        ASSERT_EQ(restored.Exit, 0) << restored.Err;
        EXPECT_NE(restored.Out.find(older + " is the message for the next caller again."),
                  std::string::npos);
        std::string current = Current(), archived;
        EXPECT_TRUE(current == older || current == saved) << round << ": " << current;
        ASSERT_TRUE(ReadArchivedFile(current, &archived)) << round;
        EXPECT_EQ(MessageFileNow(), archived) << round << ": the message file is the current one's";
        if (HasFailure()) break;
    }
}

// Saves that wait for each other are archived in the order they held the
// lock: the newest entry is the current message.
TEST_F(MessageStoreRace, SavesAtOnceAreArchivedInTheOrderTheyHeldTheLock) {
    for (int round = 0; round < 40; ++round) {
        std::vector<Saving> saves;
        for (int i = 0; i < 4; ++i)
            saves.push_back(StartSave("save " + std::to_string(i), Delay() / 4));
        for (Saving& s : saves) Finish(s);
        std::vector<ArchiveInfo> entries = ListArchive();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().Id, Current()) << round;
        if (HasFailure()) break;
    }
}

// A clock that stands still: saves are still archived in the order they
// held the lock, and pruning keeps the newest of them and the current one.
LocalDateTime StillNow() {
    LocalDateTime t;
    t.Year = 2026, t.Month = 12, t.Day = 24, t.Hour = 15, t.Minute = 20, t.Second = 38;
    t.OffsetMinutes = 60;
    t.EpochSeconds = 1798122038;
    return t;
}
TimeOfDay StillTime() {
    return TimeOfDay{15, 20, 38, 0};
}
int64_t StillMs() {
    return 1000;
}

TEST_F(MessageStoreRace, UnderAClockThatStandsStillTheOrderIsTheLocks) {
    static const ClockOps still = {StillTime, StillMs, StillNow};
    SetClockOps(&still);
    RecordsSettings settings = CurrentRecordsSettings();
    settings.Keep = 4;
    SetRecordsSettings(settings);
    std::vector<std::string> ids;
    for (int i = 0; i < 3 * settings.Keep; ++i) {
        SavedMessage message;
        message.File = "@CLS@\r\n@0F@save " + std::to_string(i) + "\r\n@PAUSE@\r\n";
        message.Node = 1;
        ids.push_back(ChangeMessage(MessageChange::Saved, message).Message.Id);
    }
    ResetClock();
    std::vector<ArchiveInfo> entries = ListArchive();
    ASSERT_EQ(entries.size(), size_t(settings.Keep));
    for (int i = 0; i < settings.Keep; ++i)
        EXPECT_EQ(entries[size_t(i)].Id, ids[ids.size() - 1 - size_t(i)]) << i;
    EXPECT_EQ(Current(), ids.back());
}

// A save's cost does not grow with the archive: after the index is made,
// a save (archive, prune, CURRENT, the feed) opens as many files with 10,000
// entries as with 100, and so does a save held for the sysop (the count of
// those waiting, the prune that leaves them).
TEST_F(MessageStoreRace, ASaveOpensAsManyFilesWhateverTheArchiveHolds) {
    for (bool hold : {false, true}) {
        std::vector<uint64_t> opens;
        for (int size : {100, 1000, 10000}) {
            ScratchFolder folder;
            folder.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
            std::filesystem::create_directory(folder.Path() + "/archive");
            for (int i = 0; i < size; ++i) {
                // Each its own id and time, as saves over a long while made them.
                LocalDateTime t = LocalAt(1700000000 + int64_t(i) * 60);
                std::string id = MakeMessageId(t, 1 + i % 7);
                ArchiveAbout about = MakeArchiveAbout(t, 1 + i % 7, "Jane Caller", 1, false);
                about.Id.Assign(id);
                std::string entry = "archive/" + id;
                std::filesystem::create_directory(folder.Path() + "/" + entry);
                folder.Write(entry + "/MESSAGE.BBS",
                             "@CLS@\r\n@0F@old " + std::to_string(i) + "\r\n@PAUSE@\r\n");
                folder.Write(entry + "/RECALL.DAT", std::string(sizeof(RecallRecord), '\0'));
                folder.Write(entry + "/ABOUT.DAT",
                             std::string(reinterpret_cast<const char*>(&about), sizeof about));
            }
            RecordsSettings settings = CurrentRecordsSettings();
            settings.Keep = 100000;
            settings.Hold = hold;
            SetRecordsSettings(settings);
            std::string target = std::string("atom:") + folder.Path() + "/feed.atom";
            const char* given[] = {target.c_str()};
            SetPublishTargets(PublishTargetsOf(given, 1));
            SavedMessage message;
            message.File = "@CLS@\r\n@0F@the first\r\n@PAUSE@\r\n";
            message.Node = 1;
            ChangeMessage(MessageChange::Saved, message);  // the index is made here, once
            uint64_t before = DosOpensInFolders();
            message.File = "@CLS@\r\n@0F@the second\r\n@PAUSE@\r\n";
            ASSERT_FALSE(ChangeMessage(MessageChange::Saved, message).Message.Id.empty());
            opens.push_back(DosOpensInFolders() - before);
            if (hold) {
                EXPECT_EQ(WaitingCount(), 2);
            } else {
                EXPECT_NE(folder.Read("feed.atom").find("the second"), std::string::npos);
            }
        }
        EXPECT_EQ(opens[0], opens[1]) << "100 and 1,000 entries" << (hold ? ", held" : "");
        EXPECT_EQ(opens[0], opens[2]) << "100 and 10,000 entries" << (hold ? ", held" : "");
        EXPECT_LT(opens[0], 400u);
    }
}

// At most MaxWaiting messages wait for the sysop: the next save to hold is
// refused and nothing of it is kept; waiting messages are not pruned.
TEST_F(MessageStoreRace, TheHundredAndFirstHeldMessageIsRefused) {
    RecordsSettings settings = CurrentRecordsSettings();
    settings.Hold = true;
    settings.Keep = 3;
    SetRecordsSettings(settings);
    SavedMessage message;
    message.File = "@CLS@\r\n@0F@held\r\n@PAUSE@\r\n";
    message.Node = 1;
    for (int i = 0; i < MaxWaiting; ++i)
        ASSERT_EQ(ChangeMessage(MessageChange::Saved, message).Outcome, ChangeOutcome::Held) << i;
    EXPECT_EQ(WaitingCount(), MaxWaiting);
    EXPECT_EQ(ListArchive().size(), size_t(MaxWaiting)) << "none pruned, though keep is 3";
    EXPECT_EQ(ChangeMessage(MessageChange::Saved, message).Outcome, ChangeOutcome::Full);
    EXPECT_EQ(ListArchive().size(), size_t(MaxWaiting)) << "nothing kept of the 101st";
    EXPECT_EQ(MessageFileNow(), "") << "no held message became the message file";
}

}  // namespace
