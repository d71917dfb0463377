/*
 * Walks a bound SQLite statement row by row and converts the columns of the current row on
 * request. The by-name getters turn the name into an index and pass it to the by-index ones, where
 * readable() turns away an unmatched name's -1, so it ends as an empty value. The statement is
 * shared with the connection, which may finalize it while this object lives, so its handle is
 * tested before use.
 */
#include "Store/MISResultSet.h"

#include "Store/MISPreparedStatement.h"

#include "Platform/Log.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 may be where char is signed.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

MISResultSet::MISResultSet(std::shared_ptr<MISPreparedStatement> statement, std::string path)
    : statement_(std::move(statement)), path_(std::move(path)) {}

MISResultSet::~MISResultSet() { close(); }

bool MISResultSet::next() {
    // Cleared before stepping, so that after the end or an error the getters stop reading the
    // previous row.
    onRow_ = false;
    if (done_ || !statement_ || !statement_->stmt) return false;
    int rc = sqlite3_step(statement_->stmt);
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    // Counted even when logging is off, since the health record is kept apart from the log.
    if (rc != SQLITE_DONE && statement_->health) statement_->health->failed(rc);
    if (rc != SQLITE_DONE && statement_->logsErrors) {
        sqlite3* db = sqlite3_db_handle(statement_->stmt);
        platform::log::error("MISDatabase", "DB Error: " + std::to_string(sqlite3_extended_errcode(db)) + " \"" +
                                                sqlite3_errmsg(db) + "\" (step) DB Query: " + statement_->sql +
                                                " DB Path: " + path_);
    }
    // Latched because another sqlite3_step on a finished statement can reset it and run the query
    // again from the first row.
    done_ = true;
    return false;
}

// Dropping the pointer after release() makes a second call harmless, so the destructor can follow
// an explicit close.
void MISResultSet::close() {
    onRow_ = false;
    done_ = true;
    if (statement_) statement_->release();
    statement_.reset();
}

int MISResultSet::columnCount() const {
    return statement_ && statement_->stmt ? sqlite3_column_count(statement_->stmt) : 0;
}

// With columns `id` and `schoolName`, "SCHOOLNAME" becomes "schoolname" and gives 1. When two
// columns share a name, the first wins.
int MISResultSet::columnIndexForName(std::string_view name) const {
    if (!statement_ || !statement_->stmt) return -1;
    auto& names = statement_->lowerNames;
    if (names.empty()) {
        int n = sqlite3_column_count(statement_->stmt);
        for (int i = 0; i < n; ++i) {
            const char* c = sqlite3_column_name(statement_->stmt, i);
            names.push_back(lower(c ? c : ""));
        }
    }
    std::string key = lower(name);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return static_cast<int>(i);
    return -1;
}

// SQLite leaves column reads undefined without a current row or with an index out of range, so the
// value getters pass through this check first.
bool MISResultSet::readable(int index) const {
    return onRow_ && statement_ && statement_->stmt && index >= 0 && index < sqlite3_column_count(statement_->stmt);
}

bool MISResultSet::columnIsNull(std::string_view name) const { return columnIndexIsNull(columnIndexForName(name)); }
int32_t MISResultSet::intForColumn(std::string_view name) const { return intForColumnIndex(columnIndexForName(name)); }
int64_t MISResultSet::longLongIntForColumn(std::string_view name) const {
    return longLongIntForColumnIndex(columnIndexForName(name));
}
double MISResultSet::doubleForColumn(std::string_view name) const {
    return doubleForColumnIndex(columnIndexForName(name));
}
bool MISResultSet::boolForColumn(std::string_view name) const { return boolForColumnIndex(columnIndexForName(name)); }
std::optional<std::string> MISResultSet::stringForColumn(std::string_view name) const {
    return stringForColumnIndex(columnIndexForName(name));
}
std::optional<platform::Date> MISResultSet::dateForColumn(std::string_view name) const {
    return dateForColumnIndex(columnIndexForName(name));
}

bool MISResultSet::columnIndexIsNull(int index) const {
    return !readable(index) || sqlite3_column_type(statement_->stmt, index) == SQLITE_NULL;
}

// SQLite keeps the low 32 bits of a wider integer: 4294967297 reads as 1.
int32_t MISResultSet::intForColumnIndex(int index) const {
    return readable(index) ? sqlite3_column_int(statement_->stmt, index) : 0;
}

int64_t MISResultSet::longLongIntForColumnIndex(int index) const {
    return readable(index) ? sqlite3_column_int64(statement_->stmt, index) : 0;
}

double MISResultSet::doubleForColumnIndex(int index) const {
    return readable(index) ? sqlite3_column_double(statement_->stmt, index) : 0.0;
}

bool MISResultSet::boolForColumnIndex(int index) const { return intForColumnIndex(index) != 0; }

std::optional<std::string> MISResultSet::stringForColumnIndex(int index) const {
    if (columnIndexIsNull(index)) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(statement_->stmt, index);
    // Asked after the text, whose fetch may convert the value and change its length; the count
    // also preserves embedded zero bytes.
    int bytes = sqlite3_column_bytes(statement_->stmt, index);
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

std::optional<platform::Date> MISResultSet::dateForColumnIndex(int index) const {
    if (columnIndexIsNull(index)) return std::nullopt;
    // Read before any text is fetched, because a conversion makes the reported type undefined.
    int type = sqlite3_column_type(statement_->stmt, index);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return platform::Date{sqlite3_column_double(statement_->stmt, index)};
    // A text (such as the '' default of a date column) counts only when it holds a number.
    auto text = stringForColumnIndex(index);
    if (!text) return std::nullopt;
    const char* begin = text->c_str();
    char* end = nullptr;
    double seconds = std::strtod(begin, &end);
    // No digits consumed means no number: '' gives no date, while "12.5" gives 12.5 seconds.
    if (end == begin) return std::nullopt;
    return platform::Date{seconds};
}
