// tarnwick --check on a good door folder and on each kind of broken one:
// the right line says ok, warn or FAIL, and a FAIL makes the exit code 1.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/e2e.h"

namespace {

// What one run of the check gave: its exit code and the whole of its standard output.
struct Checked {
    int Code;
    std::string Out;
};

// Runs the check as a program of its own, in the folder dir, and collects what it prints.
// "--check" goes first and the case's arguments follow it unchanged. The caller's line and the
// sysop's console are switched off, since the report is plain output that nobody answers.
Checked Check(const TempDir& dir, std::vector<std::string> args,
              std::vector<std::string> env = {}) {
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Env = std::move(env);
    options.Args = {"--check"};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    RunOutput run = RunForOutput(dir.Path(), options);
    return {run.Exit, run.Out};
}

// The starting point of the tests here: a configuration, a logon screen and a drop file that give
// no warning. A case then spoils one thing, so the line it looks for can only come from that.
void GoodFolder(const TempDir& dir) {
    dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
    // Has both kinds of escape that the check accepts, a clear and colours of three digits.
    dir.Write("MLOGON.ASC", "%CLS%141Welcome%070\r\n");
    dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 45));
}

// Looks for the ok lines one by one and then for the absence of the other two words, so a new
// check that warns on a plain folder fails here. RECALL.DAT, the log and the archive are not there
// yet, which has to count as ok.
TEST(CheckE2E, AGoodFolderIsAllOk) {
    TempDir dir;
    GoodFolder(dir);
    Checked c = Check(dir, {dir.Path()});
    EXPECT_EQ(c.Code, 0) << c.Out;
    for (const char* what : {"ok   TARNWICK.CFG: a whole record", "ok   MLOGON.ASC: ",
                             "ok   message file HELLO3.BBS: ", "ok   RECALL.DAT: none yet",
                             "ok   lock of the door's folder ", "ok   drop file ",
                             "DOOR.SYS, caller Sam Sysop, node 1, 45 minutes, ANSI colour",
                             "ok   caller's line (port 1): standard input and output",
                             "ok   call log ", "TARNWICK.LOG: none yet", "ok   archive/: none yet"})
        EXPECT_NE(c.Out.find(what), std::string::npos) << what << "\n" << c.Out;
    EXPECT_EQ(c.Out.find("warn"), std::string::npos) << c.Out;
    EXPECT_EQ(c.Out.find("FAIL"), std::string::npos) << c.Out;
}

