// The main road end to end, in one process: the app's own AppDelegate on the UI stand-in,
// the demo school on the fake message server and the loopback HTTP server, the driver
// acting as a teacher would. Real I/O is waited for; timers move with the manual clock.
#include "support/AppFixture.h"
#include "support/DemoSchool.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"

#include "Campus/MISChoiceViewController.h"
#include "Campus/MISWebViewController.h"
#include "Contacts/MISContactTitleRedNotifyCell.h"
#include "Contacts/MISContactsViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Forum/MISClassCell.h"
#include "Forum/MISClassViewController.h"
#include "Forum/MISTopicListViewController.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/MISMessageViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Platform/Clock.h"
#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/Driver.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WebPages.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSplashViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISSettingViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISSQLiteHandler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace demowalktest {
using namespace platform::ui;
using testsupport::DemoSchool;

namespace {

constexpr int64_t kTeacher = 10001;
constexpr char kTeacherPhone[] = "13800000001";
constexpr char kPassword[] = "123456";
constexpr int64_t kClass = 3001;
constexpr int64_t kColleague = 10002;
constexpr int64_t kParentOfZihan = 20002; // 刘强, the teacher calls him 刘子涵爸爸
constexpr int64_t kParentOfYiming = 20003; // 陈静
const std::vector<int64_t> kClassMembers = {20001, 20002, 20003, 30001, 30002, 30003};

// The app's own delegate, counting how often it is asked for the first-sync page.
struct WatchedAppDelegate : AppDelegate {
    int syncPages = 0;
    void loadSycContactPage(double progress) override {
        ++syncPages;
        AppDelegate::loadSycContactPage(progress);
    }
};

} // namespace

class DemoWalkTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The school's messages are dated by the app's clock.
        school.setClock([] { return testsupport::kStartTime; });
        school.serve(messages, http);
        using MISConfig::HttpServer;
        for (auto server : {HttpServer::MainAPI, HttpServer::NoticeQuery, HttpServer::NoticeContacts,
                            HttpServer::AppScore, HttpServer::OpenAPI, HttpServer::CareOpenAPI})
            MISConfig::setHttpServerURL(server, http.baseURL());
        messages.useForMessageServer();
    }

    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }

    template <class Page>
    bool rootIs() const {
        return app && app->window && std::dynamic_pointer_cast<Page>(app->window->rootViewController());
    }
    bool onScreen(const std::string& text) const { return driver.snapshot().find(text) != std::string::npos; }
    std::shared_ptr<UITextField> field(const std::string& placeholder) {
        return driver.get<UITextField>(Driver::byPlaceholder(placeholder));
    }
    // Runs the loop until the server holds `count` requests with the code, then lets the
    // app take in what came back.
    bool serverGot(int16_t code, size_t count = 1) {
        const bool got = runUntil([&] { return messages.requestCount(code) >= count; });
        runUntil([] { return false; }, 0.1);
        driver.settle();
        return got;
    }
    int64_t storeCount(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rows = MISSQLiteHandler::handler()->db()->executeQuery(sql, args);
        return rows && rows->next() ? rows->longLongIntForColumnIndex(0) : -1;
    }
    std::vector<int16_t> requestCodes(int connection) const {
        std::vector<int16_t> codes;
        for (const auto& r : messages.requests())
            if (r.connection == connection) codes.push_back(r.commandCode);
        return codes;
    }
    // The message tab carries the unread total as its badge.
    std::string mainTabBar() const {
        const int64_t unread = MISMessageDataHandler::handler()->unReadMessageCount.get();
        // The campus tab counts the pending contact requests.
        const int64_t requests = MISContactDataHandler::handler()->applyContactsCount.get();
        return std::string("    tabbar\n"
                           "      tab \"精选\"\n"
                           "      tab \"互动\" selected") +
               (unread > 0 ? " badge=\"" + std::to_string(unread) + "\"" : "") +
               "\n"
               "      tab \"校园\"" +
               (requests > 0 ? " badge=\"" + std::to_string(requests) + "\"" : "") +
               "\n"
               "      tab \"学习\"\n";
    }

    // ---- The walk, step by step ------------------------------------------------------------

    void firstLaunch() {
        app = std::make_shared<WatchedAppDelegate>();
        MISImagePickerManager::load(); // as the program's entry does before launching
        ASSERT_TRUE(UIApplication::sharedApplication()->launch(app));
        driver.settle();
        ASSERT_TRUE(rootIs<MISIntroductionPageViewController>());
        EXPECT_TRUE(onScreen("pages 1/4"));
        auto pages = driver.get(Driver::byKind<UIScrollView>());
        for (int page = 2; page <= 4; ++page) {
            driver.swipePage(pages, 1);
            EXPECT_TRUE(onScreen("image \"" + std::to_string(page) + "-667h@2x\""))
                << driver.snapshot();
        }
        driver.tap(Driver::byImage("IntroductionPages.bundle/EnterAppN"));
        ASSERT_TRUE(rootIs<MISSplashViewController>());
        // The school's splash reply names its picture. However late it lands, the page
        // shows it with the countdown from three once it has come, and ends two seconds on.
        ASSERT_TRUE(runUntil([&] { return http.requestCount("/si/startoverImage.do") == 1; }));
        auto splash = std::dynamic_pointer_cast<MISSplashViewController>(app->window->rootViewController());
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return splash->countdownLabel()->text() == "3";
        })) << driver.snapshot();
        driver.advance(1.9);
        EXPECT_TRUE(rootIs<MISSplashViewController>()) << driver.snapshot();
        driver.advance(0.1);
        ASSERT_TRUE(rootIs<MISLoginViewController>())
            << "at " << std::fixed << platform::Clock::now() << "\n"
            << driver.snapshot();
        EXPECT_TRUE(onScreen("button \"登录\""));
    }

    void signIn() {
        school.holdBack(0x1203);
        school.holdBack(0x2112);
        driver.type(field("手机号"), kTeacherPhone);
        driver.type(field("请输入密码"), kPassword);
        driver.tap(Driver::byText("登录"));

        // The HTTP exchanges, with the fields the main API is given.
        ASSERT_TRUE(runUntil([&] { return messages.requestCount(0x1203) == 1; }));
        const auto login = http.requestsTo("/user/login.do");
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].params.at("mobile"), kTeacherPhone);
        EXPECT_EQ(login[0].params.at("password"), kPassword);
        EXPECT_EQ(login[0].params.at("role"), "1");
        EXPECT_FALSE(login[0].params.at("currentDeviceId").empty());
        const auto sid = http.requestsTo("/sid/updateInfo.do");
        ASSERT_EQ(sid.size(), 1u);
        EXPECT_EQ(sid[0].params.at("phonenumber"), kTeacherPhone);
        EXPECT_EQ(sid[0].params.at("zuq_userid"), "900001");
        EXPECT_EQ(sid[0].params.at("schoolName"), "阳光实验小学");
        EXPECT_EQ(sid[0].params.at("name"), "王芳");
        EXPECT_EQ(sid[0].params.at("platform"), "ios");
        EXPECT_FALSE(sid[0].params.at("ticket").empty());
        EXPECT_EQ(http.requestCount("/user/getVerifyCode.do"), 0u); // this number is asked for no code
        auto identity = MISSetting::sharedSetting()->mutiIdentifyModel;
        ASSERT_TRUE(identity && identity->zuq_userId);
        EXPECT_EQ(*identity->zuq_userId, nlohmann::json("900001"));

        // Then the session: version check, activation, login, and the whole contact list
        // for a device the account never signed in on.
        const auto codes = requestCodes(1);
        ASSERT_GE(codes.size(), 4u);
        EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 3), (std::vector<int16_t>{0x1249, 0x1201, 0x1101}));
        driver.settle();
        ASSERT_TRUE(rootIs<MISSyncUserDataViewController>());
        EXPECT_TRUE(onScreen("label \"0%\""));

        // The list comes: the cloud history is asked for session by session; the first
        // of the four sessions is a quarter of it.
        school.release(0x1203);
        ASSERT_TRUE(serverGot(0x2112));
        ASSERT_TRUE(rootIs<MISSyncUserDataViewController>());
        EXPECT_TRUE(onScreen("label \"25%\""));
        EXPECT_EQ(messages.requestCount(0x2107), 0u);

        school.release(0x2112);
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return rootIs<MISMainViewController>();
        }));
        EXPECT_EQ(messages.requestCount(0x2112), 4u);
        EXPECT_NE(driver.snapshot().find(mainTabBar()), std::string::npos) << driver.snapshot();
        // The eight waiting messages (two texts, six news items) are pulled once the main
        // page is there.
        ASSERT_TRUE(serverGot(0x2107));
        ASSERT_TRUE(runUntil([] { return MISMessageDataHandler::handler()->unReadMessageCount.get() == 8; }));
    }

    // The message tab after sign-in: the avatar prompt (the teacher has none), one row per
    // seeded waiting sender and history session, the received notice from today, and the
    // unread badge of the parent who wrote.
    void messageTab() {
        ASSERT_TRUE(runUntil([&] { return messages.requestCount(0x6105) >= 3; }));
        std::shared_ptr<MISMessageViewController> list;
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            list = std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController());
            return list && driver.query(Driver::byText("本周五下午全校大扫除，请各班主任组织学生参加。")) != nullptr;
        }));
        std::vector<std::string> titles;
        for (const auto& section : list->sections()) titles.push_back(section.title);
        EXPECT_EQ(titles, (std::vector<std::string>{"提示", "新收取的消息"}));
        std::vector<std::string> rows;
        for (const auto& row : list->sections().back().topics) {
            if (auto* t = std::get_if<std::shared_ptr<MISTopic>>(&row)) rows.push_back((*t)->mTopicTilte);
            else if (auto* n = std::get_if<std::shared_ptr<MISNoticeMessage>>(&row)) rows.push_back("notice " + std::to_string((*n)->type));
        }
        // One row each, whatever their order.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "陈一鸣妈妈"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "李明"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "张小雨妈妈"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "三年级二班"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "家委会"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "阳光校园资讯"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "notice 1"), 1) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "notice 2"), 1) << ::testing::PrintToString(rows);
        EXPECT_TRUE(onScreen("label \"本周五下午全校大扫除，请各班主任组织学生参加。\"")) << driver.snapshot();
        auto cellOf = [&](const std::string& name) -> std::shared_ptr<MISTopicCell> {
            for (auto v = driver.get(Driver::byText(name).within(list->table())); v; v = v->superview())
                if (auto cell = std::dynamic_pointer_cast<MISTopicCell>(v)) return cell;
            return nullptr;
        };
        auto yiming = cellOf("陈一鸣妈妈");
        ASSERT_TRUE(yiming);
        EXPECT_EQ(yiming->unreadLabel()->badgeValue(), 1);
        EXPECT_EQ(list->tabBarItem()->badgeValue(), std::optional<std::string>("8"));
    }

    // From the list: the news account's chat shows its six items as cards, one of each
    // template, oldest first, and an article opens in the in-app browser on the school's page.
    void newsFromTheList() {
        auto list = std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController());
        ASSERT_TRUE(list);
        // The account's news is days old: its row is at the end of the list.
        const auto top = list->table()->contentOffset();
        driver.scrollToEnd(list->table());
        driver.tap(Driver::byText("阳光校园资讯").within(list->table()));
        auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(Utils::currentViewController());
        ASSERT_TRUE(chatScreen);
        const auto& items = chatScreen->messageItems();
        ASSERT_EQ(items.size(), 6u);
        std::vector<ChatMessageStyle> styles;
        for (const auto& item : items) styles.push_back(item.view->styleWithMessage(item.view->message()));
        EXPECT_EQ(styles, (std::vector<ChatMessageStyle>{ChatMessageStyle::NewsSingle2, ChatMessageStyle::NewsSingle3,
                                                         ChatMessageStyle::NewsMulti2, ChatMessageStyle::NewsSingle1,
                                                         ChatMessageStyle::NewsMulti1, ChatMessageStyle::NewsMulti3}));
        // Each with its time tag (44): the headline with its date 350 + 16, the picture
        // alone 290 + 16, the titles beside pictures 70 + 60 + 70 + 16, the list of three
        // 260 + 16.
        EXPECT_EQ(items[0].height, 410);
        EXPECT_EQ(items[1].height, 350);
        EXPECT_EQ(items[2].height, 260);
        EXPECT_EQ(items[4].height, 320);
        // The finger on the title lands on its article's clear button.
        auto title = driver.get(Driver::byText("食堂新菜单公布"));
        const auto shown = title->convertRectToView(title->bounds(), nullptr);
        auto button = title->window()->hitTest(platform::ui::CGPoint{shown.midX(), shown.midY()});
        ASSERT_TRUE(button);
        driver.tap(button);
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return std::dynamic_pointer_cast<MISWebViewController>(Utils::currentViewController()) != nullptr;
        }));
        auto page = std::dynamic_pointer_cast<MISWebViewController>(Utils::currentViewController());
        ASSERT_TRUE(page->request());
        EXPECT_EQ(page->request()->url, http.baseURL() + "/demo/news/canteen-menu.html");
        driver.back();
        driver.back();
        driver.settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController()));
        driver.scroll(list->table(), top);
    }

    // From the list: the school's received notice, which asks its receivers for receipts,
    // opens its detail with 查看回执 and 转发; the forward opens the notice composer with its
    // text; back to the list.
    void receivedNoticeOffersItsForward() {
        auto list = std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController());
        ASSERT_TRUE(list);
        const std::string text = "本周五下午全校大扫除，请各班主任组织学生参加。";
        driver.tap(Driver::byText(text).within(list->table()));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return std::dynamic_pointer_cast<MISReceivedNotificationMessageListController>(
                       Utils::currentViewController()) != nullptr &&
                   driver.query(Driver::byText(text)) != nullptr;
        })) << driver.snapshot();
        const size_t details = messages.requestCount(0x6111);
        driver.tap(Driver::byText(text));
        ASSERT_TRUE(serverGot(0x6111, details + 1));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return driver.query(Driver::byText("转发")) != nullptr;
        })) << driver.snapshot();
        EXPECT_TRUE(onScreen("button \"查看回执\"")) << driver.snapshot();
        driver.tap(Driver::byText("转发"));
        auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(Utils::currentViewController());
        ASSERT_TRUE(composer) << driver.snapshot();
        EXPECT_TRUE(onScreen("textview \"" + text + "\"")) << driver.snapshot();
        for (int i = 0; i < 3; ++i) driver.back();
        driver.settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController()));
    }

    // From the list: 陈一鸣妈妈's chat opened, a text sent, her answer shown.
    void chatFromTheList() {
        auto list = std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController());
        ASSERT_TRUE(list);
        driver.tap(Driver::byText("陈一鸣妈妈").within(list->table()));
        auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(Utils::currentViewController());
        ASSERT_TRUE(chatScreen);
        EXPECT_TRUE(onScreen("王老师，一鸣今天有点发烧，想请假一天。"));
        const size_t sends = messages.requestCount(0x2101);
        driver.type(chatScreen->inputBarView()->textView()->internalTextView(), "好的，祝一鸣早日康复。");
        driver.pressReturn();
        ASSERT_TRUE(serverGot(0x2101, sends + 1));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return onScreen("收到，麻烦老师了。");
        })) << driver.snapshot();
        EXPECT_TRUE(onScreen("好的，祝一鸣早日康复。"));
        driver.back();
        driver.settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<MISMessageViewController>(Utils::currentViewController()));
    }

    // Becomes driver steps on the contacts tab once its screens are there.
    void contactsPresent() {
        auto contacts = MISContactDataHandler::handler();
        auto cls = contacts->getClass(kClass);
        ASSERT_TRUE(cls);
        EXPECT_EQ(cls->groupName, "三年级二班");
        std::vector<int64_t> members;
        for (const auto& user : cls->users) members.push_back(user->contactID);
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, kClassMembers);
        auto parent = contacts->getContact(kParentOfZihan);
        ASSERT_TRUE(parent);
        EXPECT_EQ(parent->displayName(), "刘子涵爸爸");
        EXPECT_EQ(parent->contactType, static_cast<int8_t>(MISContactType::Parent));
        auto colleague = contacts->getContact(kColleague);
        ASSERT_TRUE(colleague);
        EXPECT_EQ(colleague->contactName, "李明");
        EXPECT_EQ(colleague->contactType, static_cast<int8_t>(MISContactType::Teacher));

        EXPECT_EQ(storeCount("select count(*) from class_table where class_id = ? and logic_delete = 0", {kClass}), 1);
        EXPECT_EQ(storeCount("select count(*) from class_member_table where class_id = ? and logic_delete = 0", {kClass}),
                  6);
        EXPECT_EQ(storeCount("select count(*) from contact_table where logic_delete = 0 and contact_id in "
                             "(20001, 20002, 20003, 30001, 30002, 30003, 10002)"),
                  7);
    }

    // The campus tab with 孙梅's request on its badge and its contacts item; then the
    // contacts page from that item: the request, the group notices, the class and the
    // contacts under their letters, 张小雨's second parent folded with the first.
    void contactsPage() {
        driver.tapTab("校园");
        EXPECT_TRUE(onScreen("tab \"校园\" selected badge=\"1\"")) << driver.snapshot();
        driver.tap(Driver::byImage("Campus.bundle/Contact"));
        auto page = std::dynamic_pointer_cast<MISContactsViewController>(driver.topController());
        ASSERT_TRUE(page) << driver.snapshot();
        std::vector<std::string> names;
        for (const auto& section : page->sections()) names.push_back(section.sectionName);
        EXPECT_EQ(names, (std::vector<std::string>{"", "", "我的班级", "C", "L", "Z"}));
        EXPECT_TRUE(onScreen("index \"班\" \"C\" \"L\" \"Z\"")) << driver.snapshot();
        auto request = std::dynamic_pointer_cast<MISContactTitleRedNotifyCell>(page->table()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->nameLabel()->text(), "新联系人");
        EXPECT_EQ(request->badgeView()->label()->text(), "1");
        EXPECT_TRUE(onScreen("label \"群通知\"")) << driver.snapshot();
        EXPECT_TRUE(onScreen("label \"三年级二班(6人)\"")) << driver.snapshot();
        bool folded = false;
        for (const auto& row : page->sections().back().items)
            if (auto parents = std::dynamic_pointer_cast<MISContactExpanded>(row))
                folded = parents->users.size() == 2 && parents->users[0]->childName == "张小雨";
        EXPECT_TRUE(folded);
        driver.back();
        driver.tapTab("互动");
    }

    // Becomes driver steps on the chat screen once it is there: the parent's chat opened
    // from the contacts, a text typed and sent.
    void textToAParent() {
        auto chat = MISMessageDataHandler::handler();
        auto parent = MISContactDataHandler::handler()->getContact(kParentOfZihan);
        ASSERT_TRUE(parent);
        auto topic = chat->getTopicWithContactId(kParentOfZihan, static_cast<int16_t>(MISTopicReceiverType::Contact));
        if (!topic) {
            topic = MISTopic::initWithReceiverId(kParentOfZihan, MISTopicReceiverType::Contact);
            topic->mTopicTilte = parent->displayName().value_or("");
        }
        chat->topic = topic;
        const size_t unread = static_cast<size_t>(chat->unReadMessageCount.get());
        auto message = MISMessage::create();
        message->mSenderId = MISSetting::sharedSetting()->userId;
        message->mType = MISMessageContentType::Text;
        message->mContent = "刘子涵爸爸您好，子涵今天上课很认真。";
        message->msgtype = 1;
        message->mRecvTime = platform::Date::now();
        const size_t sends = messages.requestCount(0x2101);
        chat->sendMessage(message);
        ASSERT_GT(message->msgId, 0);
        EXPECT_EQ(storeCount("select count(*) from message_table where message_id = ? and message_content = ?",
                             {message->msgId, message->mContent}),
                  1);

        // The request: the stored row's id as the client id, the parent, a text.
        ASSERT_TRUE(serverGot(0x2101, sends + 1));
        auto body = messages.requestsWithCode(0x2101).back().body();
        EXPECT_EQ(body->readLong(), message->msgId);
        EXPECT_EQ(body->readByte(), 0);
        EXPECT_EQ(body->readShort(), 1);
        EXPECT_EQ(body->readLong(), kParentOfZihan);
        EXPECT_EQ(body->readInt(), 1);
        const auto text = body->readData(body->readInt());
        EXPECT_EQ(std::string(text.begin(), text.end()), message->mContent);

        // 0x2102: the server id and state 1; 0x2105: state 3 in the store.
        ASSERT_TRUE(runUntil([&] { return message->mOriginateMessageID() != 0; }));
        EXPECT_EQ(storeCount("select message_originate_id from message_table where message_id = ?", {message->msgId}),
                  message->mOriginateMessageID());
        ASSERT_EQ(message->mReceivers.size(), 1u);
        EXPECT_EQ(message->mReceivers[0]->receiverId, kParentOfZihan);
        EXPECT_EQ(message->mReceivers[0]->msgState, MISReceiverState::Accepted);
        const int64_t copy = message->mReceivers[0]->sessionID;
        EXPECT_NE(copy, 0);
        ASSERT_TRUE(runUntil([&] {
            return storeCount("select message_state from message_state_table where message_id = ? and "
                              "message_receiver_user_id = ? and message_terminate_id = ?",
                              {message->msgId, kParentOfZihan, copy}) == 3;
        }));

        // The parent answers in the same conversation.
        ASSERT_TRUE(runUntil([&] { return chat->unReadMessageCount.get() == static_cast<int64_t>(unread) + 1; }));
        EXPECT_EQ(storeCount("select count(*) from message_table where message_topic_id = ? and message_sender_id = ?",
                             {topic->mTopicId, kParentOfZihan}),
                  1);
        sentTopicId = topic->mTopicId;
        sentText = message->mContent;
    }

    // Becomes a driver check of the message tab's list and badge once they are there.
    void pushFromAnotherParent() {
        auto chat = MISMessageDataHandler::handler();
        const int64_t unread = chat->unReadMessageCount.get();
        const int64_t id = school.sendText(kParentOfYiming, kTeacher, "王老师，一鸣明天可以来上学了。");
        ASSERT_GT(id, 0);
        ASSERT_TRUE(runUntil([&] { return chat->unReadMessageCount.get() == unread + 1; }));
        auto topic = chat->getTopicWithContactId(kParentOfYiming, static_cast<int16_t>(MISTopicReceiverType::Contact));
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->mTopicTilte, "陈一鸣妈妈");
        EXPECT_EQ(storeCount("select message_topic_id from message_table where message_originate_id = ? and "
                             "message_sender_id = ?",
                             {id, kParentOfYiming}),
                  topic->mTopicId);
        EXPECT_NE(topic->mTopicId, sentTopicId);
    }

    void signOutByTheServer() {
        const int connection = messages.connectionsAccepted();
        ASSERT_TRUE(school.signInElsewhere(kTeacher));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return driver.topAlert() != nullptr;
        }));
        EXPECT_EQ(driver.topAlert()->title(), "提示");
        // The push token is cleared and the logout sent before the connection closes.
        ASSERT_TRUE(runUntil([&] { return messages.openConnections() == 0; }));
        std::vector<int16_t> last;
        for (int16_t code : requestCodes(connection))
            if (code == 0x1257 || code == 0x1103) last.push_back(code);
        EXPECT_EQ(last, (std::vector<int16_t>{0x1257, 0x1103}));
        auto token = messages.requestsWithCode(0x1257).back().body();
        EXPECT_EQ(token->readLong(), kTeacher);
        EXPECT_EQ(token->readUTF8String(), "");

        driver.pickButton("确定");
        ASSERT_TRUE(rootIs<MISLoginViewController>());
        EXPECT_EQ(field("手机号")->text(), kTeacherPhone);
        EXPECT_EQ(driver.get<UITextField>(Driver::byPlaceholder("请输入密码"))->text(), "");
        EXPECT_TRUE(std::filesystem::exists(Utils::usersFilePath(std::to_string(kTeacher) + ".sqlite")));
    }

    void signInAgain() {
        auto watched = std::static_pointer_cast<WatchedAppDelegate>(app);
        const int syncPages = watched->syncPages;
        const size_t lists = messages.requestCount(0x1203);
        driver.type(field("请输入密码"), kPassword);
        driver.tap(Driver::byText("登录"));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return rootIs<MISMainViewController>();
        }));
        EXPECT_EQ(watched->syncPages, syncPages);
        EXPECT_EQ(messages.requestCount(0x1203), lists);
        EXPECT_NE(driver.snapshot().find(mainTabBar()), std::string::npos);

        auto chat = MISMessageDataHandler::handler();
        auto topic = chat->getTopicWithContactId(kParentOfZihan, static_cast<int16_t>(MISTopicReceiverType::Contact));
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->mTopicId, sentTopicId);
        EXPECT_EQ(storeCount("select count(*) from message_table where message_topic_id = ? and message_content = ?",
                             {sentTopicId, sentText}),
                  1);
    }

    DemoSchool school;
    testsupport::FakeMessageServer messages;
    testsupport::LoopbackHttpServer http;
    std::shared_ptr<AppDelegate> app;
    Driver driver;
    int64_t sentTopicId = 0;
    std::string sentText;
};

