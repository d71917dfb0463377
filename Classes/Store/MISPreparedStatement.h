#pragma once
// A prepared statement shared by a connection (which keeps it for reuse) and the
// result set reading its rows. Only MISDatabase and MISResultSet use it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

// What the statements of one connection met, shared with the result sets reading them:
// how many failed, and whether one found the file damaged.
struct MISConnectionHealth {
    uint64_t failures = 0;
    bool damaged = false;
    // Made when a statement first finds the file damaged, so that the next opening sets
    // it aside; empty when the connection does not set damaged files aside.
    std::string damageMarkPath;
    // Told once, after the mark, when a statement first finds the file damaged.
    std::function<void()> onDamaged;

    // One failed statement with its SQLite result code.
    void failed(int code);
};

struct MISPreparedStatement {
    sqlite3_stmt* stmt = nullptr; // nullptr once finalized
    std::string sql;
    bool inUse = false;  // a result set is reading it
    bool cached = true;  // the connection keeps it after use; if not, it is finalized then
    bool logsErrors = false;
    std::vector<std::string> lowerNames; // column names in lower case, filled on the first lookup of a use
    std::shared_ptr<MISConnectionHealth> health; // the connection's

    // Resets the statement after a use and gives it back (or finalizes it when no
    // longer kept).
    void release();
    void finalize();
};