// Each broken folder, made from a good one, and the line that says so.
TEST(CheckE2E, EachBrokenFolderSaysWhat) {
    // Break spoils a good folder, Line is a piece of the report that must appear, and Code is the
    // exit code: 1 for a FAIL, 0 for a warning. Args go before the folder on the command line.
    struct Case {
        const char* Name;
        std::function<void(const TempDir&)> Break;
        const char* Line;
        int Code;
        std::vector<std::string> Args = {};
        std::vector<std::string> Env = {};
    } cases[] = {
        {"no TARNWICK.CFG", [](const TempDir& d) { unlink(d.File("TARNWICK.CFG").c_str()); },
         "FAIL TARNWICK.CFG: it does not exist", 1},
        {"a short TARNWICK.CFG", [](const TempDir& d) { d.Write("TARNWICK.CFG", "short"); },
         "FAIL TARNWICK.CFG: it is shorter than one record", 1},
        {"a write-protected TARNWICK.CFG",
         [](const TempDir& d) { chmod(d.File("TARNWICK.CFG").c_str(), 0444); },
         "FAIL TARNWICK.CFG: access is denied", 1},
        {"no MLOGON.ASC", [](const TempDir& d) { unlink(d.File("MLOGON.ASC").c_str()); },
         "FAIL MLOGON.ASC: it does not exist; the door ends with run-time error 002", 1},
        {"a % that eats three characters",
         [](const TempDir& d) { d.Write("MLOGON.ASC", "Hi\r\nSale: 100% off %TL10\r\n"); },
         "warn MLOGON.ASC line 2, column 10: \"% of\" is neither %CLS nor a colour", 0},
        {"a missing message folder",
         [](const TempDir& d) { d.Write("TARNWICK.CFG", MakeConfig("B", "nowhere/HELLO3.BBS")); },
         "FAIL message file ", 1},
        {"a drive letter with no folder",
         [](const TempDir& d) { d.Write("TARNWICK.CFG", MakeConfig("B", "Q:\\HELLO3.BBS")); },
         "FAIL message file Q:\\HELLO3.BBS: its drive letter has no folder (set TARNWICK_DRIVE_Q)",
         1},
        {"a write-protected message file",
         [](const TempDir& d) {
             d.Write("HELLO3.BBS", "old");
             // The file keeps its place in a writable folder and is only marked read-only, so this
             // reaches the test of the file itself and not that of the folder.
             chmod(d.File("HELLO3.BBS").c_str(), 0444);
         },
         "FAIL message file ", 1},
        {"a short RECALL.DAT", [](const TempDir& d) { d.Write("RECALL.DAT", "short"); },
         "warn RECALL.DAT: it is shorter than one record", 0},
        {"a write-protected RECALL.DAT",
         [](const TempDir& d) {
             // Write protection is looked at before the length, so the expected line does not
             // depend on how many bytes are written here.
             d.Write("RECALL.DAT", std::string(25602, 'q'));
             chmod(d.File("RECALL.DAT").c_str(), 0444);
         },
         "FAIL RECALL.DAT: write-protected", 1},
        {"a save cut short",
         [](const TempDir& d) {
             // The record holds zero bytes, and a string made from the literal alone would stop at
             // the first one. The count has to match the bytes exactly: 27 for the first line with
             // its line feed, then 44 for the zeros and names, 71 in all. Change a name and the
             // count must follow.
             d.Write(
                 "SAVE.PND",
                 std::string(
                     "tarnwick pending renames 1\n\0RECALL.DAT\0./.HELLO3.BBS.a1B2c3\0HELLO3.BBS\0",
                     71));
         },
         "warn SAVE.PND: a save was cut short", 0},
        {"a record of a save that names other files",
         [](const TempDir& d) {
             // The same form, but with a name that is neither of the two files a save writes, so
             // the record is refused and not completed. The count is again explicit: 27 and 25
             // bytes make 52.
             d.Write("SAVE.PND",
                     std::string("tarnwick pending renames 1\n\0/etc/passwd\0\0RECALL.DAT\0", 52));
         },
         "FAIL SAVE.PND: it names a file that is not the door's own: /etc/passwd", 1},
        {"a change whose records were cut short",
         [](const TempDir& d) { d.Write("PUBLISH.PND", "tarnwick pending records 1\nsaved\n"); },
         "warn PUBLISH.PND: a change's records were cut short", 0},
        {"a record that was set aside",
         [](const TempDir& d) { d.Write("SAVE.PND.bad", "anything"); },
         "FAIL SAVE.PND.bad: a record of a save that was not obeyed", 1},
        {"no drop file in the folder", [](const TempDir& d) { unlink(d.File("DOOR.SYS").c_str()); },
         "FAIL drop file: none in ", 1},
        {"a DOOR32.SYS of comm type 7",
         [](const TempDir& d) {
             // The good DOOR.SYS stays beside it, so the case also shows that DOOR32.SYS is taken
             // first when a folder has both.
             d.Write("DOOR32.SYS", "7\n3\n38400\nBBS\n1\nJane\nJ\n10\n30\n1\n2\n");
         },
         "FAIL caller's line: DOOR32.SYS names comm type 7", 1},
        {"a line that is no device",
         [](const TempDir&) {},
         "FAIL caller's line (port 1): /dev/no-such-tty",
         1,
         {"--line", "/dev/no-such-tty"}},
        {"a number that is no number",
         [](const TempDir& d) { d.Write("DOOR.SYS", "COM1:\nfast\n"); }, "FAIL drop file ", 1},
        // What costs a call nothing is a warning.
        {"a log in a folder that is not there",
         [](const TempDir&) {},
         "warn call log /nowhere/calls.log: its folder does not exist",
         0,
         {"--log", "/nowhere/calls.log"}},
        {"a form published into a folder that is not there",
         [](const TempDir&) {},
         "warn publish html:/nowhere/msg.html: its folder does not exist",
         0,
         {"--publish", "html:/nowhere/msg.html"}},
        {"a name in archive/ that is no message",
         [](const TempDir& d) {
             // The archive folder has to exist, or the check stops at "none yet" before it looks
             // at any names.
             mkdir(d.File("archive").c_str(), 0755);
             mkdir(d.File("archive/old-stuff").c_str(), 0755);
         },
         "warn archive/old-stuff: no message: ", 0},
        // A name with the 8-bit CSI (0x9B) and ESC: every byte shown as its
        // glyph, none acting on the sysop's terminal.
        {"a name in archive/ that holds controls",
         [](const TempDir& d) {
             mkdir(d.File("archive").c_str(), 0755);
             mkdir(d.File("archive/x\x9b"
                          "2J\x1b[31m")
                       .c_str(),
                   0755);
         },
         "warn archive/x\xC2\xA2"
         "2J\xE2\x86\x90[31m: no message: ",
         0},
        {"a file named archive", [](const TempDir& d) { d.Write("archive", "not a folder"); },
         "warn archive/: a file of that name is there, no folder", 0},
    };
    // Each case gets a new folder, so what one has spoiled or locked down cannot reach the next.
    // The case's name and the full report are printed when an expectation fails.
    for (const auto& c : cases) {
        TempDir dir;
        GoodFolder(dir);
        c.Break(dir);
        std::vector<std::string> args = c.Args;
        args.push_back(dir.Path());
        Checked r = Check(dir, args, c.Env);
        EXPECT_EQ(r.Code, c.Code) << c.Name << "\n" << r.Out;
        EXPECT_NE(r.Out.find(c.Line), std::string::npos) << c.Name << "\n" << r.Out;
    }
    // A lock another program holds is a warning: saves wait for it.
    TempDir dir;
    GoodFolder(dir);
    // A flock belongs to this open descriptor, so the check, which opens the folder itself, finds
    // it taken. O_CLOEXEC keeps the descriptor out of a program started from here, which would
    // otherwise hold the lock as well.
    int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Checked r = Check(dir, {});
    // Closing gives the lock up, so it must come after the run. It stands before the expectations
    // because those need only the text.
    close(held);
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(
        r.Out.find("warn lock of the door's folder " + dir.Path() + ": held by another program"),
        std::string::npos)
        << r.Out;
}

