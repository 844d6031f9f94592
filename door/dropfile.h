// Where the call's settings come from: the drop file named on the command
// line (a DOOR.SYS or DOOR32.SYS, or a folder that holds one), and the
// caller's line chosen from --line, DOOR32.SYS and TARNWICK_COM<n>, in that
// order.
#pragma once

#include <cstdint>
#include <string>

#include "support/doorsys.h"

using DropFileKind = DropLayout;

struct DropFileChoice {
    std::string Path;  // to read, as given or found
    DropFileKind Kind = DropFileKind::DoorSys;
    std::string Name;        // for the run-time error report: as given, or DOOR.SYS
    bool Missing = false;    // a folder that holds none of the names looked for
    bool ByContent = false;  // a name that says no layout: Kind is what its lines look like
};

// The drop file read as it is, without a run-time error where it cannot be
// (what a check or a run that ends early reads): 0, or the DOS error.
int ReadDropFileAsItIs(const DropFileChoice& drop, DropFileInfo* info);
// A run that ends before it reads its drop file names its caller in the
// log all the same, where the drop file can be read.
void NoteCallerOfDropFile(const DropFileChoice& drop);

// The names a folder is searched for, in order, for the sysop's message.
constexpr const char* DropFileNamesLookedFor = "DOOR32.SYS, DOOR.SYS or DORINFOn.DEF";

// The kind of drop file a name says (DOOR.SYS, DOOR32.SYS, DORINFOn.DEF,
// without regard to case); a file of any other name is of the layout its
// lines have (support/doorsys.h), and *byContent says so.
DropFileKind DropFileKindOf(const std::string& path, bool* byContent = nullptr);

// arg: the command line's DROPFILE, or nullptr for DOOR.SYS in the working
// folder. A folder is searched for DOOR32.SYS, then DOOR.SYS, then
// DORINFO1.DEF, then the lowest-numbered DORINFOn.DEF, names matched without
// regard to case. The path is made absolute, so that it still
// names the file once the door has moved to its own folder.
DropFileChoice FindDropFile(const char* arg);

// The caller's port and line as a drop file and --line give them: Spec is the
// line for every port ("" for TARNWICK_COM<n>'s), Problem (when not empty)
// why the drop file names no line that can be used. checkHandle: look at an
// inherited descriptor (not where the BBS's descriptors are not ours).
struct CallerLine {
    uint8_t Port = 0;
    char Spec[200] = "";
    char Problem[200] = "";
};
CallerLine DescribeCallerLine(const DropFileInfo& drop, bool door32, const char* lineOption,
                              bool checkHandle = true);

// After the drop file is read: the caller's port (Kit().ComPort) and the
// line that the serial port is to use. lineOption: --line, or nullptr. A
// DOOR32.SYS that names a connection without a usable handle ends the door
// with exit code 1 and its reason on standard error.
void ChooseCallerLine(bool door32, const char* lineOption);
// A DORINFOn.DEF names its node in its name: that node, or 0 (another name,
// or a letter for n).
int DorinfoNodeOf(const DropFileChoice& drop);
void NoteDorinfoNode(const DropFileChoice& drop);
// The name a run-time error report gives the drop file: as given, and the
// layout it was read as where its name says none.
std::string DropFileReportName(const DropFileChoice& drop);
