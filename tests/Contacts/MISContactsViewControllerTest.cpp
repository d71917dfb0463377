// The contacts page as a teacher uses it: what sections it builds from the contact data
// handler and where its side index leads, the rows by kind, the folded parents, the
// search, the swipe deletion and the menu.
#include "Contacts/ContactsPageTestSupport.h"

#include "Contacts/MISAddContactWithPhoneViewController.h"
#include "Contacts/MISApplyHistoryViewController.h"
#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactSubView.h"
#include "Contacts/MISGroupDetailViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Shell/MISSignView.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

#include <functional>
#include <ostream>

namespace contactspage {
namespace {

using platform::ui::Driver;

// ---- Sections and the side index ----------------------------------------------------------------

struct SectionsCase {
    const char* name;
    // Runs before the page opens, so the page's first build already sees what the handler holds.
    std::function<void(ContactsPageFixture&)> hold;
    std::vector<std::string> sections;
    std::vector<std::string> index;
    // The section the index title at position 0 leads to; each later title one further.
    int64_t firstIndexSection;
};

// The table's functions receive the base fixture and cast it down to this class. The cast holds
// because the test body hands them *this.
class ContactsPageSectionsTest : public ContactsPageFixture, public ::testing::WithParamInterface<SectionsCase> {
public:
    // The fixture's helpers, for the table of cases.
    using ContactsPageFixture::customGroup;
    using ContactsPageFixture::emptyClassList;
    using ContactsPageFixture::noClassList;
    using ContactsPageFixture::requests;
    using ContactsPageFixture::schoolClass;
    using ContactsPageFixture::teacher;
};

TEST_P(ContactsPageSectionsTest, BuildsTheSectionsAndLeadsEachIndexTitleToItsSection) {
    const auto& c = GetParam();
    c.hold(*this);
    // Both teachers are added in each case, so the L and Z sections are constant and the cases
    // differ only in what stands before them.
    teacher(1, "李明", "liming");
    teacher(2, "张伟", "zhangwei");
    open();
    EXPECT_EQ(sectionNames(), c.sections);
    EXPECT_EQ(list()->sectionIndexTitles(), c.index);
    // The position in the index is not the section number, because untitled sections have no index
    // title. With requests, groups and classes the index starts at section 2: 班 at position 0
    // leads to 2, L to 3 and Z to 4.
    for (size_t i = 0; i < c.index.size(); ++i)
        EXPECT_EQ(page->sectionForSectionIndexTitle(*list(), c.index[i], static_cast<int64_t>(i)),
                  c.firstIndexSection + static_cast<int64_t>(i))
            << c.index[i];
}

// An absent class list and an empty one give different pages: the first has no class section, the
// second has the section with its title and the index entry 班 though it holds no class. The empty
// names are the request entry and the group-notice entry, in that order.
INSTANTIATE_TEST_SUITE_P(
    HandlerHolds, ContactsPageSectionsTest,
    ::testing::Values(
        SectionsCase{"NoClassList", [](ContactsPageFixture& f) { static_cast<ContactsPageSectionsTest&>(f).noClassList(); },
                     {"L", "Z"}, {"L", "Z"}, 0},
        SectionsCase{"EmptyClassList", [](ContactsPageFixture& f) { static_cast<ContactsPageSectionsTest&>(f).emptyClassList(); },
                     {"我的班级", "L", "Z"}, {"班", "L", "Z"}, 0},
        SectionsCase{"RequestsGroupsAndClasses",
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageSectionsTest&>(f);
                         t.emptyClassList();
                         t.requests(2);
                         t.customGroup(5001, "家委会");
                         t.schoolClass(3001, "三年级二班", 6);
                     },
                     {"", "", "我的班级", "L", "Z"}, {"班", "L", "Z"}, 2},
        SectionsCase{"RequestsOnly", [](ContactsPageFixture& f) { static_cast<ContactsPageSectionsTest&>(f).requests(1); },
                     {"", "L", "Z"}, {"L", "Z"}, 1}),
    [](const ::testing::TestParamInfo<SectionsCase>& info) { return std::string(info.param.name); });

class ContactsPageTest : public ContactsPageFixture {};

TEST_F(ContactsPageTest, TheClassListIsAbsentBeforeTheFirstRebuildAndAgainAfterSignOut) {
    // A handler of its own, so nothing the fixture prepared can have created the list already.
    auto fresh = std::make_shared<MISContactDataHandler>();
    EXPECT_FALSE(fresh->hasClassList());
    // A rebuild without any contacts still creates the list. From then on it is present but empty,
    // the state that gives the page a class section.
    fresh->reloadContact();
    EXPECT_TRUE(fresh->hasClassList());
    EXPECT_TRUE(fresh->classes.empty());
    // Signing out takes the list itself away, not just its classes, so the handler is back in its
    // first state.
    fresh->logout();
    EXPECT_FALSE(fresh->hasClassList());
}

TEST_F(ContactsPageTest, RowsGoUnderTheKeyOfTheirPinyinsFirstCharacter) {
    // The same text serves as name and pinyin, so the order of the rows can be read from either.
    // The names go in unsorted, which makes the page do the ordering. A letter files under its
    // capital and # under itself; digits, an empty pinyin and letters with marks go under *.
    for (const char* pinyin : {"zhang", "#1", "1ab", "", "Ämma", "Łu"}) teacher(0, pinyin, pinyin);
    open();
    ASSERT_EQ(sectionNames(), (std::vector<std::string>{"#", "*", "Z"}));
    std::vector<std::string> others;
    for (const auto& row : page->sections()[1].items) others.push_back(row->pinyinName);
    // Plain order of the names: the empty one first, the letters with marks last.
    EXPECT_EQ(others, (std::vector<std::string>{"", "1ab", "Ämma", "Łu"}));
    EXPECT_EQ(list()->sectionIndexTitles(), (std::vector<std::string>{"#", "*", "Z"}));
}

TEST_F(ContactsPageTest, AnIndexTapScrollsItsSectionToTheTop) {
    requests(1);
    teacher(1, "安静", "anjing");
    // Thirty rows, with the one below, give the Z section enough height to reach the top of the
    // table; a short last section would stop at the end of the content. Counting from 100 keeps
    // the pinyin numbers at three digits, so they sort in the order added.
    for (int i = 0; i < 30; ++i) teacher(100 + i, "张" + std::to_string(i), "zhang" + std::to_string(100 + i));
    teacher(2, "周", "zzz");
    open();
    ASSERT_EQ(sectionNames(), (std::vector<std::string>{"", "A", "Z"}));
    // Z is second in the index but third among the sections, as the untitled request section comes
    // first. The tap must therefore land on section 2, not on 1.
    driver.tapIndex(list(), "Z");
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, list()->rectForSection(2).minY());
}

