#include "Store/MISDatabase.h"

#include "Store/MISPreparedStatement.h"
#include "Store/MISResultSet.h"

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {
constexpr std::string_view kTag = "MISDatabase";

// A commit that leaves this many pages in the write-ahead log has them copied into the
// file (SQLite's own threshold for its checkpoints).
constexpr int kCheckpointFrames = 1000;
// The page cache of a connection, in KiB: room for every page a batch writes when it
// stores the largest reply (a frame holds at most 16 MiB) and for what it reads back at
// once, so a batch neither spills its pages into the log halfway nor reads them again
// from the file. Pages are taken as they are used.
constexpr int kPageCacheKiB = 32 * 1024;

// Checkpoints run here, each with a connection of its own, never on the thread of the
// connection that wrote: copying the log into the file waits for the disk twice (a sync
// of the log, a sync of the file), and on a busy disk that is seconds.
std::shared_ptr<platform::DispatchQueue> checkpointQueue() {
    static const auto queue = platform::DispatchQueue::createSerial("MISDatabase.checkpoint");
    return queue;
}

// The name a database is given to SQLite with SQLITE_OPEN_NOFOLLOW. SQLite refuses a
// link anywhere on the path then, and the folders above the data folder are the
// person's, who may have linked one (a home folder on another disk): the folder is
// resolved first, so that the flag refuses a link at the database's own name only. The
// folders below the data folder are real folders by then (made so with the path).
std::string noFollowPath(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path named(path);
    if (!named.has_parent_path()) return path;
    std::error_code ec;
    const fs::path folder = fs::canonical(named.parent_path(), ec);
    return ec ? path : (folder / named.filename()).string();
}

int readSqliteSchema(sqlite3* db) {
    return sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
}

// Copies the pages committed to the log of the file at `path` into the file, as far as
// no reader still needs them (a passive checkpoint: it waits for no one, and the next
// writer starts the log over once it is all copied).
// It opens the file through the file system layer below the writer's, never through a
// link that took the file's place since. Its log is the writer's, held open and written
// by it: this connection looks at none of the database's files as an opening does (a log
// with a second name, left by a hard-link snapshot of the data folder, set aside under
// the writer would leave every later checkpoint failing, and the commits in a file no
// opening reads).
void checkpoint(const std::string& path, const char* vfs) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(noFollowPath(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, vfs);
    // A new connection finds the log at its first read; before, it has none to copy.
    if (rc == SQLITE_OK) rc = readSqliteSchema(db);
    if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        platform::log::warning(kTag, "checkpoint failed: " + std::to_string(rc) + " \"" +
                                         (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + "\" DB Path: " + path);
    sqlite3_close_v2(db);
}
} // namespace

void MISPreparedStatement::release() {
    inUse = false;
    lowerNames.clear();
    if (!stmt) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!cached) finalize();
}

namespace {
// The file is no database, or a damaged one. Other failures (a busy or locked file, no
// memory, a full disk) say nothing about the file itself.
bool sqliteFileIsDamaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
} // namespace

void MISConnectionHealth::failed(int code) {
    ++failures;
    if (damaged || !sqliteFileIsDamaged(code)) return;
    damaged = true;
    if (damageMarkPath.empty()) return;
    // Whatever stands at the mark's place already marks the file (the next opening sets
    // it aside either way): a link there is not followed, so nothing outside the folder
    // is made or written, and a pipe there does not hold the main thread.
    // Made new: nothing that stands there is opened, written or given a mode.
    const int fd = ::open(damageMarkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          0600);
    const bool marked = fd >= 0 || errno == EEXIST;
    if (fd >= 0) ::close(fd);
    platform::log::error(kTag, "DB Error: " + std::to_string(code) + " the database is damaged: it takes no more "
                               "writes and is set aside at its next opening. Mark: " + damageMarkPath +
                               (marked ? "" : " (the mark cannot be made)"));
    if (onDamaged) onDamaged();
}

void MISPreparedStatement::finalize() {
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
    inUse = false;
}

struct MISDatabase::Impl {
    std::string path;
    // Writes refused for a batch that could not begin its transaction.
    bool refusingWrites = false;
    sqlite3* db = nullptr;
    bool logsErrors = false;
    bool inTransaction = false;
    bool setsAsideDamaged = false;
    std::string setAsidePath;
    std::function<void()> damageFound;
    // Made afresh at each opening.
    std::shared_ptr<MISConnectionHealth> health = std::make_shared<MISConnectionHealth>();
    // Every statement prepared on this connection, by SQL text; a text may have more
    // than one when result sets of the same query are open at once.
    std::unordered_map<std::string, std::vector<std::shared_ptr<MISPreparedStatement>>> cache;
    // Statements dropped from the cache while a result set still reads them.
    std::vector<std::weak_ptr<MISPreparedStatement>> detached;
    // A checkpoint of this file is queued or running; cleared on the checkpoint queue.
    std::shared_ptr<std::atomic<bool>> checkpointPending = std::make_shared<std::atomic<bool>>(false);
    // The file system layer the connection was opened through (nullptr: the default),
    // and the one its checkpoints open the file through.
    const char* vfs = nullptr;
    const char* checkpointVfs = nullptr;
    // The file this connection holds open, while it does (see heldOpenByTheApp).
    std::optional<std::pair<dev_t, ino_t>> heldFile;

