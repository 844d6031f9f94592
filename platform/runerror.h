// The run-time error report: "Runtime error NNN at <location>." on the local
// screen (and on standard error where the sysop would otherwise not see it),
// then the program ends with the error number as its exit code. It lives at
// the bottom so that every layer can raise it; the console hands down how the
// report reaches the local screen.
#pragma once

#include <string_view>

// Writes the report's line on the local screen and gives the terminal back.
using RunTimeErrorScreenFn = void (*)(const char* text);
void SetRunTimeErrorScreen(RunTimeErrorScreenFn fn);

// Whether the report also goes to standard error: when there is no local screen
// and standard error is not the caller's terminal.
void SetRunTimeErrorToStderr(bool toStderr);
// Whether standard error is where the sysop sees what goes wrong (also for
// problems that do not end the program).
bool RunTimeErrorToStderr();
void RunErrorReset();

// location: what was being done and to which file, such as "opening DOOR.SYS".
[[noreturn]] void RunTimeError(int code, std::string_view operation, std::string_view file);
// The text of the report that is ending the program, or empty.
std::string_view RunTimeErrorReported();

// Ends the program with code after telling the sysop why, the way the report
// does: on the local screen (where the line stays once the terminal is given
// back) and on standard error where the sysop would otherwise not see it.
[[noreturn]] void EndWithNotice(int code, const char* text);

// The report's text, without a line end.
void FormatRunTimeError(int code, std::string_view operation, std::string_view file, char* out,
                        int size);
