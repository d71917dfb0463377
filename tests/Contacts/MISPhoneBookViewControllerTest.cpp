// A phone book page over a signed-in session: loading by the phone-book day, the
// replies of its own book and of the others, refresh, rows, search, calls and invitations.
#include "Contacts/PhoneBookTestSupport.h"
#include "Core/Utils.h"

#include "Contacts/MISPhoneBookDay.h"
#include "support/WaitProbe.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

using namespace phonebooktest;
using namespace platform::ui;

namespace {

// These are the kinds of page passed to initTitle, not the keys under which the store keeps the
// days. A class book is of kind 1 whatever its class, and its day is kept under the class id.
constexpr int64_t kSchool = 2;
constexpr int64_t kParentSide = 3;
constexpr int64_t kClassBook = 1;
constexpr char kRefresh[] = "NavigationAndTabBar.bundle/NavigationButtonRefresh";

// The school book as the server sends it, not in pinyin order.
const std::vector<PhoneBookWireEntry> kSchoolReply{
    {.userId = 1, .name = "张三", .mobile = "13800000011", .pinyin = "zhangsan"},
    {.userId = 2, .name = "李四", .mobile = "13900000022", .pinyin = "lisi"},
    {.userId = 3, .name = "王五", .mobile = "15000000033", .pinyin = "wangwu"},
};

// Covers the three kinds of page with one set of helpers: the school book is seeded in the store,
// while a class book gets its entries handed over before it opens.
class PhoneBookPageTest : public PhoneBookFixture {
protected:
    // The school book stored and downloaded on `day`.
    void storeSchoolBook(const std::string& day) {
        // The entries go in against pinyin order, so the page has to sort them: 钱七 (qianqi) is row
        // 0 and 赵六 (zhaoliu) is row 1. The invitation tests rely on these rows.
        store->insertTeacherCampusPBWithSchoolContacts(
            {pbEntry(5, "赵六", "zhaoliu", "13600000055"), pbEntry(4, "钱七", "qianqi", "13700000044")});
        store->updatePhonebookWithClassId(MISPhoneBookDay::kSchoolBookKey, day);
    }
    // A class book page of class 7, opened as the class list opens it.
    std::shared_ptr<MISPhoneBookViewController> openClassBook(
        const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries) {
        // Nothing else passed to the page names class 7, so this comes first. Tests that later
        // switch the setting to 8 show that an open page keeps to 7.
        setting->currentPBClassId = 7;
        auto page = MISPhoneBookViewController::initTitle("班级电话本", kClassBook);
        // This name is what the navigation bar shows for a class book, in place of the title given
        // to initTitle.
        page->selectedClassName = "一班";
        page->setPbContacts(entries);
        page->setHidesBottomBarWhenPushed(true);
        return open(page);
    }
    void tapInvite(const std::shared_ptr<UITableView>& table, int64_t r) {
        auto cell = std::dynamic_pointer_cast<MISPhoneBookTableViewCell>(
            table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        // A failed ASSERT returns from this helper only, not from the test that called it; the
        // return type has to be void for it to compile.
        ASSERT_TRUE(cell);
        driver.tap(cell->inviteButton());
    }
    std::shared_ptr<UITableView> results(const std::shared_ptr<MISPhoneBookViewController>& page) {
        // The results have a table of their own, so a row number there is not the row number of
        // the same person in the book.
        return page->searchController()->searchResultsTableView();
    }
    void search(const std::shared_ptr<MISPhoneBookViewController>& page, const std::string& text) {
        // Starts from an empty field, so a test can search several times on one page without the
        // texts running together.
        driver.clear(page->searchBar()->textField());
        driver.type(page->searchBar()->textField(), text);
    }
};

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(PhoneBookPageTest, TheSchoolBookAsksTheServerOnItsFirstAppearanceAndShowsTheReplyByPinyin) {
    auto page = openBook(kSchool);
    EXPECT_TRUE(shows("navbar \"校园电话本\"")) << driver.snapshot();
    EXPECT_TRUE(waits());
    EXPECT_EQ(sent(0x5105), std::vector<std::string>{requestHex(0x5105, {})});

    reply(0x5106, 0, testsupport::phoneBookBody(kSchoolReply, false));
    EXPECT_FALSE(waits());
    // The reply came as zhangsan, lisi, wangwu; sorted by pinyin that is lisi, wangwu, zhangsan.
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"李四", "王五", "张三"}));
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kSchoolBookKey), kToday);
    // The tab's bar is hidden under the page.
    EXPECT_FALSE(shows("tabbar"));
}

