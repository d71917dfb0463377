// Every page that waits on the message server ends its wait, whatever keeps the answer
// away: the connection closing after the ask, the session down at the ask, a live
// connection that never answers, one that answers only after the deadline. Then the page
// is usable: its next ask goes out and its own answer shows, and no late answer reaches
// it. A server that is slow is not taken for dead: its connection stays past a lost
// answer, and the page's next ask of that kind goes on a new one (the connection ends
// for it) unless the late answer came meanwhile. (A second ask of a kind while the first
// is unanswered is the road's own table, AwaitedRequestRoadTest: a page's overlay
// keeps it from asking twice.) Nor does another asker's refused request of the same
// kind, asked just before the page's, end the page's wait.
// One table of the waiting pages, each against each way of losing.
#include "Messaging/ChatScreenTestSupport.h"
#include "Data/Forum/ForumModelFixture.h"
#include "Data/Notices/NoticeDataFixture.h"
#include "Notices/ComposerFixture.h"
#include "Notices/NoticeDetailWire.h"
#include "Protocol/ChatWire.h"
#include "Protocol/FavoriteWire.h"
#include "support/WaitProbe.h"

#include "Data/Chat/SessionInfo.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumModel.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Forum/MISClassViewController.h"
#include "Forum/MISTopicListViewController.h"
#include "Forum/MISUserPageViewController.h"
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"
#include "Messaging/Favorites/MISAddFavoriteViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Notices/MISNoticeDetailContentCell.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISSendMasterNoticeViewController.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UISwitch.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace everywaitendstest {

using namespace platform::ui;
using chatscreentest::kPresetParent;

enum class Loss {
    ConnectionClosed,
    SessionDownAtTheAsk,
    NoAnswerOnALiveConnection,
    AnswerAfterTheDeadline,
    // Not lost: another asker's request of the kind, asked just before, is refused.
    AnotherAskersRefusal
};

class EveryWaitEndsTest;

// The sent notice whose detail the detail page asks for.
constexpr int64_t kDetailId = 7001;

// A page that waits: how it is opened and asks, how its wait shows, how it asks again,
// the answer to give and how the page shows it.
struct WaitingPage {
    const char* name;
    int16_t request;
    std::function<void(EveryWaitEndsTest&)> open;
    std::function<bool(EveryWaitEndsTest&)> waits;
    std::function<void(EveryWaitEndsTest&)> askAgain;
    int16_t answerCode;
    std::function<std::vector<uint8_t>()> answer;
    std::function<bool(EveryWaitEndsTest&)> answered;
    // Answers matched to their requests by order only: the late answer of the ask given
    // up, which the server sends before the next one's (none: a refusal).
    std::function<std::vector<uint8_t>()> lateAnswer = nullptr;
    // A page that shows nothing without its answer: an ask that went out and was lost
    // takes the page away (with its toast), and asking again is opening it again.
    bool leavesWhenLost = false;
    // What the page shows, and the store holds, as soon as its ask is lost (none: the
    // wait's end is all it shows).
    std::function<void(EveryWaitEndsTest&)> lost = nullptr;
    // The page asks twice as it opens (its first load, then the pull): its wait is for
    // the second, which waits unsent behind the first. When the first goes unanswered,
    // the kind is asked again, so the connection ends at the first's deadline, and the
    // second goes on the next connection, where it is answered.
    bool asksTwice = false;
};

const std::vector<WaitingPage>& waitingPages();

