// The opening of the door run: the caller's line, MLOGON.ASC, the pause
// prompt, the credit screen and the question whether to leave a message.
#pragma once

void OpenCallerLine();
void ShowOpeningScreens();
// The pause prompt, and the wait for a key.
void PausePrompt();
bool AskToLeaveMessage();

constexpr const char* LogonFileName = "MLOGON.ASC";
