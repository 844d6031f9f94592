/*
 * Runs a program as a child process on pseudo-terminals and plays the caller and the sysop at
 * their other ends. Starting a run builds the environment, opens the terminals and forks; after
 * that, output moves only when Pump reads it into the byte logs and the libvterm screens. The
 * waiting functions pump until a condition holds, so a test has to wait for a text before it looks
 * at a screen. The helpers further down write the files a call needs, go through its prompts in
 * order and take apart what the program printed or logged.
 */
#include "testing/e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/cp437.h"
#include "testing/logfmt.h"

extern char** environ;

namespace {

// The monotonic clock keeps a change of the system's time from stretching or cutting a timeout.
int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Returns the master side, or -1 with slavePath untouched. The master is close-on-exec: if the
// program held a copy of it, closing ours would not hang up the line.
int OpenPty(std::string* slavePath, int rows, int cols) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    *slavePath = ptsname(master);
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    ioctl(master, TIOCSWINSZ, &ws);
    // Keep the slave side open once so that its settings stay until the program opens it.
    return master;
}

// Polling with no wait before each read keeps this from blocking on a quiet descriptor. An empty
// result can mean nothing waiting, end of file or an error; the caller can't tell which.
std::string ReadAvailable(int fd) {
    std::string out;
    char buf[65536];
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

// A terminal numbers its colours in ANSI order (red is 1); the PC palette has blue there.
int PaletteIndex(const VTermColor& c) {
    // Red and blue trade places, and so do the mixes that hold one of them; bit 3, the bright
    // half, is kept. ANSI 9, bright red, has low bits 1, which map to 4, and becomes 12. The
    // result is -1 for the terminal's default colour and -2 for one outside the sixteen.
    static const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16)
        return (c.indexed.idx & 8) | pcOfAnsi[c.indexed.idx & 7];
    return -2;
}

}  // namespace

// Screen belongs to Vt and is freed with it. With the alternate screen disabled, a program that
// asks for one still draws on the screen the tests read. The terminal expects UTF-8, which is why
// code page 437 has to go through FeedCp437.
VtScreen::VtScreen(int rows, int columns) : RowCount(rows), ColumnCount(columns) {
    Vt = vterm_new(rows, columns);
    vterm_set_utf8(Vt, 1);
    Screen = vterm_obtain_screen(Vt);
    vterm_screen_enable_altscreen(Screen, 0);
    vterm_screen_reset(Screen, 1);
}

VtScreen::~VtScreen() {
    vterm_free(Vt);
}

// libvterm 0.1.4 crashes on one write of about 2 MiB, and more than that can
// arrive between two reads of a busy machine: it is fed in pieces.
constexpr size_t VtFeedPiece = 64 * 1024;

void VtScreen::Feed(const std::string& bytes) {
    // A piece may end inside an escape sequence or a character, as the parser keeps its state
    // between writes. 150000 bytes go in as 65536, 65536 and 18928.
    for (size_t at = 0; at < bytes.size(); at += VtFeedPiece)
        vterm_input_write(Vt, bytes.data() + at, std::min(VtFeedPiece, bytes.size() - at));
}

// Recodes a caller's line for the UTF-8 terminal: 0xC9 becomes U+2554, sent as E2 95 94. Form feed
// becomes a clear and home, and the other bytes below 0x80 pass unchanged so that escape sequences
// still work. Each byte is converted alone, so it doesn't matter where a read cut the stream.
void VtScreen::FeedCp437(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 12) {
            out += "\x1b[2J\x1b[H";
        } else if (c >= 0x80) {
            char buf[4];
            out.append(buf, size_t(EncodeUtf8(Cp437ToUnicode[c], buf)));
        } else {
            out.push_back(char(c));
        }
    }
    Feed(out);
}

