#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/halt.h"
#include "platform/runerror.h"
#include "platform/terminal.h"
#include "platform/terminal_output.h"
#include "platform/termsettings.h"

namespace {

constexpr int CellCount = TerminalColumns * TerminalRows;

struct TerminalState {
    SCREEN* Screen = nullptr;
    FILE* File = nullptr;     // the device we opened, when not standard I/O
    FILE* Nothing = nullptr;  // what curses is given to read: it reads no keys
    int InFd = -1;
    int OutFd = -1;
    bool IsVirtualConsole = false;
    bool ToneSounding = false;
    // How PC colours become curses colour pairs (see ColourPair).
    enum class Colours : uint8_t { Mono, Few, Eight, Sixteen } Palette = Colours::Mono;
    short FewPairs[16][8] = {};  // Few: the pair of each colour, once given one
    short FewUsed = 0;
    bool ShadowValid = false;
    bool Remote = false;  // a sysop attached over a socket
    TerminalCell Shadow[CellCount] = {};
    // The terminal's size, and which part of the PC screen it shows where it
    // is smaller: the top bar on its first row, the bottom bar on its last,
    // and between them the work rows from FirstRow, the columns from FirstColumn.
    int Rows = TerminalRows, Columns = TerminalColumns;
    int FirstRow = 2, FirstColumn = 1;
    int64_t NoticeUntilMs = -1;  // the too-small notice stands in the top bar's row until then
    bool BarCovered = false;     // the top bar is under the notice: drawn whole next time
    // An attached sysop's terminal is asked its size (CSI 18 t); its answer,
    // CSI 8 ; rows ; columns t, is taken out of what it types.
    int ReportedRows = 0, ReportedColumns = 0;
    int64_t ReplyUntilMs = -1;  // the answer is looked for until then only
    int ReplyState = 0;         // bytes of the answer matched so far: ESC, [, 8, ;
    int ReplyField = 0, ReplyValues[2] = {};
    uint8_t ReplyHeld[24] = {};
    int ReplyHeldCount = 0;
};
TerminalState State;

volatile sig_atomic_t Resized = 0;
void OnWindowChange(int) {
    Resized = 1;
}

constexpr int NoticeMs = 5000;
// How long the last bytes may take to reach the terminal at the end.
constexpr int ClosingMs = 200;

// Written before the settings are put back after a fatal signal: colours,
// the normal screen and the cursor.
constexpr const char* EmergencyResetText = "\033[0m\033[?1049l\033[?25h\r\n";

void CleanupAtHalt() {
    TerminalClose();
}

short CursesColour(int pc) {
    static const short map[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return short(map[pc & 7] + ((pc & 8) ? 8 : 0));
}

// The PC has 16 foregrounds on 8 backgrounds. A terminal with 16 colours and
// pairs enough gets all 128 as pairs 1 to 128. One with 8 colours gets the 64
// of 8 on 8, bright foregrounds as bold; it usually has exactly 64 pairs, of
// which pair 0 cannot be set, so pair 0 is made white on black (the colour of
// most text) and the rest are numbered around it. With fewer pairs than that,
// each colour gets a pair when it is first drawn, while there are pairs left.
// A monochrome terminal draws a coloured background in reverse video (the
// status bars stay readable) and bright text in bold.
void InitColours() {
    State.Palette = TerminalState::Colours::Mono;
    if (!has_colors()) return;
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        State.Palette = TerminalState::Colours::Sixteen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(short(bg * 16 + fg + 1), CursesColour(fg), CursesColour(bg));
        return;
    }
    if (COLORS < 8) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLOR_PAIRS >= 64) {
        State.Palette = TerminalState::Colours::Eight;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                if (fg != 7 || bg != 0)
                    init_pair(short(bg * 8 + (fg ^ 7)), CursesColour(fg), CursesColour(bg));
        return;
    }
    State.Palette = TerminalState::Colours::Few;
    for (auto& row : State.FewPairs)
        for (short& pair : row) pair = -1;
    State.FewPairs[7][0] = 0;
    State.FewUsed = 1;
}

