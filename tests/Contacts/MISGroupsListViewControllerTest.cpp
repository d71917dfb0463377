// The group-notice and subscription lists as a teacher uses them: the rows of each type,
// the local filter, a group's deletion by a swipe (with the list changing under its
// alert), the server search of public accounts with its results page, and a followed
// account's profile changing the list it was opened from.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISGroupDetailViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Contacts/MISPubAccountDetailViewController.h"
#include "Contacts/MISSearchedPubAccountListViewController.h"
#include "Core/Utils.h"
#include "Protocol/ContactWire.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

namespace contactscreens {
namespace {

using platform::ui::Driver;
using platform::ui::UITableViewCellEditingStyle;

// One account of a search reply 0x1278.
struct GroupsListFound {
    int64_t id;
    std::string name;
    bool followed;
};

// Packs the accounts into a reply body: the count first, then the fields of each account one after
// another. The order of the appends is the layout itself, so moving or dropping one shifts what is
// read after it.
std::vector<uint8_t> groupsListSearchBody(const std::vector<GroupsListFound>& found) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendInt(static_cast<int32_t>(found.size()));
        for (const auto& f : found) {
            p.appendLong(f.id);
            p.appendUTF8String("");
            p.appendUTF8String("");
            p.appendUTF8String(f.name);
            p.appendInt(4);
            // The text is derived from the name so that a test can work it out: 区教育局 gives
            // 区教育局的简介, which the search test finds in the account's signature.
            p.appendUTF8String(f.name + "的简介");
            p.appendByte(f.followed ? 1 : 0);
        }
    });
}

// Fixture for the two lists and the search. group() and account() fill the book, and open() builds
// its rows from what the book holds at that moment, so they come first; what is added later
// reaches the page only through the handler or a reply. sent() and reply() play the server's side
// of an exchange, while names() and row() read the cells as shown, from the page's table or from
// that of the filter or the search results.
class GroupsListTest : public ContactScreensFixture {
protected:
    std::shared_ptr<MISContactGroupCustom> group(int64_t id, const std::string& name, size_t members) {
        auto g = MISContactGroupCustom::create();
        g->groupId = id;
        g->groupName = name;
        // The members are blank, since the rows show only their number: three of them give
        // "家委会(3人)".
        for (size_t i = 0; i < members; ++i) g->users.push_back(MISContactUser::create());
        book->groups.push_back(g);
        book->groupCache[id] = g;
        return g;
    }
    // A public account the teacher follows: in the handler's list and cache.
    std::shared_ptr<MISContactPublic> account(int64_t id, const std::string& name, const std::string& pinyin) {
        auto a = MISContactPublic::create();
        a->contactID = id;
        // Keeps the relation id apart from the account id: 40002 gets 1040002, the value the
        // whole-list replies below use for the same account.
        a->contactRelaID = id + 1000000;
        a->contactName = name;
        a->pinyinName = pinyin;
        a->contactType = 4;
        book->publicAccounts.push_back(a);
        book->contactCache[id] = a;
        return a;
    }
    std::shared_ptr<MISGroupsListViewController> open(int64_t type) {
        // The rows are copied into a vector of the base type, because a vector of pointers to a
        // derived class does not convert to one.
        std::vector<std::shared_ptr<MISContactBase>> rows;
        // Type 0 takes the groups, any other value the followed accounts.
        if (type == 0) rows.assign(book->groups.begin(), book->groups.end());
        else rows.assign(book->publicAccounts.begin(), book->publicAccounts.end());
        // Sorted by the book before the page gets them, so row numbers in the tests follow the
        // sorted order and not the order of the account() calls.
        page = push(MISGroupsListViewController::initWithGroups(book->GetSortedContacts(rows), type));
        return page;
    }
    std::shared_ptr<MISContactTitleCell> row(const std::shared_ptr<platform::ui::UITableView>& table, int64_t r) {
        // Pending layout and reloads finish first, so that the cell read is the current one. The
        // result is null for a cell of another class.
        driver.settle();
        return std::dynamic_pointer_cast<MISContactTitleCell>(table->cellForRowAtIndexPath({0, r}));
    }
    std::vector<std::string> names(const std::shared_ptr<platform::ui::UITableView>& table) {
        driver.settle();
        std::vector<std::string> shown;
        // A row without a title cell is skipped, so the result can be shorter than the table's row
        // count.
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r)
            if (auto cell = row(table, r)) shown.push_back(cell->nameLabel()->text());
        return shown;
    }
    // The filter has a table of its own, and row numbers in it are not those of page->table().
    std::shared_ptr<platform::ui::UITableView> results() { return page->searchController()->searchResultsTableView(); }
    std::shared_ptr<MISPubAccountDetailViewController> profile() {
        // Null while another kind of page is on top, hence the ASSERT before each first use in a
        // test.
        return std::dynamic_pointer_cast<MISPubAccountDetailViewController>(driver.topController());
    }
    // The add button's alert, with the text typed into its focused field.
    void askServer(const std::string& text) {
        // Needs a subscription list, as the group-notice list has no button here.
        driver.tap(page->navigationItem()->rightBarButtonItem()->customView());
        auto alert = driver.topAlert();
        // ASSERT works in a void function only and leaves just this helper; the calling test goes
        // on.
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
        // With an empty text nothing is typed and the alert is confirmed as it came up.
        if (!text.empty()) driver.type(alert->textFieldAtIndex(0), text);
        driver.pickButton("确认");
    }
    std::vector<std::string> eventsSince(size_t mark) const {
        auto all = platform::sdk::Analytics::events();
        // The mark is the number of events before the step under test: with a mark of 5 and 7
        // events now, the last two are returned. It must not exceed the present number.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    }

    // Null until a test opens a list.
    std::shared_ptr<MISGroupsListViewController> page;
};

