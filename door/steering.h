// The files that steer the door: TARNWICK.CFG (where the message goes),
// TARNWICK.INI (where the log and the published forms go), a language file
// (every text a caller is shown) and the door's folder that holds them. As
// sshd's StrictModes asks of its own files, none may be writable by every
// user: any user of the machine could otherwise point the door's writes at
// the sysop's files or put words in front of every caller. Parent folders
// are not looked at.
#pragma once

#include <string>
#include <vector>

// Why no run may go on in folder (empty when it may): TARNWICK.CFG,
// TARNWICK.INI or the folder itself writable by every user (a sticky folder
// is not), with the fix.
std::string SteeringRefusal(const std::string& folder);

// Whether a language file may be read; else *why (with the fix): the door
// then keeps its own texts.
bool SteeringFileTrusted(const std::string& path, std::string* why);

// What --check says of each steering file beyond that: a file writable by
// its group, or owned by a user who is neither the door's nor root.
std::vector<std::string> SteeringWarnings(const std::string& path);
