#include "platform/line.h"
#include "platform/clock.h"
#include "platform/line_termios.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Drain(LineDriver& line) {
    std::string out;
    line.Pump();
    while (line.Waiting()) out.push_back(char(line.Take()));
    return out;
}

std::string ReadPeer(int fd) {
    std::string out;
    char buf[4096];
    pollfd p = {fd, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

void Send(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

TEST(TelnetLine, NegotiationAndCommandsAreTakenOutOfTheData) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto line = OpenTelnetLine(sv[0]);
    line->Flush();
    std::string hello = ReadPeer(sv[1]);
    EXPECT_NE(hello.find("\xff\xfb\x01"), std::string::npos) << "WILL ECHO";
    EXPECT_NE(hello.find("\xff\xfb\x03"), std::string::npos) << "WILL SGA";

    struct Case {
        const char* Name;
        std::vector<std::string> Reads;
        std::string Data;
    } cases[] = {
        {"plain", {"abc"}, "abc"},
        {"CR LF is one Enter", {"a\r\nb"}, "a\rb"},
        {"CR NUL is one Enter", {std::string("a\r\0b", 4)}, "a\rb"},
        {"CR LF split across reads", {"a\r", "\nb"}, "a\rb"},
        {"a lone LF stays", {"a\nb"}, "a\nb"},
        {"IAC IAC is one 255", {"\xff\xff"}, "\xff"},
        {"a command split across reads",
         {"a\xff",
          "\xf1"
          "b"},
         "ab"},
        {"subnegotiation taken out", {std::string("x\xff\xfa\x18\x00xterm\xff\xf0y", 13)}, "xy"},
        {"negotiation split", {"\xff\xfb", "\x18z"}, "z"},
    };
    for (const auto& c : cases) {
        std::string got;
        for (const auto& r : c.Reads) {
            Send(sv[1], r);
            got += Drain(*line);
        }
        EXPECT_EQ(got, c.Data) << c.Name;
    }
    line->Flush();  // the answers to the negotiation go out with the next flush
    EXPECT_NE(ReadPeer(sv[1]).find("\xff\xfe\x18"), std::string::npos) << "DONT TTYPE";

    const uint8_t out[] = {'a', 0xff, 'b'};
    line->Send(out, sizeof out);
    line->Flush();
    EXPECT_EQ(ReadPeer(sv[1]),
              "a\xff\xff"
              "b");
    EXPECT_TRUE(line->Carrier());
    close(sv[1]);
    Drain(*line);
    EXPECT_FALSE(line->Carrier());
}

// A subnegotiation that goes on and on is cut short and never becomes keys,
// ended or not; the data after its end still arrives.
TEST(TelnetLine, AnEndlessSubnegotiationIsNoKeys) {
    for (bool ended : {true, false}) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        auto line = OpenTelnetLine(sv[0]);
        line->Flush();
        ReadPeer(sv[1]);
        std::string got;
        Send(sv[1], "a\xff\xfa\x18");
        std::string text(65536, 'k');
        text[100] = '\xff';  // an escaped 255 inside
        text.insert(101, "\xff");
        for (int i = 0; i < 16; ++i) {  // a megabyte
            Send(sv[1], text);
            got += Drain(*line);
            got += Drain(*line);
        }
        if (ended)
            Send(sv[1],
                 "\xff\xf0"
                 "b");
        got += Drain(*line);
        EXPECT_EQ(got, ended ? "ab" : "a") << (ended ? "ended" : "endless");
        close(sv[1]);
    }
}

TEST(RawFdLine, BytesPassUnchangedAndAClosedPeerIsALostCarrier) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto line = OpenRawFdLine(sv[0]);
    Send(sv[1], std::string("\r\n\xff\0", 4));
    EXPECT_EQ(Drain(*line), std::string("\r\n\xff\0", 4));
    line->Send(reinterpret_cast<const uint8_t*>("\xff\x1b[m"), 4);
    line->Flush();
    EXPECT_EQ(ReadPeer(sv[1]), "\xff\x1b[m");
    close(sv[1]);
    Drain(*line);
    EXPECT_FALSE(line->Carrier());
    close(sv[0]);
}