// ---- Rows ---------------------------------------------------------------------------------------------

TEST_F(ContactsPageTest, TheRequestRowCountsTheRequestsUpTo99Plus) {
    // 100 is the smallest count that no longer fits in two digits, so the badge must switch to its
    // capped text.
    requests(100);
    open();
    auto cell = std::dynamic_pointer_cast<MISContactTitleRedNotifyCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "新联系人");
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "NewFriend");
    EXPECT_FALSE(cell->badgeView()->isHidden());
    EXPECT_EQ(cell->badgeView()->label()->text(), "99+");

    // The request list was opened (the count went to 0): the next rebuild shows no badge.
    book->applyContactsCount = 0;
    page->reloadContact();
    // The cell is fetched again because the rebuild may have put another one in the row; the old
    // pointer could show what was there before.
    cell = std::dynamic_pointer_cast<MISContactTitleRedNotifyCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->badgeView()->isHidden());
}

TEST_F(ContactsPageTest, TheNavigationBarNamesThePage) {
    open();
    EXPECT_EQ(page->title(), "通讯录");
    // The title property alone does not show that the bar displays it, so the snapshot of the
    // screen is searched too, and printed when the text is absent.
    EXPECT_NE(driver.snapshot().find("navbar \"通讯录\""), std::string::npos) << driver.snapshot();
}

