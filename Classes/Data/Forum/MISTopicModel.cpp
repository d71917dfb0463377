#include "Data/Forum/MISTopicModel.h"

#include "Core/Notifications.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/DelayedPerform.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumChangeBGImageProtocol.h"
#include "Protocol/Forum/MISForumChangeHomepageBGImageProtocol.h"
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Store/MISSQLiteHandler.h"

#include <optional>
#include <string_view>

namespace {

// The `oper` codes of a browse reply's change records.
constexpr int8_t kOperChanged = 1;
constexpr int8_t kOperDeleted = 2;

// The reply codes of the fetches a refresh or load more waits for.
constexpr int16_t kForumBrowseReply = 0x4104;
constexpr int16_t kUserPageBrowseReply = 0x4116;
constexpr int16_t kGetTopicReply = 0x4122;
// The reply to a new topic, a new comment, a topic's and a comment's deletion.
constexpr int16_t kPublishTopicReply = 0x4106;
constexpr int16_t kPublishCommentReply = 0x4108;
constexpr int16_t kDeleteTopicReply = 0x4112;
constexpr int16_t kDeleteCommentReply = 0x4114;

// Inside the handling of a reply: the record among `asked` whose request the reply
// answers, taken off the list; nullopt when the reply answers none of them.
template <class Record>
std::optional<Record> takeAnswered(std::vector<Record>& asked) {
    auto session = MISMessageHandler::handler();
    for (auto it = asked.begin(); it != asked.end(); ++it) {
        if (!session->isAnswerTo(it->request)) continue;
        Record record = std::move(*it);
        asked.erase(it);
        return record;
    }
    return std::nullopt;
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------

std::shared_ptr<MISTopicModel> MISTopicModel::make(const std::shared_ptr<MISTopicModelDelegate>& delegate) {
    auto model = std::make_shared<MISTopicModel>();
    model->delegate = delegate;
    return model;
}

std::shared_ptr<MISTopicModel> MISTopicModel::initWithDelegateAndForumId(
    const std::shared_ptr<MISTopicModelDelegate>& delegate, int64_t forumId) {
    auto model = make(delegate);
    model->forumId = forumId;
    model->modeType = kModeTypeForum;
    model->observe();
    return model;
}

std::shared_ptr<MISTopicModel> MISTopicModel::initWithDelegateUserId(
    const std::shared_ptr<MISTopicModelDelegate>& delegate, int64_t userId) {
    auto model = make(delegate);
    for (const auto& forum : MISSQLiteHandler::handler()->queryForums())
        if (forum) model->forumIds.push_back(forum->forumId);
    model->userId = userId;
    model->observe();
    model->modeType = kModeTypeHomepage;
    return model;
}

std::shared_ptr<MISTopicModel> MISTopicModel::initWithDelegateTopicId(
    const std::shared_ptr<MISTopicModelDelegate>& delegate, int64_t topicId) {
    auto model = make(delegate);
    model->modeType = kModeTypeTopic;
    model->topic = MISSQLiteHandler::handler()->queryTopicWithId(topicId);
    model->observe();
    return model;
}

MISTopicModel::~MISTopicModel() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::ui::DelayedPerform::cancelPerforms(this);
}

void MISTopicModel::observe() {
    Notifications::observe(std::static_pointer_cast<MISTopicModel>(shared_from_this()), {
        {MISNotifyForumBrowse, &MISTopicModel::forumBrowseNotify},
        {MISNotifyUserPageBrowse, &MISTopicModel::userPageBrowseNotify},
        {MISNotifyGetTopic, &MISTopicModel::getTopicNotify},
        {MISNotifyPublicTopic, &MISTopicModel::publicTopicNotify},
        {MISNotifyPublicComment, &MISTopicModel::publicCommentNotify},
        {MISNotifyDeleteTopic, &MISTopicModel::deleteTopicNotify},
        {MISNotifyDeleteComment, &MISTopicModel::deleteCommentNotify},
        {MISNotifyGetUserInfo, &MISTopicModel::getUserInfoNotify},
        {MISNotifyForumRequestFailed, &MISTopicModel::forumRequestFailedNotify},
        {MISNotifySocketConnectStatusChange, &MISTopicModel::socketConnectStatusChangeNotify},
        {MISNotifyRequestLost, &MISTopicModel::requestLostNotify},
    });
}

// ---- State ---------------------------------------------------------------------------------

void MISTopicModel::setTopicArray(Topics topics) {
    if (topics != topicArray_ && !topics.empty() && topics.front() && topics.back()) {
        maxTopicId = topics.front()->aId;
        minTopicId = topics.back()->aId;
    }
    topicArray_ = std::move(topics);
}

// ---- Requests ------------------------------------------------------------------------------

bool MISTopicModel::canReachServer() {
    return MISNetworkMonitor::currentNetworkStatus() != 0 && MISMessageHandler::handler()->isConnected();
}

void MISTopicModel::becomeCurrentUser() { MISMessageHandler::handler()->currentUser = shared_from_this(); }

void MISTopicModel::sendBrowse(int8_t browseMode, int64_t topicId) {
    auto handler = MISMessageHandler::handler();
    becomeCurrentUser();
    // No answer to come: the store's page, as for a refused browse.
    auto lost = [this] { answerFromStore(); };
    if (modeType == kModeTypeHomepage) {
        auto body = MISForumHomepageProtocol::create();
        body->forumIds = forumIds;
        body->mode = browseMode;
        body->topicId = topicId;
        body->userId = userId;
        fetchesAsked_.push_back(Asked{body});
        handler->userPageBrowser(body, browseWait_, lost);
    } else {
        auto body = MISForumBrowseProtocol::create();
        body->forumId = forumId;
        body->mode = browseMode;
        body->topicId = topicId;
        fetchesAsked_.push_back(Asked{body});
        handler->forumBrowse(body, browseWait_, lost);
    }
    lastUpdatedDate_ = platform::Date::now();
}

void MISTopicModel::fetchRefreshTopics() {
    if (isOperating_) return;
    mode = kModeRefresh;
    if (!canReachServer()) {
        auto page = fetchLocalLatestTopics();
        if (auto d = delegate.lock()) d->didRefreshWithTopicArray(*this, page);
        return;
    }
    // A single topic has no feed to ask for, so nothing is awaited.
    if (modeType == kModeTypeTopic) return;
    isOperating_ = true;
    sendBrowse(mode, maxRefreshTopicId);
}

void MISTopicModel::fetchLoadMoreTopics() {
    if (isOperating_) return;
    mode = kModeLoadMore;
    if (!canReachServer()) {
        isOperating_ = true;
        std::weak_ptr<MISTopicModel> weak = std::static_pointer_cast<MISTopicModel>(shared_from_this());
        platform::ui::DelayedPerform::performAfter(weak, kLoadMoreDelay, [weak] {
            if (auto self = weak.lock()) self->loadMore();
        });
        return;
    }
    if (modeType == kModeTypeHomepage) {
        // A homepage's load more does not hold back the next one.
        sendBrowse(mode, minTopicId);
    } else if (modeType == kModeTypeForum) {
        isOperating_ = true;
        sendBrowse(mode, minTopicId);
    }
}

void MISTopicModel::loadMore() {
    isOperating_ = false;
    auto page = fetchLocalFormerTopics();
    if (auto d = delegate.lock()) d->didLoadMoreWithTopicArray(*this, page);
}

void MISTopicModel::answerFromStore() {
    browseWait_.end();
    isOperating_ = false;
    if (mode == kModeLoadMore) {
        auto page = fetchLocalFormerTopics();
        if (auto d = delegate.lock()) d->didLoadMoreWithTopicArray(*this, page);
    } else {
        auto page = fetchLocalLatestTopics();
        if (auto d = delegate.lock()) d->didRefreshWithTopicArray(*this, page);
    }
}

void MISTopicModel::publishTopic(const std::shared_ptr<MISForumPublishTopicProtocol>& command) {
    if (!command) return;
    topicsPublished_.push_back(Asked{command});
    MISMessageHandler::handler()->publicTopic(command, publishWait_, [this] {
        // No publish handed over will be answered: the feed shows what the store holds.
        topicsPublished_.clear();
        fetchRefreshTopics();
    });
}

void MISTopicModel::replyCommentWithComment(const std::shared_ptr<MISComment>& comment) {
    if (!comment) return;
    auto body = MISForumPublishCommentProtocol::create();
    body->forumId = forumId;
    body->topicId = comment->topicId;
    body->commentId = comment->aId;
    body->text = comment->content;
    becomeCurrentUser();
    // Kept with its request: the answer takes the comment of the request it answers.
    if (MISMessageHandler::handler()->publicComment(body)) commentsPublished_.push_back(AskedComment{body, comment});
}

void MISTopicModel::deleteTopic(const std::shared_ptr<MISForumTopic>& topicToDelete) {
    if (!topicToDelete) return;
    auto body = MISForumDeletePublishProtocol::create();
    body->topicId = topicToDelete->aId;
    becomeCurrentUser();
    if (MISMessageHandler::handler()->deleteTopic(body)) topicDeletions_.push_back(Asked{body});
}

void MISTopicModel::deleteComment(const std::shared_ptr<MISComment>& comment) {
    if (!comment) return;
    auto body = MISForumDeleteCommentProtocol::create();
    body->commentId = comment->aId;
    becomeCurrentUser();
    if (MISMessageHandler::handler()->deleteComment(body)) commentDeletions_.push_back(Asked{body});
}

void MISTopicModel::getUserInfo(int64_t userIdToFetch) {
    auto body = MISUserInfoGetProtocol::create();
    body->userID = userIdToFetch;
    MISMessageHandler::handler()->getUserInfo(body);
    userInfoRequest_ = std::move(body);
    becomeCurrentUser();
}

void MISTopicModel::changeForumBgImage(const std::vector<uint8_t>& imageData) {
    auto body = MISForumChangeBGImageProtocol::create();
    body->forumId = forumId;
    body->imageSuffix = kImageSuffix;
    body->image = imageData;
    MISMessageHandler::handler()->changeForumBgImage(body);
}

void MISTopicModel::changeHomepageBGImage(const std::vector<uint8_t>& imageData) {
    auto body = MISForumChangeHomepageBGImageProtocol::create();
    body->imageSuffix = kImageSuffix;
    body->image = imageData;
    MISMessageHandler::handler()->changeHomePageBgImage(body);
}

// ---- The store's pages ---------------------------------------------------------------------

MISTopicModel::Topics MISTopicModel::fetchLocalLatestTopics() {
    auto store = MISSQLiteHandler::handler();
    Topics page;
    if (modeType == kModeTypeHomepage) {
        page = store->queryTopicsWithAuthor(userId, kPageSize);
    } else if (modeType == kModeTypeForum) {
        page = store->queryTopicsWithForumId(forumId, kPageSize);
        // The forum's newest topics are seen now.
        MISNoticeDataHandler::handler()->clearUnreadTopicsWithForumId(forumId);
    }
    setTopicArray(page);
    maxRefreshTopicId = page.empty() || !page.back() ? 0 : page.back()->aId;
    return page;
}

MISTopicModel::Topics MISTopicModel::fetchLocalFormerTopics() {
    auto store = MISSQLiteHandler::handler();
    Topics page;
    if (modeType == kModeTypeHomepage)
        page = store->queryTopicsWithMinIdAuthorLimit(minTopicId, userId, kPageSize);
    else if (modeType == kModeTypeForum)
        page = store->queryTopicsWithMinIdForumIdLimit(minTopicId, forumId, kPageSize);
    Topics window = topicArray_;
    window.insert(window.end(), page.begin(), page.end());
    setTopicArray(std::move(window));
    return page;
}

void MISTopicModel::reloadLocalTopicArray() {
    auto store = MISSQLiteHandler::handler();
    if (modeType == kModeTypeHomepage)
        setTopicArray(store->queryTopicsWithMaxIdMinIdAuthor(maxTopicId, minTopicId, userId));
    else if (modeType == kModeTypeForum)
        setTopicArray(store->queryTopicsWithMaxIdMinIdForumId(maxTopicId, minTopicId, forumId));
}

void MISTopicModel::reloadAfterChange() {
    if (modeType == kModeTypeTopic) {
        if (topic) topic = MISSQLiteHandler::handler()->queryTopicWithId(topic->aId);
    } else {
        reloadLocalTopicArray();
    }
}

// ---- Replies -------------------------------------------------------------------------------
// Every live model hears every forum reply: each acts only on the answer to a request of
// its own (the session says which request a reply answers), and a change takes the
// comment, topic or deletion of the very request it answers.

void MISTopicModel::forumBrowseNotify(const platform::Notification& notification) {
    if (!takeAnswered(fetchesAsked_)) return;
    if (auto reply = Notifications::replyOf<MISForumBrowseProtocol>(notification)) handleBrowseReply(reply->topics);
}

void MISTopicModel::userPageBrowseNotify(const platform::Notification& notification) {
    if (!takeAnswered(fetchesAsked_)) return;
    if (auto reply = Notifications::replyOf<MISForumHomepageProtocol>(notification)) handleBrowseReply(reply->topics);
}

void MISTopicModel::handleBrowseReply(const std::optional<Topics>& changes) {
    if (!changes || changes->empty()) {
        browseWait_.end();
        isOperating_ = false;
        if (auto d = delegate.lock()) d->didRefreshWithTopicArray(*this, std::nullopt);
        return;
    }
    auto store = MISSQLiteHandler::handler();
    std::vector<int64_t> changedIds;
    for (const auto& change : *changes) {
        if (!change) continue;
        if (change->oper == kOperChanged) {
            changedIds.push_back(change->aId);
            if (change->commentsCut) {
                // More comments changed than a topic keeps: what is stored cannot be
                // told apart from what changed, so the topic's comments are the ones
                // fetched with it.
                store->deleteCommentsWithTopicId(change->aId);
            } else if (const auto& comments = change->comments()) {
                for (const auto& comment : *comments)
                    if (comment && comment->oper == kOperDeleted) store->deleteCommentWithId(comment->aId);
            }
        } else if (change->oper == kOperDeleted) {
            store->deleteForumTopicWithId(change->aId);
        }
    }
    if (!changedIds.empty()) {
        auto body = MISForumGetTopicProtocol::create();
        body->topicIds = std::move(changedIds);
        becomeCurrentUser();
        fetchesAsked_.push_back(Asked{body});
        MISMessageHandler::handler()->getTopic(body, browseWait_, [this] { answerFromStore(); });
        return;
    }
    // Nothing to fetch: the newest page, whichever request waited.
    browseWait_.end();
    isOperating_ = false;
    auto page = fetchLocalLatestTopics();
    if (auto d = delegate.lock()) d->didRefreshWithTopicArray(*this, page);
}

void MISTopicModel::getTopicNotify(const platform::Notification& notification) {
    if (!takeAnswered(fetchesAsked_)) return;
    auto reply = Notifications::replyOf<MISForumGetTopicProtocol>(notification);
    if (!reply) return;
    browseWait_.end();
    auto store = MISSQLiteHandler::handler();
    if (reply->topics)
        for (const auto& fetched : *reply->topics)
            if (fetched) store->insertIntoTopicWithTopic(fetched);
    if (mode == kModeRefresh) {
        isOperating_ = false;
        auto page = fetchLocalLatestTopics();
        if (auto d = delegate.lock()) d->didRefreshWithTopicArray(*this, page);
    } else if (mode == kModeLoadMore) {
        isOperating_ = false;
        auto page = fetchLocalFormerTopics();
        if (auto d = delegate.lock()) d->didLoadMoreWithTopicArray(*this, page);
    }
}

void MISTopicModel::publicTopicNotify(const platform::Notification&) {
    // The publish is the model's it was handed to, whatever model asked the server since.
    if (!takeAnswered(topicsPublished_)) return;
    if (topicsPublished_.empty()) publishWait_.end();
    fetchRefreshTopics();
    if (auto d = delegate.lock()) d->didPublishTopic(*this);
}

void MISTopicModel::publicCommentNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISForumPublishCommentProtocol>(notification);
    auto asked = takeAnswered(commentsPublished_);
    if (!reply || !asked) return;
    asked->comment->aId = reply->commentId;
    MISSQLiteHandler::handler()->insertIntoCommentWithComment(asked->comment);
    reloadAfterChange();
    if (auto d = delegate.lock()) d->didPublishComment(*this);
}

