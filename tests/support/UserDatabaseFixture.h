#pragma once
// The fresh-app fixture with the user database of user 42 open: for the tests of
// the tables and of the handlers that read them.
#include "support/AppFixture.h"

#include "Store/MISSQLiteHandler.h"

#include <memory>

namespace testsupport {

class UserDatabaseFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(42);
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

} // namespace testsupport
