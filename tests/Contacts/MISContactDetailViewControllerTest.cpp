// The contact profile page as made by the screens that push it: by contact or by a user
// id looked up in the contact data, titled with the remark name.
#include "support/UIFixture.h"

#include "Contacts/MISContactDetailViewController.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"

#include <gtest/gtest.h>

namespace {

class ContactDetailPageTest : public testsupport::UIFixture {};

TEST_F(ContactDetailPageTest, AUserIdFindsTheHeldContactAndTitlesThePageWithItsAlias) {
    auto contact = MISContactUser::create();
    contact->contactID = 20001;
    contact->contactName = "张小雨妈妈";
    contact->alias = "小雨妈妈";
    auto handler = MISContactDataHandler::handler();
    handler->contactCache[contact->contactID] = contact;

    auto page = MISContactDetailViewController::initWithUserId(20001);
    EXPECT_EQ(page->contact(), contact);
    EXPECT_EQ(page->title(), "小雨妈妈");

    auto unknown = MISContactDetailViewController::initWithUserId(99999);
    EXPECT_EQ(unknown->contact(), nullptr);
    EXPECT_EQ(unknown->title(), "");
    handler->contactCache.erase(contact->contactID);
}

} // namespace
