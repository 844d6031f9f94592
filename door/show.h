// The message for the next caller, shown: to the caller at logon (--show),
// as the BBS shows the message file, or written out as an ANSI file
// (--render) for BBSes that show ANSI files at logon. The colour codes go
// through the same output code that echoes them in the editor.
#pragma once

#include "support/render.h"

// Shows the message file named in TARNWICK.CFG to the caller: colour codes as
// colours for a caller with graphics and left out for one without, @CLS@ as
// a clear screen, @PAUSE@ as the door's pause. Nothing when there is no
// message file yet, or an empty one.
void ShowMessageToCaller();

// The message file at path on standard output in one of the published forms
// (support/render.h, support/picture.h): for ANSI, @CLS@ a clear screen,
// @PAUSE@ left to the BBS's own pause, and a colour reset at the end. No file
// is no output. Ends the program. Called after the door's start-up
// (DoorStartUp).
int RenderMessageFile(const char* path, MessageFormat format, const char* home);