// Rows count from 1, libvterm's from 0. Cells never written read as spaces, and spaces at the end
// are cut, so a text awaited at the end of a row must not end in a space.
std::string VtScreen::Row(int row) const {
    std::string text;
    for (int col = 0; col < ColumnCount; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(Screen, VTermPos{row - 1, col}, &cell);
        char32_t ch = cell.chars[0] ? cell.chars[0] : U' ';
        char buf[4];
        text.append(buf, size_t(EncodeUtf8(ch, buf)));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string VtScreen::Text() const {
    std::string all;
    for (int r = 1; r <= RowCount; ++r) all += Row(r) + "\n";
    return all;
}

// Text puts a newline after each row, so a phrase that wraps onto the next row is not found.
bool VtScreen::Contains(const std::string& text) const {
    return Text().find(text) != std::string::npos;
}

int VtScreen::Foreground(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return PaletteIndex(cell.fg);
}

int VtScreen::Background(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return PaletteIndex(cell.bg);
}

bool VtScreen::Bold(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.bold;
}

bool VtScreen::Blink(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.blink;
}

bool VtScreen::Reverse(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.reverse;
}

// Programs often ask for a bright colour as bold plus one of the first eight: 1;33 is stored as
// bold and PC colour 6, and comes out as 14. Colours already bright, and the negative results, are
// returned as they are.
int VtScreen::BrightForeground(int column, int row) const {
    int fg = Foreground(column, row);
    return fg >= 0 && fg < 8 && Bold(column, row) ? fg + 8 : fg;
}

// The counts bound the loops in Row and Text, so they must change together with libvterm's own
// size. The program isn't told; ResizeSysopTerminal does that.
void VtScreen::Resize(int rows, int columns) {
    RowCount = rows;
    ColumnCount = columns;
    vterm_set_size(Vt, rows, columns);
}

// Column first, then row, both from 1, in the order the cell functions take them.
std::pair<int, int> VtScreen::Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
    return {pos.col + 1, pos.row + 1};
}

char32_t VtScreen::CharAt(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0] ? cell.chars[0] : U' ';
}

// Searches the glyph table backwards, from character to byte; -1 means that the character is not
// in code page 437.
int VtScreen::Cp437At(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    char32_t ch = cell.chars[0] ? cell.chars[0] : U' ';
    if (ch == U' ') return ' ';  // a blank is a space, though NUL shows the same
    for (int i = 0; i < 256; ++i)
        if (Cp437ToUnicode[i] == ch) return i;
    return -1;
}

