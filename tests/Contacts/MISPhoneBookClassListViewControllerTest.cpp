// The class phone-book list over a signed-in session: the list by the phone-book day,
// opening a class from the store or the server, the replies that open nothing, and
// refresh.
#include "Contacts/PhoneBookTestSupport.h"
#include "Core/Utils.h"
#include "support/WaitProbe.h"

#include "Contacts/MISPhoneBookDay.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Platform/ui/UITableViewCell.h"

using namespace phonebooktest;
using namespace platform::ui;

namespace {

// Neither id is 1, the id that doubles as the school book's key and that a later test shows is
// never fresh, so the day stamps of these two classes count as their own.
constexpr int64_t kClassA = 11;
constexpr int64_t kClassB = 12;

// Tests seed the store, open the list, answer its requests with reply, then compare the rows, the
// requests sent and the stored days. The store, driver, nav, setting and server they use come from
// PhoneBookFixture.
class PhoneBookClassListTest : public PhoneBookFixture {
protected:
    // The classes stored and the list of today.
    void storeClasses(const std::vector<std::pair<int64_t, std::string>>& classes) {
        std::vector<std::shared_ptr<MISClassInfo>> infos;
        for (const auto& [id, name] : classes) {
            auto info = MISClassInfo::create();
            info->classId = id;
            info->className = name;
            infos.push_back(info);
        }
        store->insertTeacherPBWithClassesInfo(infos);
        // Only the list gets a day. The classes in it have none of their own, so tapping one after
        // this helper alone sends a request for its entries.
        store->updatePhonebookWithClassId(MISPhoneBookDay::kClassListKey, kToday);
    }
    void storeClassBook(int64_t classId, const std::string& day,
                        const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries) {
        store->insertTeacherPBWithClassWithWithClassId(classId, entries);
        // Entries and day are two separate writes, which lets a test store a book that is present
        // but of yesterday.
        store->updatePhonebookWithClassId(classId, day);
    }
    // The class names the list shows.
    std::vector<std::string> classRows(const std::shared_ptr<MISPhoneBookClassListViewController>& page) {
        // Settling here means a test can compare rows straight after reply without settling
        // itself.
        driver.settle();
        std::vector<std::string> rows;
        auto table = page->classTable();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0));
            // A missing cell becomes a text of its own, so it fails the comparison at its row
            // instead of dereferencing null.
            rows.push_back(cell ? Snapshot::ofView(*cell) : "(none)");
        }
        return rows;
    }
    void tapClass(const std::shared_ptr<MISPhoneBookClassListViewController>& page, int64_t r) {
        driver.tapRow(page->classTable(), NSIndexPath::indexPathForRow(r, 0));
    }
    // The book on top of the stack, if a book is there.
    std::shared_ptr<MISPhoneBookViewController> shownBook() {
        // The cast gives null when another kind of page is on top, so the same call checks both
        // that a book was pushed and that none was.
        return std::dynamic_pointer_cast<MISPhoneBookViewController>(nav->topViewController());
    }
};

TEST_F(PhoneBookClassListTest, TheListIsAskedForOncePerDay) {
    auto page = openClassList();
    EXPECT_TRUE(shows("navbar \"班级电话本\"")) << driver.snapshot();
    EXPECT_TRUE(waits());
    // Class id 0 asks for the list of classes. Any other id in these tests asks for the entries of
    // that class.
    EXPECT_EQ(sent(0x5103), std::vector<std::string>{classRequest(0)});
    // The last argument is 1 for a reply that lists classes and 2 for one that carries the entries
    // of a class.
    reply(0x5104, 0, testsupport::classPhoneBookBody({{kClassA, "一班"}, {kClassB, "二班"}}, {}, 1));
    EXPECT_FALSE(waits());
    EXPECT_EQ(classRows(page), (std::vector<std::string>{"cell 0.0 disclosure\n  label \"一班\"\n",
                                                         "cell 0.1 disclosure\n  label \"二班\"\n"}));
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kClassListKey), kToday);

    driver.back();
    page = openClassList();
    // The requests add up over the whole test, so a count still at 1 means the second opening
    // asked for nothing and its two rows came from the store.
    EXPECT_EQ(sent(0x5103).size(), 1u);
    EXPECT_EQ(classRows(page).size(), 2u);
}

