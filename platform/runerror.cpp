#include "platform/runerror.h"

#include <cstdio>

#include "platform/halt.h"

namespace {

struct RunErrorState {
    bool ToStderr = true;
    RunTimeErrorScreenFn Screen = nullptr;
    char Reported[600] = "";
};
RunErrorState State;

}  // namespace

void RunErrorReset() { State = RunErrorState{}; }

void SetRunTimeErrorScreen(RunTimeErrorScreenFn fn) { State.Screen = fn; }

void SetRunTimeErrorToStderr(bool toStderr) { State.ToStderr = toStderr; }
bool RunTimeErrorToStderr() { return State.ToStderr; }

void FormatRunTimeError(int code, std::string_view operation, std::string_view file, char* out,
                        int size) {
    std::snprintf(out, size_t(size), "Runtime error %03d at %.*s%s%.*s.", code, int(operation.size()),
                  operation.data(), file.empty() ? "" : " ", int(file.size()), file.data());
}

void EndWithNotice(int code, const char* text) {
    if (State.Screen) State.Screen(text);
    if (State.ToStderr) std::fprintf(stderr, "%s\n", text);
    Halt(code);
}

void RunTimeError(int code, std::string_view operation, std::string_view file) {
    FormatRunTimeError(code, operation, file, State.Reported, sizeof State.Reported);
    EndWithNotice(code, State.Reported);
}

std::string_view RunTimeErrorReported() { return State.Reported; }