TEST_F(PhoneBookPageTest, AgainOnTheSameDayTheBookComesFromTheStore) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    EXPECT_FALSE(waits());
    EXPECT_TRUE(sent(0x5105).empty());
    // The rows are there without a request, and in pinyin order although they were stored the
    // other way round.
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"钱七", "赵六"}));
}

TEST_F(PhoneBookPageTest, ABookOfAnotherDayIsAskedForOnEachAppearance) {
    storeSchoolBook(kYesterday);
    auto page = openBook(kSchool);
    EXPECT_TRUE(waits());
    EXPECT_EQ(sent(0x5105).size(), 1u);
    // Coming back to the page loads again: the day is still not stamped.
    open(MISViewController::create());
    // Going back makes the book appear a second time, which is what triggers the second load.
    driver.back();
    // The new ask waits for the answer of the first, then goes out.
    settleIO(0.1);
    EXPECT_EQ(sent(0x5105).size(), 1u);
    // A refusal leaves the day at yesterday. It still counts as the first request's answer, so the
    // one held back can go out.
    reply(0x5106, 9, errorText("服务繁忙"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5105) == 2; }));
}

TEST_F(PhoneBookPageTest, ANameOf64KBInTheReplyShowsOneLineOfItsStart) {
    std::string name = "A";
    // At 3 bytes a character in UTF-8 this makes 1 + 21800 * 3 = 65401 bytes, close below the
    // limit of a 16-bit length.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    auto page = openBook(kParentSide);
    EXPECT_EQ(sent(0x5101).size(), 1u);
    // The flag after the entries is true for the parent side's replies and false for the school's.
    // The entries of the parent side also carry a role.
    reply(0x5102, 0, testsupport::phoneBookBody({{.userId = 9, .name = name, .pinyin = "a", .role = 2}}, true));
    EXPECT_EQ(names(page->table()), std::vector<std::string>{Utils::shownText(name, Utils::kShownLineLength)});
}

TEST_F(PhoneBookPageTest, TheParentSideBookKeepsItsOwnDay) {
    store->insertPatentClassPBWithContacts({pbEntry(8, "孙老师", "sun", "13100000008", 1, 1)});
    store->updatePhonebookWithClassId(MISPhoneBookDay::kParentBookKey, kToday);
    auto page = openBook(kParentSide);
    EXPECT_TRUE(shows("navbar \"班级电话本\"")) << driver.snapshot();
    EXPECT_TRUE(sent(0x5101).empty());
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"孙老师"});

    // The page is still open here. The new day takes effect on the next opening, so the test goes
    // back and opens the book again.
    store->updatePhonebookWithClassId(MISPhoneBookDay::kParentBookKey, kYesterday);
    driver.back();
    page = openBook(kParentSide);
    EXPECT_EQ(sent(0x5101), std::vector<std::string>{requestHex(0x5101, {})});
    reply(0x5102, 0, testsupport::phoneBookBody({{.userId = 9, .name = "周家长", .pinyin = "zhou", .role = 2}}, true));
    // The reply replaces the stored book as a whole: 孙老师 is no longer listed beside the new entry.
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"周家长"});
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kParentBookKey), kToday);
}

TEST_F(PhoneBookPageTest, TheClassBookShowsTheEntriesItCameWithAndAsksNothing) {
    auto page = openClassBook({pbEntry(21, "小红家长", "xiaohong", "13500000021"), pbEntry(22, "阿明家长", "aming", "13500000022")});
    EXPECT_TRUE(shows("navbar \"一班\"")) << driver.snapshot();
    // Entries handed to the page are sorted like loaded ones: aming comes before xiaohong, though
    // it was passed second.
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"阿明家长", "小红家长"}));
    EXPECT_FALSE(waits());
    EXPECT_TRUE(sent(0x5103).empty());
}