class EveryWaitEndsTest : public chatscreentest::ChatScreenFixture,
                          public ::testing::WithParamInterface<std::tuple<size_t, Loss>> {
public:
    using ChatScreenFixture::driver;
    using ChatScreenFixture::sessions;
    using ChatScreenFixture::contacts;
    using ChatScreenFixture::setting;

    template <class Page>
    std::shared_ptr<Page> pushed(std::shared_ptr<Page> page) {
        page->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(page, false);
        driver.settle();
        this->page = page;
        return page;
    }
    template <class Page>
    std::shared_ptr<Page> shown() const {
        return std::dynamic_pointer_cast<Page>(page);
    }
    void leave() {
        stack->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    bool onTop() const { return stack->topViewController() == page; }
    // The page's own wait overlay, not one on its way out.
    bool pageOverlay() const {
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (!overlay->isHiding()) return true;
        return false;
    }
    void pull() {
        driver.pullToRefresh(std::static_pointer_cast<MISTableViewController>(page)->table());
        driver.settle();
    }
    // The older history of 张小雨妈妈: thirteen stored messages and the cloud session.
    std::shared_ptr<MISChatViewController> openChatWithCloudHistory() {
        const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
        for (int i = 0; i < 13; ++i)
            insertMessageRow(topicId, kPresetParent, 100 + i, testsupport::kStartTime - 10000 + i * 10,
                             "第" + std::to_string(i) + "条");
        auto linked = SessionInfo::create();
        linked->sessionIndex = 3;
        linked->topicId = topicId;
        sessions->sessions = {linked};
        chat->loadTopics();
        auto chatScreen = openTopic(chat->getTopicWithTopicId(topicId));
        page = chatScreen;
        return chatScreen;
    }
    void publishNotice() {
        if (driver.topAlert()) driver.pickButton("知道了");
        driver.tap(Driver::byText("发布"));
        driver.settle();
    }
    // The identity whose sent and received notices the notice pages list.
    void noticeIdentity() {
        auto identity = MISMutiIdentifyModel::create();
        identity->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(noticedatatest::kMe));
        setting->mutiIdentifyModel = identity;
    }
    // The notice home page on its records (通知记录), once its recipient tree is built:
    // one sent notice stored, so that the list (and not its empty state) shows.
    std::shared_ptr<MISSendMasterNoticeViewController> openNoticeRecords() {
        noticeIdentity();
        store->insertIntoMasterMessageWithMessage(noticedatatest::sentItem(1, 1));
        auto home = pushed(MISSendMasterNoticeViewController::initWithControllerType(2));
        EXPECT_TRUE(runUntil([&] {
            driver.settle();
            return home->contactsView()->superview() != nullptr || home->noContactsPromptView()->superview() != nullptr;
        }));
        driver.selectSegment(home->segmentControl(), 1);
        driver.settle();
        return home;
    }
    // The first load of the records answered, when it went out.
    void answerFirstRecords() {
        if (!session->isConnected()) return;
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6109) > 0; }));
        reply(0x6110, 0, noticedatatest::sentListBody(1, {{1, 1}, {2, 1}}));
        ASSERT_TRUE(testsupport::busySigns(*window).empty());
    }
    void openNoticeDetail() {
        noticeIdentity();
        pushed(MISSendNotificationDetailViewController::initWithModelType(1, 1, 0, 1, kDetailId));
    }
    bool busy() const { return !testsupport::busySigns(*window).empty(); }
    bool toastShows(const std::string& text) { return driver.query(Driver::byText(text)) != nullptr; }
    // Whether the toast shows once what the answer set off on later turns has run.
    bool toastShowsAfterwards(const std::string& text) {
        drain();
        driver.settle();
        return toastShows(text);
    }
    // The details of a conversation of 张小雨妈妈 and 李爸爸, "保存到通讯录" tapped.
    void saveConversationAsGroup() {
        contacts->contactCache[kPresetParent]->contactRelaID = 1005;
        contacts->contactCache[chatscreentest::kOwnParent]->contactRelaID = 1006;
        savedTopic = MISTopicMulti::initWithReceiverId(-1, {kPresetParent, chatscreentest::kOwnParent});
        savedTopic->mTopicTilte = "张小雨妈妈等";
        chat->saveTopic(savedTopic);
        chat->topic = savedTopic;
        pushed(MISChatDetailViewController::create());
        tapSave();
    }
    void tapSave() {
        driver.tapCell(Driver::byText("保存到通讯录"));
        driver.settle();
    }
    // The receiver type the store holds for the saved conversation (200: several contacts).
    int64_t savedTopicKind() {
        auto rs = store->db()->executeQuery("select topic_receiver_type from topic_table where topic_id = " +
                                            std::to_string(savedTopic->mTopicId));
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    // 隐私 with one switch flipped.
    void flipPrivacySwitch(int64_t row) {
        driver.settle();
        auto cell = shown<MISPrivateViewController>()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        ASSERT_TRUE(cell);
        driver.toggle(driver.get(Driver::byKind<UISwitch>().within(cell)));
        driver.settle();
    }
    // The switches of 隐私 as shown, and the account's values, as "1 0 0".
    std::string privacySwitches() {
        driver.settle();
        std::string states;
        for (int64_t row = 0; row < 3; ++row) {
            auto cell = std::dynamic_pointer_cast<MISSettingTitleSwitchCell>(
                shown<MISPrivateViewController>()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
            states += cell && cell->aSwitch()->isOn() ? "1 " : "0 ";
        }
        return states;
    }
    std::string accountPrivacy() const {
        return std::to_string(setting->bAddFriendCheck) + " " + std::to_string(setting->bSearchPhoneCheck) + " " +
               std::to_string(setting->bTeacherPhoneShow) + " ";
    }

    std::shared_ptr<MISTopicMulti> savedTopic;
    // A class circle with one stored topic, 61, of its author.
    std::shared_ptr<MISForum> storeClassTopic() {
        auto forum = MISForum::create();
        forum->forumId = forummodeltest::kForum;
        forum->forumName = "一年级一班";
        store->insertIntoForumWithForums({forum});
        auto topic = MISForumTopic::create();
        topic->aId = 61;
        topic->forumId = forummodeltest::kForum;
        topic->author = forummodeltest::kAuthor;
        topic->type = MISForumTopic::kOrdinary;
        topic->setContent("春游通知");
        topic->time = platform::Date{testsupport::kStartTime - 600};
        store->insertIntoTopicWithTopic(topic);
        return forum;
    }
    void reconnect() {
        // The close is heard, and the reconnect timer armed, on a later turn.
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr || session->isConnected(); }));
        if (auto timer = session->tryTimer()) driver.advance(timer->interval());
        ASSERT_TRUE(runUntil([&] { return session->isConnected(); }));
        driver.settle();
    }
    // The fixture's connection signs in, as the next ones will: the server answers every
    // request but the page's own kind (refusing them), so that only the page's ask waits.
    void signIn(int16_t pageKind) {
        contacts->available = true;
        sessions->stored = true;
        answerAllBut({pageKind});
        const size_t pulls = server->requestCount(0x412B);
        server->push(sessiontest::packetOf(0x1102, 0, sessiontest::LoginReply{}.body()));
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x412B) > pulls; }));
        settleIO();
        driver.settle();
    }

    std::shared_ptr<UIViewController> page;
};

