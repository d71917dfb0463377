// Every background asker hears that its answer was lost and shows what a loss means: the
// record it kept of its ask goes (a comment, a deletion, a pending profile change, a count
// it waited for), what showed the wait ends, nothing changes that only an answer may
// change, and its next ask goes out; a favourites change stays owed and is sent again at
// the next sign-in. The server never answers the kind; the deadline passes on a live
// connection.
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISTopicModel.h"
#include "Data/Notices/MISNHEModel.h"
#include "Platform/ui/UITextField.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Store/MISSQLiteHandler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backgroundasklosstest {

using namespace sessiontest;

// What a forum page's model tells it.
struct ForumScreen : MISTopicModelDelegate {
    std::vector<std::string> calls;
    void didGetUserInfo(MISTopicModel&) override { calls.push_back("user info"); }
    void didPublishComment(MISTopicModel&) override { calls.push_back("published comment"); }
    void didDeleteTopic(MISTopicModel&) override { calls.push_back("deleted topic"); }
    void didDeleteComment(MISTopicModel&) override { calls.push_back("deleted comment"); }
};

constexpr int64_t kTopic = 11;
constexpr int64_t kComment = 21;
constexpr int64_t kFolder = 40;

class BackgroundAskLossTest;

// An asker: how it asks, whether it keeps its ask (before the loss), what it shows once
// the loss was heard, and how it asks again (none: its next sign-in asks by itself).
struct LostAsk {
    const char* name;
    int16_t code;
    std::function<void(BackgroundAskLossTest&)> ask;
    std::function<bool(BackgroundAskLossTest&)> keepsItsAsk;
    std::function<void(BackgroundAskLossTest&)> shownAfterTheLoss;
    std::function<void(BackgroundAskLossTest&)> askAgain;
    // How many requests of the kind one ask makes.
    size_t requests = 1;
};
void PrintTo(const LostAsk& a, std::ostream* os) { *os << a.name; }

class BackgroundAskLossTest : public SessionFixture, public ::testing::WithParamInterface<LostAsk> {
public:
    std::shared_ptr<ForumScreen> screen = std::make_shared<ForumScreen>();
    std::shared_ptr<MISTopicModel> forum;
    std::shared_ptr<MISNHEModel> notices;
    std::shared_ptr<platform::ui::UIViewController> page;

    std::shared_ptr<MISTopicModel> forumModel() {
        if (!forum) forum = MISTopicModel::initWithDelegateAndForumId(screen, 3);
        return forum;
    }
    template <class Page>
    std::shared_ptr<Page> pageAs() const {
        return std::dynamic_pointer_cast<Page>(page);
    }
    void replyComment() {
        auto comment = MISComment::create();
        comment->topicId = kTopic;
        comment->content = "收到";
        forumModel()->replyCommentWithComment(comment);
    }
    void deleteTopic() {
        auto topic = MISForumTopic::create();
        topic->aId = kTopic;
        forumModel()->deleteTopic(topic);
    }
    void deleteComment() {
        auto comment = MISComment::create();
        comment->aId = kComment;
        comment->topicId = kTopic;
        forumModel()->deleteComment(comment);
    }
    void deleteNotice() {
        if (!notices) notices = MISNHEModel::initWithModelType(1, MISNHEModel::kMessageTypeSent);
        auto body = MISDeleteNoticeProtocol::create();
        body->zuqid = setting->currentZuqId();
        body->originateMessageIDs = {9};
        notices->deleteNoticesWithProtocol(body);
    }
    void openContactPage() {
        auto contact = MISContactUser::create();
        contact->contactID = 5;
        contact->contactRelaID = 6;
        page = MISContactDetailViewController::initWithContactUser(contact);
        page->view();
    }
    void openChildPage() {
        page = MISUserChildViewController::create();
        page->view();
    }
    void sendName() {
        auto name = MISModifyNameViewController::create();
        name->textFieldCell()->textField()->setText("李老师");
        name->goSave();
        page = name;
    }
    void sendSex() {
        auto profile = MISUserInfoViewController::create();
        profile->sex = 2;
        profile->goSave();
        page = profile;
    }
    // The reconnect attempt, armed on a later turn than the close, and the sign-in on it.
    void reconnect() {
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        driver.advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
        ASSERT_TRUE(runUntil([&] { return session->isSignedIn(); }));
        driver.settle();
    }
};

