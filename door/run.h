// The door program's frame: start-up (the drop file, the configuration, the
// door state), the door run from the caller's line to the editor, and the
// ordinary end; the modes of a run are door/modes.h. Exit codes are in
// platform/exitcodes.h, the door state in door/doorsettings.h.
#pragma once

#include "door/dropfile.h"
#include "door/options.h"

// DOOR.SYS in the working folder, or the drop file found on the command line.
void LoadDoorSettings();
void LoadDoorSettings(const DropFileChoice& drop, const char* lineOption);
void RunDoor();
void EndDoorRun();
// TARNWICK.CFG into the door's state and what the records know of the board.
void LoadConfiguration(const DoorOptions& options);

// What a call and its logon step (--show) do before their first screen: the
// drop file, the door's folder, the log and forms (for a call), the line,
// the sysop's screen, the configuration, a save that a kill cut short.
void StartCall(const DoorOptions& options);
// The same for the sysop's commands: the door's folder, the log, the
// configuration and the forms.
void StartSysopCommand(const DoorOptions& options);

// Every module of the door program back to its state at program start.
void DoorResetAll();
// The start every run of the program shares, a call, --show and --render:
// the resets, standard I/O noted, the signals, the two output modules.
void DoorStartUp();