TEST_F(DemoWalkTest, ATeacherWalksTheMainRoadOfTheDemoSchool) {
    ASSERT_NO_FATAL_FAILURE(firstLaunch());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(messageTab());
    ASSERT_NO_FATAL_FAILURE(chatFromTheList());
    ASSERT_NO_FATAL_FAILURE(receivedNoticeOffersItsForward());
    ASSERT_NO_FATAL_FAILURE(newsFromTheList());
    ASSERT_NO_FATAL_FAILURE(contactsPresent());
    ASSERT_NO_FATAL_FAILURE(contactsPage());
    ASSERT_NO_FATAL_FAILURE(textToAParent());
    ASSERT_NO_FATAL_FAILURE(pushFromAnotherParent());
    ASSERT_NO_FATAL_FAILURE(signOutByTheServer());
    ASSERT_NO_FATAL_FAILURE(signInAgain());
}

// A notice the school sends while the teacher is signed in is pushed to the identity the
// app chose, so the app keeps it at once, before any pull of its list.
TEST_F(DemoWalkTest, ANoticeTheSchoolSendsIsKeptFromItsPushAlone) {
    ASSERT_NO_FATAL_FAILURE(firstLaunch());
    ASSERT_NO_FATAL_FAILURE(signIn());
    const size_t pulls = messages.requestCount(0x6105);
    const int64_t id = school.receiveNotice(kTeacher, 1, "教务处", "下周一升旗仪式，请穿校服。");
    ASSERT_TRUE(runUntil([&] {
        return storeCount("select count(*) from master_received_message_table where receiveMessageID = ? and "
                          "content = ?",
                          {id, std::string("下周一升旗仪式，请穿校服。")}) == 1;
    }));
    EXPECT_EQ(messages.requestCount(0x6105), pulls) << "kept from the push, no list asked";
}