TEST_F(PhoneBookPageTest, ARefusedFetchShowsTheServersText) {
    openBook(kSchool);
    // Any result other than 0 is a refusal in these tests, and the body then carries the text to
    // show.
    reply(0x5106, 9, errorText("服务繁忙"));
    EXPECT_FALSE(waits());
    EXPECT_TRUE(toasts("服务繁忙"));
}

TEST_F(PhoneBookPageTest, RefreshAsksWhateverTheDayButNotOffline) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    offline();
    driver.tap(Driver::byImage(kRefresh));
    EXPECT_TRUE(toasts("没有连接网络"));
    // Opening asked for nothing because the book is of today, and offline the tap ends at the
    // toast, so the list is still empty.
    EXPECT_TRUE(sent(0x5105).empty());

    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    driver.advance(2); // the toast goes
    driver.tap(Driver::byImage(kRefresh));
    EXPECT_TRUE(waits());
    EXPECT_EQ(sent(0x5105).size(), 1u);
}

TEST_F(PhoneBookPageTest, TheClassBookRefreshesItsOwnClass) {
    auto page = openClassBook({pbEntry(21, "小红家长", "xiaohong", "13500000021")});
    // Another class becomes current while this book is open. The refresh must still ask for 7, and
    // the reply must be stamped under 7, not 8.
    setting->currentPBClassId = 8;
    driver.tap(Driver::byImage(kRefresh));
    EXPECT_EQ(sent(0x5103), std::vector<std::string>{classRequest(7)});
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 23, .name = "新家长", .pinyin = "xin"}}, 2));
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"新家长"});
    EXPECT_EQ(store->getUpdateTimeWithClassId(7), kToday);
}

TEST_F(PhoneBookPageTest, UpdateLeftBarButtonItemSetsTheItemAgainAndRedrawsTheRows) {
    auto entry = pbEntry(21, "小红家长", "xiaohong", "13500000021");
    auto page = openClassBook({entry});
    page->navigationItem()->setLeftBarButtonItem(nullptr);
    // The page holds this same entry object, so the new name needs no second setPbContacts, only a
    // redraw of the row.
    entry->username = "小红妈妈";
    driver.settle();
    // Confirms that the button is really gone, so its return below is the work of
    // updateLeftBarButtonItem.
    EXPECT_FALSE(shows("NavigationButtonBack\"")) << driver.snapshot();
    page->updateLeftBarButtonItem();
    driver.settle();
    EXPECT_TRUE(shows("button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\"")) << driver.snapshot();
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"小红妈妈"});
}

// ---- Other books' replies -------------------------------------------------------------------------

TEST_F(PhoneBookPageTest, AClassReplyWhileTheSchoolBookShowsLeavesTheSchoolRows) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    setting->currentPBClassId = 7;
    // Asked for elsewhere: the class list page, the parent side's book.
    MISRequestWait classSeven, parentSide;
    // Both requests go straight through the session, each with a wait of its own. Their replies
    // therefore reach a signed-in session while the school book, which asked for neither, is on
    // screen.
    session->requestTeacherClassPhoneBook(7, classSeven, {});
    session->requestParentClassPhoneBook(parentSide, {});
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 31, .name = "班级家长", .pinyin = "a"}}, 2));
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"钱七", "赵六"}));
    // The class's book is stored and stamped all the same.
    EXPECT_EQ(store->getUpdateTimeWithClassId(7), kToday);
    reply(0x5102, 0, testsupport::phoneBookBody({{.userId = 32, .name = "家长", .pinyin = "b"}}, true));
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"钱七", "赵六"}));
}

TEST_F(PhoneBookPageTest, AClassBookTakesOnlyTheEntriesOfItsOwnClass) {
    auto page = openClassBook({pbEntry(21, "小红家长", "xiaohong", "13500000021")});
    // A request for class 5 still out: its reply is 5's.
    MISRequestWait classFive;
    session->requestTeacherClassPhoneBook(5, classFive, {});
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 41, .name = "五班家长", .pinyin = "w"}}, 2));
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"小红家长"});
    // The reply is stored for class 5 even though the open page ignores it: the day follows the
    // request, not the page.
    EXPECT_EQ(store->getUpdateTimeWithClassId(5), kToday);
    // A class list is no class's entries either.
    MISRequestWait classList;
    session->requestTeacherClassPhoneBook(0, classList, {});
    // The list names class 7, the very class of this page, and still must not touch its entries,
    // since it answers a request for class 0.
    reply(0x5104, 0, testsupport::classPhoneBookBody({{7, "一班"}}, {}, 1));
    EXPECT_EQ(names(page->table()), std::vector<std::string>{"小红家长"});
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kClassListKey), kToday);
    EXPECT_EQ(store->getUpdateTimeWithClassId(7), "");
}

