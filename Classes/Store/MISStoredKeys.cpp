/*
 * Chooses one of two ways to answer when the object is built and keeps to it: with readAll_ set,
 * take works on keys_ alone, otherwise it runs rowQuery_ for each key.
 */
#include "Store/MISStoredKeys.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

MISStoredKeys::MISStoredKeys(std::shared_ptr<MISDatabase> db, size_t batchSize, std::string keysQuery,
                             std::string rowQuery, std::vector<MISSQLValue> scope)
    : db_(std::move(db)), rowQuery_(std::move(rowQuery)), scope_(std::move(scope)) {
    if (!db_ || batchSize < kReadAllFrom) return;
    readAll_ = true;
    auto rows = db_->executeQuery(keysQuery, scope_);
    while (rows && rows->next()) keys_.insert(rows->longLongIntForColumnIndex(0));
    if (rows) rows->close();
}

bool MISStoredKeys::take(int64_t key) {
    // insert reports whether the key was new, so an unstored 7 gives false the first time and true
    // the second.
    if (readAll_) return !keys_.insert(key).second;
    if (!db_) return false;
    auto args = scope_;
    args.emplace_back(key);
    return hasRow(db_->executeQuery(rowQuery_, args));
}

bool MISStoredKeys::hasRow(const std::shared_ptr<MISResultSet>& rows) {
    const bool found = rows && rows->next();
    if (rows) rows->close();
    return found;
}