const LostAsk kAsks[] = {
    {"ForumComment", 0x4107, [](auto& t) { t.replyComment(); },
     [](auto& t) { return t.forum->changesAwaited() == 1; },
     [](auto& t) {
         EXPECT_TRUE(MISSQLiteHandler::handler()->queryCommentsWithTopicId(kTopic).empty());
         EXPECT_TRUE(t.screen->calls.empty());
     },
     [](auto& t) { t.replyComment(); }},
    {"TopicDeletion", 0x4111, [](auto& t) { t.deleteTopic(); },
     [](auto& t) { return t.forum->changesAwaited() == 1; }, [](auto& t) { EXPECT_TRUE(t.screen->calls.empty()); },
     [](auto& t) { t.deleteTopic(); }},
    {"CommentDeletion", 0x4113, [](auto& t) { t.deleteComment(); },
     [](auto& t) { return t.forum->changesAwaited() == 1; }, [](auto& t) { EXPECT_TRUE(t.screen->calls.empty()); },
     [](auto& t) { t.deleteComment(); }},
    // The forum user page's wait overlay ends on didGetUserInfo, with the profile as it was.
    {"ForumUserProfile", 0x1237, [](auto& t) { t.forumModel()->getUserInfo(5); },
     [](auto& t) { return t.forum->awaitsUserInfo(); },
     [](auto& t) {
         EXPECT_EQ(t.screen->calls, std::vector<std::string>{"user info"});
         EXPECT_EQ(t.forum->userInfo, nullptr);
     },
     [](auto& t) { t.forum->getUserInfo(5); }},
    {"OwnProfile", 0x1237, [](auto&) { MISSetting::sharedSetting()->getUserInfo(); },
     [](auto&) { return MISSetting::sharedSetting()->awaitsUserInfo(); }, [](auto&) {},
     [](auto&) { MISSetting::sharedSetting()->getUserInfo(); }},
    {"OwnTopicCount", 0x1259, [](auto&) { MISSetting::sharedSetting()->getUserPageTopicCount(); },
     [](auto&) { return MISSetting::sharedSetting()->awaitsTopicCount(); },
     [](auto&) { EXPECT_EQ(MISSetting::sharedSetting()->topicCount.get(), 0); },
     [](auto&) { MISSetting::sharedSetting()->getUserPageTopicCount(); }},
    {"ContactPageTopicCount", 0x1259, [](auto& t) { t.openContactPage(); },
     [](auto& t) { return t.template pageAs<MISContactDetailViewController>()->topicCountRequest() != nullptr; },
     [](auto& t) { EXPECT_EQ(t.template pageAs<MISContactDetailViewController>()->topicCount(), 0); },
     [](auto& t) { t.openContactPage(); }},
    {"ChildPageFlowerCount", 0x210B, [](auto& t) { t.openChildPage(); },
     [](auto& t) { return t.template pageAs<MISUserChildViewController>()->awaitsFlowerCount(); },
     [](auto& t) { EXPECT_EQ(t.template pageAs<MISUserChildViewController>()->flowerCount, 0); },
     [](auto& t) { t.openChildPage(); }},
    {"NoticeDeletion", 0x6113, [](auto& t) { t.deleteNotice(); },
     [](auto& t) { return t.notices->deletionsAwaited() == 1; }, [](auto&) {}, [](auto& t) { t.deleteNotice(); }},
    // The page stays with the name as typed; the account keeps its name.
    {"NameUpdate", 0x1261, [](auto& t) { t.sendName(); },
     [](auto& t) { return t.template pageAs<MISModifyNameViewController>()->awaitsUpdate(); },
     [](auto&) { EXPECT_NE(MISSetting::sharedSetting()->userName.get(), "李老师"); },
     [](auto& t) { t.template pageAs<MISModifyNameViewController>()->goSave(); }},
    {"SexUpdate", 0x1261, [](auto& t) { t.sendSex(); },
     [](auto& t) { return t.template pageAs<MISUserInfoViewController>()->awaitsUpdate(); },
     [](auto&) { EXPECT_NE(MISSetting::sharedSetting()->sex.get(), 2); },
     [](auto& t) { t.template pageAs<MISUserInfoViewController>()->goSave(); }},
    // A folder renamed here: its mark stays, and the next sign-in sends it again.
    {"FavouriteUpload", 0x1227,
     [](auto&) {
         MISSQLiteHandler::handler()->insertFavoriteInfoWithFavoriteId(
             kFolder, "作业", false, static_cast<int8_t>(MISFavoriteUploadAction::RenameFolder));
         MISFavoriteManager::manager()->synFavortieOpear();
     },
     [](auto&) { return !MISFavoriteManager::manager()->isReplayOwed(); }, [](auto&) {}, nullptr},
    // (The received lists' fetch asks again by itself: LostChangeTest.)
};

TEST_P(BackgroundAskLossTest, ALostAnswerEndsWhatTheAskerShowsAsPendingAndTheNextAskGoesOut) {
    const LostAsk& a = GetParam();
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({a.code}));
    a.ask(*this);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(a.code) == a.requests; }));
    const int firstConnection = server->requestsWithCode(a.code).back().connection;
    EXPECT_TRUE(a.keepsItsAsk(*this));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    driver.settle();
    EXPECT_TRUE(a.keepsItsAsk(*this)) << "not before its deadline";
    // A slow server is not a dead one: the connection stays.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 1));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !a.keepsItsAsk(*this);
    })) << "the loss is heard";
    a.shownAfterTheLoss(*this);

    // The next ask goes out: asked again, a kind whose late answer could be taken for the
    // new ask's ends the connection, and the ask goes on the next one; a count (whose
    // answers are interchangeable) goes at once. A favourites change is sent again by the
    // next sign-in itself.
    if (a.askAgain)
        a.askAgain(*this);
    else
        server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(a.code) > a.requests || !session->isConnected(); }));
    if (server->requestCount(a.code) == a.requests) {
        ASSERT_NO_FATAL_FAILURE(reconnect());
        ASSERT_TRUE(runUntil([&] { return server->requestCount(a.code) > a.requests; })) << "the next ask goes out";
        EXPECT_NE(server->requestsWithCode(a.code).back().connection, firstConnection);
    }
}

INSTANTIATE_TEST_SUITE_P(Askers, BackgroundAskLossTest, ::testing::ValuesIn(kAsks),
                         [](const ::testing::TestParamInfo<LostAsk>& info) { return std::string(info.param.name); });

} // namespace backgroundasklosstest
