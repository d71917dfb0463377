// The parent-side class phone book: a person is invited at most once a phone-book day; an
// invitation of an earlier day does not stop today's.
#include "Contacts/PhoneBookTestSupport.h"

#include "Contacts/MISPhoneBookDay.h"
#include "Contacts/MISPhoneBookTableViewCell.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Data/Contacts/MISPhonebookHandler.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"

namespace phonebooktest {
namespace {

constexpr int64_t kParentSideBook = 3;

class ParentSideInviteTest : public PhoneBookFixture {
protected:
    bool offersInvitation(const std::shared_ptr<platform::ui::UITableView>& table, int64_t r) {
        auto cell = std::dynamic_pointer_cast<MISPhoneBookTableViewCell>(
            table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(r, 0)));
        EXPECT_TRUE(cell);
        if (!cell) return false;
        driver.tap(cell->inviteButton());
        auto alert = driver.topAlert();
        return alert && alert->title() == "确认邀请开通";
    }
};

TEST_F(ParentSideInviteTest, APersonIsInvitedOnceADay) {
    auto yesterdays = pbEntry(9, "周家长", "zhou", "13100000009", 0, 2);
    store->insertPatentClassPBWithContacts({pbEntry(8, "孙家长", "sun", "13100000008", 0, 2), yesterdays});
    store->updatePhonebookWithClassId(MISPhoneBookDay::kParentBookKey, kToday);
    MISPhonebookHandler::handler()->updateInviteTimeWithContact(yesterdays, 0, kYesterday, kParentSideBook);
    auto page = openBook(kParentSideBook);
    ASSERT_EQ(page->table()->numberOfRowsInSection(0), 2);

    // 孙家长 (row 0): invited, then not offered again that day.
    ASSERT_TRUE(offersInvitation(page->table(), 0));
    driver.pickButton("开通");
    ASSERT_EQ(sent(0x5109).size(), 1u);
    reply(0x5110, 0, {});
    EXPECT_EQ(store->getInviteTimePatentClassPBWithContactId(8), kToday);
    driver.advance(2); // the toast goes
    EXPECT_FALSE(offersInvitation(page->table(), 0));
    settleIO();
    EXPECT_EQ(sent(0x5109).size(), 1u);

    // 周家长 (row 1), invited yesterday, may be invited today.
    EXPECT_TRUE(offersInvitation(page->table(), 1));
}

} // namespace
} // namespace phonebooktest
