#include "platform/line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/decimal.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/linespec.h"
#include "platform/termsettings.h"
#include "platform/wait.h"

LineDriver::~LineDriver() = default;

void LineDriver::Received(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) Queue(data[i]);
}

void LineDriver::Encode(const uint8_t* data, size_t size) {
    WriteRaw(data, size);
}

void LineDriver::SetLine(unsigned, int, char, int) {}

namespace {

// Each code page 437 byte as the caller's UTF-8 terminal needs it
// (TerminalUtf8Of), looked up rather than worked out on the hot path.
struct Utf8Table {
    uint8_t Bytes[256][8];
    uint8_t Length[256];
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            char out[8];
            int n = TerminalUtf8Of(static_cast<unsigned char>(b), out);
            std::memcpy(Bytes[b], out, size_t(n));
            Length[b] = uint8_t(n);
        }
    }
};
const Utf8Table& Utf8Of() {
    static const Utf8Table table;
    return table;
}

}  // namespace

void LineDriver::Queue(uint8_t byte) {
    if (Coding.Utf8Input)
        QueueDecoded(byte);
    else
        Enqueue(byte);
}

void LineDriver::Enqueue(uint8_t byte) {
    if (QueueCount == LineInputQueueSize) return;  // the oldest input is kept
    Input[(QueueHead + QueueCount) % LineInputQueueSize] = byte;
    ++QueueCount;
}

// A UTF-8 decoder as a small state machine: a lead byte says how many
// continuation bytes follow; a complete character goes in as its code page 437
// byte, or not at all where it has none. Bytes that form no UTF-8 (a lead
// without its continuations, whether something else follows or nothing
// within LineUtf8LeadWaitMs; a stray continuation; an overlong form; a
// surrogate or a code above U+10FFFF; 0xF8 and above) are a code page 437
// caller's letters, and go in as they came. The
// glyphs of the control codes (a typed smiley) are dropped: as their codes
// they would be keys.
void LineDriver::QueueDecoded(uint8_t byte) {
    bool continuation = byte >= 0x80 && byte < 0xC0;
    if (PartNeed > 0 && !continuation) TakePartAsCp437();
    if (byte < 0x80) {
        Enqueue(byte);
    } else if (continuation) {
        if (PartNeed == 0) {
            Enqueue(byte);  // no lead before it
            return;
        }
        PartBytes[PartCount++] = byte;
        PartCode = PartCode << 6 | (byte & 0x3F);
        if (--PartNeed > 0) return;
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        bool surrogate = PartCode >= 0xD800 && PartCode <= 0xDFFF;
        if (PartCode < least[PartLength] || surrogate || PartCode > 0x10FFFF) {
            TakePartAsCp437();  // an overlong form, a surrogate, beyond Unicode: no character
            return;
        }
        int cp437 = UnicodeToCp437(PartCode);
        if (cp437 >= 0x80) Enqueue(uint8_t(cp437));
        PartCount = 0;
    } else if (byte < 0xF8) {
        PartLength = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        PartNeed = PartLength - 1;
        PartCode = byte & (0x7F >> PartLength);
        PartBytes[0] = byte;
        PartCount = 1;
        PartSinceMs = ClockMonotonicMs();
    } else {
        Enqueue(byte);
    }
}

void LineDriver::TakePartAsCp437() {
    for (int i = 0; i < PartCount; ++i) Enqueue(PartBytes[i]);
    PartCount = 0;
    PartNeed = 0;
}

int LineDriver::MsUntilDue() const {
    if (PartNeed == 0) return -1;
    int64_t left = PartSinceMs + LineUtf8LeadWaitMs - ClockMonotonicMs();
    return left < 0 ? 0 : int(left);
}

void LineDriver::EncodeUtf8Output(const uint8_t* data, size_t size) {
    const Utf8Table& table = Utf8Of();
    uint8_t out[4096 * 7];
    while (size > 0) {
        size_t n = size < 4096 ? size : 4096, used = 0;
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = data[i];
            if (b < 0x7F && b >= 0x20) {
                out[used++] = b;
                continue;
            }
            for (int k = 0; k < table.Length[b]; ++k) out[used++] = table.Bytes[b][k];
        }
        Encode(out, used);
        if (Lost) return;
        data += n;
        size -= n;
    }
}

uint8_t LineDriver::Take() {
    if (QueueCount == 0) return 0;
    uint8_t byte = Input[QueueHead];
    QueueHead = (QueueHead + 1) % LineInputQueueSize;
    --QueueCount;
    return byte;
}