    // After every commit to the log (SQLite's write-ahead-log hook, on this connection's
    // thread): once the log holds kCheckpointFrames pages, one checkpoint is queued. A
    // damaged file takes no more writes, nor a checkpoint's.
    static int walCommitted(void* self, sqlite3*, const char*, int frames) {
        auto* impl = static_cast<Impl*>(self);
        if (frames < kCheckpointFrames || impl->health->damaged || impl->checkpointPending->exchange(true))
            return SQLITE_OK;
        checkpointQueue()->async([path = impl->path, vfs = impl->checkpointVfs, pending = impl->checkpointPending] {
            checkpoint(path, vfs);
            pending->store(false);
        });
        return SQLITE_OK;
    }

    // Waits for a checkpoint of this file still queued or running: its connection must be
    // gone before this one closes (the last to close copies and removes the log) or
    // before the file is set aside.
    void awaitCheckpoint() const {
        if (checkpointPending->load()) checkpointQueue()->sync([] {});
    }

    void logError(std::string_view what, std::string_view sql) const {
        if (!logsErrors) return;
        int code = db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
        std::string message = db ? sqlite3_errmsg(db) : "database not open";
        platform::log::error(kTag, "DB Error: " + std::to_string(code) + " \"" + message + "\" (" + std::string(what) +
                                       ") DB Query: " + std::string(sql) + " DB Path: " + path);
    }

    std::shared_ptr<MISPreparedStatement> statementFor(std::string_view sql) {
        if (!db) {
            health->failed(SQLITE_MISUSE);
            if (logsErrors)
                platform::log::error(kTag, "The database is not open. DB Query: " + std::string(sql) +
                                               " DB Path: " + path);
            return nullptr;
        }
        std::string key(sql);
        auto& list = cache[key];
        for (auto& s : list)
            if (!s->inUse && s->stmt) {
                s->inUse = true;
                s->logsErrors = logsErrors;
                return s;
            }
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, key.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK || !stmt) {
            if (stmt) sqlite3_finalize(stmt);
            health->failed(rc == SQLITE_OK ? SQLITE_MISUSE : rc);
            logError(rc == SQLITE_OK ? "empty statement" : "prepare", sql);
            if (list.empty()) cache.erase(key);
            return nullptr;
        }
        auto s = std::make_shared<MISPreparedStatement>();
        s->stmt = stmt;
        s->sql = std::move(key);
        s->inUse = true;
        s->logsErrors = logsErrors;
        s->health = health;
        list.push_back(s);
        return s;
    }

    // `argsOutliveStatement`: the caller keeps `args` alive until the statement is
    // released (an update steps and releases before returning), so SQLite may read the
    // texts in place instead of copying each one; a query's result set outlives them.
    bool bind(MISPreparedStatement& s, const std::vector<MISSQLValue>& args, bool argsOutliveStatement) {
        int expected = sqlite3_bind_parameter_count(s.stmt);
        if (expected != static_cast<int>(args.size())) {
            health->failed(SQLITE_RANGE);
            if (logsErrors)
                platform::log::error(kTag, "DB Error: the bind count is not correct (" + std::to_string(args.size()) +
                                               " arguments for " + std::to_string(expected) +
                                               " placeholders) DB Query: " + s.sql + " DB Path: " + path);
            return false;
        }
        for (int i = 0; i < expected; ++i) {
            const auto& v = args[static_cast<size_t>(i)].storage();
            int rc = SQLITE_OK;
            if (std::holds_alternative<int64_t>(v))
                rc = sqlite3_bind_int64(s.stmt, i + 1, std::get<int64_t>(v));
            else if (std::holds_alternative<double>(v))
                rc = sqlite3_bind_double(s.stmt, i + 1, std::get<double>(v));
            else if (std::holds_alternative<std::string>(v)) {
                const auto& text = std::get<std::string>(v);
                rc = sqlite3_bind_text64(s.stmt, i + 1, text.data(), text.size(),
                                         argsOutliveStatement ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
            } else
                rc = sqlite3_bind_null(s.stmt, i + 1);
            if (rc != SQLITE_OK) {
                health->failed(rc);
                logError("bind", s.sql);
                return false;
            }
        }
        return true;
    }

    // A damaged file takes no more writes: what it would keep is set aside with it at
    // the next opening, so nothing written now would be kept, and writing on could
    // spread the damage. Reads go on, and so do the transaction statements.
    bool refusesWrite(MISPreparedStatement& s) {
        if (refusingWrites && !sqlite3_stmt_readonly(s.stmt)) {
            health->failed(SQLITE_BUSY);
            if (logsErrors)
                platform::log::error(kTag, "DB Error: the batch's transaction did not begin; its writes are refused. "
                                           "DB Query: " + s.sql + " DB Path: " + path);
            return true;
        }
        if (!health->damaged || health->damageMarkPath.empty() || sqlite3_stmt_readonly(s.stmt)) return false;
        health->failed(SQLITE_CORRUPT);
        if (logsErrors)
            platform::log::error(kTag, "DB Error: the database is damaged and takes no writes. DB Query: " + s.sql +
                                           " DB Path: " + path);
        return true;
    }

    void finalizeAll() {
        for (auto& [sql, list] : cache)
            for (auto& s : list) s->finalize();
        cache.clear();
        for (auto& w : detached)
            if (auto s = w.lock()) s->finalize();
        detached.clear();
    }
};

MISDatabase::MISDatabase(std::string path) : impl_(std::make_unique<Impl>()) { impl_->path = std::move(path); }

MISDatabase::~MISDatabase() { close(); }