// The pair for a foreground (0 to 7 unless Sixteen) and background.
short ColourPair(int fg, int bg) {
    switch (State.Palette) {
        case TerminalState::Colours::Sixteen: return short(bg * 16 + fg + 1);
        case TerminalState::Colours::Eight: return short(bg * 8 + (fg ^ 7));
        case TerminalState::Colours::Few: {
            short& pair = State.FewPairs[fg][bg];
            if (pair < 0 && State.FewUsed < COLOR_PAIRS) {
                pair = State.FewUsed++;
                init_pair(pair, CursesColour(fg), CursesColour(bg));
            }
            return pair < 0 ? 0 : pair;
        }
        case TerminalState::Colours::Mono: break;
    }
    return 0;
}

void PutCell(int col, int row, TerminalCell cell) {
    int fg = cell.Attr & 15, bg = (cell.Attr >> 4) & 7;
    attr_t attrs = A_NORMAL;
    if (State.Palette != TerminalState::Colours::Sixteen && fg >= 8) {
        attrs |= A_BOLD;
        fg &= 7;
    }
    if (State.Palette == TerminalState::Colours::Mono && bg != 0) attrs |= A_REVERSE;
    if (cell.Attr & 0x80) attrs |= A_BLINK;
    wchar_t wc[2] = {wchar_t(Cp437ToUnicode[cell.Char]), 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, ColourPair(fg, bg), nullptr);
    mvadd_wch(row, col, &cc);
}

bool TermGiven(const char* term) {
    if (term && *term) return true;
    TellSysopf("TERM is not set; running without a local screen");
    return false;
}

// The sysop's terminal as curses would set it for raw(), noecho(), nonl()
// and intrflush(FALSE): curses itself writes into memory, so the settings go
// through the one owner of terminal settings.
void SetRaw(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return;
    t.c_iflag &= ~tcflag_t(ICRNL | IXON | BRKINT | PARMRK);
    t.c_oflag &= ~tcflag_t(ONLCR);
    t.c_lflag &= ~tcflag_t(ICANON | ISIG | IEXTEN | ECHO);
    t.c_lflag |= NOFLSH;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    TermSettingsApply(fd, t, TCSANOW);
}

