// The end-to-end harness: runs the real programs with a pseudo-terminal as the
// caller's line and another as the sysop's console, types as a caller and a
// sysop would, and reads both screens through libvterm.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

// A real terminal emulator's screen, fed with what a program wrote.
class VtScreen {
public:
    VtScreen(int rows = 25, int columns = 80);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void Feed(const std::string& bytes);
    // A BBS caller's terminal: code page 437 glyphs, form feed clears the screen.
    void FeedCp437(const std::string& bytes);

    std::string Row(int row) const;  // 1-based, UTF-8, trailing blanks dropped
    std::string Text() const;        // every row, one per line
    bool Contains(const std::string& text) const;
    int Foreground(int column, int row) const;  // PC palette index 0-15, -1 default
    int Background(int column, int row) const;
    bool Bold(int column, int row) const;
    bool Blink(int column, int row) const;
    bool Reverse(int column, int row) const;
    // The PC colour that a terminal of 8 colours means by a colour in bold.
    int BrightForeground(int column, int row) const;
    void Resize(int rows, int columns);
    std::pair<int, int> Cursor() const;  // column, row, 1-based
    // The code page 437 byte shown at a cell (-1 when it has none).
    int Cp437At(int column, int row) const;
    char32_t CharAt(int column, int row) const;
    int Rows() const { return RowCount; }

private:
    VTerm* Vt;
    VTermScreen* Screen;
    int RowCount, ColumnCount;
};

struct RunOptions {
    std::string Program = "tarnwick";  // or "tarnwick-setup"
    bool CallerLine = true;            // a pty as COM1
    bool SysopConsole = true;          // a pty as TARNWICK_CONSOLE
    std::string ConsoleSetting;        // TARNWICK_CONSOLE as given, instead of a pty
    std::vector<std::string> Env;      // extra NAME=value; "-TERM" leaves TERM unset
    std::vector<std::string> Wrapper;  // put in front of the program, e.g. faketime
    int StdinFd = -1;                  // default /dev/null
    int StdoutFd = -1;
    bool StderrToStdout =
        false;  // standard error is standard output (inetd), not the harness's pipe
    bool ConsoleOnStdio =
        false;  // the sysop's pty is standard input, output and error, as in a shell
    std::vector<std::string> Command;  // another program instead, e.g. a telnet client
    bool CallerOnStdio = false;        // the caller is a pty on standard input and output
    std::string TypeAhead;  // with CallerOnStdio: in that pty (raw) before the program starts
    int InheritFd = -1;     // becomes descriptor 3 of the program
    int CallerFd = -1;      // the caller's end of a socket: read and typed into
    std::vector<std::string> Args;  // the program's arguments
    bool CallerSpeaksUtf8 = false;  // the caller's terminal reads UTF-8, not code page 437
    int ConsoleRows = 25, ConsoleColumns = 80;  // the sysop's pty
    int PtyOwner = -1;  // a uid (and gid) to give the ptys to, for a program run as that user
};

class DoorRun {
public:
    DoorRun(const std::string& folder, RunOptions options = {});
    ~DoorRun();

    // One round: takes in what both programs' terminals got, up to ms.
    void Pump(int ms = 20);
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 8000);
    bool WaitForCaller(const std::string& text, int timeoutMs = 8000);
    bool WaitForSysop(const std::string& text, int timeoutMs = 8000);

    void Caller(const std::string& bytes);
    void Sysop(const std::string& bytes);
    void HangUp();                                    // the caller's side closes
    void CloseSysopTerminal();                        // the sysop's pty goes away under the program
    void ResizeSysopTerminal(int rows, int columns);  // as a sysop drags the window
    // The caller stops reading (a client with a full receive buffer) or starts again.
    void StopReadingCaller(bool stopped = true) { CallerStopped = stopped; }
    // The sysop's terminal stops taking output, as one stopped with CTRL-S
    // (XOFF) does, and nobody reads it; or it starts again.
    void StopSysopTerminal(bool stopped = true);
    void Signal(int sig);

    // The exit code, or 128 + signal; -1 when it did not end in time.
    int WaitExit(int timeoutMs = 8000);
    bool Running();

    pid_t Pid() const { return Child; }
    std::string LineSlave() const { return LineSlavePath; }
    int LineMaster() const { return LineMasterFd; }
    int ConsoleMaster() const { return ConsoleMasterFd; }

    VtScreen CallerScreen;
    VtScreen SysopScreen;
    std::string CallerBytes;  // everything the caller received, raw
    std::string SysopBytes;
    std::string Stderr;