std::shared_ptr<MISDatabase> MISDatabase::databaseWithPath(std::string path) {
    return std::shared_ptr<MISDatabase>(new MISDatabase(std::move(path)));
}

const std::string& MISDatabase::databasePath() const { return impl_->path; }

void MISDatabase::setLogsErrors(bool on) { impl_->logsErrors = on; }

bool MISDatabase::logsErrors() const { return impl_->logsErrors; }

namespace {

// The files SQLite keeps beside a database, by the suffix of their names.
constexpr const char* kSqliteCompanions[] = {"-wal", "-shm", "-journal"};

// The database files this process holds a connection open to, by device and inode, with
// how many connections each. What a connection holds open (its write-ahead log above
// all, which it goes on writing) was looked at by that connection's own opening, and is
// never set aside by another opening of the same file. Process-wide, as the open files
// themselves are.
struct HeldDatabases {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, int> connections;
};

// Never destroyed: a database still open when the process ends (a singleton reset by an
// exit handler) closes after the statics of this file are gone, and notes that here.
HeldDatabases& heldDatabases() {
    static auto* held = new HeldDatabases;
    return *held;
}

// The regular file at `path`, looked at without following a link (`follow` false) or as
// SQLite opened it.
std::optional<std::pair<dev_t, ino_t>> databaseFileIdentity(const std::string& path, bool follow) {
    struct stat st {};
    if (path.empty() || (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

bool heldOpenByTheApp(const std::string& path) {
    const auto id = databaseFileIdentity(path, false);
    if (!id) return false;
    auto& held = heldDatabases();
    std::lock_guard<std::mutex> lock(held.mutex);
    return held.connections.count(*id) > 0;
}

void noteHeld(const std::pair<dev_t, ino_t>& id, int change) {
    auto& held = heldDatabases();
    std::lock_guard<std::mutex> lock(held.mutex);
    if ((held.connections[id] += change) <= 0) held.connections.erase(id);
}

// Moves the file with everything that belongs with it (its write-ahead log, journal,
// shared memory and damage mark) to one free name, all of it or none: a log left behind
// would meet the new database made in the file's place, and SQLite deletes a log beside
// an empty database, commits and all. The file goes first: an end of the app halfway
// leaves a log without its file, which the next opening sets aside in turn, never the
// file without its log, which it would open as if nothing were missing. Returns the
// name, empty (and `failure` says why) when nothing was moved.
std::string moveDamagedSqliteAside(const std::string& path, std::string& failure) {
    return platform::ownfile::setAsideTogether(path, {"-wal", "-journal", "-shm", "-damaged"}, &failure);
}

// The log or journal that holds something while no database stands beside it (nothing at
// the file's name, or an empty file): the end of a set-aside cut short, or a file left
// by hand. A new database there would have SQLite delete it at its first read. Empty when
// there is none.
std::string companionWithoutItsDatabase(const std::string& path) {
    using Kind = platform::ownfile::Entry::Kind;
    const auto database = platform::ownfile::examine(path);
    if (database.kind != Kind::Missing && !(database.kind == Kind::File && database.size == 0)) return {};
    for (const char* suffix : {"-wal", "-journal"}) {
        const auto entry = platform::ownfile::examine(path + suffix);
        if (entry.kind == Kind::File && entry.size > 0) return suffix;
    }
    return {};
}

// Whether the file begins as every SQLite database does.
bool holdsADatabase(const std::string& path) {
    static constexpr char kHeader[] = "SQLite format 3";
    // Looked at as the person's file it may be: a file with a second name too.
    const auto file = platform::ownfile::openToLookAt(path);
    if (file.fd < 0) return false;
    char start[sizeof kHeader] = {};
    const ssize_t n = ::pread(file.fd, start, sizeof start, 0);
    ::close(file.fd);
    return n == static_cast<ssize_t>(sizeof start) && std::equal(start, start + sizeof start, kHeader);
}

// Why the entry at `path` is to be set aside before it is opened, looked at without
// following a link: a link stands at its name (SQLite would open the file it leads to,
// or make one where a link to nowhere points, outside the data folder), a folder (or
// anything else but a file) stands in its place, a statement of an earlier connection
// found it damaged, or it is a file with a second name that holds no database (SQLite
// would write the app's data into the file that name leads to as well). A database the
// person gave a second name (a hard link to a database) is theirs, and used. Empty when
// none of these.
std::string reasonToSetAside(const std::string& path, const std::string& mark) {
    using Kind = platform::ownfile::Entry::Kind;
    const auto entry = platform::ownfile::examine(path);
    if (entry.kind == Kind::Missing) return {};
    if (entry.kind == Kind::Link) return "a link stands in its place (it is never followed)";
    if (entry.kind != Kind::File) return "no database file stands in its place";
    if (platform::ownfile::examine(mark).kind != Kind::Missing) return "a statement found it damaged";
    if (entry.names > 1 && !holdsADatabase(path)) return "it is a file with a second name that holds no database";
    return {};
}

// Sets aside one entry that stands where the database needs something else; logged.
// False when it cannot be moved.
bool setEntryAside(const std::string& entry, const std::string& why, const std::string& databasePath) {
    const std::string target = platform::ownfile::setAside(entry);
    if (target.empty()) {
        platform::log::error(kTag, "DB Error: (open) " + why + ", and it cannot be moved aside: " + entry +
                                       " DB Path: " + databasePath);
        return false;
    }
    platform::log::error(kTag, "DB Error: (open) " + why + ": it was moved to " + target + " DB Path: " +
                                   databasePath);
    return true;
}

// What the file at `from` holds, copied into a file of its own made new beside it and
// synced (it is to take the place of the file whose name is then set aside); its name,
// or empty when it cannot be made (`failure` says why). A file past `maxBytes`, as the
// opened file tells its size (never a name's), is not copied, and no more than
// `maxBytes` is ever read: one that grows past it meanwhile is not copied either.
std::string ownCopyOf(const std::string& from, uint64_t maxBytes, std::string& failure) {
    const std::string to = from + ".copy";
    const auto source = platform::ownfile::openToLookAt(from);
    if (source.fd < 0) {
        failure = "it " + source.reason;
        return {};
    }
    struct stat st {};
    if (::fstat(source.fd, &st) != 0) {
        failure = std::string("it cannot be examined: ") + std::strerror(errno);
        ::close(source.fd);
        return {};
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        failure = "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                  " a copy takes";
        ::close(source.fd);
        return {};
    }
    const auto made = platform::ownfile::makeNew(to, O_WRONLY, 0600);
    if (made.fd < 0) {
        ::close(source.fd);
        failure = "the copy " + made.reason;
        return {};
    }
    bool copied = true;
    uint64_t total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, maxBytes - total));
        if (want == 0) {
            // As much as the bound allows was read: the file grew past it meanwhile when
            // it is longer now.
            if (::fstat(source.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > total) {
                copied = false;
                failure = "it grew past the " + std::to_string(maxBytes) + " bytes a copy takes";
            }
            break;
        }
        const ssize_t n = ::read(source.fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            if (!copied) failure = std::string("it cannot be copied: ") + std::strerror(errno);
            break;
        }
        total += static_cast<uint64_t>(n);
        if (!platform::ownfile::writeAll(made.fd, std::string_view(buffer, static_cast<size_t>(n)))) {
            copied = false;
            failure = std::string("it cannot be copied: ") + std::strerror(errno);
            break;
        }
    }
    if (copied && ::fsync(made.fd) != 0) {
        copied = false;
        failure = std::string("the copy cannot be written: ") + std::strerror(errno);
    }
    ::close(source.fd);
    if (::close(made.fd) != 0 && copied) {
        copied = false;
        failure = std::string("the copy cannot be written: ") + std::strerror(errno);
    }
    if (copied) return to;
    platform::ownfile::removeFile(to);
    return {};
}

// Why the file at a companion's name is not SQLite's own, or empty when it is: a file
// with a second name, or another user's (whose owner may change it or read what the app
// writes, and which SQLite may not open for writing: every statement would fail for
// good).
std::string whyNotItsOwn(const platform::ownfile::Entry& entry) {
    if (entry.names > 1) return platform::ownfile::describe(entry);
    if (entry.owner != ::getuid()) return "is another user's file (user " + std::to_string(entry.owner) + ")";
    return {};
}

// A journal, write-ahead log or shared memory is SQLite's own file, written and given
// the database's mode: what stands at its name but is no file of its own with one name
// (a folder, a pipe, a link even to a file, a file with a second name, another user's
// file) is set aside, logged, so that SQLite makes a new one and writes nothing through
// it. Shared memory holds nothing SQLite cannot make again from the log.
// A log or journal with a second name, or another user's, may hold what the database
// needs: the commits since the last checkpoint of a run that ended abruptly while a
// hard-link snapshot of the data folder was taken (cp -al, some backup tools), or while
// somebody else (root) copied the folder, or the pages that undo a transaction cut
// short. Its bytes are first copied into a file of the app's own, which takes its place
// once the name is set aside: SQLite reads them there, and nothing is written through
// the second name nor into another's file. Where no copy can be made (the app may not
// read it, or it is past the bound of a copy), they stay in the file set aside, logged,
// and the pull cursor kept in the same database goes back with them, so those messages
// are pulled again.
// Another user's file is left where it is when `anotherUsers` is false: beside a database
// that is itself set aside (another user's too, say), it goes with the database.
void setCompanionAsideWhenNotItsOwn(const std::string& companion, const std::string& databasePath,
                                    bool anotherUsers = true) {
    using Kind = platform::ownfile::Entry::Kind;
    const auto entry = platform::ownfile::examine(companion);
    if (entry.kind == Kind::Missing) return;
    const std::string notItsOwn = entry.kind == Kind::File ? whyNotItsOwn(entry) : std::string();
    if (entry.kind == Kind::File && (notItsOwn.empty() || (!anotherUsers && entry.names <= 1))) return;
    const std::string suffix = companion.size() > databasePath.size() && companion.rfind(databasePath, 0) == 0
                                   ? companion.substr(databasePath.size())
                                   : companion;
    const bool holdsData = entry.kind == Kind::File && (suffix == "-wal" || suffix == "-journal");
    std::string failure;
    const std::string copy =
        holdsData ? ownCopyOf(companion, MISDatabase::kMaxCopiedCompanionBytes, failure) : std::string();
    if (!setEntryAside(companion,
                       (entry.kind == Kind::File ? std::string("its \"") + suffix + "\" " + notItsOwn
                                                 : std::string("no file stands in the place of its \"") + suffix +
                                                       "\" (it " + platform::ownfile::describe(entry) + ")"),
                       databasePath)) {
        if (!copy.empty()) platform::ownfile::removeFile(copy);
        return;
    }
    if (!holdsData) return;
    if (!copy.empty()) {
        if (const int error = platform::ownfile::renameNoReplace(copy, companion); error != 0) {
            failure = std::string("the copy cannot take its name: ") + std::strerror(error);
            platform::ownfile::removeFile(copy);
        } else {
            platform::log::error(kTag, "DB Error: (open) what its \"" + suffix +
                                           "\" holds is kept in a copy of the app's own at its name. DB Path: " +
                                           databasePath);
            return;
        }
    }
    platform::log::error(kTag, "DB Error: (open) what its \"" + suffix + "\" holds stays in the file set aside (" +
                                   failure + "). DB Path: " + databasePath);
}

// SQLite opens a journal or a write-ahead log itself whenever it needs one, after the
// opening too (a rollback journal at each transaction, where the log cannot be used):
// each is looked at as SQLite opens it, as at the opening, through a file system layer
// that is SQLite's own but for that look. The layer is the system's default one, copied
// whole (its own data with it), with only its opening of files wrapped.
// A log that a connection of the app holds open is that connection's: it was looked at
// by its own opening, and the connection goes on writing it. Only a second connection
// opens it while another holds it (every connection in write-ahead-log mode keeps its
// log open for its life); a rollback journal is held by one writer for one transaction,
// and another connection opens it only when that writer is gone (to roll back what it
// left), so a journal is always looked at.
sqlite3_vfs* ownCompanionsBase = nullptr;

int ownCompanionsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
        const std::string companion = name;
        const char* database = sqlite3_filename_database(name);
        const std::string databasePath = database ? database : "";
        if (!((flags & SQLITE_OPEN_WAL) && heldOpenByTheApp(databasePath)))
            setCompanionAsideWhenNotItsOwn(companion, databasePath);
    }
    return ownCompanionsBase->xOpen(ownCompanionsBase, name, file, flags, outFlags);
}

