// Files the DOS way on Linux: names matched without regard to case, "\" and
// drive letters in configured paths, system errors turned into the DOS error
// numbers that the run-time error report and the exit code carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Replaces the whole file at path, or creates it, so that the path always names
// either the old content or the new: the data goes to a new file in the same
// folder, is flushed to disk and renamed over the old one, which keeps its
// permissions. Where path is a symbolic link, all this happens to its target,
// and the link stays. A write-protected target gives 5 and is left alone.
// The caller holds the lock of the target's folder (DosLockFolderOf): under
// it, the temporary files that an earlier save of the same file left behind
// when it was killed are removed first.
int DosReplaceFile(const std::string& path, const void* data, size_t size);

// Rewrites the file at path where it is, for a folder in which no new file
// can be made: not atomic, as in the days of DOS.
int DosRewriteInPlace(const std::string& path, const void* data, size_t size);
// Whether a new file can be made beside the file that path really names.
bool DosCanReplace(const std::string& path);

// An exclusive lock on the folder that really holds path (links followed),
// for as long as the returned descriptor is open. -1 when the folder cannot be
// opened.
int DosLockFolderOf(const std::string& path);
void DosUnlock(int lockFd);
// The locks of the folders of two files at once, taken in the order of the
// folders' real paths, so that two programs saving both never wait on each
// other; one lock where both are in one folder.
struct DosFolderLocks {
    int Fds[2] = {-1, -1};
};
DosFolderLocks DosLockFoldersOf(const std::string& first, const std::string& second);
void DosUnlock(DosFolderLocks& locks);
