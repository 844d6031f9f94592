// The opening of the door run: the caller's line, MLOGON.ASC, the pause
// prompt, the credit screen and the question whether to leave a message.
#pragma once

void OpenCallerLine();
void ShowOpeningScreens();
// "Paused - Press a key", and the wait for one.
void PausePrompt();
bool AskToLeaveMessage();

constexpr const char* LogonFileName = "MLOGON.ASC";
constexpr const char* OpeningQuestion = "Do you want to leave a message to the next caller? : ";
