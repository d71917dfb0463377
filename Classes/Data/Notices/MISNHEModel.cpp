/*
 * Pages through the sent or received items of one kind: a request goes to the server while
 * connected, its answer is written to the store, and the shown list is read back from there.
 * Answers arrive as notifications that every live model hears, so list answers are matched against
 * listWait_ and deletion answers against deletions_ before anything is done. maxMsgId and minMsgId
 * bound the shown window: load more continues below the lower one, and a reload rereads what lies
 * between them. The paths that end a request clear the busy flag before they call the delegate,
 * which may therefore start the next request at once.
 */
#include "Data/Notices/MISNHEModel.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/DelayedPerform.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <any>
#include <utility>

namespace {

// Read again at each use, so a request or store call works for the identity that is current at
// that moment.
int64_t currentZuqId() { return MISSetting::sharedSetting()->currentZuqId(); }

// The two overloads let one generic lambda serve both alternatives of MISNHENoticeArray; a null
// item counts as id 0.
int64_t idOf(const std::shared_ptr<MISNoticeSendedMessage>& item) { return item ? item->sendMessageID : 0; }
int64_t idOf(const std::shared_ptr<MISNoticeMessage>& item) { return item ? item->receiveMessageID : 0; }

bool isEmpty(const MISNHENoticeArray& items) {
    return std::visit([](const auto& list) { return list.empty(); }, items);
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------

std::shared_ptr<MISNHEModel> MISNHEModel::make(const std::shared_ptr<MISNHEModelDelegate>& delegate,
                                               int64_t modelType, int8_t messageType) {
    auto model = std::make_shared<MISNHEModel>();
    model->modelType = modelType;
    model->setDelegate(delegate);
    model->messageType = messageType;
    // A default variant holds the sent alternative, so a received list is switched here and has
    // the right type even while it is empty.
    if (!model->isSentList()) model->topicArray_ = MISNHEReceivedNotices{};
    // Must come after make_shared, because observe() calls shared_from_this(), which needs an
    // owning shared_ptr and so cannot run in a constructor.
    model->observe();
    return model;
}

std::shared_ptr<MISNHEModel> MISNHEModel::initWithDelegate(const std::shared_ptr<MISNHEModelDelegate>& delegate,
                                                           int64_t modelType, int8_t messageType) {
    return make(delegate, modelType, messageType);
}

std::shared_ptr<MISNHEModel> MISNHEModel::initWithModelType(int64_t modelType, int8_t messageType) {
    return make(nullptr, modelType, messageType);
}

MISNHEModel::~MISNHEModel() {
    // Registrations and delayed calls are both looked up by this object's address, so they are
    // removed before the address becomes invalid.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::ui::DelayedPerform::cancelPerforms(this);
}

void MISNHEModel::observe() {
    // shared_from_this() yields the base type, hence the cast. Failures of sent and received lists
    // share one handler, since isOwnAnswer() already tells whose request was refused.
    Notifications::observe(std::static_pointer_cast<MISNHEModel>(shared_from_this()), {
        {MISSendedNoHoEvSuccessNotification, &MISNHEModel::sendedSuccessNotify},
        {MISSendedNoHoEvFailedNotification, &MISNHEModel::listFailedNotify},
        {MISReceivedNoHoEvSuccessNotification, &MISNHEModel::receivedSuccessNotify},
        {MISReceivedNoHoEvFailedNotification, &MISNHEModel::listFailedNotify},
        {MISDeleteNoHoEvSuccessNotification, &MISNHEModel::deleteSuccessNotify},
        {MISDeleteNoHoEvFailedNotification, &MISNHEModel::deleteFailedNotify},
        {MISPushedNoHoEvSuccessNotification, &MISNHEModel::pushedSuccessNotify},
        {MISNotifyRequestLost, &MISNHEModel::requestLostNotify},
        {MISNoticesDeletedNotification, &MISNHEModel::noticesDeletedNotify},
    });
}

std::shared_ptr<MISNHEModelDelegate> MISNHEModel::noticeDelegate() const {
    // Null when there is no delegate or it is not a MISNHEModelDelegate, so each caller tests the
    // result.
    return std::dynamic_pointer_cast<MISNHEModelDelegate>(delegate());
}

// ---- State ---------------------------------------------------------------------------------

void MISNHEModel::setTopicArray(MISNHENoticeArray items) {
    // The items are compared as pointers, so new objects with the same content count as a
    // different list. The empty test also protects front() and back() below, and keeps the old
    // bounds for later reloads.
    if (items != topicArray_ && !isEmpty(items)) {
        std::visit(
            [this](const auto& list) {
                // A list with ids 30, 25 and 21 sets maxMsgId to 30 and minMsgId to 21, which
                // relies on the newest-first order.
                maxMsgId = idOf(list.front());
                minMsgId = idOf(list.back());
            },
            items);
    }
    topicArray_ = std::move(items);
}

// ---- Requests ------------------------------------------------------------------------------

void MISNHEModel::fetchRefreshNHEMessages() {
    if (isOperating_) return;
    // Set before the request goes out, so that a loss reported even during the send finds the flag
    // set and clears it.
    isOperating_ = true;
    // Remembered because the answer and loss handlers choose by it between the newest page and the
    // next older one.
    mode = kModeRefresh;
    if (MISMessageHandler::handler()->isConnected()) {
        sendListRequest(maxRefreshMessageId, kModeRefresh);
        return;
    }
    // Offline, the store answers within this call, so the busy state ends before the delegate
    // hears of it.
    isOperating_ = false;
    const MISNHENoticeArray rows = fetchLocalLatestMessages();
    if (auto d = noticeDelegate()) d->didRefreshWithNoticeArray(*this, rows);
}

void MISNHEModel::fetchLoadMoreNHEMessages() {
    if (isOperating_) return;
    mode = kModeLoadMore;
    if (MISMessageHandler::handler()->isConnected()) {
        sendListRequest(minMsgId, kModeLoadMore);
        return;
    }
    // Only the offline branch marks the model busy; it keeps a second pull from appending another
    // page during the delay.
    isOperating_ = true;
    // The delayed call holds the model weakly, so a closed screen's model is not kept alive by it.
    std::weak_ptr<MISNHEModel> weak = std::static_pointer_cast<MISNHEModel>(shared_from_this());
    platform::ui::DelayedPerform::performAfter(weak, kLoadMoreDelay, [weak] {
        if (auto self = weak.lock()) self->loadMore();
    });
}

void MISNHEModel::loadMore() {
    // The delay is over: the model is freed first, then the page is read with the minMsgId of this
    // moment.
    isOperating_ = false;
    const MISNHENoticeArray rows = fetchLocalFormerMessages();
    if (auto d = noticeDelegate()) d->didLoadMoreWithNoticeArray(*this, rows);
}

// `msgId` is the boundary the server pages from: maxRefreshMessageId for a refresh, minMsgId for a
// load more. Both kinds of list hand over the same listWait_, which isOwnAnswer() later asks
// about.
void MISNHEModel::sendListRequest(int64_t msgId, int8_t requestMode) {
    auto session = MISMessageHandler::handler();
    std::weak_ptr<MISNHEModel> weak = std::static_pointer_cast<MISNHEModel>(shared_from_this());
    // Held weakly, so a loss reported after the model is gone does nothing.
    auto lost = [weak] {
        if (auto self = weak.lock()) self->listRequestLost();
    };
    if (isSentList()) {
        auto body = MISNoticeSendedMessageProtocol::create();
        body->zuqid = currentZuqId();
        body->msgId = msgId;
        body->mode = requestMode;
        body->count = static_cast<int8_t>(kPageSize);
        body->type = static_cast<int32_t>(modelType);
        session->getNoticeSendedMessageWithProtocol(body, listWait_, lost);
    } else {
        auto body = MISNoticeMessageListProtocol::create();
        body->zuqid = currentZuqId();
        body->msgId = msgId;
        body->mode = requestMode;
        body->count = static_cast<int8_t>(kPageSize);
        body->type = static_cast<int32_t>(modelType);
        session->getNoticeMessageListWithProtocol(body, listWait_, lost);
    }
}

void MISNHEModel::listRequestLost() {
    // After a lost load more the list and minMsgId stay as they were, so the next pull asks for
    // the same page again.
    isOperating_ = false;
    // A refresh not answered leaves the store's newest page in topicArray.
    if (mode == kModeRefresh) fetchLocalLatestMessages();
    if (auto d = noticeDelegate()) d->didLoseFetchNoticeArray(*this);
}

void MISNHEModel::deleteDraftMessageWithMessageId(int64_t messageId) {
    MISSQLiteHandler::handler()->deleteSendedNoticeMessageWithSendedMessageId(messageId, true, currentZuqId());
    // A draft is deleted from the store alone, with no request to the server, so the list can be
    // reread at once.
    reloadLocalMessages();
    if (auto d = noticeDelegate()) d->didDeleteNotice(*this);
}

void MISNHEModel::deleteNoticesWithProtocol(const std::shared_ptr<MISDeleteNoticeProtocol>& body) {
    if (!body) return;
    // Recorded before sending, so that an answer or a loss finds the deletion in the list.
    deletions_.push_back(body);
    MISMessageHandler::handler()->deleteNoticeWithProtocol(body);
}

// ---- The store's pages ---------------------------------------------------------------------

MISNHENoticeArray MISNHEModel::fetchLocalLatestMessages() {
    auto store = MISSQLiteHandler::handler();
    const auto kind = static_cast<int8_t>(modelType);
    MISNHENoticeArray rows;
    if (isSentList())
        rows = store->queryMasterMessagesWithLimit(kPageSize, kind, currentZuqId());
    else
        rows = store->queryReceivedMasterMessagesWithLimit(kPageSize, kind, currentZuqId());
    // With a newest page of ids 50 down to 41 this becomes 41, and the next refresh asks from 41.
    // An empty page resets it to 0.
    maxRefreshMessageId = std::visit([](const auto& list) { return list.empty() ? 0 : idOf(list.back()); }, rows);
    // Passes a copy, since the rows are also returned for the offline refresh's delegate call.
    setTopicArray(rows);
    return rows;
}

MISNHENoticeArray MISNHEModel::fetchLocalFormerMessages() {
    auto store = MISSQLiteHandler::handler();
    const auto kind = static_cast<int8_t>(modelType);
    if (isSentList()) {
        // With 50 to 41 shown, this reads the ten items below 41, say 40 to 31; the joined list
        // then moves minMsgId to 31 and leaves maxMsgId at 50.
        MISNHESentNotices page = store->queryMasterMessagesWithMiniId(minMsgId, kPageSize, kind, currentZuqId());
        MISNHESentNotices all;
        if (const auto* shown = std::get_if<MISNHESentNotices>(&topicArray_)) all = *shown;
        all.insert(all.end(), page.begin(), page.end());
        // An empty page leaves the joined list equal to the shown one, so the bounds do not move.
        setTopicArray(std::move(all));
        // Returns the new page alone, while topicArray has the whole list.
        return page;
    }
    // The same steps for received items, whose ids are receiveMessageID.
    MISNHEReceivedNotices page = store->queryReceivedMasterMessagesWithMiniId(minMsgId, kPageSize, kind, currentZuqId());
    MISNHEReceivedNotices all;
    if (const auto* shown = std::get_if<MISNHEReceivedNotices>(&topicArray_)) all = *shown;
    all.insert(all.end(), page.begin(), page.end());
    setTopicArray(std::move(all));
    return page;
}

// Rereads the shown window rather than a page, so a long scrolled list keeps its extent. If 50 to
// 41 are shown and 50 is deleted, nine items remain and maxMsgId becomes 49. If nothing is left,
// the list empties but the bounds stay.
void MISNHEModel::reloadLocalMessages() {
    auto store = MISSQLiteHandler::handler();
    const auto kind = static_cast<int8_t>(modelType);
    if (isSentList())
        setTopicArray(store->querySendedNoticeMessagesWithMaxId(maxMsgId, minMsgId, kind, currentZuqId()));
    else
        setTopicArray(store->queryReceivedNoticeMessagesWithMaxId(maxMsgId, minMsgId, kind, currentZuqId()));
}

// ---- Replies and pushes ----------------------------------------------------------------------

void MISNHEModel::finishListReply(const MISNHENoticeArray& replyItems) {
    isOperating_ = false;
    // Ended before the delegate is called, so that a request started from there begins a wait that
    // this line cannot end.
    listWait_.end();
    // Held in a local pointer, so the delegate stays alive through the store reads and the call.
    auto d = noticeDelegate();
    if (mode == kModeRefresh) {
        // The reply's items are already stored, so this read includes them; its result is dropped
        // because the delegate gets the reply's own items and shows topicArray.
        fetchLocalLatestMessages();
        if (d) d->didRefreshWithNoticeArray(*this, replyItems);
    } else {
        fetchLocalFormerMessages();
        if (d) d->didLoadMoreWithNoticeArray(*this, replyItems);
    }
}

// Every live list hears every list reply, of every kind and asker: a model takes only
// the answer to its own request.
bool MISNHEModel::isOwnAnswer() const { return MISMessageHandler::handler()->isAnswerTo(listWait_); }

void MISNHEModel::sendedSuccessNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISNoticeSendedMessageProtocol>(notification);
    if (!reply || !isOwnAnswer()) return;
    // Must come before finishListReply, which builds the shown list from the store and not from
    // the reply.
    MISSQLiteHandler::handler()->insertMasterMessageWithMessages(reply->messages);
    finishListReply(reply->messages);
}

void MISNHEModel::receivedSuccessNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISNoticeMessageListProtocol>(notification);
    // Without the ownership test, every live received list would store the reply and page on for a
    // request it never made.
    if (!reply || !isOwnAnswer()) return;
    MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages(reply->messages, currentZuqId());
    // The message tab counts the received items the store holds.
    MISMasterNoticeHandler::handler()->loadNHEDMessagesFromDB();
    finishListReply(reply->messages);
}