TEST_F(ContactsPageTest, EntryAndClassRowsShowTheirNamesAndPictures) {
    emptyClassList();
    customGroup(5001, "家委会");
    schoolClass(3001, "三年级二班", 6);
    open();
    // Without requests the group-notice entry moves up to section 0 and the classes to section 1.
    auto notices = std::dynamic_pointer_cast<MISContactTitleCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(notices, nullptr);
    EXPECT_EQ(notices->nameLabel()->text(), "群通知");
    EXPECT_EQ(notices->avatarImageView()->image()->name(), "Notice");
    auto schoolClassCell = std::dynamic_pointer_cast<MISContactTitleCell>(list()->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(schoolClassCell, nullptr);
    // The row adds the member count to the class name, here the 6 given above.
    EXPECT_EQ(schoolClassCell->nameLabel()->text(), "三年级二班(6人)");
    EXPECT_EQ(schoolClassCell->avatarImageView()->image()->name(), "Avatar_group_small");
    // The untitled entry sections have no header; the class section has its own.
    EXPECT_EQ(page->heightForHeaderInSection(*list(), 0), 0);
    EXPECT_EQ(page->heightForHeaderInSection(*list(), 1), 23);
}

TEST_F(ContactsPageTest, EachRowOpensItsPageAndBecomesTheCurrentContact) {
    emptyClassList();
    requests(1);
    auto group = customGroup(5001, "家委会");
    auto cls = schoolClass(3001, "三年级二班", 6);
    auto li = teacher(1, "李明", "liming");
    open();
    struct Opened {
        NSIndexPath at;
        // Called after the tap, so it looks at the controller on top at that moment and not at the
        // one present when the table was made.
        std::function<bool()> pageIsRight;
    };
    // One row of each kind, in section order: the request entry, the group-notice entry, the
    // class, then the contact under L. The untitled entries are tapped like the others and also
    // become the current contact.
    const std::vector<Opened> rows{
        {{0, 0}, [&] { return std::dynamic_pointer_cast<MISApplyHistoryViewController>(driver.topController()) != nullptr; }},
        {{1, 0},
         [&] {
             auto groups = std::dynamic_pointer_cast<MISGroupsListViewController>(driver.topController());
             return groups && groups->groupListType() == 0 && groups->groups().size() == 1 &&
                    groups->groups()[0] == group && groups->title() == "群通知";
         }},
        {{2, 0},
         [&] {
             auto detail = std::dynamic_pointer_cast<MISGroupDetailViewController>(driver.topController());
             return detail && detail->group() == cls;
         }},
        {{3, 0},
         [&] {
             auto detail = std::dynamic_pointer_cast<MISContactDetailViewController>(driver.topController());
             return detail && detail->contact() == li;
         }},
    };
    for (const auto& row : rows) {
        // The item is taken from the page before the tap, so the check on currentContact compares
        // the very object the row stood for.
        const auto shown = page->sections()[static_cast<size_t>(row.at.section)].items[static_cast<size_t>(row.at.row)];
        driver.tapRow(list(), row.at);
        EXPECT_TRUE(row.pageIsRight()) << row.at.section;
        EXPECT_TRUE(driver.topController()->hidesBottomBarWhenPushed());
        EXPECT_EQ(book->currentContact, shown);
        driver.back();
        // The next tap needs the list on top again, so the loop stops here if going back failed.
        ASSERT_EQ(driver.topController(), page);
    }
}

TEST_F(ContactsPageTest, AContactRowShowsItsSignatureAndAReusedRowForgetsIt) {
    teacher(1, "赵敏", "zhaomin", "教书育人");
    open();
    auto cell = std::dynamic_pointer_cast<MISContactTitleSignCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "赵敏");
    EXPECT_FALSE(cell->signView()->isHidden());
    // Without a signature, a reused row shows no bubble of the last contact's.
    book->contacts[0]->signature.clear();
    page->reloadContact();
    cell = std::dynamic_pointer_cast<MISContactTitleSignCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->signView()->isHidden());
}

// ---- Parents ---------------------------------------------------------------------------------------

TEST_F(ContactsPageTest, OneParentIsAnOrdinaryContactRowDeletableUnlessPreset) {
    // The two parents belong to different children, 30001 and 30003, so neither is folded with the
    // other and each has a row of its own.
    auto mother = parent(20001, "张丽", "zhangli", 30001, "张小雨");
    auto preset = parent(20003, "陈静", "chenjing", 30003, "陈一鸣");
    preset->isPreset = true;
    open();
    const auto at = indexOf(mother);
    // indexOf gives an empty result for a contact without a row, so it is checked before it is
    // used.
    ASSERT_TRUE(at);
    EXPECT_NE(std::dynamic_pointer_cast<MISContactTitleSignCell>(list()->cellForRowAtIndexPath(*at)), nullptr);
    EXPECT_EQ(page->canEditRowAtIndexPath(*list(), *at), true);
    EXPECT_EQ(page->canEditRowAtIndexPath(*list(), *indexOf(preset)), false);
    // The swipe asks canEditRowAtIndexPath and canDelete answers for the same row; both must
    // refuse a preset contact.
    EXPECT_TRUE(page->canDelete(*at));
    EXPECT_FALSE(page->canDelete(*indexOf(preset)));
}

class ContactsPageParentsTest : public ContactsPageFixture {
protected:
    void SetUp() override {
        // All three parents share child 30001, which is what folds them into one row. They are
        // added before the page opens, so it is built with the row already folded.
        ContactsPageFixture::SetUp();
        mothers = {parent(20001, "张丽", "zhangli", 30001, "张小雨"), parent(20004, "张伟", "zhangwei", 30001, "张小雨"),
                   parent(20007, "王红", "wanghong", 30001, "张小雨")};
        open();
    }
    NSIndexPath parentsRow() {
        // The row is looked up by its type on each call, so the tests do not depend on which
        // section it is filed in.
        for (size_t s = 0; s < page->sections().size(); ++s)
            for (size_t r = 0; r < page->sections()[s].items.size(); ++r)
                if (std::dynamic_pointer_cast<MISContactExpanded>(page->sections()[s].items[r]))
                    return NSIndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)};
        // An ASSERT cannot be used in a function that returns a value, so a missing row is
        // recorded as a failure and a zero index path is returned.
        ADD_FAILURE() << "no parents row";
        return {};
    }
    std::shared_ptr<MISContactMultiCell> parentsCell() {
        // Fetched anew at each call, as opening or closing the row can change the cell that stands
        // there. The result is null if the cell is of another kind.
        return std::dynamic_pointer_cast<MISContactMultiCell>(list()->cellForRowAtIndexPath(parentsRow()));
    }
    std::vector<std::shared_ptr<MISContactParent>> mothers;
};

