#pragma once
// A thin connection to one SQLite file: open and close, updates and queries with
// "?" arguments bound in order, an exclusive transaction, prepared statements kept
// per SQL text until cleared, and a log line for every failed statement (code,
// message, statement text and file path) while error logging is on.
//
// A connection belongs to the thread that uses it (the main thread); it has no lock.
#include "Store/MISSQLValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MISResultSet;

class MISDatabase {
public:
    // A connection object for the file at `path`; nothing is opened yet.
    static std::shared_ptr<MISDatabase> databaseWithPath(std::string path);
    ~MISDatabase();
    MISDatabase(const MISDatabase&) = delete;
    MISDatabase& operator=(const MISDatabase&) = delete;

    const std::string& databasePath() const;

    void setLogsErrors(bool on);
    bool logsErrors() const;

    // Opens (and creates when missing) the file, in write-ahead-log mode with NORMAL
    // syncing; false, logged, when it cannot.
    bool open();
    // When on, open() reads the file's schema first, and a file that is there but is no
    // database SQLite can read (not a database, or damaged) is moved aside, with its
    // log, as "<file>.damaged-<seconds since 1970>", never deleted, and a new empty
    // database is made in its place; logged. Off by default.
    void setSetsAsideDamagedFile(bool on);
    // Where open() last moved a damaged file; empty when it moved none.
    const std::string& setAsidePath() const;
    // Finalizes every statement (open result sets then yield no more rows) and closes.
    bool close();
    bool isOpen() const;

    // Runs one statement with its arguments; false when it fails (the failure is logged).
    bool executeUpdate(std::string_view sql, const std::vector<MISSQLValue>& args = {});
    // Runs one query; nullptr when it cannot run (logged). The result set is positioned
    // before the first row.
    std::shared_ptr<MISResultSet> executeQuery(std::string_view sql, const std::vector<MISSQLValue>& args = {});

    // "begin exclusive transaction" / "commit transaction". A commit that fails rolls
    // the transaction back (logged), so the connection is never left inside one.
    bool beginTransaction();
    bool commit();
    // "rollback transaction".
    bool rollback();
    bool inTransaction() const;

    // Finalizes the kept statements that no open result set is using.
    void clearCachedStatements();
    size_t cachedStatementCount() const;

    int64_t lastInsertRowId() const;
    int changes() const;
    int lastErrorCode() const;
    std::string lastErrorMessage() const;

    struct Impl;

private:
    explicit MISDatabase(std::string path);
    std::unique_ptr<Impl> impl_;
};