// A caller on a UTF-8 terminal: glyphs out as UTF-8, the door's controls as
// controls; typed UTF-8 in as code page 437, whatever the reads cut it into.
TEST(Utf8Line, CodePage437OutAndInOnRawAndTelnetLines) {
    for (bool telnet : {false, true}) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        auto line = telnet ? OpenTelnetLine(sv[0]) : OpenRawFdLine(sv[0]);
        line->SetEncoding(LineEncoding::Utf8);
        line->Flush();
        ReadPeer(sv[1]);  // a telnet line's offers
        const char* name = telnet ? "telnet" : "raw";

        // A double-line box corner, shade, e-acute, a smiley and house glyph, the
        // controls the door sends, a colour sequence and 255 (a no-break space).
        std::string out = "\xc9\xcd\xbb\xb0\x82\x01\x7f\r\n\b\a\x0c\x1b[1;33mA\xff";
        line->Send(reinterpret_cast<const uint8_t*>(out.data()), out.size());
        line->Flush();
        EXPECT_EQ(
            ReadPeer(sv[1]),
            "\u2554\u2550\u2557\u2591\u00e9\u263a\u2302\r\n\b\a\x1b[H\x1b[2J\x1b[1;33mA\u00a0")
            << name;

        struct Case {
            const char* Name;
            std::vector<std::string> Reads;
            std::string Queued;
        } cases[] = {
            {"e-acute, u-umlaut, one half", {"\u00e9\u00fc\u00bd"}, "\x82\x81\xab"},
            {"a sequence split across reads",
             {"a\xc3",
              "\xa9"
              "b"},
             "a\x82"
             "b"},
            {"a three-byte box split twice", {"\xe2", "\x95", "\x94"}, "\xc9"},
            {"no code page 437 form: dropped", {"x\u20acy\U0001F600z"}, "xyz"},
            // A code page 437 caller on a UTF-8 line keeps the letters: bytes
            // that form no UTF-8 are taken as they came.
            {"a lead without its continuation",
             {"a\xc3"
              "b"},
             "a\xc3"
             "b"},
            {"a stray continuation (CP437 e-acute)", {"caf\x82"}, "caf\x82"},
            {"a CP437 box corner and a letter",
             {"\xc9"
              "A"},
             "\xc9"
             "A"},
            {"a three-byte lead cut short",
             {"\xe2\x95"
              "x"},
             "\xe2\x95"
             "x"},
            {"an overlong NUL is no NUL",
             {"a\xc0\x80"
              "b"},
             "a\xc0\x80"
             "b"},
            {"above 0xF7", {"\xf9\xfe"}, "\xf9\xfe"},
            {"a control's glyph is no control",
             {"a\u263a\u2302"
              "b"},
             "ab"},
            {"DEL and controls pass", {"a\x7f\x1b\r"}, "a\x7f\x1b\r"},
        };
        for (const auto& c : cases) {
            std::string got;
            for (const auto& r : c.Reads) {
                Send(sv[1], r);
                got += Drain(*line);
            }
            EXPECT_EQ(got, c.Queued) << name << ": " << c.Name;
        }
        // Nothing but a Unicode scalar value is a character: a surrogate, a
        // code above U+10FFFF, overlong forms and a lone continuation are
        // code page 437 bytes, arriving in one read or byte by byte.
        for (std::string bytes :
             {"\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", "\xe0\x80\xaf", "\x80"}) {
            Send(sv[1], "<" + bytes + ">");
            EXPECT_EQ(Drain(*line), "<" + bytes + ">")
                << name << ": " << ::testing::PrintToString(bytes) << " in one read";
            std::string got;
            for (char b : "<" + bytes + ">") {
                Send(sv[1], std::string(1, b));
                got += Drain(*line);
            }
            EXPECT_EQ(got, "<" + bytes + ">")
                << name << ": " << ::testing::PrintToString(bytes) << " byte by byte";
        }
        // A hang-up in the middle of a character: nothing of it arrives.
        Send(sv[1], "q\xe2\x95");
        close(sv[1]);
        std::string rest = Drain(*line);
        rest += Drain(*line);  // the end of input shows at the next look
        EXPECT_EQ(rest, "q") << name;
        EXPECT_FALSE(line->Carrier()) << name;
    }
}

int64_t FakeMs = 0;
TimeOfDay FakeTime() {
    return TimeOfDay{};
}
int64_t FakeMonotonic() {
    return FakeMs;
}

// A lead byte with nothing behind it is a code page 437 letter once the
// wait for its continuation is over; the waits know how long that is.
TEST(Utf8Line, ALeadByteAloneIsCodePage437AfterItsWait) {
    static const ClockOps fake = {FakeTime, FakeMonotonic, nullptr};
    SetClockOps(&fake);
    FakeMs = 1000;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto line = OpenRawFdLine(sv[0]);
    line->SetEncoding(LineEncoding::Utf8);
    EXPECT_EQ(line->MsUntilDue(), -1);
    Send(sv[1], "x\xc3");
    EXPECT_EQ(Drain(*line), "x") << "held";
    EXPECT_EQ(line->MsUntilDue(), LineUtf8LeadWaitMs);
    FakeMs += LineUtf8LeadWaitMs - 1;
    EXPECT_EQ(Drain(*line), "") << "still held";
    FakeMs += 1;
    EXPECT_EQ(line->MsUntilDue(), 0);
    EXPECT_EQ(Drain(*line), "\xc3") << "taken as it came";
    EXPECT_EQ(line->MsUntilDue(), -1);
    close(sv[1]);
    SetClockOps(nullptr);
}

struct LineCase {
    unsigned Speed;
    int Data;
    char Parity;
    int Stop;
    speed_t Want;
    tcflag_t Size;
    bool ParityOn, Odd, TwoStop;
};

