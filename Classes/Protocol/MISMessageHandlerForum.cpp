// The forum and forum-notice commands of MISMessageHandler: forums, feeds, topics
// and comments, the cover pictures, and the notices pushed, pulled and acknowledged.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Forum/MISNotice.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumChangeBGImageProtocol.h"
#include "Protocol/Forum/MISForumChangeHomepageBGImageProtocol.h"
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/Forum/MISForumNoticeReceivedProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumTopicProtocol.h"
#include "Protocol/Forum/MISPullForumNoticeProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"

#include <any>

namespace {
// Notices of each kind asked for by one pull.
constexpr int8_t kPullNoticeCount = 10;
} // namespace

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::requestForumList(MISRequestWait& wait, std::function<void()> lost) {
    sendWaitedRequest("requestForumList", nullptr, wait, std::move(lost));
}

void MISMessageHandler::forumBrowse(const std::shared_ptr<MISForumBrowseProtocol>& body, MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("forumBrowse", body, wait, std::move(lost));
}

void MISMessageHandler::userPageBrowser(const std::shared_ptr<MISForumHomepageProtocol>& body, MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("userPageBrowser", body, wait, std::move(lost));
}

void MISMessageHandler::getTopic(const std::shared_ptr<MISForumGetTopicProtocol>& body, MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("getTopic", body, wait, std::move(lost));
}

void MISMessageHandler::publicTopic(const std::shared_ptr<MISForumPublishTopicProtocol>& body, MISRequestWait& wait,
                                    std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("publicTopic", body, wait, std::move(lost));
}

bool MISMessageHandler::publicComment(const std::shared_ptr<MISForumPublishCommentProtocol>& body) {
    return body && sendBackgroundRequest("publicComment", body, announceLoss(body));
}

bool MISMessageHandler::deleteTopic(const std::shared_ptr<MISForumDeletePublishProtocol>& body) {
    return body && sendBackgroundRequest("deleteTopic", body, announceLoss(body));
}

bool MISMessageHandler::deleteComment(const std::shared_ptr<MISForumDeleteCommentProtocol>& body) {
    return body && sendBackgroundRequest("deleteComment", body, announceLoss(body));
}

void MISMessageHandler::changeForumBgImage(const std::shared_ptr<MISForumChangeBGImageProtocol>& body) {
    if (body) sendRequest("changeForumBgImage", body.get());
}

void MISMessageHandler::changeHomePageBgImage(const std::shared_ptr<MISForumChangeHomepageBGImageProtocol>& body) {
    if (body) sendRequest("changeHomePageBgImage", body.get());
}

void MISMessageHandler::receiveNotice(const std::shared_ptr<MISForumNoticeReceivedProtocol>& body) {
    if (body) sendRequest("receiveNotice", body.get());
}

void MISMessageHandler::pullUnReadNotice() {
    noticePages_ = 0;
    pullNextNoticePage();
}

void MISMessageHandler::noticePullLost() {
    // Only a page of this connection's run: a closed connection ended the run, and the
    // next sign-in pulls anew.
    if (!noticePullRunning_) return;
    // Asked again while its kind is overdue, the page waits unsent and the connection ends
    // once what else is in flight has landed; the next sign-in pulls. Should the late
    // answer come first, the kind is free and the page goes on this connection.
    pullNextNoticePage();
}

void MISMessageHandler::pullNextNoticePage() {
    auto body = MISPullForumNoticeProtocol::create();
    body->topicCount = kPullNoticeCount;
    body->commentCount = kPullNoticeCount;
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    auto lost = [weak] {
        if (auto self = weak.lock()) self->noticePullLost();
    };
    // Not carried when the connection ends: the next sign-in pulls anew.
    noticePullRunning_ = sendBackgroundRequest("pullUnReadNotice", body, lost, Carry::No);
}

// ---- Forum replies --------------------------------------------------------------------------
// A refused reply posts nothing of its own; the four fetches that a model waits on, and
// the new topic, comment and deletions whose asker keeps them, also tell that no other
// answer will come (MISNotifyForumRequestFailed, with the reply's code).

namespace {
template <class Body>
std::shared_ptr<Body> decoded(MISMessagePacket& packet) {
    auto body = Body::create();
    body->unpackFrom(packet);
    return body;
}
} // namespace

void MISMessageHandler::processRequestForumList(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4102});
        return;
    }
    post(MISNotifyForumList, decoded<MISForumListProtocol>(*packet));
}

void MISMessageHandler::processForumBrowse(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4104});
        return;
    }
    post(MISNotifyForumBrowse, decoded<MISForumBrowseProtocol>(*packet));
}

void MISMessageHandler::processUserPageBrowser(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4116});
        return;
    }
    post(MISNotifyUserPageBrowse, decoded<MISForumHomepageProtocol>(*packet));
}