DoorRun::DoorRun(const std::string& folder, RunOptions options) {
    std::vector<std::string> env;
    // A variable the test gives replaces the one of the same name it runs with.
    auto given = [&](const std::string& entry) {
        // The name keeps its "=", so that giving TERM does not also drop TERMINFO.
        std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : options.Env)
            if (e.rfind(name, 0) == 0) return true;
        return false;
    };
    // Variables that steer the program or describe the tester's own terminal are left out, so that
    // a run does not depend on the shell it was started from.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("TARNWICK_", 0) == 0 || entry.rfind("COMSPEC=", 0) == 0 ||
            entry.rfind("TERM=", 0) == 0 || entry.rfind("LINES=", 0) == 0 ||
            entry.rfind("COLUMNS=", 0) == 0 || given(entry))
            continue;
        env.push_back(entry);
    }
    bool ownTerm = false;
    // An entry "-TERM" asks for no TERM at all: the inherited one is already dropped, no default
    // is added here, and entries with a leading minus are not passed on.
    for (auto& e : options.Env) ownTerm = ownTerm || e.rfind("TERM=", 0) == 0 || e == "-TERM";
    if (!ownTerm) env.push_back("TERM=xterm-256color");
    env.push_back("LANG=C.UTF-8");
    int stdioSlave = -1;
    if (options.CallerOnStdio) {
        LineMasterFd = OpenPty(&LineSlavePath, 25, 80);
        stdioSlave = open(LineSlavePath.c_str(), O_RDWR | O_NOCTTY);
        if (!options.TypeAhead.empty()) {
            // As a BBS hands the door a pty in raw mode that still holds what
            // the caller typed last.
            termios raw;
            // Raw mode has to come before the write. In a terminal's usual mode the kernel would
            // echo these bytes, turn CR into LF and hold them back until a line ends.
            tcgetattr(stdioSlave, &raw);
            cfmakeraw(&raw);
            tcsetattr(stdioSlave, TCSANOW, &raw);
            if (write(LineMasterFd, options.TypeAhead.data(), options.TypeAhead.size()) < 0) {
            }
        }
    } else if (options.CallerFd >= 0) {
        // The run takes this descriptor over: Pump reads it, and HangUp or the destructor closes
        // it.
        LineMasterFd = options.CallerFd;
    } else if (options.CallerLine) {
        LineMasterFd = OpenPty(&LineSlavePath, 25, 80);
        env.push_back("TARNWICK_COM1=" + LineSlavePath);
    }
    // A setting given as text wins over SysopConsole, and no terminal is opened for it, so
    // SysopScreen stays blank.
    if (!options.ConsoleSetting.empty()) {
        env.push_back("TARNWICK_CONSOLE=" + options.ConsoleSetting);
    } else if (options.SysopConsole) {
        ConsoleMasterFd = OpenPty(&ConsoleSlavePath, options.ConsoleRows, options.ConsoleColumns);
        SysopScreen.Resize(options.ConsoleRows, options.ConsoleColumns);
        // On standard I/O the door finds it itself, as the terminal it was started on.
        if (!options.ConsoleOnStdio) env.push_back("TARNWICK_CONSOLE=" + ConsoleSlavePath);
    } else {
        env.push_back("TARNWICK_CONSOLE=none");
    }
    for (auto& e : options.Env)
        if (e[0] != '-') env.push_back(e);
    if (options.PtyOwner >= 0)
        for (const std::string* path : {&LineSlavePath, &ConsoleSlavePath})
            if (!path->empty() &&
                chown(path->c_str(), uid_t(options.PtyOwner), gid_t(options.PtyOwner)) != 0) {
            }

    int errPipe[2];
    // Both ends are close-on-exec; the copy that dup2 makes as descriptor 2 is not, and is the one
    // the program keeps.
    if (pipe2(errPipe, O_CLOEXEC) != 0) return;
    StderrFd = errPipe[0];
    std::vector<std::string> argv = options.Wrapper;
    if (options.Command.empty())
        argv.push_back(BinaryPath(options.Program));
    else
        argv.insert(argv.end(), options.Command.begin(), options.Command.end());
    argv.insert(argv.end(), options.Args.begin(), options.Args.end());
    CallerUtf8 = options.CallerSpeaksUtf8;

    // In the child, failures leave through _exit, so that the test program's exit handlers and
    // buffered output don't run twice. As in a shell, 126 is a folder that can't be entered and
    // 127 a program that can't be started.
    Child = fork();
    if (Child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        int in = options.StdinFd >= 0 ? options.StdinFd : open("/dev/null", O_RDONLY);
        int out = options.StdoutFd >= 0 ? options.StdoutFd : open("/dev/null", O_WRONLY);
        if (stdioSlave >= 0) in = out = stdioSlave;
        int console = options.ConsoleOnStdio ? open(ConsoleSlavePath.c_str(), O_RDWR) : -1;
        if (console >= 0) in = out = console;
        // Only a session leader without a controlling terminal can take one, so setsid comes
        // before both TIOCSCTTY calls.
        setsid();
        if (stdioSlave >= 0) ioctl(stdioSlave, TIOCSCTTY, 0);
        if (console >= 0) ioctl(console, TIOCSCTTY, 0);
        dup2(in, 0);
        dup2(out, 1);
        // This must follow the dup2 onto 1, as descriptor 1 may be what is copied. When it is,
        // Stderr stays empty and the messages arrive with the output.
        dup2(options.StderrToStdout || console >= 0 ? 1 : errPipe[1], 2);
        if (options.InheritFd >= 0) {
            dup2(options.InheritFd, 3);
            // If InheritFd is already 3, dup2 does nothing and leaves a close-on-exec flag
            // standing, so it is cleared here.
            fcntl(3, F_SETFD, 0);
        }
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // The parent drops its copies of what the child uses. A write end left open here would keep
    // the error pipe from ever reaching its end, and an open slave would hide the program's going
    // from the master.
    close(errPipe[1]);
    if (stdioSlave >= 0) close(stdioSlave);
    if (options.InheritFd >= 0) close(options.InheritFd);
}

// The child is killed and reaped before the descriptors are closed, because WaitExit still pumps
// them.
DoorRun::~DoorRun() {
    if (Running()) {
        kill(Child, SIGKILL);
        WaitExit(2000);
    }
    if (LineMasterFd >= 0) close(LineMasterFd);
    if (ConsoleMasterFd >= 0) close(ConsoleMasterFd);
    if (StderrFd >= 0) close(StderrFd);
}