void MISTopicModel::deleteTopicNotify(const platform::Notification&) {
    auto asked = takeAnswered(topicDeletions_);
    if (!asked) return;
    const auto& request = static_cast<const MISForumDeletePublishProtocol&>(*asked->request);
    MISSQLiteHandler::handler()->deleteForumTopicWithId(request.topicId);
    reloadLocalTopicArray();
    if (auto d = delegate.lock()) d->didDeleteTopic(*this);
}

void MISTopicModel::deleteCommentNotify(const platform::Notification&) {
    auto asked = takeAnswered(commentDeletions_);
    if (!asked) return;
    const auto& request = static_cast<const MISForumDeleteCommentProtocol&>(*asked->request);
    MISSQLiteHandler::handler()->deleteCommentWithId(request.commentId);
    reloadAfterChange();
    if (auto d = delegate.lock()) d->didDeleteComment(*this);
}

void MISTopicModel::getUserInfoNotify(const platform::Notification& notification) {
    // An answer to another asker (the account's own profile, another page's) is not this
    // model's, whoever asked last.
    if (!MISMessageHandler::handler()->isAnswerTo(userInfoRequest_)) return;
    userInfoRequest_ = nullptr;
    auto reply = Notifications::replyOf<MISUserInfoGetProtocol>(notification);
    if (!reply) return;
    // The record says whom it describes: one about another user than the one asked (a
    // reply the server meant for another request) is not this page's, though it ended
    // the wait for it.
    if (reply->user && reply->user->userId == reply->userID) userInfo = reply->user;
    if (auto d = delegate.lock()) d->didGetUserInfo(*this);
}