std::vector<uint8_t> statusAnswer() {
    MISMessagePacket p;
    p.appendLong(900);
    p.appendInt(2);
    for (int64_t receiver : {int64_t{31}, int64_t{32}}) {
        p.appendLong(900);
        p.appendLong(receiver);
        p.appendByte(receiver == 31 ? 1 : 0);
        p.appendByte(0);
        p.appendByte(0);
    }
    return p.data();
}

std::shared_ptr<MISMessage> groupMessage() {
    auto m = MISMessage::create();
    m->setMOriginateMessageID(900);
    m->messageUID = "uid-群发";
    m->mSenderId = sessiontest::kTeacherId;
    m->mType = MISMessageContentType::Text;
    m->mContent = "周五开家长会";
    return m;
}

// Sent notices 11 and 12, the newer last: the page shows 12 first.
std::vector<uint8_t> newerRecords() { return noticedatatest::sentListBody(1, {{11, 1}, {12, 1}}); }

bool showsNewerRecords(EveryWaitEndsTest& t) {
    const auto& rows = t.shown<MISSendMasterNoticeViewController>()->sendedNoticeMessages();
    return !rows.empty() && rows.front()->sendMessageID == 12;
}

// 收藏夹 after a check found the server's folder 9 missing here: the sync fetches it.
void openFoldersToSync(EveryWaitEndsTest& t) {
    auto manager = MISFavoriteManager::manager();
    manager->loadFavorite();
    manager->checkFavorite({9}, {{700}});
    t.pushed(MISFavoriteViewController::create());
    if (t.driver.topAlert()) t.driver.pickButton("确定"); // no folder here yet
}

void tapSync(EveryWaitEndsTest& t) {
    t.driver.tap(Driver::byText("同步收藏夹"));
    t.driver.settle();
}

