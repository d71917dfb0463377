// Every page of the contacts, the phone books and the campus tab that waits on the
// message server ends its wait on each way an answer can fail to come: the connection
// lost after the ask, the session down at the ask (the request dropped unsent), a live
// connection that never answers, and one that answers only after the deadline (the
// page asked again meanwhile). Each time the page is usable again: the next ask goes
// out and its own answer is shown, and no late answer reaches the page. (A second ask of
// a kind while the first is unanswered is the road's own table, AwaitedRequestRoadTest:
// a page's overlay keeps it from asking twice.) And a refusal of another asker's request
// of the same kind, asked just before the page's, leaves the page waiting for its own.
#include "Contacts/ContactScreensTestSupport.h"
#include "support/PhoneBookWire.h"
#include "support/WaitProbe.h"

#include "Campus/MISCampusViewController.h"
#include "Contacts/MISAddContactWithPhoneViewController.h"
#include "Contacts/MISApplyHistoryCell.h"
#include "Contacts/MISApplyHistoryViewController.h"
#include "Contacts/MISContactAliasModifyController.h"
#include "Contacts/MISContactSearchedViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Contacts/MISPhoneBookClassListViewController.h"
#include "Contacts/MISPhoneBookDay.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Contacts/MISPubAccountDetailViewController.h"
#include "Contacts/MISSearchPubAccountViewController.h"
#include "Data/Contacts/MISClassInfo.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/UserDefaults.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITextField.h"

#include <functional>

