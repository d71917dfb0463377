#pragma once
// The files the app keeps for itself in its data folder (its property lists, the lock,
// a database's companions, its media): each is opened as what it must be. Anybody may
// leave something else at one of those names (a pipe, a folder, a link to a file
// elsewhere, a file far too large), and the app must neither wait on it, nor read or
// change what lies outside its folder, nor load it whole. So an entry is opened
// without following a link at its name (O_NOFOLLOW), without waiting (O_NONBLOCK, let go
// once the file is known to be regular), checked to be a regular file (fstat), and read
// within a bound. What is not such a file is set aside (moved to a name of its own,
// never deleted), as the app's damaged files are.
//
// A file the app keeps has one name: a regular file with a second name (a hard link) is
// the same file as one elsewhere, which a write or a mode change through this name
// would change too, and whose bytes (a file from elsewhere, sent on with a message, or
// settings somebody else keeps) reading it would take for the app's own. It is refused
// for reading and writing alike, set aside where the app sets aside what else stands at
// its names, and a file the app makes is made new in its place. Only a database the
// person gave a second name is theirs: it is looked at (openToLookAt) and used by
// SQLite, never written or given a mode here.
//
//   auto file = platform::ownfile::read(path, platform::ownfile::kMaxSettingsBytes);
//   if (file.refusal == Refusal::Missing) ...;        // nothing there
//   else if (!file.bytes) platform::ownfile::setAside(path);  // file.reason says why
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::ownfile {

// A property list the app keeps (settings, the keychain, the flags) is under a
// kilobyte; a mebibyte is generous.
inline constexpr uint64_t kMaxSettingsBytes = 1 << 20;

// Why an entry is not taken as the app's file.
enum class Refusal {
    None,
    Missing,    // nothing at the name (or no folder to hold it)
    NotAFile,   // a link, a folder, a pipe, a socket, a device
    TooLarge,   // a regular file over the bound
    Unopenable, // a regular file the system does not let us open (its mode, for one)
    SecondName, // a regular file opened for writing that has another name as well
};

struct Opened {
    int fd = -1; // owned by the caller, in blocking mode
    Refusal refusal = Refusal::None;
    int error = 0; // the system's error when open(2) itself failed
    std::string reason; // for the log: "is a link", "is a folder", …; empty when opened
};

// Opens `path` as a regular file: `flags` as for open(2) (O_RDONLY, O_RDWR | O_CREAT, …),
// to which O_NOFOLLOW, O_NONBLOCK, O_NOCTTY and O_CLOEXEC are added; `mode` for a file
// made; `maxBytes` bounds its size (0: none). A file with a second name is refused
// (SecondName), and O_TRUNC empties only the file that was accepted.
Opened open(const std::string& path, int flags, mode_t mode = 0600, uint64_t maxBytes = 0);

// Opens `path` for reading as open does, a file with a second name too: for looking at
// a file that may be the person's (whether a database they gave a second name holds a
// database), never for taking its bytes as the app's.
Opened openToLookAt(const std::string& path);

// Like open, for a file the app makes: a file of this user's whose mode shuts its owner
// out is given mode 0600 (makePrivate); when something else than a file stands at the
// name (a link, a folder, a pipe), a file with a second name opened for writing, or a
// file that still cannot be opened, it is set aside and the file opened once more.
Opened openSettingAside(const std::string& path, int flags, mode_t mode = 0600);

// Makes a new file at `path` (a temporary file, a part of a download, a recording),
// `flags` as for open(2) with O_CREAT | O_EXCL added: what stands at the name is out of
// the way first, so nothing there is written through. A regular file with one name is
// an unfinished file of the app's own, replaced as a write would replace it; anything
// else (a link, a folder, a pipe, a file with a second name) is set aside and logged.
Opened makeNew(const std::string& path, int flags, mode_t mode = 0600);

// Makes way for a file that takes the name `path` by a rename (a finished download, a
// property list written whole): what stands there and is no file of one name (a link,
// a folder, a pipe, a file with a second name) is set aside and logged under `tag`, so
// that the rename neither replaces nor fails on it. Whether the name is free for the
// rename: nothing there, or a file of the app's own with one name, which it replaces.
bool makeWayFor(const std::string& path, std::string_view tag);

// Writes all of `bytes` at the fd's place; whether all was written.
bool writeAll(int fd, std::string_view bytes);
// writeAll, then closes the fd; whether all was written and the close reported no error.
bool writeAllAndClose(int fd, const std::string& bytes);

struct Contents {
    std::optional<std::string> bytes; // the whole file, when read
    Refusal refusal = Refusal::None;
    std::string reason;
};

// The whole file at `path`, read as open() opens it (a file with a second name is
// refused), at most `maxBytes` (0: no bound; a file that grows past the bound while it
// is read is refused too).
Contents read(const std::string& path, uint64_t maxBytes);

// What stands at `path`, looked at without opening it (so neither a pipe nor a mode
// stands in the way) and without following a link at its name.
struct Entry {
    enum class Kind { Missing, File, Link, Folder, Other } kind = Kind::Missing;
    mode_t mode = 0; // the permission bits
    uid_t owner = 0;
    uint64_t size = 0;
    uint64_t names = 0; // its link count: more than one for a file with a second name
};
Entry examine(const std::string& path);
// "is a link", "is a folder", "is a pipe or a device", "is a file with a second name";
// empty for a file with one name or nothing.
std::string describe(const Entry& entry);

// Removes a file the app made and no longer needs (a media file of a deleted message, a
// take, a part of a write): only a regular file goes (a file with a second name keeps
// that name); anything else at the name (a link, a folder, a pipe) is not the app's file
// and stays as it is. Whether a file was removed.
bool removeFile(const std::string& path);

// Moves the entry at `path` (a file, a folder with what it holds, a link, a pipe) to a
// free name of its own, "<path>.damaged-<seconds since 1970>", then "-2", "-3"…; never
// deletes. Returns the name, empty when it cannot be moved.
std::string setAside(const std::string& path);

// Renames `from` to `to` unless something stands at `to` (where the file system cannot
// tell, `to` is looked at first): 0, or the system's error, EEXIST when `to` is taken.
int renameNoReplace(const std::string& from, const std::string& to);

// Moves the entry at `path` and those beside it named `path` followed by each of
// `suffixes` (a database with its log, shared memory, journal and damage mark) together,
// each to one free name followed by its own suffix: "<path>.damaged-<seconds since
// 1970>", then "-2", "-3"…, the first at which none of them would take the place of
// anything. They move in the order given, `path` first, and all of them or none: when one
// cannot follow, those moved already go back, and `failure` says which one and why. A
// missing entry (`path` too) has nothing to move. Returns the name the entries were moved
// to (`path`'s new name), empty when none was moved.
std::string setAsideTogether(const std::string& path, const std::vector<std::string>& suffixes,
                             std::string* failure = nullptr);

// A regular file of this user's is given mode 0600 when it is readable by others or
// shuts its owner out (0000, 0400): changed on the file itself, never through a link at
// its name, and never on a file with a second name (NotOurs: it is also a file
// elsewhere, whose mode is not the app's to change). What the mode is after.
enum class ModeRepair { Fine, Repaired, NotOurs, Failed };
ModeRepair makePrivate(const std::string& path);

} // namespace platform::ownfile
