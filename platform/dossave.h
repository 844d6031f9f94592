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

#include "platform/doslock.h"

// Whether a save follows a symbolic link at the path it is given (the
// sysop's files: the message file, a published form), follows it only where
// the program's user or root made it (the program's own files that the
// sysop may link: the quote store; platform/dosfile.h), or replaces whatever
// stands there, a link included (the records the program keeps for itself
// in folders that others may write).
enum class DosLinks : unsigned char { Follow, FollowOwned, Replace };

// Replaces the whole file at path, or creates it: the data goes to a new file
// in the same folder, is flushed to disk and renamed over the old one, which
// keeps its permissions. Where path is a symbolic link that is followed, all
// this happens to its target, and the link stays; a link in a sticky folder
// that others may write is followed only as the kernel's protected_symlinks
// rule would (platform/dosfile.h), else 5. A write-protected target gives 5
// and is left alone. The caller holds the lock of the target's folder
// (platform/doslock.h): under it, the temporary files that an earlier save of
// the same file left behind when it was killed are removed first. A new
// file gets newMode, where it is given, whatever the umask; else the
// umask's mode. That look for old temporary files reads the whole folder: a
// writer into a folder of many names that reads the folder anyway removes
// them itself (LeftToCaller, with DosIsTempOf).
enum class DosTemps : unsigned char { Sweep, LeftToCaller };
int DosReplaceFile(const std::string& path, const void* data, size_t size,
                   DosLinks links = DosLinks::Follow, int newMode = -1,
                   DosTemps temps = DosTemps::Sweep);
// Whether name is a temporary file of a replacement of base (".<base>.XXXXXX").
bool DosIsTempOf(std::string_view name, std::string_view base);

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
    DosLinks Links = DosLinks::Follow;
};

// Replaces both files as one: both new files are written beside their
// targets and flushed, then the record of the pending renames is written as
// the file pending (atomically; platform/pendingrecord.h), then the renames
// are made and the record goes. A writer killed in between leaves the
// record, and the next writer (DosCompletePending) makes the renames it
// names: after any kill both files are from one writer, old or new. The
// caller holds the locks of both folders and of pending's. On a failure
// before the renames neither file changes. A record left before that could
// not be obeyed is set aside first, its reason in *refused (when given).
int DosReplacePair(const std::string& pending, DosReplacement& first, DosReplacement& second,
                   std::string* refused = nullptr);
// The paths a pair's record may name for two files: where a save of each
// renames its new file. The first is the program's own (its links followed
// as DosLinks::FollowOwned has it; a refused link stands for itself), the
// second the sysop's (links followed). Only the first is ever removed.
void DosPairTargets(const std::string& first, const std::string& second, std::string (&out)[2]);
// Completes the pair that a killed writer left (nothing when pending does
// not exist), under the same locks. A record that is not whole, or names
// anything but the pair's own files and their temporary files, is not
// obeyed at all (nor is one whose new file is not a regular file of one
// link, or that would remove the second file): it is renamed to
// pending + ".bad", and *refused says why
// (empty when nothing was refused). The two files may then be from two
// saves.
constexpr const char* DosRefusedSuffix = ".bad";
int DosCompletePending(const std::string& pending, const std::string (&targets)[2],
                       std::string* refused);
// What the record at pending is, without acting on it (for the checks).
enum class DosPendingState : unsigned char { None, Whole, Refused };
DosPendingState DosCheckPending(const std::string& pending, const std::string (&targets)[2],
                                std::string* why);
bool DosPendingExists(const std::string& pending);
// Tests stop a pair between its two renames with this (it may end the process).
void SetDosPairHook(void (*hook)());
void DosSaveReset();

// Appends line to the file at path (made when missing) in one write to a
// file opened for appending, under a lock of that file (platform/doslock.h),
// so that the lines of programs writing at once, on one machine or several,
// never run into each other. A lock that cannot be had (5) writes nothing.
// links as for a save; with FollowOwned a link that is not followed is 5
// and nothing is written (an empty line tries all of that and writes
// nothing in any case).
int DosAppendLine(const std::string& path, std::string_view line,
                  DosLinks links = DosLinks::Follow);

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

// The locks the writers of a folder take turns under: platform/doslock.h.
