// The door's modes as one table, as a build tool's or a version control
// system's commands are: a call, its logon step (--show), --render, --check
// and the sysop's --list, --remove and --restore. Each is a function that
// returns the run's exit code; DoorMain reads the options, dispatches on
// the mode they chose (door/options.h says which options each takes) and
// ends the program once. A new mode is a row here and one in options.cpp.
#pragma once

// Parses the command line (a usage error, --help or --version ends here)
// and runs the mode it chooses.
[[noreturn]] void DoorMain(int argc, char** argv);