void LineDriver::Pump() {
    if (!Lost && !ModemCarrier()) Lost = true;
    if (Lost || InFd < 0) return;
    if (PartNeed > 0 && MsUntilDue() == 0) TakePartAsCp437();
    uint8_t buf[1024];
    while (QueueCount + sizeof buf <= LineInputQueueSize) {
        pollfd pfd = {InFd, POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0) return;
        if (!(pfd.revents & POLLIN)) {
            // POLLHUP or POLLERR without data: the other side is gone.
            LoseCarrier();
            return;
        }
        ssize_t n = read(InFd, buf, sizeof buf);
        if (n > 0) {
            Received(buf, size_t(n));
            if (size_t(n) < sizeof buf) return;
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        LoseCarrier();  // end of input, EIO, a reset connection
        return;
    }
}

LineDriver::LineDriver(int inFd, int outFd) : InFd(inFd), OutFd(outFd) {
    struct stat st {};
    if (outFd >= 0 && fstat(outFd, &st) == 0 && S_ISSOCK(st.st_mode))
        OutputLimit = LineSocketOutputSize;
}

void LineDriver::Send(const uint8_t* data, size_t size) {
    if (Lost) return;
    while (size > 0) {
        size_t room = OutputLimit - OutputCount;
        if (room == 0) {
            Flush();
            if (Lost) return;
            continue;
        }
        size_t n = size < room ? size : room;
        std::memcpy(Output + OutputCount, data, n);
        OutputCount += n;
        data += n;
        size -= n;
    }
}

// Code page 437 as it is, but every form feed as the ANSI clear.
void LineDriver::EncodeWithAnsiClear(const uint8_t* data, size_t size) {
    static constexpr uint8_t Clear[] = {0x1b, '[', 'H', 0x1b, '[', '2', 'J'};
    while (size > 0) {
        const uint8_t* feed = static_cast<const uint8_t*>(std::memchr(data, 12, size));
        size_t plain = feed ? size_t(feed - data) : size;
        if (plain) Encode(data, plain);
        if (!feed) return;
        Encode(Clear, sizeof Clear);
        data += plain + 1;
        size -= plain + 1;
    }
}

void LineDriver::Flush() {
    if (!Lost) FlushProtocol();
    if (OutputCount == 0) return;
    size_t count = OutputCount;
    OutputCount = 0;
    if (Lost) return;
    if (Coding.Utf8Output)
        EncodeUtf8Output(Output, count);
    else if (Coding.AnsiClear && std::memchr(Output, 12, count))
        EncodeWithAnsiClear(Output, count);
    else
        Encode(Output, count);
}

void LineDriver::WriteRaw(const uint8_t* data, size_t size) {
    int64_t stalledSince = -1;
    while (size > 0 && !Lost) {
        ssize_t n = write(OutFd, data, size);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            stalledSince = -1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The line is slower than we are: wait until it takes more, never
            // for ever, and keep watching the clock and the sysop meanwhile.
            int64_t now = ClockMonotonicMs();
            if (stalledSince < 0) stalledSince = now;
            int64_t left =
                stalledSince + (Halting() ? LineStallLimitAtExitMs : LineStallLimitMs) - now;
            if (left <= 0) {
                LoseCarrier();  // a caller who takes nothing is as good as gone
                return;
            }
            int events = IoWaitWritable(OutFd, left < 1000 ? int(left) : 1000);
            if (events & (POLLERR | POLLHUP)) LoseCarrier();
            if (StallWatch && !Halting()) StallWatch();
            continue;
        }
        LoseCarrier();  // EPIPE, ECONNRESET, EIO
    }
}

void LineDriver::Purge() {
    DiscardPending();
    Pump();
    QueueHead = QueueCount = 0;
    PartNeed = PartCount = 0;
}

namespace {

class RawLine : public LineDriver {
public:
    RawLine(int inFd, int outFd) : LineDriver(inFd, outFd) {}
};

// The caller on standard input and output; a terminal there is set raw and
// put back as it was at every exit.
class StdioLine : public LineDriver {
public:
    StdioLine() : LineDriver(0, 1) {
        // Output that waits for the caller must never block without bound:
        // writes to standard output do not block, for as long as we run.
        if (TermSettingsSaveFlags(1)) {
            FlagsSaved = true;
            int flags = fcntl(1, F_GETFL);
            if (flags >= 0) fcntl(1, F_SETFL, flags | O_NONBLOCK);
            Instance = this;
            AtHalt(RestoreAtHalt);
        }
        if (TermSettingsSetRaw(0, TCSADRAIN)) {
            HaveSaved = true;
            Instance = this;
            AtHalt(RestoreAtHalt);
        }
    }
    ~StdioLine() override { Restore(); }