// ---- The two lists ------------------------------------------------------------------------------

TEST_F(GroupsListTest, AGroupNoticeListShowsEachGroupWithItsSizeAndNoAddButton) {
    group(5001, "家委会", 3);
    group(5002, "兴趣小组", 0);
    open(0);
    EXPECT_EQ(page->title(), "群通知");
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr);
    // An empty group still shows its size. The groups carry no pinyin and stand in the order they
    // were added, which the deletion tests below count on for their row numbers.
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"家委会(3人)", "兴趣小组(0人)"}));
    auto cell = row(page->table(), 0);
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "Avatar_group_small");
    EXPECT_EQ(cell->accessoryType(), platform::ui::UITableViewCellAccessoryType::None);
    EXPECT_EQ(page->table()->frame(), (platform::ui::CGRect{{0, 0}, {375, 603}}));
    EXPECT_EQ(page->table()->rectForRowAtIndexPath({0, 0}).height(), 55);
    // The search bar is the table's header, so it scrolls with the rows.
    EXPECT_EQ(page->table()->tableHeaderView(), page->searchBar());
    EXPECT_FALSE(page->canDragBack());
}

TEST_F(GroupsListTest, AGroupOpensItsMembersPage) {
    auto kept = group(5001, "家委会", 1);
    open(0);
    driver.tapRow(page->table(), {0, 0});
    auto members = std::dynamic_pointer_cast<MISGroupDetailViewController>(driver.topController());
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->group(), kept);
    EXPECT_TRUE(members->hidesBottomBarWhenPushed());
    // The tap also leaves the group as the book's current contact and its row as the page's
    // current path.
    EXPECT_EQ(book->currentContact, kept);
    EXPECT_EQ(page->currentIndexPath(), (NSIndexPath{0, 0}));
}

TEST_F(GroupsListTest, ASubscriptionListShowsTheAccountsWithTheAddButtonAndOpensThemFollowed) {
    account(40002, "区教育局", "qujiaoyuju");
    auto news = account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    open(1);
    EXPECT_EQ(page->title(), "订阅号");
    auto add = page->navigationItem()->rightBarButtonItem();
    ASSERT_NE(add, nullptr);
    auto button = std::dynamic_pointer_cast<platform::ui::UIButton>(add->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->imageForState(platform::ui::UIControlStateNormal)->name(),
              "NavigationAndTabBar.bundle/NavigationButtonAdd");
    // Sorted by pinyin.
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"区教育局", "阳光校园资讯"}));
    auto cell = row(page->table(), 1);
    EXPECT_EQ(cell->accessoryType(), platform::ui::UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "Public");
    // qujiaoyuju sorts before yangguangxiaoyuanzixun, so the account kept as news is row 1.
    driver.tapRow(page->table(), {0, 1});
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(profile()->contactPublic(), news);
    // 1 goes with an account already followed; one that is not followed gets 2, as the tests below
    // show.
    EXPECT_EQ(profile()->pubAccountType(), 1);
    EXPECT_TRUE(profile()->hidesBottomBarWhenPushed());
}

