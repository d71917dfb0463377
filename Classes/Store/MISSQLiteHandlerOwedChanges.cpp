// The changes the signed-in account owes the message server (MISOwedChanges): one row per
// change, under its key, with what settling it needs as text, in the order it was first kept.
// Kept with the account's other data, so that what a lost answer (or one still out when
// the app ended) left unsettled is settled after a restart too; a sign-out deletes them all.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

void MISSQLiteHandler::createOwedChangeTable() {
    update("create table if not exists owed_change_table (owed_key text PRIMARY KEY, owed_value text)");
}

void MISSQLiteHandler::replaceOwedChangeWithKey(const std::string& key, const std::string& value) {
    // A whole new row: it takes the newest row id, and so the last place in the order.
    update("delete from owed_change_table where owed_key = ?", {key});
    update("insert into owed_change_table (owed_key, owed_value) values (?,?)", {key, value});
}

void MISSQLiteHandler::updateOwedChangeWithKey(const std::string& key, const std::string& value) {
    // The row keeps its row id, and so its place in the order; a key without a row gets a
    // new one, last.
    update("insert into owed_change_table (owed_key, owed_value) values (?,?) "
           "on conflict (owed_key) do update set owed_value = excluded.owed_value",
           {key, value});
}

void MISSQLiteHandler::deleteOwedChangeWithKey(const std::string& key) {
    update("delete from owed_change_table where owed_key = ?", {key});
}

void MISSQLiteHandler::deleteAllOwedChanges() { update("delete from owed_change_table"); }

std::vector<std::pair<std::string, std::string>> MISSQLiteHandler::queryOwedChanges(size_t limit, size_t maxValueBytes) {
    std::vector<std::pair<std::string, std::string>> rows;
    // A value larger than any the app writes is not read at all.
    auto rs = query("select owed_key, owed_value from owed_change_table "
                    "where length(cast(owed_value as blob)) <= ? order by rowid",
                    {static_cast<int64_t>(maxValueBytes)});
    while (rs && rows.size() < limit && rs->next())
        rows.emplace_back(rs->stringForColumn("owed_key").value_or(""), rs->stringForColumn("owed_value").value_or(""));
    if (rs) rs->close();
    return rows;
}