const char* ownCompanionsVfs() {
    static const char* const name = [] () -> const char* {
        ownCompanionsBase = sqlite3_vfs_find(nullptr);
        if (!ownCompanionsBase) return nullptr;
        static sqlite3_vfs vfs = *ownCompanionsBase;
        vfs.zName = "mis-own-companions";
        vfs.pNext = nullptr;
        vfs.xOpen = ownCompanionsOpen;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

// Why `folder` is no folder the database can be kept in: not a real one (looked at
// without following a link: one to a folder elsewhere would have the database kept
// there), or one the app may not list, enter or make files in. Empty when it is one. A
// folder nothing may change (a read-only disk, an immutable folder) counts as one:
// nothing would mend it, and SQLite says what fails.
std::string whyNoFolderToKeepItIn(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? std::string("is missing")
                               : std::string("cannot be looked at (") + std::strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode)) return "is no folder";
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0 && errno == EACCES)
        return std::string("cannot be opened (") + std::strerror(EACCES) + ")";
    return {};
}

// The layer a checkpoint of a connection opened through `vfs` opens the file through: the
// one below the companions' look, which belongs to an opening.
const char* checkpointVfsFor(const char* vfs) {
    return vfs && ownCompanionsBase && std::string_view(vfs) == ownCompanionsVfs() ? ownCompanionsBase->zName : vfs;
}

