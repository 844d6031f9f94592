// The setup program: title screen, the sysop's questions, TARNWICK.CFG
// rewritten. Exit code 0 once the record is written; a failed file operation
// or a locked speed that is not a number ends it with the run-time error report.
#pragma once

#include <cstdint>
#include <string_view>

[[noreturn]] void RunSetupDialogue();

// Fills the 4000-byte title screen image.
void BuildTitleScreen(uint8_t* image);