TEST_F(ContactsPageParentsTest, ThreeParentsFoldIntoOneRowThatOpensInPlace) {
    const auto at = parentsRow();
    // Filed by the first parent's pinyin name.
    EXPECT_EQ(page->sections()[static_cast<size_t>(at.section)].sectionName, "Z");
    auto cell = parentsCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "张小雨的家长(3人)");
    // 55 is the folded height. Open, the row adds 44 for each parent: 55 + 3 * 44 = 187. The parts
    // start at 55, 99 and 143, and the last ends at the row's bottom.
    EXPECT_EQ(list()->rectForRowAtIndexPath(at).height(), 55);
    // A folded row holds no parts at all, not hidden ones, so the count below shows that opening
    // created them.
    EXPECT_TRUE(cell->subViews().empty());
    EXPECT_EQ(page->canEditRowAtIndexPath(*list(), at), false);

    driver.tapRow(list(), at);
    // The tap must not push a page: this row opens in place, unlike the contact rows.
    EXPECT_EQ(driver.topController(), page);
    EXPECT_EQ(list()->rectForRowAtIndexPath(at).height(), 187);
    cell = parentsCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->subViews().size(), 3U);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(cell->subViews()[k]->frame().minY(), 55 + 44 * static_cast<double>(k));
        EXPECT_EQ(cell->subViews()[k]->nameLabel()->text(), mothers[k]->contactName);
    }
    // The third part is 王红, whose pinyin sorts before the other two. Finding her here shows that
    // the parts keep the order in which the parents were added.
    driver.tap(cell->subViews()[2]->selectButton());
    auto detail = std::dynamic_pointer_cast<MISContactDetailViewController>(driver.topController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->contact(), mothers[2]);
}

TEST_F(ContactsPageParentsTest, EveryNotificationClosesTheOpenRowEvenUnderAnotherPage) {
    // Each round opens the row afresh, so it also relies on the round before having closed it. The
    // name is printed with a failed height to show which notification left the row open.
    for (std::string_view name : {MISNotifyContactUpdate, MISNotifyClearApplyFriends, MISNotifyDeleteGroup,
                                  MISNotifyDeleteContact, MISNotifyModifyContactAlias}) {
        driver.tapRow(list(), parentsRow());
        ASSERT_EQ(list()->rectForRowAtIndexPath(parentsRow()).height(), 187) << name;
        // Covered by a profile page while the notification comes.
        driver.tap(parentsCell()->subViews()[0]->selectButton());
        ASSERT_NE(driver.topController(), page);
        platform::NotificationCenter::defaultCenter().postNotificationName(name);
        driver.back();
        ASSERT_EQ(driver.topController(), page);
        // The height is read only once the page is back on top, and the row is looked up again
        // since the notification may have rebuilt the sections.
        EXPECT_EQ(list()->rectForRowAtIndexPath(parentsRow()).height(), 55) << name;
    }
}

// ---- Search -----------------------------------------------------------------------------------------

