// TARNWICK.INI in the door's folder: the options that configure the door for
// every node, for boards that cannot pass them (Magicka passes nothing but
// the node and the socket; Synchronet cuts a command line at 100
// characters). One "name = value" line each, named as the long options;
// blank lines and lines that begin with "#" are nothing; UTF-8. An option
// on the command line (the words of TARNWICK_OPTIONS among them) replaces
// the file's; one --publish there replaces the file's whole list. Relative
// paths in the file are the door's folder's.
#pragma once

#include <string>
#include <vector>

#include "door/options.h"

constexpr const char* DoorIniName = "TARNWICK.INI";

struct IniSetting {
    int Line = 0;
    DoorOption Option = DoorOption::Idle;
    std::string Name, Value;
};

// The names the file takes: the options that are the same for every node.
// The modes, --home, --line and --console differ per node or per run.
bool IniTakes(DoorOption option);

// The most the file may hold: one larger is refused whole rather than read
// in part.
constexpr size_t IniMaxBytes = 64 * 1024;

// The file's settings in order; a file that is not there is none. False, with
// *error ("PATH line N: ..."), for a file that cannot be read, is longer
// than IniMaxBytes or is not UTF-8, a line that is no setting, a name the
// file does not take, a name other than publish given twice, or a value
// that holds a control character (a NUL among them).
bool ReadDoorIni(const std::string& path, std::vector<IniSetting>* settings, std::string* error);
// The same for the file's text, as read from path.
bool ParseDoorIni(const std::string& path, std::string text, std::vector<IniSetting>* settings,
                  std::string* error);

// The settings put into options wherever the command line gave none (paths
// made absolute in folder); false, with *error naming the file and the line,
// for a value the option does not take. Every line is checked, also those
// that the command line replaces.
bool ApplyDoorIni(const std::string& path, const std::vector<IniSetting>& settings,
                  const std::string& folder, DoorOptions* options, std::string* error);

// Both: the file in folder, read and applied. A missing file changes nothing.
bool LoadDoorIni(const std::string& folder, DoorOptions* options, std::string* error);
std::string DoorIniPath(const std::string& folder);

void DoorIniReset();
