#include <cstdio>
#include <cstring>

#include "platform/exitcodes.h"
#include "platform/process.h"
#include "setup/dialogue.h"
#include "setup/setupoptions.h"

int main(int argc, char** argv) {
    SetupOptions options;
    char error[200];
    switch (ParseSetupOptions(argc, argv, &options, error, sizeof error)) {
        case SetupOptionsResult::Help: std::fputs(SetupUsage, stdout); return ExitOrdinary;
        case SetupOptionsResult::Version: std::puts("tarnwick-setup 1.08"); return ExitOrdinary;
        case SetupOptionsResult::Error:
            std::fprintf(stderr, "tarnwick-setup: %s\nTry 'tarnwick-setup --help'.\n", error);
            return ExitBadCommandLine;
        case SetupOptionsResult::Apply: RunSetupWithOptions(options);
        case SetupOptionsResult::Dialogue: break;
    }
    if (int err = options.Home ? EnterFolder(options.Home) : 0) {
        std::fprintf(stderr, "tarnwick-setup: cannot use the folder %s: %s\n", options.Home,
                     std::strerror(err));
        return ExitBadCommandLine;
    }
    RunSetupDialogue();
}
