// The setup program: title screen, the sysop's questions, TARNWICK.CFG
// rewritten. Exit code 0 once the record is written; a failed file operation
// or a locked speed that is not a number ends it with the run-time error report.
#pragma once

#include <cstdint>
#include <string_view>

[[noreturn]] void RunSetupDialogue();

// Fills the 4000-byte title screen image.
void BuildTitleScreen(uint8_t* image);

// The number entry of the locked speed: a line at the keyboard, its first word
// a whole number (decimal with an optional sign, or "$" and hexadecimal, within
// 32 bits). False when the word is not such a number.
bool ParseWholeNumber(std::string_view word, long* value);