TEST_F(ContactsPageTest, SearchFindsPinyinAndNamesInAnyCaseAndParentsOneByOne) {
    emptyClassList();
    requests(1);
    // The class and the group below match the text as well, and the request entry is there too;
    // the results must hold people only.
    schoolClass(3001, "zh班", 2);
    customGroup(5001, "zh组");
    // Matches by pinyin despite its capital Z. The next one matches only by its name in capitals,
    // and the third only by a name whose Z carries a mark; their pinyins, abc and xyz, do not
    // contain the text.
    auto zhang = teacher(1, "张伟", "Zhangwei");
    auto upper = teacher(2, "ZHOU", "abc");
    auto marked = teacher(3, "Žhu", "xyz");
    teacher(4, "李明", "liming");
    // Both parents have the same child and share one folded row in the list, yet the search must
    // give each a row of its own.
    auto mum = parent(20001, "张丽", "zhangli", 30001, "张小雨");
    auto dad = parent(20002, "张强", "zhangqiang", 30001, "张小雨");
    open();
    driver.type(page->searchBar()->textField(), "zh");
    EXPECT_EQ(page->searchedDisplayList(), (std::vector<std::shared_ptr<MISContactUser>>{zhang, upper, marked, mum, dad}));
    ASSERT_EQ(results()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(results()->sectionIndexTitles(), std::vector<std::string>{});
    // Row 3 is 张丽, shown in the ordinary contact cell and not in the one that folds parents.
    EXPECT_NE(std::dynamic_pointer_cast<MISContactTitleSignCell>(results()->cellForRowAtIndexPath({0, 3})), nullptr);
    // Results are never deleted by a swipe.
    EXPECT_EQ(page->canEditRowAtIndexPath(*results(), {0, 0}), false);

    ASSERT_TRUE(page->searchBar()->textField()->isFirstResponder());
    // Row 1 is ZHOU. The field has the keyboard before the tap and must have given it up after,
    // while the contact's page opens.
    driver.tapRow(results(), {0, 1});
    EXPECT_FALSE(page->searchBar()->textField()->isFirstResponder());
    auto detail = std::dynamic_pointer_cast<MISContactDetailViewController>(driver.topController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->contact(), upper);
}

TEST_F(ContactsPageTest, AResultTapPutsTheKeyboardAwayItself) {
    // Shown without a stack to push onto: the page, not a push, ends the editing.
    teacher(1, "张伟", "zhangwei");
    // Replaces the fixture's page by one shown directly, without a navigation controller around
    // it.
    page = MISContactsViewController::create();
    show(page);
    driver.type(page->searchBar()->textField(), "zh");
    ASSERT_TRUE(page->searchBar()->textField()->isFirstResponder());
    driver.tapRow(results(), {0, 0});
    EXPECT_FALSE(page->searchBar()->textField()->isFirstResponder());
    // Even with nowhere to push to, the tap still makes the contact the current one.
    EXPECT_EQ(book->currentContact, book->contacts[0]);
}

// ---- Deleting ----------------------------------------------------------------------------------------

TEST_F(ContactsPageTest, OnlyFriendsNotPresetAreSwipedToDelete) {
    emptyClassList();
    requests(1);
    customGroup(5001, "家委会");
    schoolClass(3001, "三年级二班", 6);
    auto preset = teacher(1, "李明", "liming");
    // Set before the page opens; the flag and not the kind of contact decides here, as the other
    // colleague is also a teacher and can be deleted.
    preset->isPreset = true;
    auto fr = teacher(2, "赵敏", "zhaomin");
    open();
    // The request entry, the group-notice entry, the class, the preset colleague.
    for (NSIndexPath ip : {NSIndexPath{0, 0}, NSIndexPath{1, 0}, NSIndexPath{2, 0}, *indexOf(preset)})
        EXPECT_EQ(page->canEditRowAtIndexPath(*list(), ip), false) << ip.section;
    EXPECT_EQ(page->canEditRowAtIndexPath(*list(), *indexOf(fr)), true);
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*list(), *indexOf(fr)), platform::ui::UITableViewCellEditingStyle::Delete);
    // The style depends on the table asking: the same page answers None for the results table,
    // whatever it says for the list.
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*results(), {0, 0}), platform::ui::UITableViewCellEditingStyle::None);
}

TEST_F(ContactsPageTest, OfflineADeletionOnlySaysSo) {
    auto fr = teacher(2, "赵敏", "zhaomin");
    open();
    driver.swipeToDelete(list(), *indexOf(fr));
    // The network is checked before the question is put, so there is no alert to confirm.
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"没有连接网络"});
    // Going online afterwards gives a deletion that had been kept back the chance to reach the
    // server; none may arrive.
    online();
    EXPECT_TRUE(requestsOf(0x1239).empty());
}

TEST_F(ContactsPageTest, AConfirmedDeletionSendsTheRelationIdAndTheRowGoesWithTheReply) {
    online();
    teacher(1, "李明", "liming");
    auto fr = teacher(2, "赵敏", "zhaomin");
    // An id wider than 32 bits, so a cut to four bytes would show. It travels as eight bytes,
    // highest first: 00 00 00 11 22 33 44 55.
    fr->contactRelaID = 0x1122334455;
    // The reply carries only the relation id, so the contact must be findable by it. The entry is
    // made after the id has been changed, or it would stand under the old one.
    book->contactCacheWithRelayId[fr->contactRelaID] = fr;
    open();
    driver.swipeToDelete(list(), *indexOf(fr));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您确定要删除此联系人吗？");
    EXPECT_EQ(alert->tag(), MISContactsViewController::kTagDeleteContact);
    // The swipe alone already makes the contact the current one, before anything is confirmed.
    EXPECT_EQ(book->currentContact, fr);
    driver.pickButton("确定");
    // Confirming also ends the list's editing state, so the row does not stay swiped open while
    // the reply is awaited.
    EXPECT_FALSE(list()->isEditing());
    EXPECT_EQ(requestsOf(0x1239), std::vector<std::string>{requestHex(0x1239, testsupport::hex("00 00 00 11 22 33 44 55"))});
    // Until the reply, the row stays.
    EXPECT_TRUE(indexOf(fr));
    // 0x1240 answers the request 0x1239, with 0 as its result. Only this takes the row away.
    reply(0x1240, 0, longBody(fr->contactRelaID));
    EXPECT_FALSE(indexOf(fr));
    // 赵敏 was alone under Z, so the section goes with her and just L is left.
    EXPECT_EQ(sectionNames(), std::vector<std::string>{"L"});
}

