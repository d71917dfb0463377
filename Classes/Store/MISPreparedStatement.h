#pragma once
// A prepared statement shared by a connection (which keeps it for reuse) and the
// result set reading its rows. Only MISDatabase and MISResultSet use it.
#include <string>
#include <vector>

struct sqlite3_stmt;

struct MISPreparedStatement {
    sqlite3_stmt* stmt = nullptr; // nullptr once finalized
    std::string sql;
    bool inUse = false;  // a result set is reading it
    bool cached = true;  // the connection keeps it after use; if not, it is finalized then
    bool logsErrors = false;
    std::vector<std::string> lowerNames; // column names in lower case, filled on the first lookup of a use

    // Resets the statement after a use and gives it back (or finalizes it when no
    // longer kept).
    void release();
    void finalize();
};
