// The sysop's commands, run from a shell with no caller: the archive listed
// (--list), the current message taken down (--remove: the message file
// emptied and RECALL.DAT removed, so that neither the next caller nor CTRL-Q
// finds it; the archive keeps it), and an archived message made current
// again (--restore ID). The last two go through the same locks and the same
// record of the pair as a save, and publish again.
#pragma once

// In the door's folder, its configuration read (StartSysopCommand); each
// returns the exit code.
int ListArchivedMessages();
int RemoveCurrentMessage();
int RestoreArchivedMessage(const char* id);
// A message held for the sysop (hold = yes) made current (--approve ID), as
// a restore makes one, or taken down without ever being shown (--reject ID).
int JudgeHeldMessage(const char* id, bool approve);
