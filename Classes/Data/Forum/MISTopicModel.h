#pragma once
// The request model of one forum screen, and the forum's synchronisation engine. It
// works in one of three modes: the feed of one forum, a user's homepage (that user's
// topics in every stored forum), or a single topic with its comments.
//
// It keeps a window of topics read page by page from the store, asks the server which
// topics changed since (or before) the window's edge, fetches the changed ones in full,
// stores them and answers the screen from the store. It also publishes comments,
// deletes topics and comments, changes the covers and fetches a homepage owner's
// public information.
//
// Several models share the forum replies: every live model hears every one, and acts
// only on the answer to a request of its own (the session says which request a reply
// answers; the model still makes itself the session's currentUser as it asks). Each
// comment sent and each deletion is kept with its request until its answer comes, and
// the answer changes the row of the very request it answers, however many went out
// within one round trip. A refresh or load-more waits for its answer (isOperating) and
// ignores further ones meanwhile; the wait always ends: with the answer, or, when no
// answer can come (the request refused, the socket closed), with the store's page as if
// offline.
#include "Platform/Clock.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISModel.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

class MISComment;
class MISForumTopic;
class MISForumPublishTopicProtocol;
class MISProtocol;
class MISTopicModel;
class MISUserInfo;
class MISUserInfoGetProtocol;

class MISTopicModelDelegate : public MISModelDelegate {
public:
    using Topics = std::vector<std::shared_ptr<MISForumTopic>>;

    // The newest page after a refresh; none when the server reported no topics at all
    // (topicArray is then left as it was). The screens draw topicArray.
    virtual void didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>& topicArray) {
        (void)model;
        (void)topicArray;
    }
    // The older page that a load more appended.
    virtual void didLoadMoreWithTopicArray(MISTopicModel& model, const Topics& topicArray) {
        (void)model;
        (void)topicArray;
    }
    virtual void didDeleteTopic(MISTopicModel& model) { (void)model; }
    virtual void didDeleteComment(MISTopicModel& model) { (void)model; }
    virtual void didPublishTopic(MISTopicModel& model) { (void)model; }
    // The server refused a topic this model published: no refresh follows.
    virtual void didFailPublishTopic(MISTopicModel& model) { (void)model; }
    virtual void didPublishComment(MISTopicModel& model) { (void)model; }
    // The profile asked by getUserInfo came (userInfo), or its answer was lost (userInfo
    // as it was).
    virtual void didGetUserInfo(MISTopicModel& model) { (void)model; }
};

class MISTopicModel : public MISModel {
public:
    using Topics = MISTopicModelDelegate::Topics;

    // `mode`: the kind of request that is waiting.
    static constexpr int8_t kModeRefresh = 1;
    static constexpr int8_t kModeLoadMore = 2;
    // `modeType`.
    static constexpr int64_t kModeTypeForum = 1;
    static constexpr int64_t kModeTypeHomepage = 2;
    static constexpr int64_t kModeTypeTopic = 3;
    // Topics of one page read from the store.
    static constexpr int32_t kPageSize = 10;
    // Seconds from an offline load more to its answer.
    static constexpr double kLoadMoreDelay = 0.5;
    // The picture format the covers are sent in.
    static constexpr const char* kImageSuffix = "webp";

    // Feed of one forum.
    static std::shared_ptr<MISTopicModel> initWithDelegateAndForumId(const std::shared_ptr<MISTopicModelDelegate>& delegate,
                                                                      int64_t forumId);
    // A user's homepage, across every forum in the store.
    static std::shared_ptr<MISTopicModel> initWithDelegateUserId(const std::shared_ptr<MISTopicModelDelegate>& delegate,
                                                                  int64_t userId);
    // One topic with its comments, read from the store.
    static std::shared_ptr<MISTopicModel> initWithDelegateTopicId(const std::shared_ptr<MISTopicModelDelegate>& delegate,
                                                                   int64_t topicId);
    ~MISTopicModel() override;

    // ---- State ----------------------------------------------------------------------------
    // A refresh or load more waits for the server or for the offline delay.
    bool isOperating() const { return isOperating_; }
    // Comments sent and deletions asked by this model that wait for their answers.
    size_t changesAwaited() const {
        return commentsPublished_.size() + topicDeletions_.size() + commentDeletions_.size();
    }
    // Whether a profile asked by getUserInfo waits for its answer.
    bool awaitsUserInfo() const { return userInfoRequest_ != nullptr; }
    // The kind of request that waits: kModeRefresh or kModeLoadMore.
    int8_t mode = 0;
    // The topics shown, newest first.
    const Topics& topicArray() const { return topicArray_; }
    // Another list with topics also moves maxTopicId and minTopicId to its first and
    // last topic; an empty list, or the one held, leaves them.
    void setTopicArray(Topics topics);
    // Time of the last browse request sent.
    const std::optional<platform::Date>& lastUpdatedDate() const { return lastUpdatedDate_; }
    // The homepage owner's public information.
    std::shared_ptr<MISUserInfo> userInfo;
    // The topic of the single-topic mode.
    std::shared_ptr<MISForumTopic> topic;
    // Scratch values of the screens: the comment and the topic a sheet was opened for
    // (what its deletion or answer goes to), a phone number tapped in a text, a text
    // chosen for copying, and the topic or comment that the comment bar answers. The
    // model's requests never read them: each answer changes what its own request named.
    std::shared_ptr<MISComment> tempComment;
    std::shared_ptr<MISForumTopic> tempTopic;
    std::string tempPhoneNumber;
    std::string tempText;
    std::any currentObj; // std::shared_ptr<MISForumTopic> or std::shared_ptr<MISComment>
    // The screen (the base's delegate is not used).
    std::weak_ptr<MISTopicModelDelegate> delegate;
    // The forum of the feed mode; 0 in the others.
    int64_t forumId = 0;
    // Ids of the first (newest) and last (oldest) topic of topicArray.
    int64_t maxTopicId = 0;
    int64_t minTopicId = 0;
    // The id a refresh sends: the oldest topic of the newest stored page; 0 for none.
    int64_t maxRefreshTopicId = 0;
    // Homepage mode: every stored forum, in store order, and the page's owner.
    std::vector<int64_t> forumIds;
    int64_t userId = 0;
    int64_t modeType = 0;