// What stands where the database needs a folder or its own files, set aside before it
// is opened, each entry alone: the database's folder when something else (a file) is
// in its place, so that the folder can be made again; and a journal, write-ahead log or
// shared memory that is no file of its own (a folder, a pipe, a link, even one to a
// file, a file with a second name), which fails every statement ("unable to open
// database file", a read-only database, a disk I/O error) for good, or would have SQLite
// write outside the folder. A folder on the way whose mode shuts the app out is given
// its mode back, and another user's is set aside and made again, as at launch.
// The database itself is kept: its committed pages are in the file, or in a sound
// write-ahead log beside it, which SQLite reads again into a new shared memory. False,
// logged with what became of the folder, when there is still no folder to keep it in.
bool setAsideWhatStandsInTheDatabasesWay(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    // The data folder's folders are made as the app makes them, what stands in their
    // place set aside (a folder outside it is the person's way).
    if (!folder.empty() && !whyNoFolderToKeepItIn(folder.string()).empty()) {
        const auto repairs = platform::paths::makePrivateFolders(folder.string());
        if (const std::string why = whyNoFolderToKeepItIn(folder.string()); !why.empty()) {
            // What became of the first folder that stopped the way, as the launch logs it.
            std::string what = folder.string() + " " + why;
            const auto stopped = std::find_if(repairs.begin(), repairs.end(), [](const auto& r) { return !r.made; });
            if (stopped != repairs.end()) what = platform::paths::describe(*stopped);
            platform::log::error(kTag, "DB Error: (open) its folder cannot be used: " + what + ". DB Path: " + path);
            return false;
        }
    }
    // Another user's companion waits for the database's own look: it goes with the
    // database when that is set aside.
    for (const char* suffix : kSqliteCompanions) setCompanionAsideWhenNotItsOwn(path + suffix, path, false);
    return true;
}
} // namespace