void MISNHEModel::listFailedNotify(const platform::Notification&) {
    // No reply body is needed: a refusal brings no items, so the store and the shown list stay
    // untouched.
    if (!isOwnAnswer()) return;
    isOperating_ = false;
    listWait_.end();
    if (auto d = noticeDelegate()) d->didFailFetchNoticeArray(*this);
}

bool MISNHEModel::takeOwnDeletion() {
    auto session = MISMessageHandler::handler();
    // Asks the session about each waiting deletion and takes off at most one, so other deletions
    // of this list keep waiting for their own answers.
    auto own = std::find_if(deletions_.begin(), deletions_.end(),
                            [&](const auto& deletion) { return session->isAnswerTo(deletion); });
    if (own == deletions_.end()) return false;
    deletions_.erase(own);
    return true;
}

// Every live list hears every deletion reply: only the list that asked acts on it.
void MISNHEModel::deleteSuccessNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISDeleteNoticeProtocol>(notification);
    if (!reply || !takeOwnDeletion()) return;
    auto store = MISSQLiteHandler::handler();
    // The reply names sent and received items in separate lists; each kind of list uses the one
    // that matches its own ids.
    if (isSentList())
        store->deleteSendedNoticeMessageWithSendedIds(reply->originateResults, currentZuqId());
    else
        store->deleteReceivedNoticeMessageWithReceivedIds(reply->terminateResults, currentZuqId());
    // Posted once the store has changed, so observers that reread it find the items gone.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISDeleteNoHoEvSuccessFinishedNotification);
    reloadLocalMessages();
    if (auto d = noticeDelegate()) d->didDeleteNotice(*this);
}

