// The drop file DOOR.SYS that the BBS writes before it starts the door: its
// first 31 lines, each read by its kind (text of a width, number, character).
// Line ends are CR LF, CR alone or LF alone (Linux BBSes write LF only); byte 26
// ends the data for text, number and skip reads. Texts are taken byte for
// byte, but for the caller's name: its controls (codes 0 to 31 and 127) are
// left out before its width counts, in every kind of drop file, since the
// name goes into the message file, the log and the sysop's list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/bstring.h"

struct DropFileInfo {
    BoundedString<5> ComPortName;
    uint16_t BaudRate = 0;
    char DropDataBits = 0;
    uint8_t NodeNumber = 0;  // as the drop file's field holds it, 8 bits
    int32_t Node = 0;        // the node whole, for the records (node 312 is no node 56)
    BoundedString<2> DteRate;
    char ScreenDisplay = 0, PrinterToggle = 0, PageBell = 0, CallerAlarm = 0;
    BoundedString<36> UserName;
    BoundedString<25> CallingFrom;
    BoundedString<12> HomePhone, WorkPhone;
    BoundedString<15> CallerPassword;  // kept in memory only: never shown, logged or written
    BoundedString<255> SecurityLevel;
    int16_t TimesOn = 0;
    BoundedString<8> LastCallDate;
    int32_t SecondsLeft = 0;
    uint16_t MinutesRemaining = 0;
    BoundedString<2> GraphicsCode;
    uint8_t PageLength = 0;
    char ExpertMode = 0;
    BoundedString<80> Conferences;
    char ExitConference = 0;
    BoundedString<8> ExpirationDate;
    int16_t UserRecord = 0;
    char DefaultProtocol = 0;
    int16_t TotalUploads = 0, TotalDownloads = 0;
    int32_t DailyDownloadK = 0, DailyDownloadLimitK = 0;
    // From DOOR32.SYS only: how the caller is connected (0 local, 1 serial,
    // 2 telnet; -1 for a DOOR.SYS) and the inherited descriptor.
    int8_t CommType = -1;
    int32_t CommHandle = -1;
    bool CommHandleGiven = false;  // the file has a handle line
    BoundedString<36> Software;    // DOOR32.SYS's line 4: the BBS that wrote it
};

constexpr int DoorSysLinesRead = 31;
constexpr size_t DoorSysMaxBytes = 1 << 20;  // a drop file is a few hundred bytes

// Parses the bytes of a drop file; returns 0, or 106 for a number line that is
// not a number.
int ParseDoorSys(const uint8_t* data, size_t size, DropFileInfo* out);

// DOOR32.SYS: comm type, handle, speed, BBS software, user record, real name,
// alias, security level, minutes left, emulation (a number, 0 for ASCII, or
// a word such as ANSI), node. The fields that the door uses take the places of
// DOOR.SYS's: the port (COM0: for a local call, COM1: otherwise), the speed
// (capped to the field), the real name, the minutes and the graphics ("GR"
// for ANSI and above). Returns 0, or 106 for a number that is not a number.
int ParseDoor32Sys(const uint8_t* data, size_t size, DropFileInfo* out);

// DORINFOn.DEF (RBBS-PC's drop file, which many boards offer): BBS name,
// sysop's first and last name, port (COM0 for a local call), speed (the
// leading number of its line, as in "38400 BAUD,N,8,1" or "57600"),
// networked, the caller's first and last name, city, graphics (0 none, 1 or
// 2 ANSI), security level, minutes left. Numbers may stand between spaces.
// The caller's name is the two name lines joined with a space and trimmed
// (some boards put the whole name on the first). Returns 0, or 106 for a
// number that is not a number.
int ParseDorinfo(const uint8_t* data, size_t size, DropFileInfo* out);

// The layout of a drop file whose name says none (door32.sys.node1), by what
// its first lines hold: a port "COMn" first is DOOR.SYS; "COMn" on the
// fourth line, after the BBS's and the sysop's names, DORINFOn.DEF; a small
// comm type and a handle as the first two numbers, DOOR32.SYS; anything else
// is read as a DOOR.SYS, as it always was.
enum class DropLayout : uint8_t { DoorSys, Door32Sys, Dorinfo };
DropLayout DropLayoutOfContent(const uint8_t* data, size_t size);
const char* DropLayoutName(DropLayout layout);

// Reads the named file into the door's DropFileInfo; a failure ends the program
// with the run-time error report. The second reads a DOOR32.SYS, the third a
// DORINFOn.DEF.
// report: the name that the run-time error report gives (the path when empty).
void ReadDoorSys(std::string_view name, std::string_view report = {});
void ReadDoor32Sys(std::string_view name, std::string_view report = {});
void ReadDorinfo(std::string_view name, std::string_view report = {});
DropFileInfo& DropInfo();
void DoorSysReset();