bool MISDatabase::open() {
    if (impl_->db) return true;
    impl_->setAsidePath.clear();
    impl_->health = std::make_shared<MISConnectionHealth>();
    const bool isFile = !impl_->path.empty() && impl_->path.front() != ':';
    const std::string mark = impl_->path + "-damaged";
    // A file another connection of the app holds open is taken as it is: what stands
    // beside it (its log, which that connection goes on writing) was looked at by that
    // connection's opening, and nothing is set aside under it.
    const bool heldElsewhere = isFile && heldOpenByTheApp(impl_->path);
    const bool setsAside = impl_->setsAsideDamaged && isFile && !heldElsewhere;
    if (impl_->setsAsideDamaged && isFile) {
        impl_->health->damageMarkPath = mark;
        impl_->health->onDamaged = impl_->damageFound;
    }
    // Set aside with everything that belongs with it, or not at all: a file that cannot
    // go whole is kept where it is and not opened, and no new database is made beside
    // its log.
    auto setDatabaseAside = [this](const std::string& why) {
        std::string failure;
        impl_->setAsidePath = moveDamagedSqliteAside(impl_->path, failure);
        if (impl_->setAsidePath.empty()) {
            platform::log::error(kTag, "DB Error: (open) " + why + ", and it cannot be moved aside (" + failure +
                                           "): it is kept as it is, and not opened. DB Path: " + impl_->path);
            return false;
        }
        platform::log::error(kTag, "DB Error: (open) " + why + ": it was moved to " + impl_->setAsidePath +
                                       " and a new one made. DB Path: " + impl_->path);
        return true;
    };
    if (setsAside) {
        if (!setAsideWhatStandsInTheDatabasesWay(impl_->path)) return false;
        // Checked by what the file is and by the mark alone: no scan of its pages, so an
        // opening costs the same for a large store as for a small one.
        if (const std::string why = reasonToSetAside(impl_->path, mark); !why.empty() && !setDatabaseAside(why))
            return false;
        if (const std::string log = companionWithoutItsDatabase(impl_->path);
            !log.empty() && !setDatabaseAside("its \"" + log + "\" holds what no database beside it has"))
            return false;
        // The mark the app made goes; anything else there (a link, a folder, a pipe, a
        // file with a second name) is set aside, never deleted, or it would set every new
        // database aside at its opening.
        if (const auto entry = platform::ownfile::examine(mark);
            entry.kind == platform::ownfile::Entry::Kind::File && entry.names <= 1)
            platform::ownfile::removeFile(mark);
        else if (entry.kind != platform::ownfile::Entry::Kind::Missing)
            setEntryAside(mark, "its damage mark " + platform::ownfile::describe(entry), impl_->path);
    }
    // The user's data (the password and the session id among it) is this user's alone:
    // a new file is made 0600 before SQLite opens it, and its journal and write-ahead
    // log take the file's mode. A file an older version left readable by others is
    // closed to them, and one whose mode shuts its owner out (0000, 0400) is given
    // 0600 back. A link at its name was set aside above (a link at a companion too);
    // a database the person gave a second name is theirs: no mode is changed on it.
    auto createPrivately = [this, isFile] {
        if (!isFile) return;
        if (platform::ownfile::examine(impl_->path).kind == platform::ownfile::Entry::Kind::Missing) {
            const auto made = platform::ownfile::open(impl_->path, O_RDWR | O_CREAT | O_EXCL, 0600);
            if (made.fd >= 0) ::close(made.fd);
        } else {
            platform::ownfile::makePrivate(impl_->path);
        }
        for (const char* suffix : kSqliteCompanions) platform::ownfile::makePrivate(impl_->path + suffix);
    };
    createPrivately();
    // A file the app may still not open for its mode (another user's, or one whose mode
    // could not be mended) fails every statement for good, as a damaged one does: it is
    // set aside with its companions, and kept.
    if (setsAside && platform::ownfile::examine(impl_->path).kind == platform::ownfile::Entry::Kind::File) {
        const auto probe = platform::ownfile::open(impl_->path, O_RDWR);
        if (probe.fd >= 0) {
            ::close(probe.fd);
        } else if (probe.error == EACCES || probe.error == EPERM) {
            if (!setDatabaseAside("the file " + probe.reason)) return false;
            createPrivately();
        }
    }
    // Beside the database the app keeps, a journal, log or shared memory of another
    // user's (a copy of the folder made by root) is no file SQLite may write: every
    // statement would fail for good ("unable to open database file"). What it holds is
    // copied into a file of the app's own where it can be, and it is set aside.
    if (setsAside)
        for (const char* suffix : kSqliteCompanions) setCompanionAsideWhenNotItsOwn(impl_->path + suffix, impl_->path);
    // The journal and the log SQLite makes later are looked at as it makes them.
    const char* vfs = impl_->setsAsideDamaged && isFile ? ownCompanionsVfs() : nullptr;
    // Never through a link put at the name since it was looked at.
    const std::string sqlitePath = impl_->setsAsideDamaged && isFile ? noFollowPath(impl_->path) : impl_->path;
    const int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                          (impl_->setsAsideDamaged && isFile ? SQLITE_OPEN_NOFOLLOW : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(sqlitePath.c_str(), &db, openFlags, vfs);
    if (rc == SQLITE_OK && impl_->setsAsideDamaged) {
        // Left in place, a damaged file fails every statement for good, and what arrives
        // meanwhile is lost; moved aside, the new file is filled again from the server,
        // and the old one stays for whoever can mend it.
        if (const int read = readSqliteSchema(db); sqliteFileIsDamaged(read)) {
            const std::string reason = sqlite3_errmsg(db);
            sqlite3_close_v2(db);
            db = nullptr;
            const std::string why = "DB Error: " + std::to_string(read) + " \"" + reason + "\" (open) the damaged file";
            if (!setsAside) {
                platform::log::error(kTag, why + " is open on another connection of the app, which keeps it: it "
                                                 "is not opened. DB Path: " + impl_->path);
                return false;
            }
            std::string failure;
            impl_->setAsidePath = moveDamagedSqliteAside(impl_->path, failure);
            if (impl_->setAsidePath.empty()) {
                platform::log::error(kTag, why + " cannot be moved aside (" + failure +
                                                 "): it is kept as it is, and not opened. DB Path: " + impl_->path);
                return false;
            }
            platform::log::error(kTag, why + " was moved to " + impl_->setAsidePath + " and a new one made. DB Path: " +
                                             impl_->path);
            createPrivately();
            rc = sqlite3_open_v2(sqlitePath.c_str(), &db, openFlags, vfs);
        }
    }
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close_v2(db);
        if (impl_->logsErrors)
            platform::log::error(kTag, "DB Error: " + std::to_string(rc) + " \"" + message +
                                           "\" (open) DB Path: " + impl_->path);
        return false;
    }
    impl_->db = db;
    impl_->vfs = vfs;
    impl_->checkpointVfs = checkpointVfsFor(vfs);
    if (isFile) {
        impl_->heldFile = databaseFileIdentity(impl_->path, true);
        if (impl_->heldFile) noteHeld(*impl_->heldFile, +1);
    }
    // Every commit of the rollback journal with full syncing waits for the disk several
    // times (about 100 commits a second here), and chat stores each message as it
    // comes. With the write-ahead log and NORMAL syncing a commit is an append: a crash
    // of the app loses nothing, a power loss at worst the last commits, and the pull
    // cursor kept in the same file goes back with them, so those messages are pulled
    // again. A file system without WAL support keeps its journal; the pragma says so by
    // answering the old mode, and the connection works on.
    for (const char* pragma : {"pragma journal_mode = wal", "pragma synchronous = normal"})
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) impl_->logError("open", pragma);
    const std::string cache = "pragma cache_size = -" + std::to_string(kPageCacheKiB);
    if (sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) impl_->logError("open", cache);
    // The log is copied into the file off this thread (walCommitted), in place of
    // SQLite's own checkpoints, which run inside the commit that fills the log.
    if (isFile) sqlite3_wal_hook(db, &Impl::walCommitted, impl_.get());
    return true;
}

