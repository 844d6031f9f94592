#include "platform/dosfile.h"
#include "platform/dosfolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <fstream>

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
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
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
    for (const auto& c : cases)
        EXPECT_EQ(DosErrorFromErrno(c.Err, c.Path, c.Writing), c.Dos) << c.Err << " " << c.Path;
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

// Where a regular file is expected, nothing else is opened: a named pipe
// would hold the open (and the program) until a writer came.
TEST_F(DosFileTest, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(mkfifo("PIPE", 0600), 0);
    fs::create_directory("FOLDER");
    int fd = -1;
    for (const char* name : {"PIPE", "FOLDER", "/dev/null"}) {
        EXPECT_EQ(DosOpenRead(name, &fd), DosAccessDenied) << name;
        EXPECT_EQ(fd, -1) << name;
        EXPECT_EQ(DosOpenReadWrite(name, &fd), DosAccessDenied) << name;
        EXPECT_EQ(fd, -1) << name;
    }
    Write("FILE", "x");
    ASSERT_EQ(DosOpenRead("FILE", &fd), DosOk);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as ever";
    DosClose(fd);
}

// A folder's listing says what each name is as a look at each would: links,
// pipes and folders are no files, and nothing is followed.
TEST_F(DosFileTest, AListingGivesEachNameItsKind) {
    Write("file", "x");
    fs::create_directory("folder");
    fs::create_symlink("file", "link");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    int folder = -1;
    ASSERT_EQ(DosOpenFolder(".", &folder), 0);
    std::vector<DosNamedKind> kinds = DosKindsIn(folder);
    for (const char* name : {"file", "folder", "link", "pipe", "none"})
        EXPECT_EQ(KindIn(kinds, name), DosEntryKindIn(folder, name)) << name;
    EXPECT_EQ(KindIn(kinds, "file"), DosEntryKind::File);
    EXPECT_EQ(KindIn(kinds, "link"), DosEntryKind::Other);
    EXPECT_EQ(kinds.size(), 4u) << "no . or ..";
    std::string bytes;
    EXPECT_NE(DosReadListedIn(folder, "link", 10, &bytes), 0) << "a link put in its place";
    EXPECT_EQ(DosReadListedIn(folder, "pipe", 10, &bytes), 0) << "opened without waiting";
    EXPECT_EQ(bytes, "");
    DosCloseFolder(folder);
}

}  // namespace