// Waits up to ms for something to arrive, then drains each open side. A side marked stopped isn't
// read: its output piles up in the kernel until the program meets a terminal that takes no more.
void DoorRun::Pump(int ms) {
    pollfd fds[3];
    int n = 0;
    bool readLine = LineMasterFd >= 0 && !CallerStopped;
    if (readLine) fds[n++] = {LineMasterFd, POLLIN, 0};
    bool readConsole = ConsoleMasterFd >= 0 && !SysopStopped;
    if (readConsole) fds[n++] = {ConsoleMasterFd, POLLIN, 0};
    if (StderrFd >= 0) fds[n++] = {StderrFd, POLLIN, 0};
    poll(fds, nfds_t(n), ms);
    if (readLine) {
        std::string got = ReadAvailable(LineMasterFd);
        CallerBytes += got;
        if (CallerUtf8)
            CallerScreen.Feed(got);
        else
            CallerScreen.FeedCp437(got);
    }
    if (readConsole) {
        std::string got = ReadAvailable(ConsoleMasterFd);
        SysopBytes += got;
        SysopScreen.Feed(got);
    }
    if (StderrFd >= 0) Stderr += ReadAvailable(StderrFd);
}

// The condition is tested after each pump and before the clock, so it gets one try even with a
// timeout of 0. The end of the program does not cut the wait short.
bool DoorRun::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        Pump(10);
        if (done()) return true;
        if (NowMs() > end) return false;
    }
}

bool DoorRun::WaitForCaller(const std::string& text, int timeoutMs) {
    return WaitFor([&] { return CallerScreen.Contains(text); }, timeoutMs);
}

bool DoorRun::WaitForSysop(const std::string& text, int timeoutMs) {
    return WaitFor([&] { return SysopScreen.Contains(text); }, timeoutMs);
}

void DoorRun::Caller(const std::string& bytes) {
    if (LineMasterFd < 0) return;
    ssize_t n = write(LineMasterFd, bytes.data(), bytes.size());
    (void)n;
}

// Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
// processes; the screen model is then brought to the same size.
void DoorRun::ResizeSysopTerminal(int rows, int columns) {
    winsize ws = {};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(columns);
    if (ConsoleMasterFd >= 0) ioctl(ConsoleMasterFd, TIOCSWINSZ, &ws);
    SysopScreen.Resize(rows, columns);
}

// The -1 makes Pump, Sysop and the destructor pass over the closed terminal. Output not yet pumped
// is lost, whereas HangUp collects it first.
void DoorRun::CloseSysopTerminal() {
    if (ConsoleMasterFd >= 0) close(ConsoleMasterFd);
    ConsoleMasterFd = -1;
}

void DoorRun::Sysop(const std::string& bytes) {
    if (ConsoleMasterFd < 0) return;
    ssize_t n = write(ConsoleMasterFd, bytes.data(), bytes.size());
    (void)n;
}

void DoorRun::HangUp() {
    Pump(0);
    if (LineMasterFd >= 0) close(LineMasterFd);
    LineMasterFd = -1;
}

void DoorRun::Signal(int sig) {
    // The guard matters because kill reads 0 as the caller's own process group and -1 as every
    // process it may signal.
    if (Child > 0) kill(Child, sig);
}