// 设置 → 功能设置 → 隐私: a switch turned on is the school's, so after a sign-out and a
// sign-in with the password the page shows it on. The personal page reads the profile
// each time it comes on screen, and its answer is what the switches then show.
TEST_F(DemoWalkTest, APrivacySwitchTurnedOnIsStillOnAfterASignOutAndASignIn) {
    size_t profiles = 0; // the own profile's answers the app took
    platform::NotificationCenter::defaultCenter().addObserver(
        &profiles, MISNotifyGetUserInfo, [&profiles](const platform::Notification& notification) {
            auto reply = Notifications::replyOf<MISUserInfoGetProtocol>(notification);
            if (reply && reply->user && reply->user->userId == kTeacher) ++profiles;
        });
    // From the message tab, once the personal page's read of the profile was answered:
    // the switch of 可通过手机号搜索到我.
    auto searchByNumberSwitch = [&]() -> std::shared_ptr<UISwitch> {
        const size_t before = profiles;
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSetting"));
        if (!runUntil([&] { return profiles > before; })) return nullptr;
        // The page's rows are laid out again when the count of the teacher's own topics
        // comes; a tap meanwhile could find a row that the reload replaces.
        if (!runUntil([&] {
                driver.settle();
                return driver.query(Driver::byText("共7条内容")) != nullptr;
            }))
            return nullptr;
        driver.tap(Driver::byText("功能设置"));
        driver.tap(Driver::byText("隐私"));
        auto page = std::dynamic_pointer_cast<MISPrivateViewController>(driver.topController());
        if (!page) return nullptr;
        auto row = page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
        return driver.get<UISwitch>(Driver::byKind<UISwitch>().within(row));
    };

    ASSERT_NO_FATAL_FAILURE(firstLaunch());
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto setting = MISSetting::sharedSetting();
    auto before = searchByNumberSwitch();
    ASSERT_TRUE(before) << driver.snapshot();
    EXPECT_FALSE(before->isOn());
    driver.toggle(before);
    ASSERT_TRUE(serverGot(0x1235));
    ASSERT_TRUE(runUntil([&] { return setting->bSearchPhoneCheck == 1; }));

    driver.back();
    ASSERT_TRUE(std::dynamic_pointer_cast<MISSettingViewController>(driver.topController())) << driver.snapshot();
    driver.tap(Driver::byText("退出登录"));
    driver.pickButton("确定");
    ASSERT_TRUE(rootIs<MISLoginViewController>()) << driver.snapshot();
    ASSERT_TRUE(runUntil([&] { return messages.openConnections() == 0; }));

    driver.type(field("请输入密码"), kPassword);
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return rootIs<MISMainViewController>();
    })) << driver.snapshot();
    auto after = searchByNumberSwitch();
    ASSERT_TRUE(after) << driver.snapshot();
    EXPECT_TRUE(after->isOn()) << driver.snapshot();
    EXPECT_EQ(setting->bSearchPhoneCheck, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(&profiles);
}