    // The stdio line that is open, for the clean-up at halt to restore.
    static StdioLine* Instance;

private:
    static void RestoreAtHalt() {
        if (Instance) Instance->Restore();
    }
    void Restore() {
        if (!HaveSaved && !FlagsSaved) return;
        Flush();
        if (HaveSaved) TermSettingsRestore(0);
        if (FlagsSaved) TermSettingsRestoreFlags(1);
        HaveSaved = FlagsSaved = false;
        RemoveAtHalt(RestoreAtHalt);
        Instance = nullptr;
    }
    void DiscardPending() override {
        if (HaveSaved) tcflush(0, TCIFLUSH);
    }
    bool HaveSaved = false;
    bool FlagsSaved = false;
};
StdioLine* StdioLine::Instance = nullptr;

int ConnectTcp(const std::string& host, const std::string& port) {
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return -1;
    int fd = -1;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(list);
    return fd;
}

// Standard input and output as the program found them: a descriptor that was
// closed is filled with /dev/null at start, so that no file opened later
// takes its number and is taken for the caller.
struct StdioState {
    bool InUsable = true, OutUsable = true;
};
StdioState Stdio;

// A caller on a TCP socket gets every small write (an echo, the last line
// of a screen) at once, not after the delayed acknowledgement of the one
// before: Nagle's algorithm is turned off, and put back at exit for the BBS
// whose socket it is. A Unix socket or a pipe has no such thing.
struct NoDelayState {
    int Fd = -1;
    int Before = 0;
};
NoDelayState NoDelay;

void PutNoDelayBack() {
    if (NoDelay.Fd >= 0)
        setsockopt(NoDelay.Fd, IPPROTO_TCP, TCP_NODELAY, &NoDelay.Before, sizeof NoDelay.Before);
    NoDelay.Fd = -1;
}

void NoDelayOnTcp(int fd) {
    sockaddr_storage addr;
    socklen_t length = sizeof addr;
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return;
    if (addr.ss_family != AF_INET && addr.ss_family != AF_INET6) return;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) return;
    int before = 0, on = 1;
    socklen_t beforeLength = sizeof before;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &before, &beforeLength) != 0 || before) return;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return;
    NoDelay.Fd = fd;
    NoDelay.Before = before;
    AtHalt(PutNoDelayBack);
}

void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

std::unique_ptr<LineDriver> OpenStdioLine() {
    return std::make_unique<StdioLine>();
}

std::unique_ptr<LineDriver> OpenRawFdLine(int fd) {
    SetNonBlocking(fd);
    return std::make_unique<RawLine>(fd, fd);
}

void LineStdioReset() {
    Stdio = StdioState{};
    StdioLine::Instance = nullptr;  // the line itself went with the driver
    NoDelay = NoDelayState{};
}

void NoteStandardStreams() {
    LineStdioReset();
    int in = fcntl(0, F_GETFL), out = fcntl(1, F_GETFL);
    Stdio.InUsable = in >= 0 && (in & O_ACCMODE) != O_WRONLY;
    Stdio.OutUsable = out >= 0 && (out & O_ACCMODE) != O_RDONLY;
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);  // takes the lowest number: fd
}

const char* InheritedLineProblem(int fd, bool needSocket) {
    int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (flags < 0) return "is not open";
    if ((flags & O_ACCMODE) == O_WRONLY) return "is not open for reading";
    struct stat st;
    if (needSocket && (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))) return "is no socket";
    return nullptr;
}

bool DescribeLineSpec(const char* spec, char* out, size_t size) {
    LineSpec line;
    std::string why;
    if (!ParseLineSpec(spec, &line, &why)) {
        std::snprintf(out, size, "%s: %s", spec, why.c_str());
        return false;
    }
    switch (line.Kind) {
        case LineKind::Stdio:
            std::snprintf(out, size,
                          "standard input and output, as the BBS hands them to the door");
            return true;
        case LineKind::Fd:
        case LineKind::Telnet:
        case LineKind::TelnetPassive:
            std::snprintf(out, size, "%s: descriptor %d, which the BBS is to hand to the door",
                          spec, line.Fd);
            return true;
        case LineKind::Tcp: {
            addrinfo hints = {};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (getaddrinfo(line.Host.c_str(), line.Port.c_str(), &hints, &list) != 0) {
                std::snprintf(out, size, "%s: no host and port that resolve", spec);
                return false;
            }
            freeaddrinfo(list);
            std::snprintf(out, size, "%s: the door connects to it at the call (not tried now)",
                          spec);
            return true;
        }
        case LineKind::Device: break;
    }
    int fd = open(spec, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(out, size, "%s: %s", spec, std::strerror(errno));
        return false;
    }
    bool terminal = isatty(fd);
    close(fd);
    std::snprintf(out, size,
                  terminal ? "%s: a serial or terminal device" : "%s: no terminal device", spec);
    return terminal;
}