// ---- Waits that no reply will end ---------------------------------------------------------

void MISTopicModel::forumRequestFailedNotify(const platform::Notification& notification) {
    const auto* code = std::any_cast<int16_t>(&notification.object);
    if (!code) return;
    switch (*code) {
    case kPublishTopicReply:
        // A refused publish of this model's: no refresh follows it.
        if (!takeAnswered(topicsPublished_)) return;
        if (topicsPublished_.empty()) publishWait_.end();
        if (auto d = delegate.lock()) d->didFailPublishTopic(*this);
        return;
    // A refused comment or deletion changes nothing here; its record goes.
    case kPublishCommentReply: takeAnswered(commentsPublished_); return;
    case kDeleteTopicReply: takeAnswered(topicDeletions_); return;
    case kDeleteCommentReply: takeAnswered(commentDeletions_); return;
    case kForumBrowseReply:
    case kUserPageBrowseReply:
    case kGetTopicReply:
        // This model's fetch was refused: none will come.
        if (takeAnswered(fetchesAsked_)) answerFromStore();
        return;
    default: return;
    }
}

void MISTopicModel::socketConnectStatusChangeNotify(const platform::Notification&) {
    auto session = MISMessageHandler::handler();
    if (session->isConnected()) return;
    // A closed socket takes every unanswered request with it, but those the session
    // carries to its next connection (asked there once it is signed in).
    const auto lost = [&](const auto& asked) { return !session->carries(asked.request); };
    std::erase_if(fetchesAsked_, lost);
    std::erase_if(commentsPublished_, lost);
    std::erase_if(topicDeletions_, lost);
    std::erase_if(commentDeletions_, lost);
    if (browseWait_.isWaiting() && fetchesAsked_.empty()) answerFromStore();
}

void MISTopicModel::requestLostNotify(const platform::Notification& notification) {
    const auto lost = [&](const auto& asked) { return Notifications::isLossOf(notification, asked.request); };
    std::erase_if(commentsPublished_, lost);
    std::erase_if(topicDeletions_, lost);
    std::erase_if(commentDeletions_, lost);
    if (!Notifications::isLossOf(notification, userInfoRequest_)) return;
    userInfoRequest_ = nullptr;
    if (auto d = delegate.lock()) d->didGetUserInfo(*this);
}