namespace everycontactwait {
namespace {

using namespace contactscreens;
using platform::ui::Driver;
using platform::ui::NSIndexPath;

enum class Outcome { ConnectionLost, SessionDown, NoAnswer, LateAnswer, AnotherAskersRefusal };

class EveryContactWaitTest;

struct WaitingPage {
    const char* name;
    // Opens the page, for the pages that ask on a tap.
    std::function<void(EveryContactWaitTest&)> open;
    // The first ask: a tap, or opening a page that asks as it appears.
    std::function<void(EveryContactWaitTest&)> ask;
    // The next ask on the page the first one left.
    std::function<void(EveryContactWaitTest&)> askAgain;
    int16_t request;
    // Answers the next ask; the page shows the answer.
    std::function<void(EveryContactWaitTest&)> answer;
    // What the page says when its ask is lost; nothing for a page that shows its wait's
    // end alone.
    const char* lostToast = nullptr;
};

// The reply code of a request.
int16_t replyCodeOf(int16_t request) {
    for (const auto& [asked, answered] : MISMessageHandler::requestCodes())
        if (asked == request) return answered;
    return 0;
}

class EveryContactWaitTest : public ContactScreensFixture,
                             public ::testing::WithParamInterface<std::tuple<WaitingPage, Outcome>> {
public:
    void SetUp() override {
        ContactScreensFixture::SetUp();
        // The phone-number consent is kept: no panel over the phone books.
        platform::UserDefaults::standardUserDefaults()->setInteger(kTeacherPhone, 1);
        zhao = teacher(10003, "赵敏", false, "13900000007");
    }

    // What the rows below drive the pages with.
    using ContactScreensFixture::book;
    using ContactScreensFixture::openProfile;
    using ContactScreensFixture::push;
    using ContactScreensFixture::root;
    using ContactScreensFixture::sent;
    using ContactScreensFixture::stack;
    using ContactScreensFixture::teacher;
    using sessiontest::SessionFixture::session;
    using sessiontest::SessionFixture::reply;
    using testsupport::UIFixture::driver;

    // The signs of waiting on screen.
    std::vector<std::string> busy() const { return testsupport::busySigns(*window); }
    bool shows(const std::string& text) { return driver.snapshot().find(text) != std::string::npos; }
    void tapRightItem() { driver.tap(driver.topController()->navigationItem()->rightBarButtonItem()->customView()); }
    template <class Page>
    std::shared_ptr<Page> top() {
        return std::dynamic_pointer_cast<Page>(driver.topController());
    }

    std::shared_ptr<MISContactTeacher> zhao;
    std::shared_ptr<platform::ui::UIViewController> page, under;
    std::shared_ptr<MISCampusViewController> campus;
};

void openProfileOf(EveryContactWaitTest& t) { t.page = t.openProfile(t.zhao); }

void openAliasEditor(EveryContactWaitTest& t) {
    openProfileOf(t);
    auto profile = std::static_pointer_cast<MISContactDetailViewController>(t.page);
    t.driver.tap(Driver::byImage("modifyAlias.png").within(profile->headerViewForTeacher()));
    t.driver.pickButton("修改备注名");
    auto editor = t.top<MISContactAliasModifyController>();
    ASSERT_TRUE(editor);
    t.driver.type(editor->textFieldCell()->textField(), "数学赵老师");
}

void saveAlias(EveryContactWaitTest& t) { t.driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK")); }

void deleteFromProfile(EveryContactWaitTest& t) {
    auto profile = std::static_pointer_cast<MISContactDetailViewController>(t.page);
    t.driver.tap(Driver::byImage("modifyAlias.png").within(profile->headerViewForTeacher()));
    t.driver.pickButton("删除联系人");
}

void openSearchByNumber(EveryContactWaitTest& t) {
    auto search = MISAddContactWithPhoneViewController::create();
    search->setHidesBottomBarWhenPushed(true);
    t.stack->pushViewController(search, true);
    t.driver.settle();
    t.page = search;
}

void searchNumber(EveryContactWaitTest& t) {
    auto search = std::static_pointer_cast<MISAddContactWithPhoneViewController>(t.page);
    search->textField()->setText("13900000009");
    t.driver.tap(search->searchButton());
}

void openFoundUser(EveryContactWaitTest& t) {
    auto found = MISContactSearchedViewController::create();
    found->protocol = MISContactSearchProtocol::create();
    found->protocol->guest = 10005;
    found->protocol->userName = "周红";
    found->protocol->bAddFriendCheck = false; // the request goes at once
    t.under = t.push(MISViewController::create());
    t.page = t.push(found);
}

void sendContactRequest(EveryContactWaitTest& t) {
    t.driver.tap(std::static_pointer_cast<MISContactSearchedViewController>(t.page)->addButton());
}

void openRequests(EveryContactWaitTest& t) {
    auto r = MISContactParent::create();
    r->contactID = 20006;
    r->contactRelaID = 1020006;
    r->contactName = "孙梅";
    r->contactType = 2;
    r->verifyText = "你好";
    t.book->applyContacts.push_back(r);
    t.book->applyContactsCount = 1;
    t.page = t.push(MISApplyHistoryViewController::create());
}

void acceptRequest(EveryContactWaitTest& t) {
    auto requests = std::static_pointer_cast<MISApplyHistoryViewController>(t.page);
    t.driver.settle();
    auto row = std::dynamic_pointer_cast<MISApplyHistoryCell>(requests->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    t.driver.tap(row->buttonAdd());
}

void openSearchForm(EveryContactWaitTest& t) { t.page = t.push(MISSearchPubAccountViewController::create()); }

void searchFromForm(EveryContactWaitTest& t) {
    auto form = std::static_pointer_cast<MISSearchPubAccountViewController>(t.page);
    form->textField()->setText("123");
    t.driver.tap(form->searchButton());
}

void openSubscriptions(EveryContactWaitTest& t) { t.page = t.push(MISGroupsListViewController::initWithGroups({}, 1)); }

void searchFromSubscriptions(EveryContactWaitTest& t) {
    t.tapRightItem();
    auto alert = t.driver.topAlert();
    ASSERT_TRUE(alert);
    t.driver.type(alert->textFieldAtIndex(0), "教育");
    t.driver.pickButton("确认");
}

void openAccount(EveryContactWaitTest& t, int64_t type) {
    auto account = MISContactPublic::create();
    account->contactID = 40001;
    account->contactRelaID = 1040001;
    account->contactName = "阳光校园资讯";
    account->contactType = 4;
    t.under = t.push(MISViewController::create());
    t.page = t.push(MISPubAccountDetailViewController::initContactPublic(account, type));
}

void openClassList(EveryContactWaitTest& t) {
    auto list = MISPhoneBookClassListViewController::create();
    list->setHidesBottomBarWhenPushed(true);
    t.page = t.push(list);
}

void openListOfToday(EveryContactWaitTest& t) {
    auto info = MISClassInfo::create();
    info->classId = 11;
    info->className = "一班";
    auto store = MISSQLiteHandler::handler();
    store->insertTeacherPBWithClassesInfo({info});
    store->updatePhonebookWithClassId(MISPhoneBookDay::kClassListKey, MISPhoneBookDay::today());
    openClassList(t);
}

void tapClass(EveryContactWaitTest& t) {
    t.driver.tapRow(std::static_pointer_cast<MISPhoneBookClassListViewController>(t.page)->classTable(),
                    NSIndexPath::indexPathForRow(0, 0));
}

void openBook(EveryContactWaitTest& t, int64_t kind) {
    auto book = MISPhoneBookViewController::initTitle("", kind);
    book->setHidesBottomBarWhenPushed(true);
    t.page = t.push(book);
}

void openCampus(EveryContactWaitTest& t) {
    t.campus = MISCampusViewController::create();
    t.page = t.push(t.campus);
}

// Another asker (a page under this one, a list's swipe) asks for the same kind just
// before the page does, with a wait of its own.
void askAsAnother(EveryContactWaitTest& t, int16_t request, MISRequestWait& wait) {
    auto& s = *t.session;
    switch (request) {
    case 0x1245: return s.modifyContactWithRelaId(1099, "别人", wait, {});
    case 0x1239: return s.deleteContact(t.teacher(10009, "吴刚", false), wait, {});
    case 0x1207: return s.searchContactWithSearchText("13900000001", wait, {});
    case 0x1209: return s.addContact(10099, "你好", wait, {});
    case 0x1213: return s.addContactConfirm(1099, wait, {});
    case 0x1277: return s.searchPubAccountWithPubAccountName("别的", wait, {});
    case 0x1279: return s.payAttentionToPubAccountWithPubAccountID(40099, wait, {});
    case 0x121A: return s.cancelAttentionPubAccountWithPubAccountID(40099, wait, {});
    case 0x5101: return s.requestParentClassPhoneBook(wait, {});
    case 0x5103: return s.requestTeacherClassPhoneBook(99, wait, {});
    case 0x5105: return s.requestTeacherSchoolPhoneBook(wait, {});
    case 0x5107: return s.queryUserGetSubscribeStateWithSynType(1, wait, {});
    default: ADD_FAILURE() << "no other asker of " << request;
    }
}

int64_t rowsOf(const std::shared_ptr<platform::ui::UITableView>& table) {
    return table->numberOfRowsInSection(0);
}

const WaitingPage kPages[] = {
    {"AliasEditorSave", openAliasEditor, saveAlias, saveAlias, 0x1245,
     [](EveryContactWaitTest& t) {
         t.reply(0x1246, 0, field("") + longBody(t.zhao->contactRelaID) + field("数学赵老师"));
         EXPECT_EQ(t.driver.topController(), t.page); // the editor closed on the profile
         EXPECT_EQ(t.zhao->alias, "数学赵老师");
     },
     "修改失败，请稍后再试"},
    {"ProfileDelete", openProfileOf, deleteFromProfile, deleteFromProfile, 0x1239,
     [](EveryContactWaitTest& t) {
         t.reply(0x1240, 0, longBody(t.zhao->contactRelaID));
         EXPECT_EQ(t.stack->viewControllers(), std::vector<std::shared_ptr<platform::ui::UIViewController>>{t.root});
     },
     "删除失败，请稍后再试"},
    {"SearchByNumber", openSearchByNumber, searchNumber, searchNumber, 0x1207,
     [](EveryContactWaitTest& t) {
         t.reply(0x1208, 1, field("该用户不存在"));
         auto alert = t.driver.topAlert();
         ASSERT_TRUE(alert);
         EXPECT_EQ(alert->message(), "该用户不存在");
     }},
    {"ContactRequest", openFoundUser, sendContactRequest, sendContactRequest, 0x1209,
     [](EveryContactWaitTest& t) {
         t.reply(0x1210, 0, {});
         EXPECT_EQ(t.driver.topController(), t.under);
     }},
    {"AcceptRequest", openRequests, acceptRequest, acceptRequest, 0x1213,
     [](EveryContactWaitTest& t) {
         t.reply(0x1214, 0, {});
         EXPECT_EQ(t.sent(0x1203, 1).size(), 1u); // accepted: the whole list is asked for
     }},
    {"PubAccountSearchForm", openSearchForm, searchFromForm, searchFromForm, 0x1277,
     [](EveryContactWaitTest& t) {
         t.reply(0x1278, 1, errorText("没有找到公众号"));
         EXPECT_TRUE(t.shows("没有找到公众号"));
     }},
    {"PubAccountSearchSubscriptions", openSubscriptions, searchFromSubscriptions, searchFromSubscriptions, 0x1277,
     [](EveryContactWaitTest& t) {
         t.reply(0x1278, 1, errorText("没有找到公众号"));
         EXPECT_TRUE(t.shows("没有找到公众号"));
     }},
    {"Follow", [](EveryContactWaitTest& t) { openAccount(t, 2); },
     [](EveryContactWaitTest& t) { t.driver.tap(Driver::byText("关注")); },
     [](EveryContactWaitTest& t) { t.driver.tap(Driver::byText("关注")); }, 0x1279,
     [](EveryContactWaitTest& t) {
         t.reply(0x127A, 0, {});
         EXPECT_EQ(t.driver.topController(), t.under);
     }},
    {"Unfollow", [](EveryContactWaitTest& t) { openAccount(t, 1); },
     [](EveryContactWaitTest& t) { t.driver.tap(Driver::byText("取消关注")); },
     [](EveryContactWaitTest& t) { t.driver.tap(Driver::byText("取消关注")); }, 0x121A,
     [](EveryContactWaitTest& t) {
         t.reply(0x121B, 0, {});
         EXPECT_EQ(t.driver.topController(), t.under);
     }},
    {"ClassPhoneBookList", [](EveryContactWaitTest&) {}, openClassList,
     [](EveryContactWaitTest& t) { t.tapRightItem(); }, 0x5103,
     [](EveryContactWaitTest& t) {
         t.reply(0x5104, 0, testsupport::classPhoneBookBody({{11, "一班"}, {12, "二班"}}, {}, 1));
         EXPECT_EQ(rowsOf(std::static_pointer_cast<MISPhoneBookClassListViewController>(t.page)->classTable()), 2);
     }},
    {"ClassPhoneBookTap", openListOfToday, tapClass, tapClass, 0x5103,
     [](EveryContactWaitTest& t) {
         t.reply(0x5104, 0, testsupport::classPhoneBookBody({}, {{.userId = 61, .name = "一班家长", .pinyin = "yi"}}, 2));
         auto book = t.top<MISPhoneBookViewController>();
         ASSERT_TRUE(book);
         EXPECT_EQ(rowsOf(book->table()), 1);
     }},
    {"SchoolPhoneBook", [](EveryContactWaitTest&) {}, [](EveryContactWaitTest& t) { openBook(t, 2); },
     [](EveryContactWaitTest& t) { t.tapRightItem(); }, 0x5105,
     [](EveryContactWaitTest& t) {
         t.reply(0x5106, 0, testsupport::phoneBookBody({{.userId = 5, .name = "赵六", .pinyin = "zhaoliu"}}, false));
         EXPECT_EQ(rowsOf(std::static_pointer_cast<MISPhoneBookViewController>(t.page)->table()), 1);
     }},
    {"ParentSidePhoneBook", [](EveryContactWaitTest&) {}, [](EveryContactWaitTest& t) { openBook(t, 3); },
     [](EveryContactWaitTest& t) { t.tapRightItem(); }, 0x5101,
     [](EveryContactWaitTest& t) {
         t.reply(0x5102, 0, testsupport::phoneBookBody({{.userId = 32, .name = "家长", .pinyin = "b"}}, true));
         EXPECT_EQ(rowsOf(std::static_pointer_cast<MISPhoneBookViewController>(t.page)->table()), 1);
     }},
    {"CampusPhoneBookEntry", openCampus, [](EveryContactWaitTest& t) { t.campus->goClassPhonebookPage(); },
     [](EveryContactWaitTest& t) { t.campus->goClassPhonebookPage(); }, 0x5107,
     [](EveryContactWaitTest& t) {
         t.reply(0x5108, 0, intBody(1));
         EXPECT_TRUE(t.top<MISPhoneBookClassListViewController>());
         t.reply(0x5104, 0, testsupport::classPhoneBookBody({{11, "一班"}}, {}, 1)); // the list it asks for
     }},
};

TEST_P(EveryContactWaitTest, TheWaitEndsAndThePageAsksAgain) {
    const auto& [row, outcome] = GetParam();
    ASSERT_NO_FATAL_FAILURE(row.open(*this));
    driver.settle();
    server->clearRequests();
    if (outcome == Outcome::SessionDown) offline();
    MISRequestWait another;
    if (outcome == Outcome::AnotherAskersRefusal) askAsAnother(*this, row.request, another);
    ASSERT_NO_FATAL_FAILURE(row.ask(*this));
    driver.settle();
    int firstConnection = 0;
    switch (outcome) {
    case Outcome::AnotherAskersRefusal:
        ASSERT_FALSE(busy().empty()) << "the ask shows no wait";
        ASSERT_GE(sent(row.request, 1).size(), 1u);
        reply(replyCodeOf(row.request), 1, errorText("别人的请求被拒"));
        // (The session may show the other's refusal, as it does for its asker.)
        EXPECT_FALSE(busy().empty()) << "the page waits for its own answer";
        EXPECT_FALSE(another.isWaiting());
        ASSERT_EQ(sent(row.request, 2).size(), 2u);
        ASSERT_NO_FATAL_FAILURE(row.answer(*this));
        EXPECT_TRUE(busy().empty()) << ::testing::PrintToString(busy());
        return;
    case Outcome::ConnectionLost:
        ASSERT_FALSE(busy().empty()) << "the ask shows no wait";
        ASSERT_EQ(sent(row.request, 1).size(), 1u);
        server->closeConnections();
        break;
    case Outcome::SessionDown:
        break;
    case Outcome::NoAnswer:
    case Outcome::LateAnswer:
        ASSERT_FALSE(busy().empty()) << "the ask shows no wait";
        ASSERT_EQ(sent(row.request, 1).size(), 1u);
        firstConnection = server->requestsWithCode(row.request).back().connection;
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        EXPECT_FALSE(busy().empty()) << "not before its time";
        // The fixture's sign-in goes unanswered too, and a connection that cannot sign in
        // is of no use: it ends at the deadline, and no reply of its stream can be taken
        // for a later request. (A signed-in connection stays: EveryWaitEndsTest.)
        EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
        break;
    }
    EXPECT_TRUE(runUntil([&] {
        driver.settle();
        return busy().empty();
    })) << ::testing::PrintToString(busy());
    if (row.lostToast) {
        EXPECT_TRUE(shows(row.lostToast)) << driver.snapshot();
    }

    // Connected again, the toasts gone: the page asks again and shows the answer.
    if (!session->isConnected()) {
        ASSERT_NO_FATAL_FAILURE(connect());
    }
    driver.advance(3);
    server->clearRequests();
    ASSERT_NO_FATAL_FAILURE(row.askAgain(*this));
    ASSERT_EQ(sent(row.request, 1).size(), 1u);
    if (outcome == Outcome::LateAnswer) {
        // The first ask's answer, 40 s late, on the stream it was asked on.
        const size_t marks = postedCount(MISNotifyLogout);
        server->pushTo(firstConnection, sessiontest::packetOf(replyCodeOf(row.request), 1, errorText("迟到的答复")));
        server->pushTo(firstConnection, sessiontest::packetOf(0x1104, 0));
        runUntil([&] { return postedCount(MISNotifyLogout) > marks; }, 1);
        driver.settle();
        EXPECT_FALSE(shows("迟到的答复")) << "the late answer is not the next ask's";
        EXPECT_FALSE(busy().empty()) << "the next ask waits for its own answer";
    }
    ASSERT_NO_FATAL_FAILURE(row.answer(*this));
    EXPECT_TRUE(busy().empty()) << ::testing::PrintToString(busy());
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<WaitingPage, Outcome>>& info) {
    const char* outcomes[] = {"ConnectionLost", "SessionDown", "NoAnswer", "LateAnswer", "AnotherAskersRefusal"};
    return std::string(std::get<0>(info.param).name) + "_" + outcomes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryContactWaitTest,
                         ::testing::Combine(::testing::ValuesIn(kPages),
                                            ::testing::Values(Outcome::ConnectionLost, Outcome::SessionDown,
                                                              Outcome::NoAnswer, Outcome::LateAnswer,
                                                              Outcome::AnotherAskersRefusal)),
                         caseName);

} // namespace
} // namespace everycontactwait