TEST_F(GroupsListTest, NoFollowedAccountIsAnEmptyListStillSearchable) {
    page = push(MISGroupsListViewController::initWithGroups({}, 1));
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    EXPECT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);
    // Typing into a list without rows must run the filter and come out empty.
    driver.type(page->searchBar()->textField(), "a");
    EXPECT_TRUE(page->searchedDisplayArray().empty());
}

// ---- The filter ---------------------------------------------------------------------------------

TEST_F(GroupsListTest, FilteringKeepsGroupsWhoseNameHoldsTheTextInEitherCaseAndSendsItsEvent) {
    auto book1 = group(5001, "Book Club", 2);
    auto lower = group(5002, "读书bar", 1);
    group(5003, "家委会", 3);
    open(0);
    // Taken after open(), so events sent while opening do not count.
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.type(page->searchBar()->textField(), "b");
    // "b" finds the capital in "Book Club" and the small letter in "读书bar"; 家委会 has neither.
    EXPECT_EQ(page->searchedDisplayArray(), (std::vector<std::shared_ptr<MISContactBase>>{book1, lower}));
    EXPECT_EQ(names(results()), (std::vector<std::string>{"Book Club(2人)", "读书bar(1人)"}));
    // The text typed is added to what stands there, so the filter now sees "bo", which "读书bar"
    // does not hold.
    driver.type(page->searchBar()->textField(), "o");
    EXPECT_EQ(page->searchedDisplayArray(), (std::vector<std::shared_ptr<MISContactBase>>{book1}));
    // Two changes of the text, two events: one is sent for each.
    EXPECT_EQ(eventsSince(mark), (std::vector<std::string>{"event_publicoffice_serch", "event_publicoffice_serch"}));
    // The results take no swipe.
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*results(), {0, 0}), UITableViewCellEditingStyle::None);
    // The answer is optional; value_or(true) makes a missing one fail the check too.
    EXPECT_FALSE(page->canEditRowAtIndexPath(*results(), {0, 0}).value_or(true));
    // A result opens its group and the bar gives up the keyboard.
    ASSERT_TRUE(page->searchBar()->textField()->isFirstResponder());
    driver.tapRow(results(), {0, 0});
    EXPECT_FALSE(page->searchBar()->textField()->isFirstResponder());
    auto members = std::dynamic_pointer_cast<MISGroupDetailViewController>(driver.topController());
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->group(), book1);
}

TEST_F(GroupsListTest, AccountsAreFilteredByPinyinTooAndAFollowedOneOpensFollowed) {
    auto news = account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    account(40002, "区教育局", "qujiaoyuju");
    open(1);
    // Capitals match the small pinyin, and in the middle of it: yangguang-xiao-yuanzixun.
    // qujiaoyuju holds "jiao" but no "xiao".
    driver.type(page->searchBar()->textField(), "XIAO");
    EXPECT_EQ(page->searchedDisplayArray(), (std::vector<std::shared_ptr<MISContactBase>>{news}));
    // Row 0 of the results is news, while row 0 of the full list is 区教育局, so the tap has to be
    // looked up in the filtered array.
    driver.tapRow(results(), {0, 0});
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(profile()->contactPublic(), news);
    EXPECT_EQ(profile()->pubAccountType(), 1);
}

// A row the list was given that the teacher no longer follows opens with the follow button.
TEST_F(GroupsListTest, AFilteredAccountNotFollowedOpensWithTheFollowButton) {
    // Given to the page only, never to the book, so a lookup among the followed accounts finds
    // nothing.
    auto gone = MISContactPublic::create();
    gone->contactID = 40009;
    gone->contactName = "旧账号";
    gone->pinyinName = "jiuzhanghao";
    page = push(MISGroupsListViewController::initWithGroups({gone}, 1));
    driver.type(page->searchBar()->textField(), "jiu");
    driver.tapRow(results(), {0, 0});
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(profile()->contactPublic(), gone);
    EXPECT_EQ(profile()->pubAccountType(), 2);
}