std::vector<uint8_t> missingFolder() {
    favoritewire::SavedMessage saved;
    saved.id = 700;
    saved.contactId = kPresetParent;
    saved.content = "谢谢老师";
    return favoritewire::fetchReply({{9, "班务", 0, {saved}}});
}

void saveFolder(EveryWaitEndsTest& t, const std::string& name) {
    auto screen = t.shown<MISAddFavoriteViewController>();
    screen->textFieldCell()->textField()->setText(name);
    screen->clickSave();
    t.driver.settle();
}

// Another asker (a page under this one, a model in the background) asks for the same
// kind just before the page does, with a wait of its own.
void askAsAnother(MISMessageHandler& s, int16_t request, MISRequestWait& wait) {
    switch (request) {
    case 0x2119: {
        auto other = groupMessage();
        other->setMOriginateMessageID(901);
        return s.checkMsgMassStatus(other, wait, {});
    }
    case 0x210D: return s.safflowerRecords(MISSafflowerRecordsProtocol::create(), wait, {});
    case 0x1227: {
        auto rename = MISUserFavoriteProtocol::create();
        rename->operaType = static_cast<int8_t>(MISFavoriteOperaType::RenameFolder);
        rename->favoriteID = 5;
        rename->favoriteName = "别的";
        return s.operateFavoriteWithProtocol(rename, wait, {});
    }
    case 0x4101: return s.requestForumList(wait, {});
    case 0x2112: return s.syncHistoryCloudMessage(MISSyncCloudMessageProtocol::create(), wait, {});
    case 0x6103: return s.sendMasterNoticeMessageWithProtocol(MISSendNoticeMessageProtocol::create(), wait, {});
    case 0x6109: return s.getNoticeSendedMessageWithProtocol(MISNoticeSendedMessageProtocol::create(), wait, {});
    case 0x6111: return s.getNoticeDetailWithProtocol(MISNoticeDetailProtocol::create(), wait, {});
    case 0x4103: return s.forumBrowse(MISForumBrowseProtocol::create(), wait, {});
    case 0x4115: return s.userPageBrowser(MISForumHomepageProtocol::create(), wait, {});
    case 0x1225: return s.quickCreateGroup("别的组", {1}, nullptr, nullptr, wait, {});
    case 0x1235: return s.privacySetting(MISUserPrivacyProtocol::create(), wait, {});
    case 0x6105: return s.getNoticeMessageListWithProtocol(MISNoticeMessageListProtocol::create(), wait, {});
    default: ADD_FAILURE() << "no other asker of " << request;
    }
}