TEST_F(PhoneBookClassListTest, AClassNameOf64KBShowsOneLineOfItsStart) {
    std::string name = "A";
    // Each of these characters takes 3 bytes in UTF-8, so the name is 1 + 21800 * 3 = 65401 bytes,
    // just under the 65536 of a 16-bit length. The leading "A" shifts the characters off multiples
    // of three, so a cut at such a byte offset would fall inside one.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    auto page = openClassList();
    reply(0x5104, 0, testsupport::classPhoneBookBody({{kClassA, name}}, {}, 1));
    EXPECT_EQ(classRows(page), std::vector<std::string>{"cell 0.0 disclosure\n  label \"" +
                                                        Utils::shownText(name, Utils::kShownLineLength) + "\"\n"});
}

TEST_F(PhoneBookClassListTest, AReplyWithoutClassesLeavesAnEmptyList) {
    storeClasses({{kClassA, "一班"}});
    // Overwrites the stamp that storeClasses has just set. The stored class stays, but the list is
    // now stale and opening the page asks the server.
    store->updatePhonebookWithClassId(MISPhoneBookDay::kClassListKey, kYesterday);
    auto page = openClassList();
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {}, 1));
    EXPECT_TRUE(classRows(page).empty());
    // An empty answer replaces the stored list instead of being ignored, so the old class is gone
    // from the store as well as from the table.
    EXPECT_TRUE(MISPhonebookHandler::handler()->getAllTeacherPBClasses().empty());
}

// Opening a class by the state of its book: from the store, from the server, or not at all.
struct OpenCase {
    const char* name;
    const char* day; // the class book's download day
    bool online;
    // What has been sent once the row is tapped. The list itself is of today in each case, so
    // opening the page adds nothing here.
    std::vector<std::string> requests;
    // False covers two outcomes, waiting for the server and being turned away offline; the test
    // tells them apart by online.
    bool pushedAtOnce;
};
// GoogleTest finds this overload through the namespace of OpenCase and prints the case's name in a
// failure instead of its raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class PhoneBookOpenClassTest : public PhoneBookClassListTest, public ::testing::WithParamInterface<OpenCase> {};

// Three paths leave this body: the book is pushed by the tap itself, the tap ends in a toast
// offline, or the page waits and pushes once the reply is in. The first two return early.
TEST_P(PhoneBookOpenClassTest, AClassOpensByTheDayOfItsBook) {
    const OpenCase& c = GetParam();
    storeClasses({{kClassA, "一班"}, {kClassB, "二班"}});
    storeClassBook(kClassB, c.day, {pbEntry(31, "存的家长", "cun", "13500000031")});
    if (!c.online) offline();
    auto page = openClassList();
    tapClass(page, 1);
    // The current class is set by the tap in all four cases, even offline, where no book opens.
    EXPECT_EQ(setting->currentPBClassId, kClassB);
    EXPECT_EQ(sent(0x5103), c.requests);
    if (c.pushedAtOnce) {
        auto book = shownBook();
        // The book is dereferenced below, so a missing push has to end the test here.
        ASSERT_TRUE(book);
        EXPECT_TRUE(shows("navbar \"二班\"")) << driver.snapshot();
        EXPECT_FALSE(shows("tabbar"));
        EXPECT_EQ(names(book->table()), std::vector<std::string>{"存的家长"});
        EXPECT_FALSE(page->classTable()->indexPathForSelectedRow());
        return;
    }
    EXPECT_FALSE(shownBook());
    if (!c.online) {
        EXPECT_TRUE(toasts("没有连接网络"));
        // The row stays selected.
        EXPECT_EQ(page->classTable()->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
        return;
    }
    EXPECT_TRUE(waits());
    EXPECT_FALSE(page->classTable()->indexPathForSelectedRow());
    // The reply names someone other than the stored parent, so the row checked below can only come
    // from the server and not from the stale book.
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 32, .name = "新家长", .pinyin = "xin"}}, 2));
    auto book = shownBook();
    ASSERT_TRUE(book);
    EXPECT_EQ(names(book->table()), std::vector<std::string>{"新家长"});
    EXPECT_EQ(store->getUpdateTimeWithClassId(kClassB), kToday);
    EXPECT_EQ(book->classId, kClassB);
}