    // ---- Requests ---------------------------------------------------------------------------
    // Topics newer than the newest page (0x4103 or 0x4115), answered with the newest
    // stored page; without network or socket, answered from the store at once.
    void fetchRefreshTopics();
    // Topics older than the window (0x4103 or 0x4115), answered with the next older
    // stored page; without network or socket, answered from the store after 0.5 s.
    void fetchLoadMoreTopics();
    // 0x4105: the new topic of the composer opened from this feed. Its success is this
    // model's, whatever model asked the server since: the model refreshes and tells
    // didPublishTopic; its refusal didFailPublishTopic. When no answer can come (the
    // command could not go out, the connection closed first, or the server kept silent
    // too long) the model refreshes from the store. A model ignores every publish answer
    // but those to its own.
    void publishTopic(const std::shared_ptr<MISForumPublishTopicProtocol>& command);
    // 0x4107: a comment on its topic (aId 0) or a reply to the comment of that aId. Its
    // answer gives this comment the server's id and stores it (didPublishComment); a
    // refusal leaves it unstored.
    void replyCommentWithComment(const std::shared_ptr<MISComment>& comment);
    // 0x4111, 0x4113: the answer deletes from the store the topic or comment its own
    // request named (didDeleteTopic, didDeleteComment); a refusal changes nothing.
    void deleteTopic(const std::shared_ptr<MISForumTopic>& topic);
    void deleteComment(const std::shared_ptr<MISComment>& comment);
    // 0x1237: the public information of a user, into userInfo, from the answer to this
    // request only.
    void getUserInfo(int64_t userId);
    // 0x4117, 0x4125: a new cover (WebP bytes); nothing is awaited.
    void changeForumBgImage(const std::vector<uint8_t>& imageData);
    void changeHomepageBGImage(const std::vector<uint8_t>& imageData);

    // ---- The store's pages ------------------------------------------------------------------
    // The 10 newest stored topics of the feed or homepage (a feed's topic notices are
    // then cleared) become topicArray; nothing in the single-topic mode.
    Topics fetchLocalLatestTopics();
    // Up to 10 stored topics below minTopicId, appended to topicArray.
    Topics fetchLocalFormerTopics();
    // Every stored topic from minTopicId to maxTopicId becomes topicArray.
    void reloadLocalTopicArray();

private:
    // A request of this model whose answer has not come, with what the answer changes.
    struct Asked {
        std::shared_ptr<MISProtocol> request;
    };
    struct AskedComment {
        std::shared_ptr<MISProtocol> request;
        std::shared_ptr<MISComment> comment;
    };
    // The public-information request asked last.
    std::shared_ptr<MISUserInfoGetProtocol> userInfoRequest_;
    // Fetches (browse, homepage, topics; a homepage's load more does not wait for the one
    // before), topics published, comments sent, topics and comments deleted, each until
    // its answer comes (or the socket closes, taking every unanswered request with it but
    // those the session carries to its next connection).
    std::vector<Asked> fetchesAsked_;
    std::vector<Asked> topicsPublished_;
    std::vector<AskedComment> commentsPublished_;
    std::vector<Asked> topicDeletions_;
    std::vector<Asked> commentDeletions_;
    static std::shared_ptr<MISTopicModel> make(const std::shared_ptr<MISTopicModelDelegate>& delegate);
    void observe();

    // Whether a request can reach the server: the network is reachable and the socket
    // is connected or connecting (a request is dropped otherwise).
    static bool canReachServer();
    // Makes this model the session's currentUser.
    void becomeCurrentUser();
    // 0x4103 or 0x4115 with the mode and boundary topic id.
    void sendBrowse(int8_t browseMode, int64_t topicId);
    // The offline load more, after its delay.
    void loadMore();
    // Ends the wait with the store's page: the newest for a refresh, the next older for
    // a load more.
    void answerFromStore();
    // A single-topic model re-reads its topic; the others their window.
    void reloadAfterChange();

    void forumBrowseNotify(const platform::Notification& notification);
    void userPageBrowseNotify(const platform::Notification& notification);
    void getTopicNotify(const platform::Notification& notification);
    void publicTopicNotify(const platform::Notification& notification);
    void publicCommentNotify(const platform::Notification& notification);
    void deleteTopicNotify(const platform::Notification& notification);
    void deleteCommentNotify(const platform::Notification& notification);
    void getUserInfoNotify(const platform::Notification& notification);
    void forumRequestFailedNotify(const platform::Notification& notification);
    void socketConnectStatusChangeNotify(const platform::Notification& notification);
    // One of this model's background asks will have no answer: a comment or deletion goes
    // as a refused one does (the store still holds what it held), a profile fetch ends
    // as one that brought nothing.
    void requestLostNotify(const platform::Notification& notification);
    // The browse reply's change records (feed and homepage alike).
    void handleBrowseReply(const std::optional<Topics>& changes);

    bool isOperating_ = false;
    // The wait of the last publish handed to this model.
    MISRequestWait publishWait_;
    // A browse or get-topics request of this model is unanswered.
    MISRequestWait browseWait_;
    Topics topicArray_;
    std::optional<platform::Date> lastUpdatedDate_;
};