TEST_F(DemoWalkTest, TheFeedbackPageIsAskedForWithTheTeachersWebSession) {
    MISConfig::setHttpServerURL(MISConfig::HttpServer::EduCloudWeb, http.baseURL());
    platform::ui::WebPages::setFetchesUnscripted(true); // as the app's entry does
    ASSERT_NO_FATAL_FAILURE(firstLaunch());
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The main page asks for the web session id once more; let its answer land.
    runUntil([] { return false; }, 0.3);
    driver.settle();
    const std::string sid = MISSetting::sharedSetting()->sid;
    ASSERT_FALSE(sid.empty());

    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSetting"));
    // The settings page asks the servers for what its rows show and reloads on their
    // answers; a row found before they land may be gone when the tap reaches it.
    runUntil([] { return false; }, 0.3);
    driver.settle();
    driver.tap(Driver::byText("意见反馈"));
    const std::string path = "/feed/feedback/sid/platform:ios/" + sid;
    ASSERT_TRUE(runUntil([&] { return http.requestCount(path) == 1; })) << driver.snapshot();
    EXPECT_EQ(http.requestsTo(path)[0].method, "GET");
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return onScreen("navbar \"意见反馈\"");
    })) << driver.snapshot();
    EXPECT_TRUE(onScreen("web \"" + http.baseURL() + path + "\" title=\"意见反馈\"")) << driver.snapshot();
}