// Opened as binary so that the line ends and odd bytes of the sample arrive unchanged. A sample
// that cannot be opened gives an empty string, which then shows up as a failed case.
std::string DropFileOf(const std::string& relative) {
    std::ifstream in(SourcePath("testing/dropfiles/" + relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Drop files as the boards write them, named as they or a sysop name them:
// the layout by the name where it says one, else by the lines, and each
// check names the layout it read.
TEST(CheckE2E, DropFilesAsTheBoardsWriteThem) {
    // The drop file comes from a sample when File is set and from Text otherwise. SavedAs matters
    // as much as the contents, since a known name decides the layout and an unknown one leaves it
    // to the lines.
    struct Case {
        const char* Name;
        const char* File;  // in testing/dropfiles/, or "" for Text
        std::string Text;
        const char* SavedAs;  // the name it has in the folder
        std::vector<const char*> Lines;
        int Code;
    } cases[] = {
        {"DORINFO2.DEF names node 2",
         "enigma/DORINFO2.DEF",
         "",
         "DORINFO2.DEF",
         {"DORINFOn.DEF, caller Jane Jane, node 2,"},
         0},
        {"a DOOR32.SYS under a name of its own",
         "synchronet/DOOR32.SYS",
         "",
         "door32.sys.node1",
         {"read as DOOR32.SYS, caller Jane Caller, node 2,"},
         0},
        {"a DOOR.SYS under a name of its own",
         "",
         MakeDoorSys("COM1:", 38400, "Sam Sysop", 45),
         "door.sys.bak",
         {"read as DOOR.SYS, caller Sam Sysop"},
         0},
        {"a broken one names the layout it tried",
         "",
         "2\n5\nfast\n",
         "callinfo.txt",
         {"(read as DOOR32.SYS): a number line is no number"},
         1},
        {"WWIV's seconds in the minutes line",
         "wwiv/door32.sys",
         "",
         "door32.sys",
         {"2640 minutes left is more than a day"},
         0},
        {"WWIV's seconds however few",
         "",
         "0\n5\n38400\nWWIV 5.9.0\n7\nJane Caller\nJANE CALLER\n30\n480\n1\n2\n",
         "door32.sys",
         {"WWIV writes seconds where DOOR32.SYS has minutes (480 here, 8 minutes)"},
         0},
        {"a socket's line names no port",
         "",
         "2\n0\n38400\nSynchronet\n7\nJane Caller\nJANE CALLER\n30\n60\n1\n1\n",
         "door32.sys",
         {"caller's line (DOOR32.SYS comm type 2)"},
         0},
        {"no name and no minutes",
         "",
         MakeDoorSys("COM1:", 38400, "", 0),
         "DOOR.SYS",
         {"warn drop file ", "no caller's name", "0 minutes left; every call with it ends at once"},
         0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        GoodFolder(dir);
        // The good folder's own DOOR.SYS goes first, so the file saved next is the only drop file
        // there.
        unlink(dir.File("DOOR.SYS").c_str());
        dir.Write(c.SavedAs, *c.File ? DropFileOf(c.File) : c.Text);
        // The drop file is named by its full path and not by its folder, so names that no search
        // would look for can be tried. The line is given as stdio, which can be used here, so the
        // exit code depends on the drop file and not on a port or socket.
        Checked r = Check(dir, {"--line", "stdio", dir.File(c.SavedAs)});
        EXPECT_EQ(r.Code, c.Code) << c.Name << "\n" << r.Out;
        // Each piece is looked for on its own in the whole report; their order is not tested.
        for (const char* line : c.Lines)
            EXPECT_NE(r.Out.find(line), std::string::npos) << c.Name << ": " << line << "\n"
                                                           << r.Out;
    }
}

}  // namespace
