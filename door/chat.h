// The sysop's chat (ALT-C in the editor): both sides type into the work
// window, the sysop in magenta, the caller in yellow; CTRL-A at the local
// keyboard ends it and the editor's screen comes back.
#pragma once

void SysopChat();
void ChatReset();