TEST_F(ContactsPageTest, CancellingTheConfirmationSendsNothing) {
    online();
    auto fr = teacher(2, "赵敏", "zhaomin");
    open();
    driver.swipeToDelete(list(), *indexOf(fr));
    // The test needs no entry by relation id, since no request goes out and no reply follows.
    driver.pickButton("取消");
    EXPECT_TRUE(requestsOf(0x1239).empty());
    EXPECT_TRUE(indexOf(fr));
}

TEST_F(ContactsPageTest, ARebuildUnderTheAlertDeletesTheRowSwipedNotTheOneNowInItsPlace) {
    online();
    // The pinyins sort as anjing, anning, anqi, so the three stand in rows 0, 1 and 2 of one
    // section.
    auto first = teacher(1, "安静", "anjing");
    auto second = teacher(2, "安宁", "anning");
    auto third = teacher(3, "安琪", "anqi");
    book->contactCacheWithRelayId[first->contactRelaID] = first;
    open();
    // The place is copied before the rebuild: row 1, which holds 安宁 now and 安琪 afterwards.
    const auto swiped = *indexOf(second);
    driver.swipeToDelete(list(), swiped);
    ASSERT_NE(driver.topAlert(), nullptr);
    // Meanwhile the first one is deleted (from another page): the second moves up and
    // the third takes its place.
    MISMessageHandler::handler()->deleteContact(first);
    reply(0x1240, 0, longBody(first->contactRelaID));
    // The deletion of the first contact sent a request of its own. Clearing it leaves only what
    // the confirmation sends to be compared.
    server->clearRequests();
    ASSERT_FALSE(indexOf(first));
    // This is what gives the test its point: if the row were looked up again by its place, the
    // confirmation would now delete the third contact.
    ASSERT_EQ(*indexOf(third), swiped);
    driver.pickButton("确定");
    // The id sent is that of the contact swiped, so the page must have kept the contact and not
    // its index path.
    EXPECT_EQ(requestsOf(0x1239), std::vector<std::string>{requestHex(0x1239, longBody(second->contactRelaID))});
}

TEST_F(ContactsPageTest, ARowTheHandlerNoLongerListsSendsNothing) {
    online();
    auto fr = teacher(2, "赵敏", "zhaomin");
    // A second contact under Z keeps that section in place when the first one goes, so a row still
    // stands where the swipe was.
    teacher(3, "周", "zhou");
    book->contactCacheWithRelayId[fr->contactRelaID] = fr;
    open();
    driver.swipeToDelete(list(), *indexOf(fr));
    // Deleted from another page meanwhile.
    MISMessageHandler::handler()->deleteContact(fr);
    // That deletion reaches the server before the count starts.
    ASSERT_TRUE(runUntil([&] { return !requestsOf(0x1239).empty(); }));
    reply(0x1240, 0, longBody(fr->contactRelaID));
    server->clearRequests();
    // The alert is still up, but its contact has left the handler's lists, so confirming must send
    // no second deletion.
    driver.pickButton("确定");
    EXPECT_TRUE(requestsOf(0x1239).empty());
}

TEST_F(ContactsPageTest, ACustomGroupIsDeletedByItsIdWhileTheHandlerListsIt) {
    online();
    auto group = customGroup(20, "教研组");
    // Never added to the handler, so it stands for a group that was removed in the meantime.
    auto gone = MISContactGroupCustom::create();
    gone->groupId = 21;
    // deleteRow is static and is called here without any page. Both groups go through it, and the
    // single request expected carries id 20, which shows that 21 was dropped before sending.
    MISContactsViewController::deleteRow(gone);
    MISContactsViewController::deleteRow(group);
    EXPECT_EQ(requestsOf(0x1241), std::vector<std::string>{requestHex(0x1241, longBody(20))});
}

// ---- Menu ---------------------------------------------------------------------------------------------

TEST_F(ContactsPageTest, TheMenuAddsAFriendByNumber) {
    open();
    // The menu exists from the start and is merely hidden, so the tap on the bar button has to
    // reveal it.
    ASSERT_TRUE(page->popViewController()->view()->isHidden());
    driver.tap(page->navigationItem()->rightBarButtonItem()->customView());
    EXPECT_FALSE(page->popViewController()->view()->isHidden());
    driver.tap(Driver::byText("添加好友"));
    // The menu entry pushes the page that searches by number, and the tab bar must be hidden
    // beneath it as with the pages opened from rows.
    auto search = std::dynamic_pointer_cast<MISAddContactWithPhoneViewController>(driver.topController());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->title(), "查找号码");
    EXPECT_TRUE(search->hidesBottomBarWhenPushed());
}

