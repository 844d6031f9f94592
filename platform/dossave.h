// Saving files whole. A file is replaced by a new one renamed over it, so
// that its path always names either the old content or the new; two files
// that belong together (the quote store and the message file) are replaced
// as one, through a record of the pending pair that the next writer
// completes; and the writers of a folder take turns under its lock, which
// is waited for without ever going deaf to an ending signal or a hang-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Replaces the whole file at path, or creates it: the data goes to a new file
// in the same folder, is flushed to disk and renamed over the old one, which
// keeps its permissions. Where path is a symbolic link, all this happens to
// its target, and the link stays. A write-protected target gives 5 and is left
// alone. The caller holds the lock of the target's folder (DosLockFolderOf):
// under it, the temporary files that an earlier save of the same file left
// behind when it was killed are removed first.
int DosReplaceFile(const std::string& path, const void* data, size_t size);

// Rewrites the file at path where it is, for a folder in which no new file
// can be made: not atomic, as in the days of DOS.
int DosRewriteInPlace(const std::string& path, const void* data, size_t size);
// Whether a new file can be made beside the file that path really names.
bool DosCanReplace(const std::string& path);

// One file of a pair: where it goes and what it holds, or, with Remove,
// that it goes (a file that is not there is gone already). Failed says, after
// a failure, whether it was this file's part that failed.
struct DosReplacement {
    std::string Path;
    const void* Data = nullptr;
    size_t Size = 0;
    bool Remove = false;
    bool Failed = false;
};

// Replaces both files as one: both new files are written beside their
// targets and flushed, then the record of the pending renames is written as
// the file pending (atomically), then the renames are made and the record
// goes. A writer killed in between leaves the record, and the next writer
// (DosCompletePending) makes the renames it names: after any kill both
// files are from one writer, old or new. The caller holds the locks of both
// folders and of pending's. On a failure before the renames neither file
// changes.
int DosReplacePair(const std::string& pending, DosReplacement& first, DosReplacement& second);
// Completes the pair that a killed writer left (nothing when pending does not
// exist), under the same locks.
int DosCompletePending(const std::string& pending);
bool DosPendingExists(const std::string& pending);
// Tests stop a pair between its two renames with this (it may end the process).
void SetDosPairHook(void (*hook)());
void DosSaveReset();

// Appends line to the file at path (made when missing) in one write to a
// file opened for appending, so that the lines of programs writing at once
// never run into each other.
int DosAppendLine(const std::string& path, std::string_view line);

// A folder made whole: the files go into a new hidden folder beside path,
// flushed, which is then renamed to path, so that path is either missing or
// complete. *taken is true (and nothing made) when path exists already.
int DosMakeFolderWith(const std::string& path, const DosReplacement* files, int count, bool* taken);
// A file removed; one that is not there is no error.
int DosRemoveFile(const std::string& path);
// A folder and the files in it (no folders below it) removed.
int DosRemoveFolder(const std::string& path);
// A folder made where none is (its parent must exist).
int DosEnsureFolder(const std::string& path);

// How long a lock is waited for before the writer gives up with 5.
constexpr int DosLockWaitMs = 30000;

// An exclusive lock on the folder that really holds path (links followed),
// for as long as *lockFd is open; -1 there (and DosOk) when the folder cannot
// be opened. A lock held by another program is waited for at most
// DosLockWaitMs: DosAccessDenied when it could not be had. An ending signal or
// the caller's hang-up while waiting ends the program with exit code 10.
int DosLockFolderOf(const std::string& path, int* lockFd);
void DosUnlock(int lockFd);
// Whether the lock of the folder that really holds path is free now (taken
// and let go at once); false too when the folder cannot be opened.
bool DosFolderLockFree(const std::string& path);
// The locks of the folders of two files at once, taken in the order of the
// folders' real paths, so that two programs saving both never wait on each
// other; one lock where both are in one folder.
struct DosFolderLocks {
    int Fds[2] = {-1, -1};
};
int DosLockFoldersOf(const std::string& first, const std::string& second, DosFolderLocks* locks);
void DosUnlock(DosFolderLocks& locks);
