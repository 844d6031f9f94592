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
#include "support/doorsys.h"

namespace {

bool IsDoor32Name(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return strcasecmp(base.c_str(), "DOOR32.SYS") == 0;
}


[[noreturn]] void CannotStart(const char* reason, long value, const char* more = "") {
    std::fprintf(stderr, "tarnwick: ");
    std::fprintf(stderr, reason, value, more);
    std::fprintf(stderr, "\n");
    Halt(ExitNoPort);
}

}  // namespace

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
                choice.Door32 = IsDoor32Name(found);
                return choice;
            }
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
    choice.Door32 = IsDoor32Name(found);
    return choice;
}

void ChooseCallerLine(bool door32, const char* lineOption) {
    const DropFileInfo& drop = DropInfo();
    char digit = drop.ComPortName.Size() >= 4 ? drop.ComPortName.At(3) : 'x';
    Kit().ComPort = digit >= '0' && digit <= '9' ? uint8_t(digit - '0') : 0;
    if (lineOption) {
        // The line named on the command line: a call on it, whatever the
        // drop file says (BBSes write "local" and handle -1 for remote callers).
        if (Kit().ComPort == 0) Kit().ComPort = 1;
        SetFossilLineSpec(lineOption);
        return;
    }
    if (!door32 || drop.CommType == 0) return;
    if (drop.CommType != 1 && drop.CommType != 2)
        CannotStart("DOOR32.SYS names comm type %ld, which is neither 0, 1 nor 2; give the line with --line",
                    drop.CommType);
    if (!drop.CommHandleGiven)
        CannotStart("DOOR32.SYS names comm type %ld but has no handle line; give the line with --line", drop.CommType);
    if (drop.CommHandle < 0)
        CannotStart("DOOR32.SYS names a connection but no handle for it (%ld); give the line with --line",
                    drop.CommHandle);
    if (const char* problem = InheritedLineProblem(int(drop.CommHandle), drop.CommType == 2))
        CannotStart("DOOR32.SYS names handle %ld for the caller, which %s; give the line with --line",
                    drop.CommHandle, problem);
    char spec[40];
    std::snprintf(spec, sizeof spec, drop.CommType == 1 ? "fd:%d" : "telnet-passive:%d", int(drop.CommHandle));
    SetFossilLineSpec(spec);
}