void MISMessageHandler::processGetTopic(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4122});
        return;
    }
    post(MISNotifyGetTopic, decoded<MISForumGetTopicProtocol>(*packet));
}

void MISMessageHandler::processPublicTopic(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        Utils::showFailedWithMessage(readErrorText(*packet));
        // No refresh follows a refused topic: the feed that waits for one is told.
        post(MISNotifyForumRequestFailed, int16_t{0x4106});
        return;
    }
    Utils::hideWait();
    post(MISNotifyPublicTopic, decoded<MISForumPublishTopicProtocol>(*packet));
    MISSetting::sharedSetting()->getUserPageTopicCount();
}

void MISMessageHandler::processPublicComment(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        Utils::showFailedWithMessage(readErrorText(*packet));
        post(MISNotifyForumRequestFailed, int16_t{0x4108});
        return;
    }
    post(MISNotifyPublicComment, decoded<MISForumPublishCommentProtocol>(*packet));
}

void MISMessageHandler::processDeleteTopic(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4112});
        return;
    }
    post(MISNotifyDeleteTopic, decoded<MISForumDeletePublishProtocol>(*packet));
    MISSetting::sharedSetting()->getUserPageTopicCount();
}

void MISMessageHandler::processDeleteComment(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        post(MISNotifyForumRequestFailed, int16_t{0x4114});
        return;
    }
    post(MISNotifyDeleteComment, decoded<MISForumDeleteCommentProtocol>(*packet));
}

// The cover changes report nothing, successful or not.
void MISMessageHandler::processChangeForumBgImage(const Packet& packet) {
    if (readResultCode(*packet) != 0) readErrorText(*packet);
}

void MISMessageHandler::processChangeHomePageBgImage(const Packet& packet) {
    if (readResultCode(*packet) != 0) readErrorText(*packet);
}

// ---- Forum notices ------------------------------------------------------------------------
// A refused push or pull is dropped: nothing is stored, acknowledged or posted. So is
// a push whose record is cut short; unacknowledged, it comes again. Only what the store
// took is acknowledged: a notice it could not keep is left for the server to send again.

void MISMessageHandler::processNoticeForumComment(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISNoticeForumCommentProtocol::create();
    if (!body->unpackFrom(*packet) || !body->notice) return;
    if (!MISNoticeDataHandler::handler()->insertCommentNoticeToDBWithNotice(body->notice)) return;
    post(MISNotifyNoticeComment, body);
    auto received = MISForumNoticeReceivedProtocol::create();
    received->commentIDs.push_back(body->notice->replyID);
    receiveNotice(received);
}

void MISMessageHandler::processNoticeForumTopic(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISNoticeForumTopicProtocol::create();
    if (!body->unpackFrom(*packet)) return;
    auto notice = MISNotice::create();
    notice->forumID = body->forumID;
    notice->topicID = body->topicID;
    auto notices = MISNoticeDataHandler::handler();
    if (!notices->insertTopicNoticeToDBWithNotice(notice)) return;
    notices->reloadData();
    post(MISNotifyNoticeTopic, body);
    auto received = MISForumNoticeReceivedProtocol::create();
    received->topicIDs.push_back(notice->topicID);
    receiveNotice(received);
}

void MISMessageHandler::processReceiveNotice(const Packet& packet) {
    if (readResultCode(*packet) != 0) readErrorText(*packet);
}

void MISMessageHandler::processPullUnReadNotice(const Packet& packet) {
    // The page came: the run goes on only by the next page asked below.
    noticePullRunning_ = false;
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = decoded<MISPullForumNoticeProtocol>(*packet);
    auto notices = MISNoticeDataHandler::handler();
    auto received = MISForumNoticeReceivedProtocol::create();
    bool heldNotices = false;
    if (body->topicNotices)
        for (const auto& notice : *body->topicNotices) {
            if (!notice) continue;
            heldNotices = true;
            if (notices->insertTopicNoticeToDBWithNotice(notice)) received->topicIDs.push_back(notice->topicID);
        }
    if (body->commentNotices)
        for (const auto& notice : *body->commentNotices) {
            if (!notice) continue;
            heldNotices = true;
            if (notices->insertCommentNoticeToDBWithNotice(notice)) received->commentIDs.push_back(notice->replyID);
        }
    const bool storedAny = !received->topicIDs.empty() || !received->commentIDs.empty();
    // An empty page is acknowledged as such; a page of which nothing was stored is not
    // acknowledged at all.
    if (storedAny || !heldNotices) receiveNotice(received);

    // Another page while either kind has more waiting, but only after a page whose
    // notices were stored (a server that reports a remainder with an empty page, or a
    // store that takes nothing, would be asked forever) and for a bounded number of pages.
    ++noticePages_;
    const bool moreWaiting = body->topicRemain >= 1 || body->commentRemain >= 1;
    if (moreWaiting && storedAny && noticePages_ < kMaxNoticePages)
        pullNextNoticePage();
    else
        notices->reloadData();
}
