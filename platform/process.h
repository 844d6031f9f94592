// Starting another program: directly, with its arguments, never through a shell.
#pragma once

#include <string>

// The value of the environment variable whose name equals name without regard
// to case, or nullptr.
const char* FindEnvironmentIgnoringCase(const char* name);

// Makes path the working folder; 0, or the system's error number.
int EnterFolder(const char* path);

// Runs program with the given arguments (argv[0] is the program) and waits for
// it to end. Its standard output and error go to outFd, or to /dev/null when
// outFd is -1; its standard input is /dev/null. False when it cannot start.
bool RunProgramAndWait(const char* program, const char* const* args, int outFd);

// Where a program of that name is run from: the name itself where it holds a
// slash, else the first PATH folder's that has it; empty where there is no
// such file that may be run.
std::string FindProgram(const std::string& name);

// The columns of the terminal on fd; 0 when fd is no terminal.
int TerminalColumns(int fd);

// The login name of the user the program runs as ("uid N" when it has none).
std::string LoginName();
// The machine's name ("localhost" when it has none).
std::string HostName();