// ---- Deleting a group ---------------------------------------------------------------------------

TEST_F(GroupsListTest, OnlyAGroupNoticeListsMainTableDeletes) {
    group(5001, "家委会", 3);
    account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    open(0);
    // value_or(false) makes a missing answer fail here, the reverse of the checks for rows that
    // cannot be edited.
    EXPECT_TRUE(page->canEditRowAtIndexPath(*page->table(), {0, 0}).value_or(false));
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*page->table(), {0, 0}), UITableViewCellEditingStyle::Delete);
    page->table()->setEditing(true, false);
    // The style depends on the table's state: the same row answers with Delete alone until editing
    // is on, then with both flags.
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*page->table(), {0, 0}),
              UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert);
    // Going back ends the editing first.
    driver.back();
    // The fixture still holds the page after it has left the stack, so its table can be read.
    EXPECT_FALSE(page->table()->isEditing());
    EXPECT_EQ(driver.topController(), root);

    open(1);
    EXPECT_FALSE(page->canEditRowAtIndexPath(*page->table(), {0, 0}).value_or(true));
    EXPECT_EQ(page->editingStyleForRowAtIndexPath(*page->table(), {0, 0}), UITableViewCellEditingStyle::None);
}

TEST_F(GroupsListTest, DeletingOfflineOnlySaysSo) {
    group(5001, "家委会", 3);
    open(0);
    // Cut only after the list is open, so that the swipe is the first step to meet the missing
    // network.
    offline();
    driver.swipeToDelete(page->table(), {0, 0});
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"没有连接网络"});
    EXPECT_EQ(driver.topAlert(), nullptr);
    // The swiped row is noted even though no alert follows.
    EXPECT_EQ(page->currentIndexPath(), (NSIndexPath{0, 0}));
}

TEST_F(GroupsListTest, AConfirmedDeletionSendsTheGroupAndItsReplyTakesTheRow) {
    group(5001, "家委会", 3);
    auto second = group(5002, "兴趣小组", 2);
    open(0);
    driver.swipeToDelete(page->table(), {0, 1});
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您确定要删除此通知吗？");
    EXPECT_EQ(alert->tag(), MISGroupsListViewController::kTagDeleteGroup);
    // The group is kept at the swipe, before the alert is answered; the deletion goes by it and
    // not by the row.
    EXPECT_EQ(book->currentContact, second);
    driver.pickButton("确定");
    EXPECT_EQ(sent(0x1241, 1), std::vector<std::string>{requestHex(0x1241, longBody(5002))});
    // The row stays while the request is under way and goes only with the reply, so a refusal has
    // nothing to put back.
    EXPECT_EQ(names(page->table()).size(), 2u);
    // The reply names the group by id: 5002 goes and 5001 is left.
    reply(0x1242, 0, longBody(5002));
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"家委会(3人)"});
}

TEST_F(GroupsListTest, CancellingTheAlertSendsNothing) {
    group(5001, "家委会", 3);
    open(0);
    driver.swipeToDelete(page->table(), {0, 0});
    driver.pickButton("取消");
    // Gives a request time to arrive, so that a count of zero means none was sent.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1241), 0u);
}

// Another group goes while the alert is up: the rows move, and the group swiped is still
// the one deleted; one that went meanwhile is not asked for.
TEST_F(GroupsListTest, TheGroupKeptAtTheSwipeIsDeletedWhateverTheListDoesUnderTheAlert) {
    group(5001, "家委会", 3);
    group(5002, "兴趣小组", 2);
    group(5003, "篮球队", 1);
    open(0);
    driver.swipeToDelete(page->table(), {0, 1});
    // The reply for 5001 moves 5002 from row 1 to row 0 and puts 5003 on row 1. A deletion by row
    // number would now ask for 5003.
    reply(0x1242, 0, longBody(5001));
    ASSERT_EQ(names(page->table()), (std::vector<std::string>{"兴趣小组(2人)", "篮球队(1人)"}));
    driver.pickButton("确定");
    EXPECT_EQ(sent(0x1241, 1), std::vector<std::string>{requestHex(0x1241, longBody(5002))});

    // Drops the request for 5002, so the count at the end starts from zero.
    server->clearRequests();
    // No reply came for 5002, so the rows are still 5002 and 5003, and row 1 is 5003.
    driver.swipeToDelete(page->table(), {0, 1});
    reply(0x1242, 0, longBody(5003));
    // The group kept at the swipe is no longer in the book when the alert is confirmed, so nothing
    // goes out.
    driver.pickButton("确定");
    settleIO();
    EXPECT_EQ(server->requestCount(0x1241), 0u);
}