TEST_F(DemoWalkTest, TheFeaturedTabsClassCircleListsBothForumsAndTheClassForumsUnreadComments) {
    ASSERT_NO_FATAL_FAILURE(firstLaunch());
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The forum notices pulled after sign-in: ten unread comments in the class forum.
    ASSERT_TRUE(runUntil([] { return MISNoticeDataHandler::handler()->unReadCommentCountWithForumId(5001) == 10; }))
        << MISNoticeDataHandler::handler()->unReadCommentCountWithForumId(5001);
    driver.tapTab("精选");
    driver.settle();
    auto stack = Utils::navigationController();
    ASSERT_TRUE(stack);
    // The featured page's own script asks for the list.
    auto featured = std::dynamic_pointer_cast<MISChoiceViewController>(stack->topViewController());
    ASSERT_TRUE(featured);
    featured->webView()->navigate("http://127.0.0.1/call_news_bj", platform::ui::UIWebViewNavigationType::Other);
    driver.settle();
    auto list = std::dynamic_pointer_cast<MISClassViewController>(stack->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(serverGot(0x4101));
    ASSERT_TRUE(runUntil([&] { return list->forumModel()->forumArray.size() == 2; }));
    driver.settle();
    auto table = list->table();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    auto classRow = std::dynamic_pointer_cast<MISClassCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    auto teachersRow =
        std::dynamic_pointer_cast<MISClassCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(classRow && teachersRow);
    EXPECT_EQ(classRow->titleLabel()->text(), "三年级二班");
    EXPECT_FALSE(classRow->badgeView()->isHidden());
    EXPECT_EQ(classRow->badgeView()->label()->text(), "10");
    EXPECT_EQ(teachersRow->titleLabel()->text(), "阳光实验小学教师圈");

    driver.tapRow(table, NSIndexPath::indexPathForRow(1, 0));
    auto feed = std::dynamic_pointer_cast<MISTopicListViewController>(stack->topViewController());
    ASSERT_TRUE(feed);
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return feed->table()->numberOfRowsInSection(0) == 10 && !feed->topicModel()->isOperating();
    })) << driver.snapshot();
    EXPECT_EQ(feed->table()->tableFooterView(), feed->loadFooterView());
}

} // namespace demowalktest
