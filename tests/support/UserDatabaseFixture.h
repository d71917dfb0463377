#pragma once
// The fresh-app fixture with the user database of user 42 open: for the tests of
// the tables and of the handlers that read them.
#include "support/AppFixture.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

class UserDatabaseFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(42);
    }

    // The first column of the first row of a query (a count), or -1 without a row.
    int64_t count(const std::string& sql) {
        auto rs = store->db()->executeQuery(sql);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

} // namespace testsupport