const std::vector<WaitingPage>& waitingPages() {
    static const std::vector<WaitingPage> pages{
        {"GroupSendStatus", 0x2119,
         [](EveryWaitEndsTest& t) { t.pushed(MISGroupMessageStatusViewController::initWithMessage(groupMessage())); },
         [](EveryWaitEndsTest& t) { return t.pageOverlay(); },
         [](EveryWaitEndsTest& t) {
             t.leave();
             t.pushed(MISGroupMessageStatusViewController::initWithMessage(groupMessage()));
         },
         0x211A, statusAnswer, [](EveryWaitEndsTest& t) { return t.page->title() == "群发状态(2人)"; }},
        {"FlowerRecords", 0x210D,
         [](EveryWaitEndsTest& t) { t.pushed(MISFlowerInfoViewController::initWithParentId(77)); },
         [](EveryWaitEndsTest& t) { return t.shown<MISFlowerInfoViewController>()->awaitsRecords(); },
         [](EveryWaitEndsTest& t) { t.shown<MISFlowerInfoViewController>()->requestRecords(); }, 0x210E,
         [] {
             return sessiontest::bytesOf([](MISMessagePacket& p) {
                 p.appendByte(1);
                 p.appendUTF8String("认真听讲");
                 p.appendLong(1500000000000);
             });
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISFlowerInfoViewController>()->modelArray.size() == 1; }},
        {"NewFavouriteFolder", 0x1227,
         [](EveryWaitEndsTest& t) {
             MISFavoriteManager::manager()->loadFavorite();
             t.pushed(MISAddFavoriteViewController::create());
             saveFolder(t, "班务");
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISAddFavoriteViewController>()->isWaiting(); },
         [](EveryWaitEndsTest& t) { saveFolder(t, "作业"); }, 0x1228,
         [] { return favoritewire::folderReply(3, 78); }, [](EveryWaitEndsTest& t) { return !t.onTop(); },
         [] { return favoritewire::folderReply(3, 77); }},
        // The sync's fetch shows no wait of its own; given up, it says it failed.
        {"FavouritesSyncFetch", 0x1227,
         [](EveryWaitEndsTest& t) {
             openFoldersToSync(t);
             tapSync(t);
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISFavoriteViewController>()->awaitsFetch(); }, tapSync, 0x1228,
         missingFolder,
         [](EveryWaitEndsTest& t) {
             return t.setting->isSyncFavorite && MISFavoriteManager::manager()->getFavoriteById(9) != nullptr;
         },
         missingFolder},
        {"ClassCircleListPull", 0x4101,
         [](EveryWaitEndsTest& t) {
             t.pushed(MISClassViewController::create());
             t.pull();
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISClassViewController>()->isRefreshing(); },
         [](EveryWaitEndsTest& t) { t.pull(); }, 0x4102,
         [] { return forummodeltest::forumListBody({{6001, "一年级一班"}}); },
         [](EveryWaitEndsTest& t) { return t.shown<MISClassViewController>()->forumModel()->forumArray.size() == 1; },
         nullptr, false, nullptr, true},
        {"ChatOlderHistory", 0x2112,
         [](EveryWaitEndsTest& t) {
             t.openChatWithCloudHistory();
             t.pull();
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISChatViewController>()->refreshView()->isRefreshing(); },
         [](EveryWaitEndsTest& t) { t.pull(); }, 0x2113,
         [] {
             return chatwire::cloudBody(0, 3, {{.id = 50, .sender = kPresetParent, .timeMS = 1000, .content = "云"}});
         },
         [](EveryWaitEndsTest& t) {
             auto screen = t.shown<MISChatViewController>();
             return screen->messageItems().size() == 14u && screen->refreshView()->superview() == nullptr;
         }},
        {"NoticeComposerPublish", 0x6103,
         [](EveryWaitEndsTest& t) {
             auto identity = MISMutiIdentifyModel::create();
             identity->zuq_userId = MISMutiIdentifyModel::textValue("900001");
             t.setting->mutiIdentifyModel = identity;
             auto composer = MISSendNotificationEditViewController::initWithType(2, composertest::kReceiverIDs,
                                                                                 composertest::kReceiverNames, 3);
             composer->memberType = 2;
             t.pushed(composer);
             composer->contentCell()->contentTextView()->setText("背诵第三课");
             t.publishNotice();
         },
         [](EveryWaitEndsTest& t) { return t.pageOverlay(); }, [](EveryWaitEndsTest& t) { t.publishNotice(); },
         0x6104, [] { return sessiontest::bytesOf([](MISMessagePacket& p) { p.appendLong(800002); }); },
         [](EveryWaitEndsTest& t) { return !t.onTop(); }},
        // 通知记录 asks for the newest sent notices as it opens; the load footer spins.
        {"NoticeRecordsFirstLoad", 0x6109, [](EveryWaitEndsTest& t) { t.openNoticeRecords(); },
         [](EveryWaitEndsTest& t) { return t.busy(); }, [](EveryWaitEndsTest& t) { t.pull(); }, 0x6110, newerRecords,
         showsNewerRecords},
        {"NoticeRecordsPull", 0x6109,
         [](EveryWaitEndsTest& t) {
             t.openNoticeRecords();
             t.answerFirstRecords();
             t.pull();
         },
         [](EveryWaitEndsTest& t) { return t.busy(); }, [](EveryWaitEndsTest& t) { t.pull(); }, 0x6110, newerRecords,
         showsNewerRecords},
        {"NoticeDetail", 0x6111, [](EveryWaitEndsTest& t) { t.openNoticeDetail(); },
         [](EveryWaitEndsTest& t) { return t.pageOverlay(); },
         [](EveryWaitEndsTest& t) {
             t.leave();
             t.openNoticeDetail();
         },
         0x6112,
         [] {
             noticedetailwire::DetailReply answer;
             answer.sendId = kDetailId;
             return answer.body();
         },
         [](EveryWaitEndsTest& t) {
             auto detail = t.shown<MISSendNotificationDetailViewController>();
             return detail->model() != nullptr &&
                    detail->contentCell()->contentTextView()->text() == noticedetailwire::DetailReply{}.content;
         },
         nullptr, true},
        // The feed opens behind its overlay; a pull shows the refresh spinner.
        {"ClassFeedFirstLoad", 0x4103,
         [](EveryWaitEndsTest& t) { t.pushed(MISTopicListViewController::initWithForum(t.storeClassTopic())); },
         [](EveryWaitEndsTest& t) { return t.pageOverlay() || t.shown<MISTopicListViewController>()->isRefreshing(); },
         [](EveryWaitEndsTest& t) { t.pull(); }, 0x4104,
         // Topic 61 was deleted meanwhile.
         [] { return forummodeltest::browseBody(1, {forummodeltest::change(61, 2)}); },
         [](EveryWaitEndsTest& t) {
             return t.shown<MISTopicListViewController>()->table()->numberOfRowsInSection(0) == 0;
         }},
        // The author's homepage opens behind its overlay, as the feed does.
        {"UserPageFirstLoad", 0x4115,
         [](EveryWaitEndsTest& t) {
             t.storeClassTopic();
             t.pushed(MISUserPageViewController::initWithUserId(forummodeltest::kAuthor));
         },
         [](EveryWaitEndsTest& t) { return t.pageOverlay() || t.shown<MISUserPageViewController>()->isRefreshing(); },
         [](EveryWaitEndsTest& t) { t.pull(); }, 0x4116,
         [] { return forummodeltest::browseBody(1, {forummodeltest::change(61, 2)}); },
         [](EveryWaitEndsTest& t) {
             return t.shown<MISUserPageViewController>()->topicModel()->topicArray().empty() &&
                    t.driver.query(Driver::byText("他／她还没有发布过内容"));
         }},
        // "保存到通讯录" under the page's overlay; given up, the page says so and the
        // conversation stays as it was.
        {"ChatSaveToContacts", 0x1225, [](EveryWaitEndsTest& t) { t.saveConversationAsGroup(); },
         [](EveryWaitEndsTest& t) { return t.pageOverlay(); }, [](EveryWaitEndsTest& t) { t.tapSave(); }, 0x1226,
         [] { return sessiontest::bytesOf([](MISMessagePacket& p) { p.appendLong(88); }); },
         [](EveryWaitEndsTest& t) {
             auto alert = t.driver.topAlert();
             auto details = t.shown<MISChatDetailViewController>();
             return alert && alert->message() == "对话已保存至通讯录" && t.contacts->getGroup(88) &&
                    !t.contacts->getGroup(87) && t.savedTopicKind() == 1 && details->topic &&
                    details->topic->mReceiverType == MISTopicReceiverType::Group && !details->isSaving() &&
                    !t.toastShowsAfterwards(MISChatDetailViewController::kSaveLostText);
         },
         [] { return sessiontest::bytesOf([](MISMessagePacket& p) { p.appendLong(87); }); }, false,
         [](EveryWaitEndsTest& t) {
             EXPECT_TRUE(t.toastShows(MISChatDetailViewController::kSaveLostText)) << t.driver.snapshot();
             EXPECT_FALSE(t.shown<MISChatDetailViewController>()->isSaving());
             EXPECT_EQ(t.savedTopicKind(), 200);
             EXPECT_EQ(t.shown<MISChatDetailViewController>()->topic, t.savedTopic);
             EXPECT_EQ(t.driver.topAlert(), nullptr) << "no save is said to have succeeded";
         }},
        // 隐私 shows no wait; a lost change puts the switches back to what the account
        // holds and says so.
        {"PrivacySwitch", 0x1235,
         [](EveryWaitEndsTest& t) {
             t.pushed(MISPrivateViewController::create());
             t.flipPrivacySwitch(1);
         },
         [](EveryWaitEndsTest& t) { return t.shown<MISPrivateViewController>()->isSaving(); },
         [](EveryWaitEndsTest& t) { t.flipPrivacySwitch(0); }, 0x1236, [] { return std::vector<uint8_t>{}; },
         [](EveryWaitEndsTest& t) {
             return t.accountPrivacy() == "1 0 0 " && t.privacySwitches() == "1 0 0 " &&
                    !t.toastShowsAfterwards(MISPrivateViewController::kSaveLostText);
         },
         [] { return std::vector<uint8_t>{}; }, false,
         [](EveryWaitEndsTest& t) {
             EXPECT_TRUE(t.toastShows(MISPrivateViewController::kSaveLostText)) << t.driver.snapshot();
             EXPECT_EQ(t.accountPrivacy(), "0 0 0 ");
             EXPECT_EQ(t.privacySwitches(), t.accountPrivacy()) << "the switches show what the account holds";
         }},
        {"ReceivedNoticesPull", 0x6105,
         [](EveryWaitEndsTest& t) {
             t.noticeIdentity();
             t.pushed(MISReceivedNotificationMessageListController::initWithType(1));
             t.pull();
         },
         [](EveryWaitEndsTest& t) { return t.busy(); }, [](EveryWaitEndsTest& t) { t.pull(); }, 0x6106,
         [] { return noticedatatest::receivedListBody(1, {{21, 1}, {22, 1}}, 1); },
         [](EveryWaitEndsTest& t) {
             const auto& rows = t.shown<MISReceivedNotificationMessageListController>()->receivedNoticeMessages();
             return !rows.empty() && rows.front()->receiveMessageID == 22;
         }},
    };
    return pages;
}