// A refused deletion only stops waiting: the items stay in the store and in the list, and the
// delegate is not told.
void MISNHEModel::deleteFailedNotify(const platform::Notification&) { takeOwnDeletion(); }

// A deletion whose answer will not come: the list keeps showing what the store holds
// until the deletion is settled (its late answer, or the next sign-in's reading of the
// list, MISOwedChanges), which deletes what the server no longer has.
void MISNHEModel::requestLostNotify(const platform::Notification& notification) {
    // Drops only the deletions this loss concerns; a late answer to one of them then no longer
    // matches in takeOwnDeletion().
    std::erase_if(deletions_, [&](const auto& deletion) { return Notifications::isLossOf(notification, deletion); });
}

// Needs no ownership test, because the items have already left the store and rereading the window
// is harmless for a list that showed none of them.
void MISNHEModel::noticesDeletedNotify(const platform::Notification&) {
    reloadLocalMessages();
    if (auto d = noticeDelegate()) d->didDeleteNotice(*this);
}

// A pushed item belongs to the received list of its kind only. Another list moving its
// newest id to the pushed one would reload a window that has nothing to do with the
// push, and a lower pushed id would shrink the list shown.
void MISNHEModel::pushedSuccessNotify(const platform::Notification& notification) {
    auto pushed = Notifications::replyOf<MISNoticeMessageProtocol>(notification);
    // The kind is compared before anything is stored, so a push of another kind leaves this
    // model's window alone.
    if (!pushed || isSentList() || pushed->type != modelType) return;
    const int64_t zuqId = currentZuqId();
    MISSQLiteHandler::handler()->insertReceivedMasterMessageWithProtocol(pushed, zuqId);
    // The store keeps only an item addressed to the current identity.
    if (pushed->receiverid != zuqId) return;
    // Raised before the reload, which reads only up to maxMsgId and would otherwise miss the new
    // item. With 50 to 41 shown, a pushed 53 widens the window to 53, while a pushed 45 leaves the
    // top at 50.
    maxMsgId = std::max(maxMsgId, pushed->receiveMessageid);
    reloadLocalMessages();
    if (auto d = noticeDelegate()) d->didReceivedPushNotice(*this);
}