TEST_F(GroupsListTest, ARefusedDeletionShowsTheServersText) {
    group(5001, "家委会", 3);
    open(0);
    driver.swipeToDelete(page->table(), {0, 0});
    driver.pickButton("确定");
    // Waits for the request, so that the refusal answers one that was really made.
    sent(0x1241, 1);
    // A result of 1 marks a failure, and the body then carries the server's text instead of an id.
    reply(0x1242, 1, errorText("群组不存在"));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"群组不存在"});
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"家委会(3人)"});
}

// ---- The server search --------------------------------------------------------------------------

TEST_F(GroupsListTest, AConfirmedSearchSendsTheTextAndShowsTheAccountsInReplyOrder) {
    open(1);
    // The mark is set before the add button is tapped, so the one event expected covers the whole
    // way from the button to the confirmation.
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(page->navigationItem()->rightBarButtonItem()->customView());
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "查找公众号");
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->tag(), MISGroupsListViewController::kTagSearchPubAccount);
    EXPECT_EQ(alert->alertViewStyle(), platform::ui::UIAlertViewStyle::PlainTextInput);
    driver.type(alert->textFieldAtIndex(0), "教育");
    driver.pickButton("确认");
    EXPECT_EQ(eventsSince(mark), std::vector<std::string>{"event_publicoffice_attention"});
    // The overlay goes up with the request and must be gone once the reply is in.
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    EXPECT_EQ(sent(0x1277, 1), std::vector<std::string>{requestHex(0x1277, field("教育"))});

    reply(0x1278, 0, groupsListSearchBody({{40003, "市教育台", false}, {40002, "区教育局", false}}));
    EXPECT_TRUE(overlayTexts().empty());
    auto found = std::dynamic_pointer_cast<MISSearchedPubAccountListViewController>(driver.topController());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title(), "公众号搜索结果");
    EXPECT_TRUE(found->hidesBottomBarWhenPushed());
    ASSERT_EQ(found->pubAccounts().size(), 2u);
    // The reply puts 40003 before 40002, and the page keeps that order, with no sort by id.
    EXPECT_EQ(found->pubAccounts()[0]->contactID, 40003);
    EXPECT_EQ(found->pubAccounts()[1]->signature, "区教育局的简介");
    EXPECT_EQ(names(found->table()), (std::vector<std::string>{"市教育台", "区教育局"}));
    auto cell = row(found->table(), 0);
    EXPECT_EQ(cell->accessoryType(), platform::ui::UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "Public");
    EXPECT_EQ(found->table()->rectForRowAtIndexPath({0, 0}).height(), 55);
}

TEST_F(GroupsListTest, AnEmptyReplyShowsAnEmptyResultsPage) {
    open(1);
    askServer("无此号");
    sent(0x1277, 1);
    // A count of zero is a successful answer, so the results page opens without rows and no
    // message takes its place.
    reply(0x1278, 0, groupsListSearchBody({}));
    auto found = std::dynamic_pointer_cast<MISSearchedPubAccountListViewController>(driver.topController());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->table()->numberOfRowsInSection(0), 0);
}

TEST_F(GroupsListTest, AFoundAccountNamedWith64KBShowsOneLineOfItsStart) {
    std::string name = "A";
    // One byte and 21800 characters of three bytes make 65401 bytes; the text derived from the
    // name adds nine, 65410, still under 65536. The leading "A" keeps the later characters off
    // multiples of three, so a cut at such a byte would fall inside one.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    open(1);
    askServer("教育");
    sent(0x1277, 1);
    reply(0x1278, 0, groupsListSearchBody({{40003, name, false}}));
    auto found = std::dynamic_pointer_cast<MISSearchedPubAccountListViewController>(driver.topController());
    ASSERT_NE(found, nullptr);
    // The cell must show what Utils::shownText() makes of the name at the line length, not the
    // whole name.
    EXPECT_EQ(names(found->table()), std::vector<std::string>{Utils::shownText(name, Utils::kShownLineLength)});
}

