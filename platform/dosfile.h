// Files the DOS way on Linux: names matched without regard to case, "\" and
// drive letters in configured paths, system errors turned into the DOS error
// numbers that the run-time error report and the exit code carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum DosError : int {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosReadPastEnd = 100,
    DosWriteIncomplete = 101,
    DosInvalidNumber = 106,
    DosDeviceWriteFault = 160,
    DosDeviceReadFault = 161,
    DosHardwareFailure = 162,
};

// The DOS error's meaning in a few words ("access denied"), and with its
// number ("access denied (DOS error 5)").
const char* DosErrorName(int err);
std::string DosErrorDescription(int err);

// Whether a failure may pass by itself (no space, a quota, an I/O error), so
// that the same write is worth making again later, unlike a refusal (access
// denied, no such folder) that stays until someone acts.
bool DosErrorIsPassing(int err);

// errno of a failed call on path → DOS number. ENOENT becomes 3 when a folder
// on the way is missing, 2 when only the file itself is.
int DosErrorFromErrno(int err, const std::string& path, bool writing = false);

// A configured path: "\" or "/" separators, an optional drive letter that
// TARNWICK_DRIVE_<letter> maps to a Linux folder, each component matched without
// regard to case; a component that matches nothing keeps its configured name, so
// a new file is created as configured. A bare name is looked up in the current
// folder. Returns DosOk or DosPathNotFound (a drive letter without a folder).
int ResolveDosPath(std::string_view configured, std::string* out);

// Opening: read-only, or for reading and writing (a file without any write
// permission bit counts as write-protected, as the DOS read-only attribute did,
// also for root).
int DosOpenRead(const std::string& path, int* fd);
int DosOpenReadWrite(const std::string& path, int* fd);
int DosRead(int fd, void* buf, size_t size, size_t* got);
int DosReadExact(int fd, void* buf, size_t size);  // short read: 100
int DosClose(int fd);
bool DosIsWriteProtected(const std::string& path);

// The file that path really names: symbolic links followed (a link to a
// file that does not exist yet names that file).
std::string DosLinkTarget(const std::string& path);
// The same for a file about to be written, with the kernel's rule for links
// in shared folders (fs.protected_symlinks), which a program that reads a
// link and writes beside its target would otherwise escape: a link in a
// sticky folder that others may write is followed only when it belongs to
// this program's user or to the folder's owner. Else 5 (access denied).
int DosFollowLinks(const std::string& path, std::string* target);
// The same for the program's own files in folders that others may write
// (its quote store, records, log and archive): a link is followed only when
// it belongs to this program's user or to root, the kernel's rule for
// sticky folders applied everywhere, so that the sysop's own link (a quote
// store shared by nodes, an archive on another disk) serves and another
// user's cannot make the program write, read or remove a file of its
// choosing. Else 5, with *owner the refused link's owner.
int DosFollowOwnLinks(const std::string& path, std::string* target, unsigned* owner = nullptr);

// Who besides the program's user may change a file or folder that steers
// the program (TARNWICK.CFG, TARNWICK.INI, a language file, the door's
// folder), as sshd's StrictModes asks of its own: links followed. A folder
// that every user may write but that is sticky lets nobody replace another's
// files, and is not writable by everyone in this sense.
struct DosWriters {
    bool Exists = false;
    bool Everyone = false;    // writable by every user
    bool Group = false;       // writable by its group
    bool OtherOwner = false;  // owned by a user who is neither this program's nor root
    unsigned Owner = 0;
};
DosWriters DosWritersOf(const std::string& path);

// The folder and the last component of a path ("." and the path itself
// when it has no "/"), whether a path is a folder or a regular file, and a
// path made absolute from the working folder.
std::string DosFolderOf(const std::string& path);
std::string DosBaseOf(const std::string& path);
bool DosIsFolder(const std::string& path);
bool DosIsFile(const std::string& path);
std::string DosAbsolutePath(const std::string& path);

// The names in a folder, in no order; empty when it cannot be read.
std::vector<std::string> DosFolderNames(const std::string& folder);

// A whole small file: at most max bytes of it into buf (more is not read);
// *size is what was read. A DOS error number, or 0; on an error, *operation
// names the step that failed ("opening", "reading", "closing").
int DosReadWhole(const std::string& path, void* buf, size_t max, size_t* size,
                 const char** operation);
// The same into a string: its first max bytes.
int DosReadWhole(const std::string& path, size_t max, std::string* out,
                 const char** operation = nullptr);

// Saving files (a whole file by rename, two files as one, folder locks):
// platform/dossave.h.
