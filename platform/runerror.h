// The run-time error report: "Runtime error NNN at <location>." on the local
// screen (and on standard error where the sysop would otherwise not see it),
// then the program ends with the error number as its exit code. It lives at
// the bottom so that every layer can raise it; the console hands down how the
// report reaches the local screen.
#pragma once

#include <string_view>

// Writes the report's line on the local screen and gives the terminal back;
// true when that screen is the terminal standard error goes to (so that the
// line is not shown there twice).
using RunTimeErrorScreenFn = bool (*)(const char* text);
void SetRunTimeErrorScreen(RunTimeErrorScreenFn fn);

// Whether standard error is where the sysop sees what goes wrong: it is not
// when it is the caller's line (the same socket, pipe or terminal), as under
// inetd, where a warning there would be shown to the caller.
void SetRunTimeErrorToStderr(bool toStderr);
void RunErrorReset();

// One line for the sysop on standard error, "tarnwick: " and text, where it
// reaches the sysop; nothing where standard error is the caller's. Every
// warning and every reason for an end goes through here.
void TellSysop(std::string_view text);
void TellSysopf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