TEST_F(GroupsListTest, AFailedSearchShowsTheServersTextAndStays) {
    open(1);
    askServer("教育");
    sent(0x1277, 1);
    reply(0x1278, 1, errorText("查询失败"));
    EXPECT_TRUE(overlayTexts().empty());
    // The toast is looked for in the list's own view, which is still the page on top.
    EXPECT_EQ(testsupport::toastTexts(*page->view()), std::vector<std::string>{"查询失败"});
    EXPECT_EQ(driver.topController(), page);
}

TEST_F(GroupsListTest, ABlankNameIsRefusedBeforeAnythingIsSent) {
    open(1);
    // Nothing at all and two spaces: text of spaces alone counts as empty as well.
    for (const char* blank : {"", "  "}) {
        askServer(blank);
        auto alert = driver.topAlert();
        ASSERT_NE(alert, nullptr) << '"' << blank << '"';
        EXPECT_EQ(alert->message(), "输入内容不能为空");
        // The refusal has to be closed, or the next round would find it in the way of the add
        // button and its alert.
        driver.pickButton(0);
        EXPECT_TRUE(overlayTexts().empty());
    }
    // Requests are counted once, after both rounds, so one sent by either would show.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1277), 0u);
}

TEST_F(GroupsListTest, SearchingOfflineSaysSoWithoutAnOverlay) {
    open(1);
    // Set before the search is confirmed: the page has to notice the missing network before it
    // shows the overlay or sends.
    offline();
    askServer("教育");
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"没有连接网络"});
    EXPECT_TRUE(overlayTexts().empty());
    settleIO();
    EXPECT_EQ(server->requestCount(0x1277), 0u);
}

TEST_F(GroupsListTest, AResultTheTeacherFollowsOpensAsTheStoredFollowedAccount) {
    auto stored = account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    open(1);
    askServer("校园");
    sent(0x1277, 1);
    reply(0x1278, 0, groupsListSearchBody({{40001, "阳光校园资讯", true}, {40002, "区教育局", false}}));
    auto found = std::dynamic_pointer_cast<MISSearchedPubAccountListViewController>(driver.topController());
    ASSERT_NE(found, nullptr);
    driver.tapRow(found->table(), {0, 0});
    ASSERT_NE(profile(), nullptr);
    // The profile gets the book's own object and not the copy read from the reply, so it works on
    // the account the list holds.
    EXPECT_EQ(profile()->contactPublic(), stored);
    EXPECT_EQ(profile()->pubAccountType(), 1);
    driver.back();
    // Back on the results page; the second account has no stored counterpart, so the object from
    // the reply is opened itself, with the follow button.
    driver.tapRow(found->table(), {0, 1});
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(profile()->contactPublic(), found->pubAccounts()[1]);
    EXPECT_EQ(profile()->pubAccountType(), 2);
    EXPECT_TRUE(driver.query(Driver::byText("关注")));
}

// The replies are heard only while the list is on screen.
TEST_F(GroupsListTest, ASearchReplyUnderAnotherPageIsNotTaken) {
    account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    open(1);
    driver.tapRow(page->table(), {0, 0});
    auto shown = profile();
    ASSERT_NE(shown, nullptr);
    // Sent while the profile covers the list. If the list still listened, a results page would now
    // lie on top of the profile.
    reply(0x1278, 0, groupsListSearchBody({{40002, "区教育局", false}}));
    EXPECT_EQ(driver.topController(), shown);
}

// ---- Following the data handler -----------------------------------------------------------------

