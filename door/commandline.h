// The run's options from all the places they come from: the words of
// TARNWICK_OPTIONS in front of the command line's, then TARNWICK.INI of the
// door's folder under both. A command line that cannot be used ends the run
// here, with its reason where the sysop finds it; --help and --version
// answer here.
#pragma once

#include "door/options.h"

// The command line read into options (argc and argv then hold its words,
// TARNWICK_OPTIONS's first, for as long as the run lasts).
void ReadCommandLine(int* argc, char*** argv, DoorOptions* options);
// TARNWICK.INI under the command line's options; a file that cannot be used
// ends the run as a bad command line does.
void WithDoorIni(DoorOptions* options);
// The door's folder (--home) made the working folder; a folder that cannot
// be used ends the run.
void EnterHome(const char* home);