// Being online matters only for a stale book: a book of today opens with no request in both Fresh
// and FreshOffline, while one of yesterday is either asked for or refused.
INSTANTIATE_TEST_SUITE_P(
    Days, PhoneBookOpenClassTest,
    ::testing::Values(OpenCase{"Fresh", kToday, true, {}, true},
                      OpenCase{"StaleOnline", kYesterday, true, {classRequest(kClassB)}, false},
                      OpenCase{"StaleOffline", kYesterday, false, {}, false},
                      OpenCase{"FreshOffline", kToday, false, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBookClassListTest, AClassWithoutEntriesPushesNothing) {
    storeClasses({{kClassA, "一班"}});
    auto page = openClassList();
    tapClass(page, 0);
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {}, 2));
    EXPECT_TRUE(toasts("您查询的班级没有联系人"));
    EXPECT_FALSE(shownBook());
    // Two pages are the list and the one under it, so no empty book was pushed.
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // Of today now, and still empty: the same answer from the store.
    driver.advance(2);
    tapClass(page, 0);
    EXPECT_EQ(sent(0x5103).size(), 1u);
    // The two seconds advanced before the tap let the first toast go, so this one belongs to the
    // second tap. The empty answer had stamped the class, which is why no second request went out.
    EXPECT_TRUE(toasts("您查询的班级没有联系人"));
}

TEST_F(PhoneBookClassListTest, ALateReplyForAnotherClassIsFiledAsItsOwnAndLeavesTheOpenBook) {
    storeClasses({{kClassA, "一班"}, {kClassB, "二班"}});
    storeClassBook(kClassB, kToday, {pbEntry(41, "二班家长", "erban", "13500000041")});
    auto page = openClassList();
    tapClass(page, 0); // A: asked for
    ASSERT_TRUE(waits());
    driver.back();
    page = openClassList();
    tapClass(page, 1); // B: from the store
    auto book = shownBook();
    ASSERT_TRUE(book);

    // Nothing passed to this reply names a class. The entry can be filed under A only by matching
    // the reply to the request it answers, although B is the class now open.
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 42, .name = "一班家长", .pinyin = "yiban"}}, 2));
    std::vector<int64_t> filedA;
    for (const auto& e : MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(kClassA))
        filedA.push_back(e->userId);
    EXPECT_EQ(filedA, std::vector<int64_t>{42});
    EXPECT_EQ(store->getUpdateTimeWithClassId(kClassA), kToday);
    EXPECT_EQ(MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(kClassB).size(), 1u);
    EXPECT_EQ(names(book->table()), std::vector<std::string>{"二班家长"});
    // Comparing the pointers shows that the same page is still on top, not a second book with
    // equal rows.
    EXPECT_EQ(shownBook(), book);
}