// Also reaps the child. waitpid reports an end once, so the code is kept in ExitCode, and a value
// of 0 or more means the child has ended. Death by a signal gives 128 plus its number: SIGKILL is
// 137.
bool DoorRun::Running() {
    if (Child <= 0 || ExitCode >= 0) return false;
    int status;
    pid_t r = waitpid(Child, &status, WNOHANG);
    if (r == Child) {
        ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Stops both ends: Pump no longer reads, and tcflow suspends output on the terminal itself, as
// CTRL-S would. O_NOCTTY keeps the test process from gaining it as a controlling terminal.
void DoorRun::StopSysopTerminal(bool stopped) {
    SysopStopped = stopped;
    int slave = open(ConsoleSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return;
    tcflow(slave, stopped ? TCOOFF : TCOON);
    close(slave);
}

// Pumping while waiting keeps the program from blocking on a full terminal and never ending. The
// last Pump takes what it wrote just before it ended. On a timeout the result is -1 and the child
// runs on.
int DoorRun::WaitExit(int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    while (Running()) {
        Pump(10);
        if (NowMs() > end) return -1;
    }
    Pump(0);
    return ExitCode;
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be an array of our own and not a
    // pointer to a literal.
    char templ[] = "/tmp/tarnwick-e2e-XXXXXX";
    Dir = mkdtemp(templ);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // program is started on it. Binary mode keeps line ends as given.
    std::ofstream(File(name), std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
}

std::string BinaryPath(const std::string& program) {
    return std::string(TARNWICK_BINARY_DIR) + "/" + program;
}

std::string SourcePath(const std::string& relative) {
    return std::string(TARNWICK_SOURCE_DIR) + "/" + relative;
}

// The lines have no labels and are known by position, so the order and the 31 entries must stay.
// The time left appears twice: 60 minutes gives 3600 and then 60.
std::string MakeDoorSys(const std::string& port, int speed, const std::string& name, int minutes,
                        const std::string& graphics, const std::string& lineEnd) {
    std::vector<std::string> lines = {port,
                                      std::to_string(speed),
                                      "8",
                                      "1",
                                      std::to_string(speed),
                                      "Y",
                                      "N",
                                      "Y",
                                      "Y",
                                      name,
                                      "Testville",
                                      "555-0100",
                                      "555-0101",
                                      "PASSWORD",
                                      "100",
                                      "5",
                                      "12/22/26",
                                      std::to_string(minutes * 60),
                                      std::to_string(minutes),
                                      graphics,
                                      "24",
                                      "N",
                                      "1",
                                      "1",
                                      "12/31/99",
                                      "1",
                                      "Z",
                                      "0",
                                      "0",
                                      "0",
                                      "9999"};
    std::string out;
    for (auto& l : lines) out += l + lineEnd;
    return out;
}

std::string MakeConfig(const std::string& bbsName, const std::string& messagePath, int dataBits,
                       char parity, int stopBits, int lockedFlag, int lockedSpeed) {
    // The record starts with three strings of 256 bytes each, a length byte and room for 255
    // characters, and the first is left empty. "Test BBS" puts 8 at offset 256 and its letters at
    // 257 to 264. A string over 255 characters would run into the next field. Single-byte settings
    // follow from 768.
    std::string rec(775, '\0');
    auto put = [&](size_t off, const std::string& s) {
        rec[off] = char(s.size());
        rec.replace(off + 1, s.size(), s);
    };
    put(256, bbsName);
    put(512, messagePath);
    rec[768] = char(dataBits);
    rec[769] = char(stopBits);
    rec[770] = parity;
    rec[771] = char(lockedFlag);
    rec[772] = char(lockedSpeed);
    return rec;
}

std::string Utf8(const std::string& cp437) {
    std::string out;
    for (unsigned char c : cp437) {
        char buf[4];
        // Bytes below 0x80 skip the glyph table, so controls and line ends remain what they are.
        out.append(buf, size_t(EncodeUtf8(c < 0x80 ? char32_t(c) : Cp437ToUnicode[c], buf)));
    }
    return out;
}

RunOutput RunForOutput(const std::string& folder, RunOptions options) {
    RunOutput result;
    int out[2];
    if (pipe(out) != 0) return result;
    options.StdoutFd = out[1];
    DoorRun run(folder, options);
    // The child has its own copy by now. With ours still open, the read loop below would never see
    // the end of the output.
    close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) result.Out.append(buf, size_t(n));
    close(out[0]);
    result.Exit = run.WaitExit();
    result.Err = run.Stderr;
    return result;
}

// Each key is sent once its prompt is on the screen. A failed ASSERT returns from this helper
// alone; the test that called it goes on.
void CallerIntoEditor(DoorRun& run) {
    ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text() << run.Stderr;
    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller("Do you want to leave a message to the next caller? :"));
    run.Caller("y");
    ASSERT_TRUE(run.WaitForCaller("01:")) << run.CallerScreen.Text();
}

void CallerTypes(DoorRun& run, const std::string& text, const std::string& until) {
    run.Caller(text);
    ASSERT_TRUE(run.WaitForCaller(until)) << run.CallerScreen.Text();
}

void CallerCommand(DoorRun& run, const std::string& key) {
    run.Caller("\x1b");
    ASSERT_TRUE(run.WaitForCaller("Command?")) << run.CallerScreen.Text();
    // A condition that is never true turns the wait into a pause of at least 50 ms that still
    // reads the program's output.
    run.WaitFor([] { return false; }, 50);
    run.Caller(key);
}

void CallerSaves(DoorRun& run, const std::string& anonymous, const std::string& bbsName) {
    CallerCommand(run, "s");
    ASSERT_TRUE(run.WaitForCaller("Anonymous? (Y/N):"));
    run.Caller(anonymous);
    ASSERT_TRUE(run.WaitForCaller("Now returning to " + bbsName + "..."));
}

std::unique_ptr<DoorRun> CallFromNode(const std::string& home, const TempDir& node,
                                      const std::string& user, const std::vector<std::string>& args,
                                      const std::vector<std::string>& env) {
    // The drop file must be in place before the run starts, and the folder must outlive the run,
    // which uses it as its working folder.
    node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, user, 60));
    RunOptions options;
    options.Args = {"--home", home};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    options.Args.push_back(node.Path());
    options.Env = env;
    return std::make_unique<DoorRun>(node.Path(), options);
}