TEST_F(GroupsListTest, AnAccountUnfollowedOnItsProfileLeavesTheListAfterTheWholeList) {
    account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    account(40002, "区教育局", "qujiaoyuju");
    open(1);
    // 区教育局 comes first by pinyin, so row 1 is 40001, the account unfollowed here.
    driver.tapRow(page->table(), {0, 1});
    ASSERT_NE(profile(), nullptr);
    driver.tap(Driver::byText("取消关注"));
    EXPECT_EQ(sent(0x121A, 1), std::vector<std::string>{requestHex(0x121A, longBody(40001))});
    reply(0x121B, 0, {});
    // The profile closes itself once the unfollowing is confirmed, and the whole list is asked for
    // next.
    EXPECT_EQ(driver.topController(), page);
    EXPECT_EQ(sent(0x1203, 1), std::vector<std::string>{requestHex(0x1203, testsupport::hex("02 00"))});

    // The server's new list holds only the account still followed; the row of 40001 goes because
    // it is missing from it.
    contactwire::ContactList fresh;
    contactwire::PubAccount kept;
    // The same relation id that account() gave to 40002.
    kept.relaId = 1040002;
    kept.accountId = 40002;
    kept.name = "区教育局";
    kept.pinyin = "qujiaoyuju";
    fresh.pubAccounts = {kept};
    reply(0x1204, 0, fresh.teacherBody());
    // The reply is worked off after reply() returns, so the rows are polled until they match.
    ASSERT_TRUE(runUntil([&] { return names(page->table()) == std::vector<std::string>{"区教育局"}; }));
    EXPECT_TRUE(page->searchedDisplayArray().empty());
}

// Filtered, the list loses an account unfollowed on the profile opened from its results.
TEST_F(GroupsListTest, AnAccountUnfollowedFromTheFilteredListLeavesTheFilteredList) {
    account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    account(40002, "阳光体育", "yangguangtiyu");
    account(40003, "区教育局", "qujiaoyuju");
    open(1);
    driver.type(page->searchBar()->textField(), "yang");
    // Added the other way round, but yangguangt sorts before yangguangx, so 40001 is row 1 of the
    // results.
    ASSERT_EQ(names(results()), (std::vector<std::string>{"阳光体育", "阳光校园资讯"}));
    driver.tapRow(results(), {0, 1});
    ASSERT_NE(profile(), nullptr);
    ASSERT_EQ(profile()->pubAccountType(), 1);
    driver.tap(Driver::byText("取消关注"));
    reply(0x121B, 0, {});
    ASSERT_EQ(driver.topController(), page);

    contactwire::ContactList fresh;
    // Naming the tuple type on the first entry fixes the type of the list, so the next entry can
    // be bare braces.
    for (const auto& [id, name, pinyin] : {std::tuple<int64_t, const char*, const char*>{40002, "阳光体育", "yangguangtiyu"},
                                           {40003, "区教育局", "qujiaoyuju"}}) {
        contactwire::PubAccount kept;
        kept.relaId = id + 1000000;
        kept.accountId = id;
        kept.name = name;
        kept.pinyin = pinyin;
        fresh.pubAccounts.push_back(kept);
    }
    reply(0x1204, 0, fresh.teacherBody());
    // The main table takes both accounts left, in pinyin order, whatever the filter shows.
    ASSERT_TRUE(runUntil([&] { return names(page->table()) == std::vector<std::string>{"区教育局", "阳光体育"}; }));
    // The results still shown under the typed text are those of the accounts now followed.
    ASSERT_TRUE(page->searchController()->isActive());
    EXPECT_EQ(page->searchBar()->textField()->text(), "yang");
    // The filter has run again over the new rows with the text still in the bar: 区教育局 does not
    // match "yang", and the unfollowed account is gone.
    EXPECT_EQ(names(results()), std::vector<std::string>{"阳光体育"});
    // Row 0 of the refreshed results must lead to 40002, so the rows shown and the array behind
    // them have to change together.
    driver.tapRow(results(), {0, 0});
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(profile()->contactPublic()->contactID, 40002);
}

// A group-notice list does not take the followed accounts.
TEST_F(GroupsListTest, AGroupNoticeListKeepsItsRowsWhenTheAccountsChange) {
    group(5001, "家委会", 3);
    open(0);
    account(40001, "阳光校园资讯", "yangguangxiaoyuanzixun");
    // account() fills the list and the cache but not the count, so the test sets it, once the
    // account is in place.
    book->publicAccountsCount = 1;
    // names() settles first, so a reload set off by the change would already show.
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"家委会(3人)"});
}

} // namespace
} // namespace contactscreens