private:
    int LineMasterFd = -1;
    int ConsoleMasterFd = -1;
    int StderrFd = -1;
    std::string LineSlavePath, ConsoleSlavePath;
    pid_t Child = -1;
    int ExitCode = -1;
    bool CallerUtf8 = false;
    bool CallerStopped = false;
    bool SysopStopped = false;
};

// A scratch folder for one run, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return Dir; }
    std::string File(const std::string& name) const { return Dir + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string Dir;
};

// Where the built programs are, and the source tree.
std::string BinaryPath(const std::string& program);
std::string SourcePath(const std::string& relative);

// A DOOR.SYS for tests: port text, speed, user name, minutes, graphics code.
std::string MakeDoorSys(const std::string& port, int speed, const std::string& name, int minutes,
                        const std::string& graphics = "GR", const std::string& lineEnd = "\r\n");
// A TARNWICK.CFG record.
std::string MakeConfig(const std::string& bbsName, const std::string& messagePath, int dataBits = 8,
                       char parity = 'N', int stopBits = 1, int lockedFlag = 0,
                       int lockedSpeed = 0);
// UTF-8 of a code page 437 text.
std::string Utf8(const std::string& cp437);

// A call-log line read back (logfmt): key to value, quotes and escapes undone.
std::map<std::string, std::string> LogFields(const std::string& line);
// A text's lines, without their ends.
std::vector<std::string> TextLines(const std::string& text);
// What tarnwick --list wrote, read back: each message's heading (id, time,
// node, author) and the line of its text below it.
struct ListedMessage {
    std::string Heading, Text;
    std::string Id() const { return Heading.substr(0, Heading.find(' ')); }
};
std::vector<ListedMessage> ListedMessages(const std::string& output);

// A program run for what it writes on standard output (read to its end):
// its exit code, that output and its standard error.
struct RunOutput {
    int Exit = -1;
    std::string Out, Err;
};
RunOutput RunForOutput(const std::string& folder, RunOptions options);

// A caller's steps through the door, each waiting for the text it answers
// (gtest assertions inside): past the logon screen and the question into the
// editor; text typed until its echo shows; an editor command after ESC; the
// save, anonymous "y" or "n", until the farewell names the BBS.
void CallerIntoEditor(DoorRun& run);
void CallerTypes(DoorRun& run, const std::string& text, const std::string& until);
void CallerCommand(DoorRun& run, const std::string& key);
void CallerSaves(DoorRun& run, const std::string& anonymous,
                 const std::string& bbsName = "Test BBS");

// A call as a board on several nodes makes it: from node (a DOOR.SYS for
// user written there), with home as the door's folder and args before the
// drop file's folder.
std::unique_ptr<DoorRun> CallFromNode(const std::string& home, const TempDir& node,
                                      const std::string& user,
                                      const std::vector<std::string>& args = {},
                                      const std::vector<std::string>& env = {});

// Callers on nodes of one door folder (home) who all save at once: each on
// a node folder of its own with a DOOR.SYS for "Caller <n>", the door run
// with --home and extra; each types "a message" and saves. Returns each
// run's exit code, once all have ended.
std::vector<int> CallersSaveAtOnce(const std::string& home, int count,
                                   const std::vector<std::string>& extra = {},
                                   const std::vector<std::string>& env = {});
