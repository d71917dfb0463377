#pragma once
// The columns of a store table beside the record fields they hold, written once per
// table: the values for the placeholders of an insert that names the columns in the
// list's order, and the copy of a result row into a record. The SQL texts stay written
// out where they run, so each can be found as it stands.
#include "Platform/Clock.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace MISColumnRead {
// The named column of the current row into a field of its type: 8-bit fields take the
// column's int value narrowed, texts take "" for NULL, dates stay absent for NULL.
void read(const MISResultSet& rs, std::string_view column, int64_t& field);
void read(const MISResultSet& rs, std::string_view column, int32_t& field);
void read(const MISResultSet& rs, std::string_view column, int8_t& field);
void read(const MISResultSet& rs, std::string_view column, std::string& field);
void read(const MISResultSet& rs, std::string_view column, std::optional<platform::Date>& field);
} // namespace MISColumnRead

template <class Record>
class MISColumnList {
public:
    using Field = std::variant<int64_t Record::*, int32_t Record::*, int8_t Record::*, std::string Record::*,
                               std::optional<platform::Date> Record::*>;
    struct Column {
        std::string_view name;
        Field field;
    };

    MISColumnList(std::initializer_list<Column> columns) : columns_(columns) {}

    // The fields' values in the list's order, each at its field's width.
    std::vector<MISSQLValue> values(const Record& record) const {
        std::vector<MISSQLValue> values;
        values.reserve(columns_.size());
        for (const auto& column : columns_)
            std::visit([&](auto field) { values.emplace_back(record.*field); }, column.field);
        return values;
    }

    // Every listed column of the current row into its field.
    void read(const MISResultSet& rs, Record& record) const {
        for (const auto& column : columns_)
            std::visit([&](auto field) { MISColumnRead::read(rs, column.name, record.*field); }, column.field);
    }

    // A new record holding the current row's listed columns; its other fields keep their defaults.
    std::shared_ptr<Record> recordOfRow(const MISResultSet& rs) const {
        auto record = std::make_shared<Record>();
        read(rs, *record);
        return record;
    }

    // The record of every row, in order; the result set is closed after the last.
    std::vector<std::shared_ptr<Record>> records(const std::shared_ptr<MISResultSet>& rs) const {
        std::vector<std::shared_ptr<Record>> out;
        while (rs && rs->next()) out.push_back(recordOfRow(*rs));
        if (rs) rs->close();
        return out;
    }

private:
    std::vector<Column> columns_;
};