TEST_F(ContactsPageTest, RefreshAsksForTheWholeListAndTheReplyRebuildsThePage) {
    online();
    open();
    // Only asks the question; the request goes out once the alert is confirmed.
    page->querySyncContact();
    driver.settle();
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "将联系人数据同步为最新状态");
    EXPECT_EQ(alert->tag(), MISContactsViewController::kTagSyncContact);

    contactwire::ContactList fresh;
    // One teacher is enough to tell the new list from the old: the page starts without any section
    // and must end with 赵敏 under Z.
    contactwire::Person t;
    t.relaId = 7001;
    t.userId = 10003;
    t.name = "赵敏";
    t.pinyin = "zhaomin";
    fresh.teachers = {t};
    driver.pickButton("确认");
    // The overlay is up as soon as the choice is made, before the server has the request.
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    ASSERT_TRUE(runUntil([&] { return server->requestsWithCode(0x1203).size() == 1U; }));
    EXPECT_EQ(testsupport::toHex(server->requestsWithCode(0x1203)[0].bytes), requestHex(0x1203, testsupport::hex("02 00")));
    // The answer comes only now, so the overlay above is the one the request put up.
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    reply(0x1204, 0, fresh.teacherBody());
    ASSERT_TRUE(runUntil([&] {
        // The reply is handled step by step, so each pass lets the page catch up before its
        // sections are looked at.
        driver.settle();
        return !page->sections().empty();
    }));
    // The class section appears although the reply names no class: the rebuild creates the class
    // list, and an empty one is enough for the section.
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"我的班级", "Z"}));
    EXPECT_TRUE(overlayTexts().empty());
}

TEST_F(ContactsPageTest, RefreshCancelledSendsNothing) {
    online();
    open();
    page->querySyncContact();
    driver.settle();
    driver.pickButton("取消");
    EXPECT_TRUE(requestsOf(0x1203).empty());
    // Cancelling must not leave the loading overlay up, as no reply would come to take it down.
    EXPECT_TRUE(overlayTexts().empty());
}

// ---- Long names ------------------------------------------------------------------------------------

// A name of 64 KB, as the server may send one: every row lays out one line of it, the
// start on a whole character with the mark of a cut, and keeps what it adds after it.
const std::string kLongName = std::string(1, 'A') + [] {
    std::string name;
    // 张 takes three bytes in UTF-8. 65536 / 3 rounds down to 21845 characters, or 65535 bytes, and
    // the A in front makes it exactly 65536. That one byte also shifts the characters, so a cut at
    // a multiple of three bytes would fall inside one.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    return name;
}();
// The expected text comes from the same helper and limit for all rows, so the cases state only
// what a row adds after the name.
std::string oneLine(const std::string& name) { return Utils::shownText(name, Utils::kShownLineLength); }

struct LongNameCase {
    const char* name;
    // The two functions are called on either side of opening the page: this one before, so the
    // page is built with the long name, and rowText after, when there are rows to read or tap.
    std::function<void(ContactsPageFixture&)> hold;            // what the handler holds
    std::function<std::string(ContactsPageFixture&)> rowText;  // what the row shows, the page open
    std::string expected;
};
// Without this a failure would dump the case's contents, long texts included, in place of its
// name.
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class ContactsPageLongNameTest : public ContactsPageFixture, public ::testing::WithParamInterface<LongNameCase> {
public:
    using ContactsPageFixture::driver;
    using ContactsPageFixture::emptyClassList;
    using ContactsPageFixture::list;
    using ContactsPageFixture::page;
    using ContactsPageFixture::parent;
    using ContactsPageFixture::schoolClass;
    using ContactsPageFixture::teacher;

    // Where the first row of that kind stands.
    template <class Row>
    NSIndexPath first() {
        // Searches by the item's type, so a case does not need to know in which section its row
        // was filed.
        for (size_t s = 0; s < page->sections().size(); ++s)
            for (size_t r = 0; r < page->sections()[s].items.size(); ++r)
                if (std::dynamic_pointer_cast<Row>(page->sections()[s].items[r]))
                    return NSIndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)};
        ADD_FAILURE() << "no such row";
        return {};
    }
};

TEST_P(ContactsPageLongNameTest, ARowLaysOutOneLineOfALongName) {
    // The order matters: the data first, then the page, and only then the text, because rowText
    // may tap rows and push pages.
    GetParam().hold(*this);
    open();
    const std::string shown = GetParam().rowText(*this);
    EXPECT_EQ(shown, GetParam().expected);
    // A check that does not lean on oneLine. The length is counted in UTF-16 units, and the 20
    // leave room for the mark of the cut and for an addition such as 的家长(2人), which is 7 units.
    EXPECT_LE(Utils::utf16Length(shown), Utils::kShownLineLength + 20);
}

// The name label of the row at that place, whatever the kind of its cell.
std::string rowName(ContactsPageLongNameTest& t, const NSIndexPath& at) {
    // The cell classes are tried in turn, as each has its own name label. A cell of another kind
    // fails the test and gives an empty text, which matches none of the expected ones.
    auto cell = t.list()->cellForRowAtIndexPath(at);
    if (auto c = std::dynamic_pointer_cast<MISContactTitleSignCell>(cell)) return c->nameLabel()->text();
    if (auto c = std::dynamic_pointer_cast<MISContactTitleCell>(cell)) return c->nameLabel()->text();
    if (auto c = std::dynamic_pointer_cast<MISContactMultiCell>(cell)) return c->nameLabel()->text();
    ADD_FAILURE() << "no named row at " << at.section << "," << at.row;
    return "";
}