void MISDatabase::setSetsAsideDamagedFile(bool on) { impl_->setsAsideDamaged = on; }

void MISDatabase::setDamageFoundHandler(std::function<void()> handler) {
    impl_->damageFound = std::move(handler);
    impl_->health->onDamaged = impl_->damageFound;
}

const std::string& MISDatabase::setAsidePath() const { return impl_->setAsidePath; }

bool MISDatabase::close() {
    if (!impl_->db) return true;
    impl_->awaitCheckpoint();
    impl_->finalizeAll();
    int rc = sqlite3_close_v2(impl_->db);
    impl_->db = nullptr;
    impl_->inTransaction = false;
    if (impl_->heldFile) noteHeld(*impl_->heldFile, -1);
    impl_->heldFile.reset();
    return rc == SQLITE_OK;
}

bool MISDatabase::isOpen() const { return impl_->db != nullptr; }

bool MISDatabase::executeUpdate(std::string_view sql, const std::vector<MISSQLValue>& args) {
    auto s = impl_->statementFor(sql);
    if (!s) return false;
    if (impl_->refusesWrite(*s) || !impl_->bind(*s, args, true)) {
        s->release();
        return false;
    }
    int rc;
    do rc = sqlite3_step(s->stmt);
    while (rc == SQLITE_ROW);
    bool ok = rc == SQLITE_DONE;
    if (!ok) {
        impl_->health->failed(rc);
        impl_->logError("step", sql);
    }
    s->release();
    return ok;
}

std::shared_ptr<MISResultSet> MISDatabase::executeQuery(std::string_view sql, const std::vector<MISSQLValue>& args) {
    auto s = impl_->statementFor(sql);
    if (!s) return nullptr;
    if (impl_->refusesWrite(*s) || !impl_->bind(*s, args, false)) {
        s->release();
        return nullptr;
    }
    return std::make_shared<MISResultSet>(s, impl_->path);
}