// The size the terminal has now. A socket has none: the PC screen's is the one
// drawn until the sysop's terminal answers the question of its size.
winsize StartingSize(bool remote) {
    winsize ws = {};
    if (remote || ioctl(State.OutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        ws.ws_row = TerminalRows;
        ws.ws_col = TerminalColumns;
    }
    return ws;
}

// curses writes into memory, where it can ask no size: it is told the size
// through LINES and COLUMNS, for the start only (a later resizeterm leaves
// the bottom right cell of some terminals unwritten).
SCREEN* NewTermOfSize(const char* term, FILE* out, winsize size) {
    const char* names[2] = {"LINES", "COLUMNS"};
    std::string saved[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        if (value) saved[i] = value;
    }
    setenv("LINES", std::to_string(size.ws_row).c_str(), 1);
    setenv("COLUMNS", std::to_string(size.ws_col).c_str(), 1);
    use_env(TRUE);
    SCREEN* screen = newterm(term, out, State.Nothing);
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
    return screen;
}

void GiveUp() {
    if (State.File) fclose(State.File);
    if (State.Nothing) fclose(State.Nothing);
    State = TerminalState{};
}

bool StartCurses(int inFd, int outFd, const char* term, bool remote) {
    State.InFd = inFd;
    State.OutFd = outFd;
    if (!TermGiven(term)) {
        GiveUp();
        return false;
    }
    // curses writes into memory and reads nothing (the keys are read here);
    // its bytes go to the terminal without ever holding up the call.
    FILE* out = TerminalOutputOpen(State.OutFd);
    State.Nothing = std::fopen("/dev/null", "r");
    if (!out || !State.Nothing) {
        TellSysopf("the sysop console cannot be set up; running without a local screen");
        TerminalOutputClose(0);
        GiveUp();
        return false;
    }
    if (!remote && TermSettingsSave(State.OutFd, EmergencyResetText)) SetRaw(State.OutFd);
    State.Screen = NewTermOfSize(term, out, StartingSize(remote));
    if (!State.Screen) {
        // terminfo has no such terminal (the one reason newterm gives up).
        TermSettingsRestore(State.OutFd, false);
        TellSysopf("unknown terminal type \"%s\"; running without a local screen", term);
        TerminalOutputClose(0);
        GiveUp();
        return false;
    }
    set_term(State.Screen);
    nonl();
    intrflush(stdscr, FALSE);
    if (remote) {
        TerminalOutputWrite("\x1b[18t", 5);
        State.ReplyUntilMs = ClockMonotonicMs() + 2000;
    }
    State.Rows = LINES;
    State.Columns = COLS;
    State.FirstRow = 2;
    State.FirstColumn = 1;
    State.NoticeUntilMs =
        LINES < TerminalRows || COLS < TerminalColumns ? ClockMonotonicMs() + NoticeMs : -1;
    InitColours();
    int mode = 0;
    State.IsVirtualConsole = !remote && ioctl(State.OutFd, KDGETMODE, &mode) == 0;
    State.ShadowValid = false;
    State.Remote = remote;
    AtHalt(CleanupAtHalt);
    return true;
}

void UseUtf8Locale() {
    // Wide characters need a UTF-8 character type; a sysop's terminal today
    // speaks it. Nothing else of the locale is wanted (loading it all costs
    // more than the rest of the start-up).
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

bool TerminalAttachSocket(int fd) {
    if (State.Screen) return false;
    UseUtf8Locale();
    State.File = fdopen(fd, "r+");
    if (!State.File) return false;
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) term = "xterm-256color";
    return StartCurses(fd, fd, term, true);
}

bool TerminalRemote() {
    return State.Screen && State.Remote;
}

bool TerminalOpen(const char* device) {
    if (State.Screen) return true;
    UseUtf8Locale();
    // A resize of the terminal on standard I/O comes as SIGWINCH; one opened by
    // path gets none, and its size is looked at with each redraw instead.
    struct sigaction sa = {};
    sa.sa_handler = OnWindowChange;
    sa.sa_flags = SA_RESTART;  // a resize must not fail a read or write; the waits still wake
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
    int in = 0, out = 1;
    if (device) {
        int fd = open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            TellSysopf("cannot open sysop console %s: %s; running without a local screen", device,
                       std::strerror(errno));
            return false;
        }
        State.File = fdopen(fd, "r+");
        in = out = fd;
    }
    return StartCurses(in, out, std::getenv("TERM"), false);
}

void TerminalClose(const char* parting) {
    if (!State.Screen) return;
    RemoveAtHalt(CleanupAtHalt);
    if (State.ToneSounding) TerminalTone(0);
    set_term(State.Screen);
    endwin();
    delscreen(State.Screen);
    // What is left goes out while the terminal takes it, for a moment at
    // most: a terminal that takes nothing must not keep the program.
    TerminalOutputDrain(ClosingMs);
    if (!State.Remote) TermSettingsRestore(State.OutFd, false);
    if (parting) {
        TerminalOutputWrite(parting, std::strlen(parting));
        TerminalOutputWrite("\r\n", 2);
    }
    TerminalOutputClose(ClosingMs);
    GiveUp();
}

bool TerminalActive() {
    return State.Screen != nullptr;
}

bool StandardIoIsTerminal() {
    return isatty(0) && isatty(1);
}