std::vector<int> CallersSaveAtOnce(const std::string& home, int count,
                                   const std::vector<std::string>& extra,
                                   const std::vector<std::string>& env) {
    // Each run keeps two descriptors open here, its line and its error pipe, so the soft limit is
    // raised to the hard one: 600 callers need 1200.
    rlimit lim;
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    struct Node {
        // Members are destroyed in reverse order, so a run is ended before its folder is removed.
        std::unique_ptr<TempDir> Dir;
        std::unique_ptr<DoorRun> Run;
        size_t Step = 0;
    };
    // What to wait for, then what to type.
    const std::vector<std::pair<std::string, std::string>> script = {
        {"Press a key", "k"},
        {"leave a message to the next caller?", "y"},
        {"CTRL-Q to quote", "a message\x1b"},
        {"Command?", "s"},
        {"(Y/N):", "n"}};
    std::vector<Node> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Node& n = nodes[size_t(i)];
        n.Dir = std::make_unique<TempDir>();
        n.Dir->Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Caller " + std::to_string(i), 60));
        RunOptions options;
        options.SysopConsole = false;
        options.Args = {"--home", home};
        options.Args.insert(options.Args.end(), extra.begin(), extra.end());
        options.Args.push_back(n.Dir->Path());
        options.Env = env;
        n.Run = std::make_unique<DoorRun>(n.Dir->Path(), options);
    }
    for (int round = 0; round < 4000; ++round) {
        bool all = true;
        std::vector<pollfd> fds;
        for (auto& n : nodes) {
            n.Run->Pump(0);
            // The search covers everything received since the call began, not the screen. A step's
            // text must therefore not occur earlier in the call, or its keys would be sent too
            // soon.
            if (n.Step < script.size() &&
                n.Run->CallerBytes.find(script[n.Step].first) != std::string::npos) {
                n.Run->Caller(script[n.Step].second);
                ++n.Step;
            }
            // A program that ended early counts as finished, so one failed call doesn't hold up
            // the others. With a 5 ms wait per round, 4000 rounds allow about 20 seconds of
            // silence.
            all = all && (n.Step == script.size() || !n.Run->Running());
            if (n.Run->LineMaster() >= 0) fds.push_back({n.Run->LineMaster(), POLLIN, 0});
        }
        if (all) break;
        poll(fds.data(), nfds_t(fds.size()), 5);
    }
    std::vector<int> codes;
    // The codes come in the order of the callers, with -1 for one that is still running after its
    // 15 seconds.
    for (auto& n : nodes) codes.push_back(n.Run->WaitExit(15000));
    return codes;
}

// A logfmt line read back strictly (testing/logfmt.h): a line that such a
// reader refuses fails the test that reads it.
std::map<std::string, std::string> LogFields(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string why;
    if (!ReadLogfmtStrictly(line, &pairs, &why))
        ADD_FAILURE() << "not logfmt (" << why << "): " << line;
    // Where a key is repeated, the map keeps the first value.
    return std::map<std::string, std::string>(pairs.begin(), pairs.end());
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The newline at the end of a text starts no further line: "a\nb\n" gives two. A CR before it
    // stays in the line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<ListedMessage> ListedMessages(const std::string& output) {
    std::vector<ListedMessage> listed;
    for (const std::string& line : TextLines(output)) {
        // A line indented by four spaces is the text of the message above it, and a second such
        // line replaces the first. Other lines start a new entry, apart from the sentence printed
        // for an empty archive.
        if (line.rfind("    ", 0) == 0 && !listed.empty())
            listed.back().Text = line.substr(4);
        else if (line != "The archive holds no message.")
            listed.push_back({line, ""});
    }
    return listed;
}
