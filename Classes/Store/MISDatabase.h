#pragma once
// A thin connection to one SQLite file: open and close, updates and queries with
// "?" arguments bound in order, an exclusive transaction, prepared statements kept
// per SQL text until cleared, and a log line for every failed statement (code,
// message, statement text and file path) while error logging is on.
//
// A connection belongs to the thread that uses it (the main thread); it has no lock.
// Its commits append to the write-ahead log; once the log holds a thousand pages, a
// connection of its own on a background queue copies them into the file (a passive
// checkpoint, which waits for no one), so no commit waits for the disk's syncs. Closing
// waits for a copy still under way.
#include "Store/MISSQLValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MISResultSet;

class MISDatabase {
public:
    // The most that is copied of a log or journal not of the app's own (see
    // setSetsAsideDamagedFile), made before the first screen. The app copies its log into
    // the file once it holds 1000 pages (4 MiB of pages of 4 KiB, 64 MiB of the largest
    // pages SQLite allows), and its largest batch (a reply of at most 16 MiB) fits in the
    // 32 MiB of its page cache: a log past this bound was never the app's, and a copy of
    // it would hold the first screen for seconds (a GiB takes four).
    static constexpr uint64_t kMaxCopiedCompanionBytes = uint64_t{256} << 20;

    // A connection object for the file at `path`; nothing is opened yet.
    static std::shared_ptr<MISDatabase> databaseWithPath(std::string path);
    ~MISDatabase();
    MISDatabase(const MISDatabase&) = delete;
    MISDatabase& operator=(const MISDatabase&) = delete;

    const std::string& databasePath() const;

    void setLogsErrors(bool on);
    bool logsErrors() const;

    // Opens (and creates when missing) the file, in write-ahead-log mode with NORMAL
    // syncing; false, logged, when it cannot. The file (new, left readable by others by
    // an older version, or with a mode that shuts its owner out) and its log are this
    // user's alone: 0600, changed on the files themselves, never through a link (the
    // mode of a database the person gave a second name is left as it is).
    bool open();
    // When on, a damaged file is moved aside, never deleted, and a new empty database is
    // made in its place; logged. Off by default. It goes with everything that belongs
    // with it (its write-ahead log, journal, shared memory and damage mark), each to
    // "<file>.damaged-<seconds since 1970>" (then "-2", "-3"…) with its own suffix, a name
    // free for all of them: all of them or none. A file that cannot go whole is kept as
    // it is, logged, and not opened (false): a new database is never made beside its
    // log, which SQLite would delete. So is a log or journal that holds something while
    // no database (or an empty one) stands beside it: set aside, and a new one made.
    // Damaged is:
    // - at open(): a link at the file's name, whether it leads to a file or nowhere
    //   (never followed: the file is then opened with SQLITE_OPEN_NOFOLLOW, so a link
    //   put there since is not followed either); a folder (or anything but a file) in
    //   the file's place; a file with a
    //   second name that holds no database (SQLite would write into the file elsewhere;
    //   a database with a second name is the person's, and used); a file whose
    //   schema SQLite cannot read (not a database, or damaged); a file whose mode still
    //   keeps the app out after its repair (another user's); a file that a statement
    //   of an earlier connection found damaged (anything at its mark "<file>-damaged");
    // - on an open connection: any statement that meets SQLITE_CORRUPT or SQLITE_NOTADB.
    //   The file is marked for the next open() and takes no more writes (reads and the
    //   transaction statements go on), so nothing is taken for kept that the next
    //   opening would set aside. Damaged pages show only when read: open() scans none.
    // What stands where the database needs something else is set aside alone the same
    // way at open(), and the database kept: anything but a folder in the place of the
    // file's folder in the data folder, a link too (which is then made, private, as
    // paths::makePrivateFolders makes it), anything but a file of this user's with one
    // name in the place of its "-wal", "-shm" or "-journal" (a folder, a pipe, a link
    // even to a file, a file with a second name, another user's file), and anything but
    // the app's own mark at the mark's name. A log or journal with a second name (a
    // hard-link snapshot of the data folder), or another user's (a copy made by root),
    // leaves a copy of what it holds, a file of its own, at its name, so the commits in
    // it are kept; one the app may not read, or past kMaxCopiedCompanionBytes, is set
    // aside whole, logged, and what it holds stays there. A journal or log SQLite opens
    // later (a rollback journal per transaction) is looked at the same way as SQLite
    // opens it. Nothing a connection of the app holds open is set aside: a file another
    // connection has open is taken as it is, and a checkpoint's connection looks at none
    // of the files.
    void setSetsAsideDamagedFile(bool on);
    // Called once per opening, on the statement's thread, when a statement first finds
    // the file damaged and marks it (only while damaged files are set aside).
    void setDamageFoundHandler(std::function<void()> handler);
    // Where open() last moved a damaged file (or a log without its file); empty when it
    // moved none.
    const std::string& setAsidePath() const;
    // Finalizes every statement (open result sets then yield no more rows) and closes.
    bool close();
    bool isOpen() const;

    // Runs one statement with its arguments; false when it fails (the failure is logged).
    bool executeUpdate(std::string_view sql, const std::vector<MISSQLValue>& args = {});
    // Runs one query; nullptr when it cannot run (logged). The result set is positioned
    // before the first row.
    std::shared_ptr<MISResultSet> executeQuery(std::string_view sql, const std::vector<MISSQLValue>& args = {});

    // The start of the text in `column` of each row of `table` (a table with row ids)
    // whose row id is listed, in the list's order: its first `maxBytes` bytes at most,
    // cut back to whole UTF-8 characters; "" for a row that is missing or holds no text
    // (NULL, a number). Only the pages of each start are read, however long the text:
    // a list that shows a line of each text reads that line's worth.
    std::vector<std::string> textPrefixes(std::string_view table, std::string_view column,
                                          const std::vector<int64_t>& rowIds, size_t maxBytes);
    // Whether `column` of the row `rowId` of `table` holds exactly the bytes of `text`:
    // the lengths compared first, then the bytes a piece at a time from the row's pages,
    // so a text of megabytes is checked without being copied whole (a number compares as
    // its text, as textPrefixes reads it). False for a row that is missing or holds NULL,
    // and for a read that fails (counted as a failed statement's).
    bool holdsText(std::string_view table, std::string_view column, int64_t rowId, std::string_view text);

    // "begin exclusive transaction" / "commit transaction". A commit that fails rolls
    // the transaction back (logged), so the connection is never left inside one.
    bool beginTransaction();
    bool commit();
    // "rollback transaction".
    bool rollback();
    bool inTransaction() const;
    // While on, every statement that would write is refused (counted as failed) and
    // reads go on: a batch whose transaction could not begin writes nothing rather than
    // part of itself, each piece committing alone.
    void setRefusesWrites(bool on);
    bool refusesWrites() const;

    // Finalizes the kept statements that no open result set is using.
    void clearCachedStatements();
    size_t cachedStatementCount() const;

    // Whether a statement of this opening found the file damaged.
    bool isDamaged() const;
    // Statements of this opening that failed (prepare, bind, step, or refused), reads
    // included; a batch compares it before and after to know whether all of it was kept.
    uint64_t failedStatementCount() const;

    int64_t lastInsertRowId() const;
    int changes() const;
    int lastErrorCode() const;
    std::string lastErrorMessage() const;

    struct Impl;

private:
    explicit MISDatabase(std::string path);
    std::unique_ptr<Impl> impl_;
};
