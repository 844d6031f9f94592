// The caller's line as a spec names it (--line, TARNWICK_COM<n>, or made
// from a DOOR32.SYS): its kind and what it names, read by form alone,
// without opening, connecting or looking anything up.
//   stdio (or nothing)    standard input and output
//   fd:<N>                an inherited descriptor carrying raw bytes
//   telnet:<N>            an inherited socket the door speaks telnet on
//   telnet-passive:<N>    the same, offering no options of its own
//   tcp:<host>:<port>     a connection the door makes ([v6 address] allowed)
//   anything else         the path of a device
#pragma once

#include <cstdint>
#include <string>

enum class LineKind : uint8_t { Stdio, Fd, Telnet, TelnetPassive, Tcp, Device };

struct LineSpec {
    LineKind Kind = LineKind::Stdio;
    int Fd = -1;             // Fd, Telnet, TelnetPassive: 0 to 65535
    std::string Host, Port;  // Tcp
    std::string Path;        // Device
};

// The kind is always set (by the text's prefix); false, with *why, when the
// rest is not of its form: a descriptor that is no number, tcp: without a
// host or a port.
bool ParseLineSpec(const char* spec, LineSpec* out, std::string* why);

// The kind in one word: stdio, fd, telnet (also telnet-passive), tcp or device.
const char* LineKindWord(LineKind kind);