TEST_F(PhoneBookClassListTest, OnlyTheClassBeingOpenedOpensWhenTwoRequestsAreAsked) {
    storeClasses({{kClassA, "一班"}, {kClassB, "二班"}});
    auto page = openClassList();
    tapClass(page, 0); // A asked for, then left waiting
    driver.back();
    page = openClassList();
    tapClass(page, 1); // B asked for: it waits for A's answer, unsent
    // Gives a request that should not go out the time to reach the server; without the pause the
    // next check could pass too early.
    settleIO(0.1);
    EXPECT_EQ(sent(0x5103), (std::vector<std::string>{classRequest(kClassA)}));

    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 61, .name = "一班家长", .pinyin = "yi"}}, 2));
    // A's entries are stored and stamped, but the teacher has since chosen B, so they open nothing
    // and the page keeps waiting.
    EXPECT_FALSE(shownBook());
    EXPECT_TRUE(waits());
    EXPECT_EQ(store->getUpdateTimeWithClassId(kClassA), kToday);
    // B's request leaves only after A's answer has been handled, so the test waits for the server
    // to count it before comparing or replying.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5103) == 2; }));
    EXPECT_EQ(sent(0x5103), (std::vector<std::string>{classRequest(kClassA), classRequest(kClassB)}));
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 62, .name = "二班家长", .pinyin = "er"}}, 2));
    ASSERT_TRUE(shownBook());
    EXPECT_TRUE(shows("navbar \"二班\"")) << driver.snapshot();
    EXPECT_EQ(names(shownBook()->table()), std::vector<std::string>{"二班家长"});
}

// The server never answers class A's request, though it answers the heartbeats: the
// connection ends at A's deadline, and on the next one B gets its own answer.
TEST_F(PhoneBookClassListTest, AClassWhoseAnswerIsOverdueEndsItsWaitAndTheNextClassGetsItsOwnAnswer) {
    storeClasses({{kClassA, "一班"}, {kClassB, "二班"}});
    auto page = openClassList();
    tapClass(page, 0);
    ASSERT_TRUE(waits());
    // False is the expected result: the connection does not last until the answer timeout, even
    // with its heartbeats answered.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !waits();
    }));
    // Reconnecting hangs on a timer. It must exist before the clock is advanced, or the advance
    // would have nothing to fire.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(MISMessageHandler::kReconnectDelay);
    // Both ends are checked: the session is connected, and the server holds exactly one
    // connection, so the old one is gone.
    ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
    driver.advance(2); // the failure toast goes

    tapClass(page, 1);
    // A appears once, so its overdue request was dropped with the old connection and not sent
    // again on the new one.
    EXPECT_EQ(sent(0x5103), (std::vector<std::string>{classRequest(kClassA), classRequest(kClassB)}));
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 62, .name = "二班家长", .pinyin = "er"}}, 2));
    ASSERT_TRUE(shownBook());
    EXPECT_TRUE(shows("navbar \"二班\"")) << driver.snapshot();
    EXPECT_EQ(names(shownBook()->table()), std::vector<std::string>{"二班家长"});
    EXPECT_EQ(MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(kClassB).size(), 1u);
    // Were A's request still first in line, B's answer would have been filed here and would have
    // stamped A.
    EXPECT_TRUE(MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(kClassA).empty());
    EXPECT_NE(store->getUpdateTimeWithClassId(kClassA), kToday);
}

TEST_F(PhoneBookClassListTest, AClassWhoseIdIsABookKeyIsNeverFreshAndStampsNothing) {
    // Class 1 shares its key with the school book, which is of today.
    storeClasses({{1, "一班"}});
    // Key 1 now says today and the class has a stored entry. Taken as the class's own day, that
    // stamp would open the old book without asking.
    storeClassBook(1, kToday, {pbEntry(51, "旧家长", "jiu", "13500000051")});
    auto page = openClassList();
    tapClass(page, 0);
    EXPECT_EQ(sent(0x5103), std::vector<std::string>{classRequest(1)});

    // Moved back before the reply so that a stamp would show. With today already there, writing
    // today again could not be told from writing nothing.
    store->updatePhonebookWithClassId(MISPhoneBookDay::kSchoolBookKey, kYesterday);
    reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 52, .name = "新家长", .pinyin = "xin"}}, 2));
    ASSERT_TRUE(shownBook());
    EXPECT_EQ(names(shownBook()->table()), std::vector<std::string>{"新家长"});
    EXPECT_EQ(store->getUpdateTimeWithClassId(MISPhoneBookDay::kSchoolBookKey), kYesterday);
}

