// The message editor: a line editor without cursor movement. Keys are appended
// to the line being typed, Backspace takes from its end, Enter or the word wrap
// at screen column 78 opens the next line; ESC and line 100 lead to the
// commands, CTRL-Q brings in the quote store, ALT-C the sysop's chat and ALT-P
// ends the call. The message itself is in door/editlines.
#pragma once

#include "door/editlines.h"

// Editing passes until the message is saved or aborted (Redo starts a new pass).
void EditMessage();
void StartEditingPass();
// One key of the caller or the sysop.
void EditorStep();
// CTRL-Q: the stored quote (RECALL.DAT) into the message and on the screen,
// typing going on below it. A missing, short or unreadable store is no
// quote: nothing happens.
void LoadRecallFile();
