// A folder whose contents the program did not just write itself (archive/,
// the records a save leaves for the next run): every name in it is taken as
// it is and never followed. The folder is opened once (its own path may be a
// symbolic link the sysop made), and each call works relative to that
// descriptor with no-follow calls, so that a link planted inside can neither
// be read through, written through nor deleted through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a name inside the folder is, links not followed: Other is a
// symbolic link, a pipe, a device or a socket.
enum class DosEntryKind : unsigned char { Missing, File, Folder, Other };

// The folder at path opened (path followed, as the sysop's own); a DOS
// error number, or 0. DosCloseFolder takes -1 too.
int DosOpenFolder(const std::string& path, int* fd);
void DosCloseFolder(int fd);
// A folder inside it, itself and not a link to one: 5 for anything that is
// not a real folder, 2 for a name that is not there.
int DosOpenFolderIn(int folder, std::string_view name, int* fd);

DosEntryKind DosEntryKindIn(int folder, std::string_view name);
// The names in it, in no order, without "." and "..".
std::vector<std::string> DosNamesIn(int folder);
// Every name in it with its kind, as the folder's own listing records it
// (no look at each name, but for a file system that does not say): of a
// descriptor just opened, since the listing is read from where it stands.
struct DosNamedKind {
    std::string Name;
    DosEntryKind Kind = DosEntryKind::Missing;
};
std::vector<DosNamedKind> DosKindsIn(int folder);
// The kind a listing gives a name; Missing for one it does not hold.
DosEntryKind KindIn(const std::vector<DosNamedKind>& kinds, std::string_view name);
// The folder's own modification time and link count; false where they
// cannot be had.
bool DosFolderTimes(int folder, int64_t* seconds, int64_t* nanoseconds, int64_t* links);
// The first bytes of a regular file inside it written over in place, never
// through a link: nothing in the folder changes but that file's bytes (no
// new name, no rename), so the folder keeps its time. Not atomic: for a
// file whose reader checks what it reads. A DOS error number, or 0.
int DosOverwriteIn(int folder, std::string_view name, const void* data, size_t size);
// How many files and folders have been opened inside folders (by
// DosOpenFolderIn and DosReadIn) since the start.
uint64_t DosOpensInFolders();
void DosFolderReset();

// A regular file inside it read whole (its first max bytes): 2 when it is
// not there, 5 when it is not a regular file (a link among them).
int DosReadIn(int folder, std::string_view name, size_t max, std::string* out);
// The same for a file a listing has just found to be a regular one: what
// may have taken its place since is still never followed, and a pipe put
// there gives what it holds (it is opened without waiting), so the look at
// the open file is left out.
int DosReadListedIn(int folder, std::string_view name, size_t max, std::string* out);
// The same for a file named by its path: its folder followed, the file
// itself not (a record the program left for itself in a shared folder).
int DosReadNoFollow(const std::string& path, size_t max, std::string* out);
// An empty regular file made inside it (one that is there already, as a
// regular file, is fine), or removed (one that is not there is gone
// already): 0, or a DOS error number. Neither follows a link.
int DosMarkIn(int folder, std::string_view name);
int DosUnmarkIn(int folder, std::string_view name);
// A name inside it renamed to another inside it: 0, or a DOS error number.
int DosRenameIn(int folder, std::string_view from, std::string_view to);
// A folder inside it removed with what it holds: each name in it that is
// no folder is unlinked as itself (a link goes, never what it names), then
// the folder. A folder inside it is left, and the removal gives 5.
int DosRemoveFolderIn(int folder, std::string_view name);
// Its changes of names made lasting.
void DosSyncFolder(int folder);
