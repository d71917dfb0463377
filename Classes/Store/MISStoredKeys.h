#pragma once
// Which rows of a batch's table are stored, for upserts by select-then-update-else-
// insert. A big batch reads the stored keys once and then answers from memory, so
// each of its rows costs one update or one insert instead of a select first; a small
// batch selects the row of each key, as a single upsert does.
#include "Store/MISSQLValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class MISDatabase;
class MISResultSet;

class MISStoredKeys {
public:
    // Batches of at least this many rows read the stored keys at once.
    static constexpr size_t kReadAllFrom = 16;

    // `keysQuery` yields in its first column every stored key the batch may touch;
    // `rowQuery` yields the row of one key. Both take the `scope` values first (the
    // class of a member list, say), then `rowQuery` the key.
    MISStoredKeys(std::shared_ptr<MISDatabase> db, size_t batchSize, std::string keysQuery, std::string rowQuery,
                  std::vector<MISSQLValue> scope = {});

    // Whether the row of `key` is stored. The caller writes the row next, so from
    // then on the key counts as stored: a key listed twice leaves one row.
    bool take(int64_t key);

    // True when a query of one row yields it; the rows are let go at once.
    static bool hasRow(const std::shared_ptr<MISResultSet>& rows);

private:
    std::shared_ptr<MISDatabase> db_;
    std::string rowQuery_;
    std::vector<MISSQLValue> scope_;
    bool readAll_ = false;
    std::unordered_set<int64_t> keys_;
};