TEST_F(PhoneBookPageTest, RepliesWhileAnotherPageCoversTheBookAreNotShown) {
    auto page = openBook(kSchool);
    open(MISViewController::create());
    // The reply succeeds, and the page that asked is still alive under the new one; being covered
    // is the only reason it is not taken.
    reply(0x5106, 0, testsupport::phoneBookBody(kSchoolReply, false));
    EXPECT_TRUE(names(page->table()).empty());
    // Unstamped, so the book is asked for again when it shows.
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kSchoolBookKey), "");
}

// ---- Rows -------------------------------------------------------------------------------------------

TEST_F(PhoneBookPageTest, RowsShowThePicturesOfTheirKindAndTheInviteStateOfTheDay) {
    struct Case {
        const char* name;
        int64_t kind;
        // 1 marks someone who already uses the service, whose row shows "-" where the invite
        // picture would be.
        int32_t flag;
        // Matters on the parent side, where 1 picks the teacher pictures and 2 the parent ones.
        // The school and class cases leave it at 0 and get their pictures from the kind.
        int8_t role;
        // The day of the last invitation. Only today's gives the pressed picture; one of yesterday
        // shows the open button again.
        const char* inviteTime;
        // The row as one line with spaces between its parts: name, mobile, person picture, call
        // picture, invite picture.
        const char* expected;
    };
    // The parent side's parents show how the flag and the role combine: role 2 with flag 0 gives
    // Call_Parent_Invalid and an open invite, while role 2 with flag 1 gives Call_Parent and no
    // invite.
    const Case cases[] = {
        {"school", kSchool, 0, 0, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InviteOpen"},
        {"school user", kSchool, 1, 0, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher -"},
        {"school invited today", kSchool, 0, 0, kToday,
         "甲 13800000001 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InvitePressed"},
        {"school invited yesterday", kSchool, 0, 0, kYesterday,
         "甲 13800000001 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InviteOpen"},
        {"class", kClassBook, 0, 0, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Parent Login.bundle/Call_Parent Login.bundle/InviteOpen"},
        {"parent side teacher", kParentSide, 0, 1, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InviteOpen"},
        {"parent side parent", kParentSide, 0, 2, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Parent Login.bundle/Call_Parent_Invalid Login.bundle/InviteOpen"},
        {"parent side parent user", kParentSide, 1, 2, "",
         "甲 13800000001 Login.bundle/PhoneBookIcon_Parent Login.bundle/Call_Parent -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting->currentPBClassId = 7;
        auto page = MISPhoneBookViewController::initTitle("书", c.kind);
        page->setPbContacts({pbEntry(1, "甲", "jia", "13800000001", c.flag, c.role, c.inviteTime)});
        // Stored and of today, so that the kinds that load do not replace the entry.
        store->updatePhonebookWithClassId(MISPhoneBookDay::kSchoolBookKey, kToday);
        store->updatePhonebookWithClassId(MISPhoneBookDay::kParentBookKey, kToday);
        // The same entries go into both stores, so a school or parent side page that loads on
        // appearing finds the entry of its case. The class kind keeps those set on the page.
        store->insertTeacherCampusPBWithSchoolContacts(page->pbContacts());
        store->insertPatentClassPBWithContacts(page->pbContacts());
        open(page);
        EXPECT_EQ(row(page->table(), 0), c.expected);
        // Leaves the page, so the next case opens from the same starting point.
        driver.back();
    }
}

TEST_F(PhoneBookPageTest, AReusedRowShowsItsInviteButtonAgain) {
    // Flag 1 hides the invite button. The cell is then reused for an entry with flag 0, which must
    // bring the button back.
    auto page = openClassBook({pbEntry(1, "甲", "jia", "13800000001", 1)});
    EXPECT_EQ(row(page->table(), 0), "甲 13800000001 Login.bundle/PhoneBookIcon_Parent Login.bundle/Call_Parent -");
    auto before = page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    page->setPbContacts({pbEntry(2, "乙", "yi", "13800000002", 0)});
    page->table()->reloadData();
    driver.settle();
    // Without this check the test could pass on a fresh cell, which never had its button hidden.
    EXPECT_EQ(page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), before); // reused
    EXPECT_EQ(row(page->table(), 0), "乙 13800000002 Login.bundle/PhoneBookIcon_Parent Login.bundle/Call_Parent Login.bundle/InviteOpen");
}

TEST_F(PhoneBookPageTest, AParentSideParentWhoDoesNotUseTheServiceCannotBeCalled) {
    // Flag 0 with role 2 is the combination whose row shows the invalid call picture.
    store->insertPatentClassPBWithContacts({pbEntry(9, "周家长", "zhou", "13100000009", 0, 2)});
    store->updatePhonebookWithClassId(MISPhoneBookDay::kParentBookKey, kToday);
    auto page = openBook(kParentSide);
    tapEntry(page->table(), 0);
    EXPECT_FALSE(driver.topAlert());
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
    // The tap still records the entry as the current one; only the call is held back.
    ASSERT_TRUE(page->currentPbContact);
    EXPECT_EQ(page->currentPbContact->userId, 9);
}

// ---- Search and calls ---------------------------------------------------------------------------------

class PhoneBookSearchTest : public PhoneBookPageTest {
protected:
    std::shared_ptr<MISPhoneBookViewController> openSearchable() {
        // Each entry serves a way of matching. Zhāng Lì has marks in the name and a pinyin without
        // "zhang", and 王五 has 138 inside the mobile rather than at its start. By pinyin the book
        // runs li, wangwu, zhangsan, zhaoliu.
        store->insertTeacherCampusPBWithSchoolContacts({
            pbEntry(1, "张三", "zhangsan", "13800000011"),
            pbEntry(2, "Zhāng Lì", "li", "15900000022"),
            pbEntry(3, "王五", "wangwu", "15000001389"),
            pbEntry(4, "赵六", "zhaoliu", "13700000044"),
        });
        store->updatePhonebookWithClassId(MISPhoneBookDay::kSchoolBookKey, kToday);
        return openBook(kSchool);
    }
};

TEST_F(PhoneBookSearchTest, ASearchMatchesPinyinNameOrMobileIgnoringCaseAndMarks) {
    auto page = openSearchable();
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    // "zhang" finds 张三 by pinyin and Zhāng Lì by name once the mark is ignored; "138" finds the
    // start of 13800000011 and the middle of 15000001389. Results keep pinyin order, so li comes
    // before zhangsan.
    for (const Case& c : {Case{"zhang", {"Zhāng Lì", "张三"}}, Case{"ZHANG", {"Zhāng Lì", "张三"}},
                          Case{"138", {"王五", "张三"}}, Case{"王", {"王五"}}, Case{"xyz", {}}}) {
        SCOPED_TRACE(c.text);
        search(page, c.text);
        EXPECT_EQ(names(results(page)), c.found);
    }
}

TEST_F(PhoneBookSearchTest, AResultTapCallsThatEntryAfterTheConfirmation) {
    auto page = openSearchable();
    search(page, "wang");
    // Row 0 of the results is 王五, while row 0 of the book is Zhāng Lì. Looking the row up in the
    // wrong list would put the wrong name in the alert.
    tapEntry(results(page), 0);
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "拨打电话给王五");
    EXPECT_FALSE(results(page)->indexPathForSelectedRow());
    driver.pickButton("取消");
    EXPECT_TRUE(driver.openedURLs().empty());

    // The cancelled alert leaves nothing behind: the same row can be tapped again, and this time
    // the call goes out once.
    tapEntry(results(page), 0);
    driver.pickButton("确定");
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"tel://15000001389"});
}

TEST_F(PhoneBookSearchTest, ADeviceThatCannotCallSaysSo) {
    // Walks the page's own list of models, so a model added there is tested without a change here.
    for (const char* model : MISPhoneBookViewController::kNoPhoneModels) {
        SCOPED_TRACE(model);
        platform::Device::setModel(model);
        auto page = openSearchable();
        tapEntry(page->table(), 0);
        auto alert = driver.topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "您的设备不能拨打电话");
        // The same button text places the call in the usual alert, so the check after it makes
        // sure that here it only closes the message.
        driver.pickButton("确定");
        EXPECT_TRUE(driver.openedURLs().empty());
        driver.back();
    }
}

// ---- Invitations ----------------------------------------------------------------------------------------

TEST_F(PhoneBookPageTest, AnInvitationIsConfirmedSentAndMarkedForTheDay) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    tapInvite(page->table(), 1); // 赵六
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确认邀请开通");
    EXPECT_EQ(alert->message(), "");
    driver.pickButton("开通");
    EXPECT_EQ(sent(0x5109), std::vector<std::string>{requestHex(
                                0x5109, bytesOf([](MISMessagePacket& p) {
                                    // The expected body is compared byte for byte, so the order
                                    // counts: the entry's id, its mobile, then the byte. Both
                                    // values are those of 赵六, the row tapped.
                                    p.appendLong(5);
                                    p.appendUTF8String("13600000055");
                                    p.appendByte(1);
                                }))});

    reply(0x5110, 0, {});
    EXPECT_TRUE(toasts("邀请开通成功"));
    // The mark is written once the answer with result 0 is in. It is kept under the contact's id,
    // not under the row.
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(5), kToday);
    EXPECT_EQ(row(page->table(), 1),
              "赵六 13600000055 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InvitePressed");
    // The neighbouring row is checked too, since marking the whole table would pass the check
    // above.
    EXPECT_EQ(row(page->table(), 0),
              "钱七 13700000044 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InviteOpen");
    // Again that day: nothing.
    driver.advance(2); // the toast goes
    tapInvite(page->table(), 1);
    EXPECT_FALSE(driver.topAlert());
}