TEST_P(EveryWaitEndsTest, TheWaitEndsThePageStaysUsableAndTheNextAskIsAnswered) {
    const WaitingPage& p = waitingPages().at(std::get<0>(GetParam()));
    const Loss loss = std::get<1>(GetParam());
    if (loss == Loss::SessionDownAtTheAsk) {
        session->disconnect();
        ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    }
    if (loss == Loss::NoAnswerOnALiveConnection || loss == Loss::AnswerAfterTheDeadline) {
        ASSERT_NO_FATAL_FAILURE(signIn(p.request));
    }
    if (loss == Loss::AnotherAskersRefusal && std::string_view(p.name) == "NoticeRecordsPull")
        GTEST_SKIP() << "its opening answers the first load itself; NoticeRecordsFirstLoad is the same page";
    const size_t asked = server->requestCount(p.request);
    MISRequestWait another;
    if (loss == Loss::AnotherAskersRefusal) askAsAnother(*session, p.request, another);
    p.open(*this);

    int firstConnection = 0;
    switch (loss) {
    case Loss::AnotherAskersRefusal:
        ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > asked; }));
        reply(p.answerCode, 1, sessiontest::errorText("别人的请求被拒"));
        EXPECT_FALSE(another.isWaiting());
        EXPECT_TRUE(p.waits(*this)) << "the page waits for its own answer";
        EXPECT_TRUE(onTop());
        // The page's own asks (an opening that asks twice asks again) get their answers.
        for (size_t own = 1; own <= 2 && p.waits(*this); ++own) {
            ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > asked + own; }));
            reply(p.answerCode, 0, p.answer());
        }
        EXPECT_FALSE(p.waits(*this));
        EXPECT_TRUE(testsupport::busySigns(*window).empty());
        return;
    case Loss::SessionDownAtTheAsk:
        drain();
        driver.settle();
        EXPECT_FALSE(p.waits(*this));
        if (p.lost) p.lost(*this);
        connect();
        break;
    case Loss::ConnectionClosed:
        ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > asked; }));
        ASSERT_TRUE(p.waits(*this));
        server->closeConnections();
        // The close is heard, and the reconnect armed after it. A page that asks the
        // server what it holds before it says its change was lost (the privacy switches:
        // the account) can ask only once the next connection signs in: it does here.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !p.waits(*this) || session->tryTimer() != nullptr;
        }));
        if (!p.waits(*this)) {
            if (p.lost) p.lost(*this);
            ASSERT_NO_FATAL_FAILURE(reconnect());
            break;
        }
        ASSERT_NO_FATAL_FAILURE(reconnect());
        ASSERT_NO_FATAL_FAILURE(signIn(p.request));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !p.waits(*this);
        }));
        if (p.lost) p.lost(*this);
        break;
    case Loss::NoAnswerOnALiveConnection:
    case Loss::AnswerAfterTheDeadline:
        ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > asked; }));
        firstConnection = server->requestsWithCode(p.request).back().connection;
        ASSERT_TRUE(p.waits(*this));
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        driver.settle();
        EXPECT_TRUE(p.waits(*this)) << "not before its time";
        if (p.asksTwice) {
            EXPECT_FALSE(testsupport::passTimeConnected(*server, 1)) << "its kind asked again, the connection ends";
            EXPECT_TRUE(p.waits(*this)) << "the page's own ask goes on the next connection";
            ASSERT_NO_FATAL_FAILURE(reconnect());
            ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > asked + 1; }));
            EXPECT_NE(server->requestsWithCode(p.request).back().connection, firstConnection);
            reply(p.answerCode, 0, p.answer());
            EXPECT_TRUE(p.answered(*this));
            EXPECT_FALSE(p.waits(*this));
            EXPECT_TRUE(testsupport::busySigns(*window).empty());
            return;
        }
        // A slow server is not a dead one: the connection stays.
        EXPECT_TRUE(testsupport::passTimeConnected(*server, 1));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !p.waits(*this);
        }));
        if (p.lost) p.lost(*this);
        if (loss == Loss::AnswerAfterTheDeadline) {
            // The answer, late, on the stream it was asked on: taken for no one's.
            auto late = p.lateAnswer ? sessiontest::packetOf(p.answerCode, 0, p.lateAnswer())
                                     : sessiontest::packetOf(p.answerCode, 1, sessiontest::errorText("迟到的答复"));
            const size_t marks = postedCount(MISNotifyLogout);
            server->pushTo(firstConnection, late);
            server->pushTo(firstConnection, sessiontest::packetOf(0x1104, 0));
            ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) > marks; }));
            driver.settle();
            EXPECT_FALSE(p.waits(*this));
        }
        EXPECT_EQ(server->connectionsAccepted(), 1);
        break;
    }
    driver.settle();
    EXPECT_FALSE(p.waits(*this));
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    if (p.leavesWhenLost && loss != Loss::SessionDownAtTheAsk)
        EXPECT_FALSE(onTop()) << "the page gives up and goes";
    else
        EXPECT_TRUE(onTop()) << "the page stays";
    driver.advance(2); // a toast goes

    const size_t before = server->requestCount(p.request);
    p.askAgain(*this);
    if (loss == Loss::NoAnswerOnALiveConnection) {
        // Its lost ask's late answer may still come: asked again, the kind ends the
        // connection, and the ask goes on the next one.
        ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
        EXPECT_TRUE(p.waits(*this));
        ASSERT_NO_FATAL_FAILURE(reconnect());
    }
    ASSERT_TRUE(runUntil([&] { return server->requestCount(p.request) > before; }));
    ASSERT_TRUE(p.waits(*this));
    reply(p.answerCode, 0, p.answer());
    EXPECT_TRUE(p.answered(*this));
    EXPECT_FALSE(p.waits(*this));
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
}

std::string lossName(Loss loss) {
    switch (loss) {
    case Loss::ConnectionClosed: return "ConnectionClosed";
    case Loss::SessionDownAtTheAsk: return "SessionDownAtTheAsk";
    case Loss::NoAnswerOnALiveConnection: return "NoAnswerOnALiveConnection";
    case Loss::AnswerAfterTheDeadline: return "AnswerAfterTheDeadline";
    case Loss::AnotherAskersRefusal: return "AnotherAskersRefusal";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryWaitEndsTest,
                         ::testing::Combine(::testing::Range<size_t>(0, waitingPages().size()),
                                            ::testing::Values(Loss::ConnectionClosed, Loss::SessionDownAtTheAsk,
                                                              Loss::NoAnswerOnALiveConnection,
                                                              Loss::AnswerAfterTheDeadline,
                                                              Loss::AnotherAskersRefusal)),
                         [](const auto& info) {
                             return std::string(waitingPages().at(std::get<0>(info.param)).name) + "_" +
                                    lossName(std::get<1>(info.param));
                         });

} // namespace everywaitendstest
