// The caller's line on Linux. A driver is chosen per port by TARNWICK_COM<n>:
//   stdio (the default)   standard input and output, raw when a terminal
//   fd:<N>                an inherited, connected descriptor carrying raw bytes
//   telnet:<N>            an inherited socket on which the door speaks telnet
//   telnet-passive:<N>    the same, offering no options of its own (DOOR32.SYS
//                         comm type 2: the BBS has negotiated already)
//   tcp:<host>:<port>     a connection the door makes to a listening BBS
//   <device path>         a serial port, modem or pseudo-terminal
// Every driver queues what it receives and buffers what it sends; Flush hands
// all buffered output to the system and returns only when it has been taken.
//
// The door speaks code page 437. A caller whose terminal speaks UTF-8 gets
// each byte as its glyph in UTF-8 (but the controls that the door sends as
// controls), and what such a caller types is decoded back to code page 437,
// after any protocol of the line and before the queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr size_t LineInputQueueSize = 4096;
// Output goes to the system whenever this much is buffered: small enough that
// a terminal takes it whole at once, so that the caller's side reads one piece
// while the door makes the next. A socket takes larger pieces (loopback TCP
// carries up to 64 KiB a segment): each write costs it far more than a pty's.
constexpr size_t LineOutputBufferSize = 8192;
constexpr size_t LineSocketOutputSize = 65536;
// A line that takes no byte of output for this long is a lost carrier; at exit,
// when nothing but the last flush waits for it, a shorter time will do.
constexpr int LineStallLimitMs = 60000;
constexpr int LineStallLimitAtExitMs = 2000;
// A caller whose line is UTF-8 may type code page 437 all the same: a lead
// byte with no continuation behind it within this time is taken as one.
constexpr int LineUtf8LeadWaitMs = 50;

enum class LineEncoding : uint8_t { Cp437, Utf8 };

// How the door's bytes are put on the line and taken off it: output as
// UTF-8 glyphs; input decoded from UTF-8 (for a board that converts the
// door's output itself but passes the caller's typing on as it comes); the
// form feed that clears a BBS terminal sent as the ANSI clear, which every
// terminal obeys (UTF-8 output does so anyway).
struct LineCoding {
    bool Utf8Output = false;
    bool Utf8Input = false;
    bool AnsiClear = false;
};

class LineDriver {
public:
    virtual ~LineDriver();

    int InputFd() const { return InFd; }
    // Moves what the system holds for us into the queue, without blocking.
    void Pump();
    bool Waiting() const { return QueueCount > 0; }
    uint8_t Take();
    // The next byte that Take would give, left in the queue; -1 when none.
    int Peek() const { return QueueCount > 0 ? Input[QueueHead] : -1; }
    // The carrier as last seen by Pump: asking costs no system call.
    bool Carrier() const { return !Lost; }
    void Send(const uint8_t* data, size_t size);
    void SendByte(uint8_t byte) {
        if (OutputCount < OutputLimit && !Lost)
            Output[OutputCount++] = byte;
        else
            Send(&byte, 1);
    }
    void Flush();
    // Drops everything received and not yet taken.
    void Purge();
    virtual void SetLine(unsigned speed, int dataBits, char parity, int stopBits);
    void SetEncoding(LineEncoding encoding) {
        bool utf8 = encoding == LineEncoding::Utf8;
        SetCoding(LineCoding{utf8, utf8, utf8});
    }
    void SetCoding(LineCoding coding) { Coding = coding; }
    // How long a wait may sleep before a held UTF-8 lead byte must be taken as
    // code page 437; -1 when none is held.
    int MsUntilDue() const;
    // Called at least once a second while output waits for the line, so that
    // the program keeps watching its clock and the sysop's keyboard; it may
    // halt. Not called while Halt runs its clean-ups.
    using StallWatchFn = void (*)();
    void SetStallWatch(StallWatchFn watch) { StallWatch = watch; }

protected:
    LineDriver(int inFd, int outFd);
    // Bytes as they came off the wire; a protocol filters them here.
    virtual void Received(const uint8_t* data, size_t size);
    // Data to go out; a protocol encodes it here and calls WriteRaw.
    virtual void Encode(const uint8_t* data, size_t size);
    virtual bool ModemCarrier() { return true; }
    // Bytes of the protocol's own, held back while receiving, go out here.
    virtual void FlushProtocol() {}
    virtual void DiscardPending() {}
    void Queue(uint8_t byte);
    void WriteRaw(const uint8_t* data, size_t size);
    void LoseCarrier() { Lost = true; }

    int InFd;
    int OutFd;

private:
    void Enqueue(uint8_t byte);
    void QueueDecoded(uint8_t byte);
    void TakePartAsCp437();
    void EncodeUtf8Output(const uint8_t* data, size_t size);
    void EncodeWithAnsiClear(const uint8_t* data, size_t size);

    bool Lost = false;
    LineCoding Coding;
    StallWatchFn StallWatch = nullptr;
    // A UTF-8 character in the making: its bits so far, the bytes to come,
    // the bytes come so far (to be taken as code page 437 after all when
    // what follows is no continuation), and since when the first is held.
    uint32_t PartCode = 0;
    int PartNeed = 0, PartLength = 0;
    uint8_t PartBytes[4] = {};
    int PartCount = 0;
    int64_t PartSinceMs = 0;
    uint8_t Input[LineInputQueueSize] = {};
    size_t QueueHead = 0, QueueCount = 0;
    uint8_t Output[LineSocketOutputSize] = {};
    size_t OutputCount = 0;
    size_t OutputLimit = LineOutputBufferSize;  // LineSocketOutputSize on a socket
};

// nullptr when the port cannot be opened or connected; reason, when given,
// then says why in a few words.
std::unique_ptr<LineDriver> OpenLineDriver(const char* spec, char* reason = nullptr,
                                           size_t reasonSize = 0);

// Factories of the protocol and device drivers. A passive telnet line is the
// caller's own telnet connection handed over by a BBS that has negotiated
// already: the door offers nothing, and refuses whatever is asked.
std::unique_ptr<LineDriver> OpenTelnetLine(int fd, bool passive = false);
std::unique_ptr<LineDriver> OpenDeviceLine(const char* path);
std::unique_ptr<LineDriver> OpenStdioLine();
std::unique_ptr<LineDriver> OpenRawFdLine(int fd);

// Looks at standard input and output as the program was started with them,
// before anything is opened; a closed one is then no line.
void NoteStandardStreams();
void LineStdioReset();

// Why an inherited descriptor cannot carry the caller (it is not open, not
// open for reading, or, where a socket is needed, no socket); nullptr when it
// can.
const char* InheritedLineProblem(int fd, bool needSocket);

// What a line spec names, looked at without opening the line for a call (for
// tarnwick --check): a description in out, and false when it cannot be used
// (no such device, no terminal, no descriptor number, a host that does not
// resolve). Inherited descriptors are the BBS's, not looked at here.
bool DescribeLineSpec(const char* spec, char* out, size_t size);

// Whether a driver spec puts the caller on standard input and output.
bool LineSpecUsesStdio(const char* spec);
// Whether standard error is the caller's: the very file that the line spec
// puts the caller on (the same socket, pipe or terminal, by device and
// inode), or a socket that is standard input or output too, as inetd hands
// the caller's socket over as all three, whatever the line. spec nullptr:
// the line is not known yet (a command line that cannot be used), or there
// is none (a local call).
bool StderrIsCallersLine(const char* spec);
// The kind of line a spec names, in one word: stdio, fd, telnet (also
// telnet-passive), tcp or device.
const char* LineSpecKind(const char* spec);
