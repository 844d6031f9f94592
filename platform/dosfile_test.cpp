#include "platform/dosfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class DosFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tarnwick-dosfile-XXXXXX";
        Folder = mkdtemp(templ);
        char buf[4096];
        Previous = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(Folder.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(Previous.c_str()), 0);
        fs::remove_all(Folder);
        unsetenv("TARNWICK_DRIVE_C");
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Folder, Previous;
};

TEST_F(DosFileTest, SystemErrorsBecomeDosNumbers) {
    fs::create_directory("here");
    struct Case {
        int Err;
        std::string Path;
        bool Writing;
        int Dos;
    } cases[] = {
        {ENOENT, "here/missing.txt", false, DosFileNotFound},
        {ENOENT, "nowhere/missing.txt", false, DosPathNotFound},
        {ENOTDIR, "file/x", false, DosPathNotFound},
        {EACCES, "x", false, DosAccessDenied},
        {EROFS, "x", true, DosAccessDenied},
        {EISDIR, "x", false, DosAccessDenied},
        {ENOSPC, "x", true, DosWriteIncomplete},
        {EFBIG, "x", true, DosWriteIncomplete},
        {EDQUOT, "x", true, DosWriteIncomplete},
        {EMFILE, "x", false, DosTooManyOpenFiles},
        {EIO, "x", false, DosDeviceReadFault},
        {EIO, "x", true, DosDeviceWriteFault},
    };
    for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.Err, c.Path, c.Writing), c.Dos) << c.Err << " " << c.Path;
}

TEST_F(DosFileTest, NamesAreFoundWithoutRegardToCase) {
    Write("door.sys", "x");
    fs::create_directories("Wc30/Disp");
    Write("Wc30/Disp/Hello3.bbs", "y");
    setenv("TARNWICK_DRIVE_C", Folder.c_str(), 1);
    struct Case {
        const char* Configured;
        std::string Resolved;
        int Error;
    } cases[] = {
        {"DOOR.SYS", "door.sys", DosOk},
        {"door.sys", "door.sys", DosOk},
        {"NEW.DAT", "NEW.DAT", DosOk},
        {"WC30\\DISP\\HELLO3.BBS", "Wc30/Disp/Hello3.bbs", DosOk},
        {"wc30/disp/NEWFILE.BBS", "Wc30/Disp/NEWFILE.BBS", DosOk},
        {"C:\\WC30\\DISP\\HELLO3.BBS", Folder + "/Wc30/Disp/Hello3.bbs", DosOk},
        {"c:WC30\\DISP\\HELLO3.BBS", Folder + "/Wc30/Disp/Hello3.bbs", DosOk},
        {"D:\\HELLO.BBS", "", DosPathNotFound},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(ResolveDosPath(c.Configured, &out), c.Error) << c.Configured;
        if (c.Error == DosOk) {
            EXPECT_EQ(out, c.Resolved) << c.Configured;
        }
    }
}

TEST_F(DosFileTest, OpeningForWritingRespectsWriteProtection) {
    Write("CFG", "abc");
    int fd;
    EXPECT_EQ(DosOpenReadWrite("CFG", &fd), DosOk);
    DosClose(fd);
    chmod("CFG", 0444);
    EXPECT_EQ(DosOpenReadWrite("CFG", &fd), DosAccessDenied);
    EXPECT_EQ(DosOpenRead("CFG", &fd), DosOk);
    char buf[8];
    EXPECT_EQ(DosReadExact(fd, buf, 3), DosOk);
    EXPECT_EQ(DosReadExact(fd, buf, 1), DosReadPastEnd);
    DosClose(fd);
    EXPECT_EQ(DosOpenReadWrite("MISSING", &fd), DosFileNotFound);
    EXPECT_EQ(DosOpenRead("no/such/dir/MISSING", &fd), DosPathNotFound);
}

TEST_F(DosFileTest, ReplaceKeepsOldFileUntilTheNewOneIsWhole) {
    Write("MSG", "old content that is longer");
    chmod("MSG", 0640);
    EXPECT_EQ(DosReplaceFile("MSG", "new", 3), DosOk);
    EXPECT_EQ(Read("MSG"), "new");
    struct stat st;
    stat("MSG", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    chmod("MSG", 0444);
    EXPECT_EQ(DosReplaceFile("MSG", "newer", 5), DosAccessDenied);
    EXPECT_EQ(Read("MSG"), "new");

    EXPECT_EQ(DosReplaceFile("missing/MSG", "x", 1), DosPathNotFound);
    EXPECT_EQ(DosReplaceFile("EMPTY", "", 0), DosOk);
    EXPECT_EQ(fs::file_size("EMPTY"), 0u);
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(".")) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);
}

// A save through a symbolic link replaces the link's target, beside it; the
// link stays, so every holder of the link sees the new text.
TEST_F(DosFileTest, ReplaceWritesThroughLinks) {
    fs::create_directory("shared");
    Write("shared/MSG", "old");
    fs::create_symlink("shared/MSG", "LINK");           // relative
    fs::create_symlink(Folder + "/LINK", "LINK2");     // absolute, to a link
    fs::create_symlink("shared/NEW", "DANGLING");      // to a file not made yet
    EXPECT_EQ(DosReplaceFile("LINK2", "new", 3), DosOk);
    EXPECT_TRUE(fs::is_symlink("LINK"));
    EXPECT_TRUE(fs::is_symlink("LINK2"));
    EXPECT_EQ(Read("shared/MSG"), "new");
    EXPECT_EQ(DosReplaceFile("DANGLING", "made", 4), DosOk);
    EXPECT_TRUE(fs::is_symlink("DANGLING"));
    EXPECT_EQ(Read("shared/NEW"), "made");
    EXPECT_EQ(DosLinkTarget("LINK2"), Folder + "/shared/MSG");
    EXPECT_EQ(DosLinkTarget("LINK"), "./shared/MSG");
    int lock = DosLockFolderOf("LINK");
    EXPECT_GE(lock, 0);
    DosUnlock(lock);
}

// Temporary files that a killed save left: the next save of the same file
// removes its own, and nobody else's.
TEST_F(DosFileTest, ReplaceRemovesOnlyItsOwnStaleTemporaries) {
    Write("MSG", "old");
    const char* stale[] = {".MSG.a1B2c3", ".MSG.ZZZZZZ"};
    const char* others[] = {".MSG.abc", ".MSG.abcdefg", ".OTHER.a1B2c3", ".MSG.ab-cde", "MSG.a1B2c3"};
    for (const char* name : stale) Write(name, "half");
    for (const char* name : others) Write(name, "keep");
    EXPECT_EQ(DosReplaceFile("MSG", "new", 3), DosOk);
    for (const char* name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : others) EXPECT_EQ(Read(name), "keep") << name;
    EXPECT_EQ(Read("MSG"), "new");
}

TEST_F(DosFileTest, RewriteInPlaceKeepsTheFileItself) {
    Write("CFG", "a longer old record");
    struct stat st;
    stat("CFG", &st);
    ino_t before = st.st_ino;
    EXPECT_EQ(DosRewriteInPlace("CFG", "short", 5), DosOk);
    EXPECT_EQ(Read("CFG"), "short");
    stat("CFG", &st);
    EXPECT_EQ(st.st_ino, before);
    chmod("CFG", 0444);
    EXPECT_EQ(DosRewriteInPlace("CFG", "x", 1), DosAccessDenied);
    EXPECT_EQ(DosRewriteInPlace("NONE", "x", 1), DosFileNotFound);
}

}  // namespace