bool LineSpecUsesStdio(const char* spec) {
    return !spec || !*spec || std::strcmp(spec, "stdio") == 0;
}

namespace {

bool SameOpenFile(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether descriptor fd is the very file that a spec puts the caller on.
bool LineSpecReaches(const char* spec, int fd) {
    LineSpec line;
    std::string why;
    if (!ParseLineSpec(spec, &line, &why)) return false;
    switch (line.Kind) {
        case LineKind::Stdio: return SameOpenFile(fd, 0) || SameOpenFile(fd, 1);
        case LineKind::Fd:
        case LineKind::Telnet:
        case LineKind::TelnetPassive: return SameOpenFile(fd, line.Fd);
        case LineKind::Tcp: return false;
        case LineKind::Device: break;
    }
    struct stat device, mine;
    return stat(spec, &device) == 0 && fstat(fd, &mine) == 0 && device.st_dev == mine.st_dev &&
           device.st_ino == mine.st_ino;
}

}  // namespace

bool StderrIsCallersLine(const char* spec) {
    struct stat st;
    bool socketOnStdio =
        fstat(2, &st) == 0 && S_ISSOCK(st.st_mode) && (SameOpenFile(2, 0) || SameOpenFile(2, 1));
    return socketOnStdio || (spec && LineSpecReaches(spec, 2));
}

const char* LineSpecKind(const char* spec) {
    LineSpec line;
    std::string why;
    ParseLineSpec(spec, &line, &why);
    return LineKindWord(line.Kind);
}

std::unique_ptr<LineDriver> OpenLineDriver(const char* spec, char* reason, size_t reasonSize) {
    char ignored[8];
    if (!reason) {
        reason = ignored;
        reasonSize = sizeof ignored;
    }
    reason[0] = '\0';
    auto fail = [&](const char* why, const char* what) {
        std::snprintf(reason, reasonSize, why, what);
        return nullptr;
    };
    LineSpec line;
    std::string why;
    if (!ParseLineSpec(spec, &line, &why)) return fail("%s", why.c_str());
    switch (line.Kind) {
        case LineKind::Stdio: {
            int in = fcntl(0, F_GETFL), out = fcntl(1, F_GETFL);
            if (!Stdio.InUsable || in < 0 || (in & O_ACCMODE) == O_WRONLY)
                return fail("%s", "standard input is not open for reading");
            if (!Stdio.OutUsable || out < 0 || (out & O_ACCMODE) == O_RDONLY)
                return fail("%s", "standard output is not open for writing");
            return OpenStdioLine();
        }
        case LineKind::Fd:
        case LineKind::Telnet:
        case LineKind::TelnetPassive: {
            int fd = line.Fd;
            if (fcntl(fd, F_GETFD) < 0)
                return fail("descriptor %s is not open", std::to_string(fd).c_str());
            // The descriptor's file is the BBS's too: its flags go back at exit.
            TermSettingsSaveFlags(fd);
            SetNonBlocking(fd);
            NoDelayOnTcp(fd);
            if (line.Kind == LineKind::Fd) return std::make_unique<RawLine>(fd, fd);
            return OpenTelnetLine(fd, line.Kind == LineKind::TelnetPassive);
        }
        case LineKind::Tcp: {
            int fd = ConnectTcp(line.Host, line.Port);
            if (fd < 0) {
                std::snprintf(reason, reasonSize, "cannot connect to %s: %s", spec + 4,
                              std::strerror(errno));
                return nullptr;
            }
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on,
                       sizeof on);  // our own socket: nothing to put back
            return OpenRawFdLine(fd);
        }
        case LineKind::Device: break;
    }
    auto device = OpenDeviceLine(spec);
    if (!device) {
        struct stat st;
        if (stat(spec, &st) != 0)
            std::snprintf(reason, reasonSize, "cannot open %s: %s", spec, std::strerror(errno));
        else
            std::snprintf(reason, reasonSize, "%s is no terminal device", spec);
    }
    return device;
}