TEST_F(PhoneBookClassListTest, RefreshAsksForTheListWhateverTheDayButNotOffline) {
    storeClasses({{kClassA, "一班"}});
    auto page = openClassList();
    // The list is of today, so opening asks for nothing and the request seen later can come only
    // from the refresh button.
    EXPECT_TRUE(sent(0x5103).empty());
    offline();
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonRefresh"));
    EXPECT_TRUE(toasts("没有连接网络"));
    EXPECT_TRUE(sent(0x5103).empty());

    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    driver.advance(2);
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonRefresh"));
    EXPECT_TRUE(waits());
    EXPECT_EQ(sent(0x5103), std::vector<std::string>{classRequest(0)});
    reply(0x5104, 0, testsupport::classPhoneBookBody({{kClassA, "一班"}, {kClassB, "二班"}}, {}, 1));
    EXPECT_EQ(classRows(page).size(), 2u);
}

// The teacher refreshes twice before the first list comes: both asks share the page's
// one wait. The first's answer (a list, or a refusal) is the first ask's, which the page
// no longer waits for: the page goes on waiting and shows only the second's list.
struct TwiceCase {
    const char* name;
    // 0 answers the first ask with a list; any other value is sent as the reply's result together
    // with an error text.
    int16_t firstResult;
};
void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }
class PhoneBookClassListTwiceTest : public PhoneBookClassListTest, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(PhoneBookClassListTwiceTest, ARefreshAskedTwiceTakesOnlyTheSecondsAnswer) {
    storeClasses({{kClassA, "一班"}});
    auto page = openClassList();
    page->reLoad();
    page->reLoad();
    ASSERT_TRUE(waits());
    EXPECT_EQ(sent(0x5103), std::vector<std::string>{classRequest(0)}) << "the second waits for the first's answer";

    if (GetParam().firstResult == 0)
        reply(0x5104, 0, testsupport::classPhoneBookBody({{kClassA, "旧的一班"}}, {}, 1));
    else
        reply(0x5104, GetParam().firstResult, errorText("服务繁忙"));
    EXPECT_TRUE(waits()) << "the page waits for its second ask's answer";
    EXPECT_FALSE(toasts("服务繁忙"));
    // The first list names the class differently, so this row would have changed if that answer
    // had been shown. After a refusal the stored row has to stay too.
    EXPECT_EQ(classRows(page), std::vector<std::string>{"cell 0.0 disclosure\n  label \"一班\"\n"});

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5103) == 2; }));
    // The two classes set this list apart from the first answer, which had one.
    reply(0x5104, 0, testsupport::classPhoneBookBody({{kClassA, "一班"}, {kClassB, "二班"}}, {}, 1));
    EXPECT_FALSE(waits());
    EXPECT_EQ(classRows(page), (std::vector<std::string>{"cell 0.0 disclosure\n  label \"一班\"\n",
                                                         "cell 0.1 disclosure\n  label \"二班\"\n"}));
}

INSTANTIATE_TEST_SUITE_P(FirstAnswers, PhoneBookClassListTwiceTest,
                         ::testing::Values(TwiceCase{"Answered", 0}, TwiceCase{"Refused", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBookClassListTest, ARefusedRequestShowsTheServersText) {
    // Nothing is stored, so opening the page asks at once and gives the refusal below a request to
    // answer.
    openClassList();
    reply(0x5104, 3, errorText("服务繁忙"));
    EXPECT_FALSE(waits());
    EXPECT_TRUE(toasts("服务繁忙"));
}

} // namespace
