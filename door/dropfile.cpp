#include "door/dropfile.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "kit/settings.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "records/calllog.h"
#include "support/doorsys.h"

namespace {

// DORINFOn.DEF, n a digit or a letter: the n; 0 for any other name.
char DorinfoNumber(const std::string& base) {
    if (base.size() != 12 || strncasecmp(base.c_str(), "DORINFO", 7) != 0 ||
        strcasecmp(base.c_str() + 8, ".DEF") != 0)
        return 0;
    char n = base[7];
    bool ok = (n >= '0' && n <= '9') || (n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z');
    return ok ? char(n >= 'a' ? n - 'a' + 'A' : n) : 0;
}

// DORINFO1.DEF first, then the one of the lowest number (digits before letters).
std::string FindDorinfo(const std::string& folder) {
    std::string best;
    char bestNumber = 0;
    for (const std::string& name : DosFolderNames(folder)) {
        char n = DorinfoNumber(name);
        if (!n || !DosIsFile(folder + "/" + name)) continue;
        auto rank = [](char c) { return c == '1' ? 0 : c <= '9' ? 1 + (c - '0') : 20 + (c - 'A'); };
        if (best.empty() || rank(n) < rank(bestNumber)) {
            best = name;
            bestNumber = n;
        }
    }
    return best;
}

}  // namespace

DropFileKind DropFileKindOf(const std::string& path, bool* byContent) {
    std::string base = DosBaseOf(path);
    if (byContent) *byContent = false;
    if (strcasecmp(base.c_str(), "DOOR32.SYS") == 0) return DropFileKind::Door32Sys;
    if (DorinfoNumber(base)) return DropFileKind::Dorinfo;
    if (strcasecmp(base.c_str(), "DOOR.SYS") == 0) return DropFileKind::DoorSys;
    // A copy of a board's file under a name of its own: its lines say what
    // it is (a file that cannot be read is read as a DOOR.SYS, and fails so).
    std::string bytes;
    if (DosReadWhole(path, 4096, &bytes) != DosOk) return DropFileKind::DoorSys;
    if (byContent) *byContent = true;
    return DropLayoutOfContent(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

DropFileChoice FindDropFile(const char* arg) {
    DropFileChoice choice;
    std::string given = arg ? arg : "DOOR.SYS";
    choice.Name = given;
    if (arg && DosIsFolder(arg)) {
        std::string folder = given;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        for (const char* name : {"DOOR32.SYS", "DOOR.SYS"}) {
            std::string found;
            if (ResolveDosPath(folder + "/" + name, &found) == DosOk && DosIsFile(found)) {
                choice.Path = DosAbsolutePath(found);
                choice.Kind = DropFileKindOf(found);
                return choice;
            }
        }
        std::string dorinfo = FindDorinfo(folder);
        if (!dorinfo.empty()) {
            choice.Path = DosAbsolutePath(folder + "/" + dorinfo);
            choice.Kind = DropFileKind::Dorinfo;
            return choice;
        }
        // Neither: the run-time error of a missing file, naming the folder
        // and what was looked for in it.
        choice.Path = DosAbsolutePath(folder);
        choice.Missing = true;
        return choice;
    }
    std::string found;
    if (ResolveDosPath(given, &found) != DosOk) found = given;
    choice.Path = DosAbsolutePath(found);
    choice.Kind = DropFileKindOf(found, &choice.ByContent);
    return choice;
}

int DorinfoNodeOf(const DropFileChoice& drop) {
    char n = DorinfoNumber(DosBaseOf(drop.Path));
    return n >= '1' && n <= '9' ? n - '0' : 0;
}

int ReadDropFileAsItIs(const DropFileChoice& drop, DropFileInfo* info) {
    if (drop.Missing) return DosFileNotFound;
    static uint8_t data[DoorSysMaxBytes];
    size_t size = 0;
    const char* step = "";
    if (int err = DosReadWhole(drop.Path, data, sizeof data, &size, &step)) return err;
    int err = drop.Kind == DropFileKind::Door32Sys ? ParseDoor32Sys(data, size, info)
              : drop.Kind == DropFileKind::Dorinfo ? ParseDorinfo(data, size, info)
                                                   : ParseDoorSys(data, size, info);
    if (!err)
        if (int node = DorinfoNodeOf(drop)) info->NodeNumber = uint8_t(node), info->Node = node;
    return err;
}

void NoteCallerOfDropFile(const DropFileChoice& drop) {
    DropFileInfo info;
    if (ReadDropFileAsItIs(drop, &info) == DosOk) NoteCallUser(info.Node, info.UserName.View());
}

void NoteDorinfoNode(const DropFileChoice& drop) {
    if (int node = DorinfoNodeOf(drop))
        DropInfo().NodeNumber = uint8_t(node), DropInfo().Node = node;
}

std::string DropFileReportName(const DropFileChoice& drop) {
    return drop.ByContent ? drop.Name + " (read as " + DropLayoutName(drop.Kind) + ")" : drop.Name;
}

CallerLine DescribeCallerLine(const DropFileInfo& drop, bool door32, const char* lineOption,
                              bool checkHandle) {
    CallerLine line;
    char digit = drop.ComPortName.Size() >= 4 ? drop.ComPortName.At(3) : 'x';
    line.Port = digit >= '0' && digit <= '9' ? uint8_t(digit - '0') : 0;
    auto problem = [&](const char* format, long value, const char* more = "") {
        std::snprintf(line.Problem, sizeof line.Problem, format, value, more);
        return line;
    };
    if (lineOption) {
        // The line named on the command line: a call on it, whatever the
        // drop file says (BBSes write "local" and handle -1 for remote callers).
        if (line.Port == 0) line.Port = 1;
        std::snprintf(line.Spec, sizeof line.Spec, "%s", lineOption);
        return line;
    }
    if (!door32 || drop.CommType == 0) return line;
    if (drop.CommType != 1 && drop.CommType != 2)
        return problem(
            "DOOR32.SYS names comm type %ld, which is neither 0, 1 nor 2; give the line with "
            "--line",
            drop.CommType);
    if (!drop.CommHandleGiven)
        return problem(
            "DOOR32.SYS names comm type %ld but has no handle line; give the line with --line",
            drop.CommType);
    if (drop.CommHandle < 0)
        return problem(
            "DOOR32.SYS names a connection but no handle for it (%ld); give the line with --line",
            drop.CommHandle);
    if (const char* why =
            checkHandle ? InheritedLineProblem(int(drop.CommHandle), drop.CommType == 2) : nullptr)
        return problem(
            "DOOR32.SYS names handle %ld for the caller, which %s; give the line with --line",
            drop.CommHandle, why);
    std::snprintf(line.Spec, sizeof line.Spec, drop.CommType == 1 ? "fd:%d" : "telnet-passive:%d",
                  int(drop.CommHandle));
    return line;
}

void ChooseCallerLine(bool door32, const char* lineOption) {
    CallerLine line = DescribeCallerLine(DropInfo(), door32, lineOption);
    if (line.Problem[0]) {
        EndWithReason(ExitNoPort, line.Problem);
    }
    Kit().ComPort = line.Port;
    if (line.Spec[0]) SetFossilLineSpec(line.Spec);
}
