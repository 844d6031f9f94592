// The editor's commands (ESC, or line 100): Save, Abort, Redo, Edit and
// Continue; and the end of the message once the editor has returned: the
// farewell of an aborted message, or the save sequence of a saved one.
#pragma once

void CommandPrompt();
void EndOfMessage();