namespace {

bool Small() {
    return State.Rows < TerminalRows || State.Columns < TerminalColumns;
}

// A size of the terminal other than the one drawn for: everything again.
void FollowSize() {
    // (term.h has macros named lines and columns.)
    int rowCount = State.Rows, columnCount = State.Columns;
    winsize ws;
    if (!State.Remote && ioctl(State.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
        ws.ws_col > 0) {
        rowCount = ws.ws_row;
        columnCount = ws.ws_col;
    }
    if (State.Remote && State.ReportedRows > 0) {
        rowCount = State.ReportedRows;
        columnCount = State.ReportedColumns;
    }
    Resized = 0;
    if (rowCount == State.Rows && columnCount == State.Columns) return;
    resizeterm(rowCount, columnCount);
    State.Rows = rowCount;
    State.Columns = columnCount;
    State.ShadowValid = false;
    State.NoticeUntilMs = Small() ? ClockMonotonicMs() + NoticeMs : -1;
    clearok(curscr, TRUE);
    erase();
}

// Scrolls the view of the work rows (and columns) the least that brings the
// cursor into it; the view changing means every shown cell is drawn anew.
void FollowCursor(int cursorColumn, int cursorRow) {
    int workRows = State.Rows - 2, first = State.FirstRow, firstColumn = State.FirstColumn;
    if (State.Rows >= TerminalRows) {
        first = 2;
    } else if (workRows > 0 && cursorRow >= 2 && cursorRow <= TerminalRows - 1) {
        if (cursorRow < first) first = cursorRow;
        if (cursorRow > first + workRows - 1) first = cursorRow - workRows + 1;
    }
    if (State.Columns >= TerminalColumns) {
        firstColumn = 1;
    } else {
        if (cursorColumn < firstColumn) firstColumn = cursorColumn;
        if (cursorColumn > firstColumn + State.Columns - 1)
            firstColumn = cursorColumn - State.Columns + 1;
    }
    if (first == State.FirstRow && firstColumn == State.FirstColumn) return;
    State.FirstRow = first;
    State.FirstColumn = firstColumn;
    State.ShadowValid = false;
    erase();
}

// Where a cell of the PC screen (1-based) is on the terminal (0-based), or
// false when it is out of view. The bars are shown from their first column.
bool ViewOf(int column, int row, int* x, int* y) {
    if (!Small()) {
        *x = column - 1;
        *y = row - 1;
        return true;
    }
    bool bar = row == 1 || row == TerminalRows;
    if (row == 1)
        *y = 0;
    else if (row == TerminalRows)
        *y = State.Rows - 1;
    else
        *y = row - State.FirstRow + 1;
    if (!bar && (*y < 1 || *y > State.Rows - 2)) return false;
    *x = bar ? column - 1 : column - State.FirstColumn;
    return *x >= 0 && *x < State.Columns && *y >= 0 && *y < State.Rows;
}

// The notice of a small terminal, in the top bar's row for a while: never over
// the caller's screen, and in the longest of its forms that fits.
void DrawNotice() {
    char forms[3][160];
    std::snprintf(forms[0], sizeof forms[0],
                  " This terminal is %dx%d, smaller than the 80x25 door screen", State.Columns,
                  State.Rows);
    std::snprintf(forms[1], sizeof forms[1], " Terminal %dx%d, smaller than 80x25", State.Columns,
                  State.Rows);
    std::snprintf(forms[2], sizeof forms[2], " %dx%d < 80x25", State.Columns, State.Rows);
    const char* text = forms[2];
    for (const char* form : {forms[1], forms[0]})
        if (int(std::strlen(form)) <= State.Columns) text = form;
    attr_t attrs = State.Palette == TerminalState::Colours::Mono ? A_REVERSE : A_BOLD;
    short pair = ColourPair(State.Palette == TerminalState::Colours::Sixteen ? 15 : 7, 4);
    attr_set(attrs, pair, nullptr);
    move(0, 0);
    clrtoeol();
    mvaddnstr(0, 0, text, State.Columns);
    attr_set(A_NORMAL, 0, nullptr);
}

bool NoticeDue(int64_t now) {
    return State.NoticeUntilMs >= 0 && now >= State.NoticeUntilMs;
}

}  // namespace

bool TerminalNeedsDraw() {
    return Resized != 0 ||
           (State.Screen && (NoticeDue(ClockMonotonicMs()) || TerminalOutputRedrawDue()));
}

void TerminalPushOutput() {
    if (State.Screen) TerminalOutputFlush();
}

int TerminalWaitingOutputFd() {
    return State.Screen && TerminalOutputPending() ? State.OutFd : -1;
}

int64_t TerminalStuckSinceMs() {
    return State.Screen ? TerminalOutputStuckSinceMs() : -1;
}

int TerminalMsUntilDue() {
    if (!State.Screen || State.NoticeUntilMs < 0) return -1;
    int64_t left = State.NoticeUntilMs - ClockMonotonicMs();
    return left < 0 ? 0 : int(left);
}

// A bar row of a terminal narrower than the PC screen, closed up: runs of
// blanks inside it shrink to two, its last part stands at the right edge, and
// what does not fit is cut from the end of the part before. map[x] is the PC
// column (0-based) shown at terminal column x, or -1 for a blank.
void CloseUpBar(const TerminalCell* row, int width, int* map) {
    auto blank = [&](int c) { return row[c].Char == ' ' || row[c].Char == 0; };
    int end = TerminalColumns;
    while (end > 0 && blank(end - 1)) --end;
    // The columns kept, in order: every non-blank one, and two of each run of blanks.
    int kept[TerminalColumns], count = 0, tailStart = 0;
    for (int c = 0; c < end; ++c) {
        if (!blank(c)) {
            kept[count++] = c;
            continue;
        }
        int run = c;
        while (run < end && blank(run)) ++run;
        bool gap = run - c >= 2;
        for (int k = c; k < run && k < c + (gap ? 2 : 1); ++k) kept[count++] = k;
        if (gap) tailStart = count;
        c = run - 1;
    }
    for (int x = 0; x < width; ++x) map[x] = -1;
    int tail = count - tailStart;
    if (tail >= width) {
        for (int x = 0; x < width; ++x) map[x] = kept[tailStart + x];
        return;
    }
    int head = tailStart < width - tail ? tailStart : width - tail;
    for (int x = 0; x < head; ++x) map[x] = kept[x];
    for (int k = 0; k < tail; ++k) map[width - tail + k] = kept[tailStart + k];
}

// Draws a bar row of a narrow terminal whole when any of its cells changed.
bool DrawClosedUpBar(const TerminalCell* cells, int row, bool force) {
    const TerminalCell* bar = cells + (row - 1) * TerminalColumns;
    TerminalCell* shadow = State.Shadow + (row - 1) * TerminalColumns;
    if (!force && std::memcmp(bar, shadow, sizeof(TerminalCell) * TerminalColumns) == 0)
        return false;
    int map[TerminalColumns];
    CloseUpBar(bar, State.Columns, map);
    int y = row == 1 ? 0 : State.Rows - 1;
    TerminalCell fill = {' ', bar[TerminalColumns - 1].Attr};
    for (int x = 0; x < State.Columns; ++x) PutCell(x, y, map[x] < 0 ? fill : bar[map[x]]);
    std::memcpy(shadow, bar, sizeof(TerminalCell) * TerminalColumns);
    return true;
}

void TerminalDraw(const TerminalCell* cells, int cursorColumn, int cursorRow) {
    if (!State.Screen) return;
    set_term(State.Screen);
    if (TerminalOutputTakeRedraw()) {
        // Bytes were dropped while the terminal took nothing, perhaps in the
        // middle of a sequence: CAN ends any sequence, then everything anew.
        TerminalOutputWrite("\x18", 1);
        clearok(curscr, TRUE);
        State.ShadowValid = false;
    }
    // A terminal that takes nothing is drawn again whole once it does.
    if (TerminalOutputDropped()) return;
    FollowSize();
    FollowCursor(cursorColumn, cursorRow);
    bool notice = State.NoticeUntilMs >= 0;
    bool barCovered = State.BarCovered;
    if (notice && NoticeDue(ClockMonotonicMs())) {
        // The notice has been read: the bar under it is drawn again.
        State.NoticeUntilMs = -1;
        notice = false;
    }
    bool changed = !State.ShadowValid;
    bool closeUp = State.Columns < TerminalColumns;
    for (int i = 0; i < CellCount; ++i) {
        int row = i / TerminalColumns + 1;
        bool bar = row == 1 || row == TerminalRows;
        if ((bar && closeUp) || (row == 1 && notice)) continue;
        if (State.ShadowValid && !(row == 1 && barCovered) &&
            State.Shadow[i].Char == cells[i].Char && State.Shadow[i].Attr == cells[i].Attr)
            continue;
        int x, y;
        // A cell out of view is not drawn, and not recorded as drawn.
        if (!ViewOf(i % TerminalColumns + 1, row, &x, &y)) continue;
        PutCell(x, y, cells[i]);
        State.Shadow[i] = cells[i];
        changed = true;
    }
    if (closeUp) {
        if (!notice) changed |= DrawClosedUpBar(cells, 1, !State.ShadowValid || barCovered);
        changed |= DrawClosedUpBar(cells, TerminalRows, !State.ShadowValid);
    }
    State.ShadowValid = true;
    State.BarCovered = notice;
    if (notice) {
        DrawNotice();
        changed = true;
    }
    int x = 0, y = 0;
    if (!ViewOf(cursorColumn, cursorRow, &x, &y)) x = y = 0;
    int cy, cx;
    getyx(stdscr, cy, cx);
    if (!changed && cy == y && cx == x) return;
    move(y, x);
    refresh();
    TerminalOutputFlush();
}

int TerminalInputFd() {
    return State.Screen ? State.InFd : -1;
}
int TerminalOutputFd() {
    return State.Screen ? State.OutFd : -1;
}

bool TerminalIsFileOf(int fd) {
    struct stat mine, theirs;
    return State.Screen && fstat(State.OutFd, &mine) == 0 && fstat(fd, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

namespace {

// Takes the answer to the size question out of the bytes an attached sysop
// sends, wherever reads split it; any other bytes pass. A byte that breaks
// the pattern gives back what was held.
int TakeSizeReply(uint8_t* buf, int n) {
    static const char prefix[] = "\x1b[8;";
    uint8_t out[512 + 24];
    int used = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t b = buf[i];
        int& st = State.ReplyState;
        bool held = false;
        if (st < 4) {
            if (b == uint8_t(prefix[st])) {
                ++st;
                held = true;
                State.ReplyField = 0;
                State.ReplyValues[0] = State.ReplyValues[1] = 0;
            }
        } else if (b >= '0' && b <= '9' && State.ReplyValues[State.ReplyField] < 10000) {
            State.ReplyValues[State.ReplyField] =
                State.ReplyValues[State.ReplyField] * 10 + (b - '0');
            held = true;
        } else if (b == ';' && State.ReplyField == 0) {
            State.ReplyField = 1;
            held = true;
        } else if (b == 't' && State.ReplyField == 1) {
            if (State.ReplyValues[0] > 0 && State.ReplyValues[1] > 0) {
                // Rows come first; some terminals (tmux 3.3) give the columns
                // first, and no sysop's terminal has more rows than columns.
                int first = State.ReplyValues[0], second = State.ReplyValues[1];
                State.ReportedRows = first <= second ? first : second;
                State.ReportedColumns = first <= second ? second : first;
                Resized = 1;
            }
            st = 0;
            State.ReplyHeldCount = 0;
            continue;
        }
        if (held && State.ReplyHeldCount < int(sizeof State.ReplyHeld)) {
            State.ReplyHeld[State.ReplyHeldCount++] = b;
            continue;
        }
        for (int k = 0; k < State.ReplyHeldCount; ++k) out[used++] = State.ReplyHeld[k];
        State.ReplyHeldCount = 0;
        st = 0;
        out[used++] = b;
    }
    std::memcpy(buf, out, size_t(used));
    return used;
}

}  // namespace

int TerminalReadBytes(uint8_t* buf, int max) {
    if (!State.Screen || State.InFd < 0) return 0;
    // The descriptor stays blocking (it is shared with the output), so look first.
    pollfd pfd = {State.InFd, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) return 0;
    if (max > 512) max = 512;
    ssize_t n = read(State.InFd, buf, size_t(max));
    // Only for a while after the question: a lone ESC typed later must not
    // wait in the pattern for a byte that may never come.
    if (n > 0 && State.Remote && (State.ReplyState > 0 || ClockMonotonicMs() < State.ReplyUntilMs))
        return TakeSizeReply(buf, int(n));
    if (n > 0) return int(n);
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The sysop's terminal went away; the call itself goes on.
        State.InFd = -1;
    }
    return 0;
}

void TerminalTone(int hz) {
    if (!State.Screen) return;
    if (State.IsVirtualConsole) {
        ioctl(State.OutFd, KIOCSOUND, hz > 0 ? 1193180 / hz : 0);
    } else if (hz > 0 && !State.ToneSounding) {
        TerminalBell();
    }
    State.ToneSounding = hz > 0;
}

void TerminalBell() {
    if (!State.Screen) return;
    set_term(State.Screen);
    beep();
    TerminalOutputFlush();
}
