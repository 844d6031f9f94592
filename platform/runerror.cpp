#include "platform/runerror.h"

#include <cstdarg>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/halt.h"

namespace {

struct RunErrorState {
    bool ToStderr = true;
    RunTimeErrorScreenFn Screen = nullptr;
    char Reported[600] = "";
};
RunErrorState State;

}  // namespace

void RunErrorReset() {
    State = RunErrorState{};
}

void SetRunTimeErrorScreen(RunTimeErrorScreenFn fn) {
    State.Screen = fn;
}

void SetRunTimeErrorToStderr(bool toStderr) {
    State.ToStderr = toStderr;
}

void FormatRunTimeError(int code, std::string_view operation, std::string_view file, char* out,
                        int size) {
    std::snprintf(out, size_t(size), "Runtime error %03d at %.*s%s%.*s.", code,
                  int(operation.size()), operation.data(), file.empty() ? "" : " ",
                  int(file.size()), file.data());
}

void EndWithNotice(int code, const char* text) {
    bool shownThere = State.Screen && State.Screen(text);
    if (State.ToStderr && !shownThere) std::fprintf(stderr, "%s\n", TerminalSafe(text).c_str());
    Halt(code);
}

// What reaches standard error holds values of the sysop's and of files
// (paths, a feed id, a line of TARNWICK.INI): none of their bytes may act
// on the terminal there.
void TellSysop(std::string_view text) {
    if (!State.ToStderr) return;
    std::string safe = TerminalSafe(text);
    std::fprintf(stderr, "tarnwick: %s\n", safe.c_str());
}

void TellSysopf(const char* format, ...) {
    char text[1000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    TellSysop(text);
}

void RunTimeError(int code, std::string_view operation, std::string_view file) {
    FormatRunTimeError(code, operation, file, State.Reported, sizeof State.Reported);
    EndWithNotice(code, State.Reported);
}

std::string_view RunTimeErrorReported() {
    return State.Reported;
}
