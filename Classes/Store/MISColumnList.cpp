// The typed reads of MISColumnList: one per kind of field a listed column fills.
#include "Store/MISColumnList.h"

#include "Store/MISResultSet.h"

namespace MISColumnRead {

void read(const MISResultSet& rs, std::string_view column, int64_t& field) { field = rs.longLongIntForColumn(column); }

void read(const MISResultSet& rs, std::string_view column, int32_t& field) { field = rs.intForColumn(column); }

void read(const MISResultSet& rs, std::string_view column, int8_t& field) {
    field = static_cast<int8_t>(rs.intForColumn(column));
}

void read(const MISResultSet& rs, std::string_view column, std::string& field) {
    field = rs.stringForColumn(column).value_or("");
}

void read(const MISResultSet& rs, std::string_view column, std::optional<platform::Date>& field) {
    field = rs.dateForColumn(column);
}

} // namespace MISColumnRead
