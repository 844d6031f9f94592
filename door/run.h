// The door program's frame: start-up (the drop file, the configuration, the
// door state), the door run from the caller's line to the editor, and the
// ordinary end. Only main.cpp and the tests include it. Exit codes are in
// platform/exitcodes.h, the door state and the status bars in
// door/statusbar.h.
#pragma once

// Parses the command line (a usage error, --help or --version ends here)
// and runs the door.
[[noreturn]] void DoorMain(int argc, char** argv);
#include "door/dropfile.h"

// DOOR.SYS in the working folder, or the drop file found on the command line.
void LoadDoorSettings();
void LoadDoorSettings(const DropFileChoice& drop, const char* lineOption);
void RunDoor();
void EndDoorRun();

// Every module of the door program back to its state at program start.
void DoorResetAll();
// The start every run of the program shares, a call, --show and --render:
// the resets, standard I/O noted, the signals, the two output modules.
void DoorStartUp();