TEST_F(PhoneBookPageTest, AClassEntryIsMarkedUnderItsClass) {
    auto entries = std::vector{pbEntry(21, "小红家长", "xiaohong", "13500000021")};
    store->insertTeacherPBWithClassWithWithClassId(7, entries);
    auto page = openClassBook(entries);
    // Changed between opening the page and inviting, so a mark filed under the current class would
    // land in 8 and be missed below.
    setting->currentPBClassId = 8;
    tapInvite(page->table(), 0);
    driver.pickButton("开通");
    reply(0x5110, 0, {});
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(7, 21), kToday);
    // The invite picture is the last part of the row's line, so the text after the last space is
    // enough to compare.
    EXPECT_EQ(row(page->table(), 0).substr(row(page->table(), 0).rfind(' ') + 1), "Login.bundle/InvitePressed");
}

TEST_F(PhoneBookSearchTest, AnInvitationFromTheResultsMarksTheRowsOfThatEntry) {
    auto page = openSearchable();
    // The book: Zhāng Lì, 王五, 张三, 赵六 (by pinyin); 张三 is the first result of "zhang" but third in the book.
    search(page, "zhangs");
    // The final "s" matters: "zhang" would also find Zhāng Lì and list it first. The tap on row 0
    // below needs 张三 to be the only result.
    ASSERT_EQ(names(results(page)), std::vector<std::string>{"张三"});
    tapInvite(results(page), 0);
    driver.pickButton("开通");
    reply(0x5110, 0, {});
    auto invite = [&](const std::shared_ptr<UITableView>& table, int64_t r) {
        const std::string line = row(table, r);
        return line.substr(line.rfind(' ') + 1);
    };
    EXPECT_EQ(invite(results(page), 0), "Login.bundle/InvitePressed");
    EXPECT_EQ(names(page->table()), (std::vector<std::string>{"Zhāng Lì", "王五", "张三", "赵六"}));
    // Row 0 is the row tapped in the results. It would be marked here if that number were used on
    // the book, where 张三 is row 2.
    EXPECT_EQ(invite(page->table(), 0), "Login.bundle/InviteOpen");
    EXPECT_EQ(invite(page->table(), 2), "Login.bundle/InvitePressed");
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(1), kToday);
}

