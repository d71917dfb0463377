#pragma once
// The rows of one query, read forward with next(). Columns are found by name
// without regard to case ("schoolname" finds `schoolName`) or by index; a name
// that is not a column of the result reads as the empty value of its getter.
// A result set stays readable until it is closed or its connection closes.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct MISPreparedStatement;

class MISResultSet {
public:
    // Used by MISDatabase: takes the statement (already bound) for the life of the set.
    explicit MISResultSet(std::shared_ptr<MISPreparedStatement> statement, std::string path);
    ~MISResultSet();
    MISResultSet(const MISResultSet&) = delete;
    MISResultSet& operator=(const MISResultSet&) = delete;

    // Steps to the next row; false at the end, on an error (logged) or once closed.
    bool next();
    // Gives the statement back to its connection; later reads yield empty values.
    void close();

    int columnCount() const;
    // Index of the column with that name, case-insensitive; -1 when none.
    int columnIndexForName(std::string_view name) const;
    bool columnIsNull(std::string_view name) const;

    int32_t intForColumn(std::string_view name) const;
    int64_t longLongIntForColumn(std::string_view name) const;
    double doubleForColumn(std::string_view name) const;
    bool boolForColumn(std::string_view name) const;
    // NULL reads as no text.
    std::optional<std::string> stringForColumn(std::string_view name) const;
    // A number of seconds since 1970; NULL, or a text holding no number, reads as no date.
    std::optional<platform::Date> dateForColumn(std::string_view name) const;

    bool columnIndexIsNull(int index) const;
    int32_t intForColumnIndex(int index) const;
    int64_t longLongIntForColumnIndex(int index) const;
    double doubleForColumnIndex(int index) const;
    bool boolForColumnIndex(int index) const;
    std::optional<std::string> stringForColumnIndex(int index) const;
    std::optional<platform::Date> dateForColumnIndex(int index) const;

private:
    bool readable(int index) const;

    std::shared_ptr<MISPreparedStatement> statement_;
    std::string path_;
    bool onRow_ = false;
    bool done_ = false;
};