namespace {
// The length of `text` without an incomplete UTF-8 character at its end.
size_t wholeCharactersLength(std::string_view text) {
    size_t lead = text.size();
    for (int back = 0; back < 4 && lead > 0; ++back) {
        const auto byte = static_cast<unsigned char>(text[--lead]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: go on to its lead
        const size_t needs = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return text.size() - lead >= needs ? text.size() : lead;
    }
    return text.size();
}
} // namespace

std::vector<std::string> MISDatabase::textPrefixes(std::string_view table, std::string_view column,
                                                   const std::vector<int64_t>& rowIds, size_t maxBytes) {
    std::vector<std::string> texts(rowIds.size());
    const std::string tableName(table), columnName(column);
    if (!impl_->db) {
        // As a statement on a closed connection: counted and logged.
        if (!rowIds.empty()) {
            impl_->health->failed(SQLITE_MISUSE);
            impl_->logError("text prefix", tableName + "." + columnName);
        }
        return texts;
    }
    sqlite3_blob* blob = nullptr;
    for (size_t i = 0; i < rowIds.size(); ++i) {
        // One handle moves from row to row; a row without text aborts it, and the next
        // row opens a new one.
        int rc = blob ? sqlite3_blob_reopen(blob, rowIds[i])
                      : sqlite3_blob_open(impl_->db, "main", tableName.c_str(), columnName.c_str(), rowIds[i], 0, &blob);
        if (rc != SQLITE_OK) {
            if (blob) sqlite3_blob_close(blob);
            blob = nullptr;
            // SQLITE_ERROR: no such row, or no text in it. Anything else is a failure of
            // the file (a damaged page), counted as a failed statement's.
            if (rc != SQLITE_ERROR) {
                impl_->health->failed(rc);
                impl_->logError("text prefix", tableName + "." + columnName);
            }
            continue;
        }
        const auto length = static_cast<size_t>(std::max(sqlite3_blob_bytes(blob), 0));
        std::string& text = texts[i];
        text.resize(std::min(length, maxBytes));
        rc = text.empty() ? SQLITE_OK : sqlite3_blob_read(blob, text.data(), static_cast<int>(text.size()), 0);
        if (rc != SQLITE_OK) {
            impl_->health->failed(rc);
            impl_->logError("text prefix", tableName + "." + columnName);
            text.clear();
            sqlite3_blob_close(blob);
            blob = nullptr;
            continue;
        }
        if (text.size() < length) text.resize(wholeCharactersLength(text));
    }
    if (blob) sqlite3_blob_close(blob);
    return texts;
}

bool MISDatabase::holdsText(std::string_view table, std::string_view column, int64_t rowId, std::string_view text) {
    const std::string tableName(table), columnName(column);
    if (!impl_->db) {
        impl_->health->failed(SQLITE_MISUSE);
        impl_->logError("text comparison", tableName + "." + columnName);
        return false;
    }
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(impl_->db, "main", tableName.c_str(), columnName.c_str(), rowId, 0, &blob);
    // SQLITE_ERROR: no such row, or no text in it.
    if (rc == SQLITE_OK && static_cast<size_t>(std::max(sqlite3_blob_bytes(blob), 0)) == text.size()) {
        char piece[64 * 1024];
        bool same = true;
        for (size_t at = 0; same && at < text.size(); at += sizeof piece) {
            const size_t n = std::min(sizeof piece, text.size() - at);
            rc = sqlite3_blob_read(blob, piece, static_cast<int>(n), static_cast<int>(at));
            same = rc == SQLITE_OK && std::memcmp(piece, text.data() + at, n) == 0;
        }
        sqlite3_blob_close(blob);
        if (rc == SQLITE_OK) return same;
    } else if (blob) {
        sqlite3_blob_close(blob);
    }
    if (rc != SQLITE_OK && rc != SQLITE_ERROR) {
        impl_->health->failed(rc);
        impl_->logError("text comparison", tableName + "." + columnName);
    }
    return false;
}

void MISDatabase::setRefusesWrites(bool on) { impl_->refusingWrites = on; }

bool MISDatabase::refusesWrites() const { return impl_->refusingWrites; }

bool MISDatabase::beginTransaction() {
    bool ok = executeUpdate("begin exclusive transaction");
    if (ok) impl_->inTransaction = true;
    return ok;
}

bool MISDatabase::commit() {
    if (executeUpdate("commit transaction")) {
        impl_->inTransaction = false;
        return true;
    }
    // A commit that fails (a full disk, a busy file, a deferred constraint) can leave
    // the transaction open. Left open, every later batch would join it and none would
    // ever be committed; so it is rolled back, and the next batch starts clean.
    if (impl_->db && !sqlite3_get_autocommit(impl_->db)) {
        platform::log::error(kTag, "commit failed, the transaction is rolled back: \"" +
                                       std::string(sqlite3_errmsg(impl_->db)) + "\" DB Path: " + impl_->path);
        rollback();
    }
    impl_->inTransaction = false;
    return false;
}

bool MISDatabase::rollback() {
    bool ok = executeUpdate("rollback transaction");
    // A failed rollback with the transaction still open leaves nothing else to do;
    // the flag follows SQLite's own state.
    impl_->inTransaction = impl_->db && !sqlite3_get_autocommit(impl_->db);
    return ok;
}

bool MISDatabase::inTransaction() const { return impl_->inTransaction; }

void MISDatabase::clearCachedStatements() {
    std::erase_if(impl_->detached, [](const auto& w) { return w.expired(); });
    for (auto it = impl_->cache.begin(); it != impl_->cache.end();) {
        for (auto& s : it->second) {
            if (s->inUse) {
                s->cached = false; // finalized when its result set lets it go
                impl_->detached.push_back(s);
            } else
                s->finalize();
        }
        it = impl_->cache.erase(it);
    }
}

size_t MISDatabase::cachedStatementCount() const {
    size_t n = 0;
    for (auto& [sql, list] : impl_->cache) n += list.size();
    return n;
}

int64_t MISDatabase::lastInsertRowId() const { return impl_->db ? sqlite3_last_insert_rowid(impl_->db) : 0; }

int MISDatabase::changes() const { return impl_->db ? sqlite3_changes(impl_->db) : 0; }

bool MISDatabase::isDamaged() const { return impl_->health->damaged; }

uint64_t MISDatabase::failedStatementCount() const { return impl_->health->failures; }

int MISDatabase::lastErrorCode() const { return impl_->db ? sqlite3_errcode(impl_->db) : SQLITE_MISUSE; }

std::string MISDatabase::lastErrorMessage() const {
    return impl_->db ? sqlite3_errmsg(impl_->db) : "database not open";
}