TEST_F(PhoneBookPageTest, TheAnswerMarksThePersonInvitedNotOneWhoseAlertWasCancelledSince) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    tapInvite(page->table(), 0); // 钱七
    driver.pickButton("开通");
    ASSERT_EQ(sent(0x5109).size(), 1u);
    // Makes 赵六 the latest person asked about while the answer for 钱七 is still out.
    tapInvite(page->table(), 1); // 赵六: asked, then cancelled
    driver.pickButton("取消");

    // The answer has an empty body and names nobody, so the person to mark must be remembered from
    // the moment the invitation was sent.
    reply(0x5110, 0, {});
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(4), kToday);
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(5), "");
    EXPECT_EQ(row(page->table(), 0),
              "钱七 13700000044 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InvitePressed");
    EXPECT_EQ(row(page->table(), 1),
              "赵六 13600000055 Login.bundle/PhoneBookIcon_Teacher Login.bundle/Call_Teacher Login.bundle/InviteOpen");
}

TEST_F(PhoneBookPageTest, AnInvitationNeverAnsweredIsGivenUpAndTheNextAnswerMarksTheNextPerson) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    tapInvite(page->table(), 0); // 钱七: the server never answers
    driver.pickButton("开通");
    ASSERT_EQ(sent(0x5109).size(), 1u);
    // No answer while the heartbeats are answered: the connection ends, and the
    // invitation is given up with it.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
    // The loss reaches the page some time after the connection ends, so the test settles and looks
    // for the toast until it shows.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return toasts(MISPhoneBookViewController::kInviteLostText);
    }));
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(MISMessageHandler::kReconnectDelay);
    // The next invitation needs the new connection, so the test goes on only when both the session
    // and the server report it.
    ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
    driver.advance(3); // the toast goes
    tapInvite(page->table(), 1); // 赵六
    driver.pickButton("开通");
    ASSERT_EQ(sent(0x5109).size(), 2u);

    // An empty answer again. If the invitation given up were still first in line, this would mark
    // 钱七 instead of 赵六.
    reply(0x5110, 0, {});
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(5), kToday);
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(4), "");
    EXPECT_EQ(row(page->table(), 0).substr(row(page->table(), 0).rfind(' ') + 1), "Login.bundle/InviteOpen");
    EXPECT_EQ(row(page->table(), 1).substr(row(page->table(), 1).rfind(' ') + 1), "Login.bundle/InvitePressed");
}