const LineCase LineCases[] = {
    {2400, 8, 'N', 1, B2400, CS8, false, false, false},
    {9600, 7, 'E', 1, B9600, CS7, true, false, false},
    {300, 7, 'O', 2, B300, CS7, true, true, true},
    {38400, 8, 'n', 1, B38400, CS8, false, false, false},
    {1200, 5, 'e', 1, B1200, CS5, true, false, false},
    {600, 6, 'M', 1, B600, CS6, false, false, false},
};

TEST(DeviceLine, LineSettingsAreStagedIntoTermios) {
    for (const auto& c : LineCases) {
        termios tio = {};
        cfsetospeed(&tio, B19200);
        tio.c_cflag |= CS8 | PARENB | CSTOPB;
        StageLineSettings(&tio, c.Speed, c.Data, c.Parity, c.Stop);
        EXPECT_EQ(cfgetospeed(&tio), c.Want) << c.Speed;
        EXPECT_EQ(tio.c_cflag & CSIZE, c.Size) << c.Speed;
        EXPECT_EQ(bool(tio.c_cflag & PARENB), c.ParityOn) << c.Speed;
        EXPECT_EQ(bool(tio.c_cflag & PARODD), c.Odd) << c.Speed;
        EXPECT_EQ(bool(tio.c_cflag & CSTOPB), c.TwoStop) << c.Speed;
    }
}

// On a pseudo-terminal the kernel keeps 8 data bits and no parity; speed, odd
// parity and stop bits reach it.
TEST(DeviceLine, SetLineReachesAPseudoTerminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    std::string slave = ptsname(master);
    auto line = OpenDeviceLine(slave.c_str());
    ASSERT_TRUE(line);
    int probe = open(slave.c_str(), O_RDWR | O_NOCTTY);
    for (const auto& c : LineCases) {
        line->SetLine(c.Speed, c.Data, c.Parity, c.Stop);
        termios tio;
        ASSERT_EQ(tcgetattr(probe, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.Want) << c.Speed;
        EXPECT_EQ(bool(tio.c_cflag & PARODD), c.Odd) << c.Speed;
        EXPECT_EQ(bool(tio.c_cflag & CSTOPB), c.TwoStop) << c.Speed;
        EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "raw";
    }
    close(probe);
    EXPECT_TRUE(line->Carrier());
    close(master);
    Drain(*line);
    EXPECT_FALSE(line->Carrier());
}

// A listening loopback socket and a connected pair through it.
struct TcpPair {
    int Listener = -1, Near = -1, Far = -1, Port = 0;
    TcpPair() {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(Listener, 4);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&addr), &length);
        Port = ntohs(addr.sin_port);
        Near = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(Near, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        Far = accept(Listener, nullptr, nullptr);
    }
    ~TcpPair() {
        for (int fd : {Listener, Near, Far}) close(fd);
    }
};

int NoDelayOf(int fd) {
    int value = -1;
    socklen_t length = sizeof value;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0) return -1;
    return value;
}

// Every line that is a TCP socket sends small writes at once (no Nagle); a
// Unix socket is left as it is.
TEST(LineDriver, TcpLinesSendAtOnce) {
    for (const char* kind : {"fd:", "telnet:", "telnet-passive:"}) {
        TcpPair pair;
        ASSERT_EQ(NoDelayOf(pair.Near), 0);
        auto line = OpenLineDriver((kind + std::to_string(pair.Near)).c_str());
        ASSERT_TRUE(line) << kind;
        EXPECT_EQ(NoDelayOf(line->InputFd()), 1) << kind;
    }
    TcpPair listening;
    auto connected = OpenLineDriver(("tcp:127.0.0.1:" + std::to_string(listening.Port)).c_str());
    ASSERT_TRUE(connected);
    EXPECT_EQ(NoDelayOf(connected->InputFd()), 1) << "tcp:";
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    EXPECT_TRUE(OpenLineDriver(("fd:" + std::to_string(sv[0])).c_str()));
    EXPECT_EQ(NoDelayOf(sv[0]), -1) << "a Unix socket has no such option";
    close(sv[0]);
    close(sv[1]);
}

TEST(LineDriver, SpecsThatCannotBeOpenedGiveNoDriver) {
    EXPECT_FALSE(OpenLineDriver("fd:notanumber"));
    EXPECT_FALSE(OpenLineDriver("fd:987"));
    EXPECT_FALSE(OpenLineDriver("telnet:"));
    EXPECT_FALSE(OpenLineDriver("/no/such/device"));
    EXPECT_FALSE(OpenLineDriver("/dev/null"));  // not a terminal
    EXPECT_FALSE(OpenLineDriver("tcp:127.0.0.1:1"));
    EXPECT_TRUE(LineSpecUsesStdio(nullptr));
    EXPECT_TRUE(LineSpecUsesStdio("stdio"));
    EXPECT_FALSE(LineSpecUsesStdio("fd:3"));
}

}  // namespace