// The cases cover both places where a long name is shown: the label in a row, and the title of the
// page a row opens. What a row adds, the member count or the number of parents, must come after
// the cut name and remain whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContactsPageLongNameTest,
    ::testing::Values(
        LongNameCase{"Teacher", [](ContactsPageFixture& f) { static_cast<ContactsPageLongNameTest&>(f).teacher(1, kLongName, "a"); },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         return rowName(t, t.first<MISContactTeacher>());
                     },
                     oneLine(kLongName)},
        LongNameCase{"SchoolClass",
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         // Makes the class list present before a class is put into it.
                         t.emptyClassList();
                         t.schoolClass(3001, kLongName, 6);
                     },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         return rowName(t, t.first<MISContactGroupClass>());
                     },
                     oneLine(kLongName) + "(6人)"},
        LongNameCase{"ParentsOfAChild",
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         // Two parents of one child are enough to fold. The long name is the
                         // child's here, since the folded row is named after the child.
                         t.parent(20001, "张丽", "zhangli", 30001, kLongName);
                         t.parent(20004, "张伟", "zhangwei", 30001, kLongName);
                     },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         return rowName(t, t.first<MISContactExpanded>());
                     },
                     oneLine(kLongName) + "的家长(2人)"},
        LongNameCase{"AParentInAnOpenRow",
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         // Now the parent has the long name and the child a short one, so the
                         // folded row is ordinary and the cut shows only on the part inside it.
                         t.parent(20001, kLongName, "zhangli", 30001, "张小雨");
                         t.parent(20004, "张伟", "zhangwei", 30001, "张小雨");
                     },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         const NSIndexPath at = t.first<MISContactExpanded>();
                         // The row opens in place, so the same index path still leads to it, but
                         // the cell is fetched after the tap because the folded one has no parts.
                         t.driver.tapRow(t.list(), at);
                         auto cell = std::dynamic_pointer_cast<MISContactMultiCell>(t.list()->cellForRowAtIndexPath(at));
                         // A text that matches nothing expected makes the case fail with a
                         // readable message, where taking the first part of an empty row would be
                         // undefined.
                         if (!cell || cell->subViews().empty()) return std::string("no open row");
                         return cell->subViews()[0]->nameLabel()->text();
                     },
                     oneLine(kLongName)},
        LongNameCase{"TheTeachersPage",
                     [](ContactsPageFixture& f) { static_cast<ContactsPageLongNameTest&>(f).teacher(1, kLongName, "a"); },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         // The page pushed by the tap is on top at once, so its title can be read
                         // here.
                         t.driver.tapRow(t.list(), t.first<MISContactTeacher>());
                         return t.driver.topController()->title();
                     },
                     oneLine(kLongName)},
        LongNameCase{"TheClassPage",
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         t.emptyClassList();
                         t.schoolClass(3001, kLongName, 6);
                     },
                     [](ContactsPageFixture& f) {
                         auto& t = static_cast<ContactsPageLongNameTest&>(f);
                         t.driver.tapRow(t.list(), t.first<MISContactGroupClass>());
                         // The page's title is the cut name alone; the member count (6人) belongs
                         // to the row in the list.
                         return t.driver.topController()->title();
                     },
                     oneLine(kLongName)}),
    [](const auto& info) { return std::string(info.param.name); });

// The list of the issue: 200 contacts of 64 KB names each; every row on screen shows a
// line of its own name.
TEST_F(ContactsPageTest, TwoHundredLongNamesLayOutALineEach) {
    // The number stands at the head of the name, within the part that survives the cut, so each
    // contact's line differs from the others and a row showing the wrong contact is noticed. Four
    // digits from 1000 to 1199 keep the pinyins in the order added, all under A.
    for (int64_t i = 0; i < 200; ++i) teacher(i + 1, std::to_string(1000 + i) + kLongName, "a" + std::to_string(1000 + i));
    open();
    const auto visible = list()->indexPathsForVisibleRows();
    // With no visible rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(visible.empty());
    for (const auto& at : visible) {
        auto cell = std::dynamic_pointer_cast<MISContactTitleSignCell>(list()->cellForRowAtIndexPath(at));
        ASSERT_NE(cell, nullptr);
        // The item at the same index path is the source of the expected text, so each cell is
        // compared with its own contact and not with a fixed name.
        const auto row = std::dynamic_pointer_cast<MISContactUser>(page->sections()[static_cast<size_t>(at.section)]
                                                                        .items[static_cast<size_t>(at.row)]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(cell->nameLabel()->text(), oneLine(row->contactName));
    }
}

} // namespace
} // namespace contactspage