TEST_F(PhoneBookPageTest, ARefusedInvitationShowsTheServersText) {
    storeSchoolBook(kToday);
    auto page = openBook(kSchool);
    tapInvite(page->table(), 0);
    driver.pickButton("开通");
    reply(0x5110, 2, errorText("对方暂不能开通"));
    EXPECT_TRUE(toasts("对方暂不能开通"));
    // A refusal stores no day and leaves the button open, so the same person can be invited again.
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(4), "");
    EXPECT_EQ(row(page->table(), 0).substr(row(page->table(), 0).rfind(' ') + 1), "Login.bundle/InviteOpen");
}

// ---- The phone-book day ----------------------------------------------------------------------------------

// 2023-11-15 15:59:40 in Shanghai.
constexpr double kBeforeFour = 1700035180;

TEST_F(PhoneBookPageTest, InShanghaiTheDayTurnsAtFourInTheAfternoon) {
    // The session is down while the clock is replaced and connects again afterwards, so it does
    // not live through a jump in time.
    session->disconnect();
    platform::Clock::useManual(kBeforeFour);
    connect();
    EXPECT_EQ(MISPhoneBookDay::today(), kToday);
    openBook(kSchool);
    reply(0x5106, 0, testsupport::phoneBookBody(kSchoolReply, false));
    driver.back();
    openBook(kSchool);
    // The first opening asked and its reply stamped the book; the second, still before four, is
    // served from the store.
    EXPECT_EQ(sent(0x5105).size(), 1u);

    // 15:59:40 plus 19 seconds is 15:59:59, still the old day. One more second makes 16:00:00, and
    // the day becomes 20231116 while the calendar still says the 15th.
    driver.advance(19);
    EXPECT_EQ(MISPhoneBookDay::today(), kToday);
    driver.advance(1);
    EXPECT_EQ(MISPhoneBookDay::today(), "20231116");
    driver.back();
    openBook(kSchool);
    // The stamp set before four no longer equals today, so the same book that came from the store
    // a moment ago is asked for again.
    EXPECT_EQ(sent(0x5105).size(), 2u);
}

} // namespace
