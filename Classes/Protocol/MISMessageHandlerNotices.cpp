// The school-notice commands of MISMessageHandler: notices, homework and evaluations.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::getMasterContactsWithZuqId(int64_t zuqId, int32_t messageType) {
    // The caller gets no result here: the contacts, or the server's refusal, come later through
    // the notifications processMasterContact posts. A request that gets no answer is reported
    // through announceLoss, which is given the same body.
    auto body = MISMasterContactProtocol::create();
    body->zuqid = zuqId;
    body->messageType = messageType;
    askInBackground("getMasterContactsWithZuqId", body, announceLoss(body));
}

void MISMessageHandler::sendMasterNoticeMessageWithProtocol(const std::shared_ptr<MISSendNoticeMessageProtocol>& body,
                                                            MISRequestWait& wait, std::function<void()> lost) {
    // A null body sends nothing, yet the wait is still begun, with false and the caller's lost, so
    // this path too goes through the wait. The early return also means lost is moved only once.
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("sendMasterNoticeMessageWithProtocol", body, wait, std::move(lost));
}

bool MISMessageHandler::getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>& body) {
    // The && stops at a null body: nothing is sent, announceLoss is not called and the caller gets
    // false. Otherwise the result is that of sendBackgroundRequest.
    return body && sendBackgroundRequest("getNoticeMessageListWithProtocol", body, announceLoss(body));
}

// The same request under the same command name as the overload above, but tied to the caller's
// wait: a loss reaches the caller's own lost instead of announceLoss.
void MISMessageHandler::getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>& body,
                                                         MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("getNoticeMessageListWithProtocol", body, wait, std::move(lost));
}

void MISMessageHandler::getNoticeSendedMessageWithProtocol(const std::shared_ptr<MISNoticeSendedMessageProtocol>& body,
                                                           MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("getNoticeSendedMessageWithProtocol", body, wait, std::move(lost));
}

bool MISMessageHandler::getNoticeSendedMessageWithProtocol(const std::shared_ptr<MISNoticeSendedMessageProtocol>& body) {
    return body && sendBackgroundRequest("getNoticeSendedMessageWithProtocol", body, announceLoss(body));
}

void MISMessageHandler::getNoticeDetailWithProtocol(const std::shared_ptr<MISNoticeDetailProtocol>& body,
                                                    MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("getNoticeDetailWithProtocol", body, wait, std::move(lost));
}

void MISMessageHandler::deleteNoticeWithProtocol(const std::shared_ptr<MISDeleteNoticeProtocol>& body) {
    if (!body) return;
    // Kept from now until its answer comes, which the app's end may lose too. Lost, the
    // server may have deleted the items, or not: owed, never taken for refused (nor is one
    // never sent, which the next sign-in settles the same way).
    MISOwedChanges::manager()->noticeDeletionAsked(body);
    // Built before the request so that the loss callback can hold it by value. That callback also
    // holds the shared body, which keeps the deletion's contents alive until the callback is
    // released.
    auto announce = announceLoss(body);
    askInBackground("deleteNoticeWithProtocol", body, [body, announce] {
        // The deletion is recorded as owed before the loss is announced, so whoever reacts to the
        // announcement already finds the debt in place.
        MISOwedChanges::manager()->oweNoticeDeletion(body);
        announce();
    });
}

// ---- Replies and the push --------------------------------------------------------------------

// Every reply: a non-zero result code posts the failure with the server's text; 0 posts
// the success with a new body of the request's class that has read the reply.
namespace {

// Body must offer create() and unpackFrom(). The handler's post comes in as a function pointer
// because this template is no member of the class. For example, processMasterContact with code 0
// posts MISNoticeContactSuccessNotify with a filled MISMasterContactProtocol; with code 5 it posts
// MISNoticeContactErrorNotify with the text.
template <class Body>
void processReply(const MISMessageHandler::Packet& packet, std::string_view success, std::string_view failure,
                  void (*post)(std::string_view, std::any)) {
    // The result code must be read first, since it decides whether the rest of the packet is read
    // as an error text or as a body.
    if (MISMessageHandler::readResultCode(*packet) != 0) {
        post(failure, MISMessageHandler::readErrorText(*packet));
        return;
    }
    auto body = Body::create();
    body->unpackFrom(*packet);
    // The payload travels in a std::any, so a listener must cast to exactly the type
    // Body::create() returns; under the failure name it is the type readErrorText returns.
    post(success, body);
}

} // namespace

void MISMessageHandler::processMasterContact(const Packet& packet) {
    processReply<MISMasterContactProtocol>(packet, MISNoticeContactSuccessNotify, MISNoticeContactErrorNotify, &post);
}

void MISMessageHandler::processSendMasterNoticeMessage(const Packet& packet) {
    processReply<MISSendNoticeMessageProtocol>(packet, MISSendNoHoEvSuccessNotification,
                                               MISSendNoHoEvFailedNotification, &post);
}

// Nothing here tells which overload of getNoticeMessageListWithProtocol asked: a waited and a
// background request end in the same two notifications.
void MISMessageHandler::processNoticeMessageList(const Packet& packet) {
    processReply<MISNoticeMessageListProtocol>(packet, MISReceivedNoHoEvSuccessNotification,
                                               MISReceivedNoHoEvFailedNotification, &post);
}

// A refused push is read to its end and posts nothing.
void MISMessageHandler::processNHEDPushedMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    // The body is a fresh object that belongs to no request, and unlike the replies handled by
    // processReply, a push has no failure notification.
    auto body = MISNoticeMessageProtocol::create();
    body->unpackFrom(*packet);
    post(MISPushedNoHoEvSuccessNotification, body);
}

void MISMessageHandler::processNoticeSendedMessage(const Packet& packet) {
    processReply<MISNoticeSendedMessageProtocol>(packet, MISSendedNoHoEvSuccessNotification,
                                                 MISSendedNoHoEvFailedNotification, &post);
}

void MISMessageHandler::processNoticeDetail(const Packet& packet) {
    processReply<MISNoticeDetailProtocol>(packet, MISNoHoEvDetailSuccessNotification,
                                          MISNoHoEvDetailFailedNotification, &post);
}

// Success and refusal are both only posted here; the record that deleteNoticeWithProtocol made in
// MISOwedChanges is not touched by this method.
void MISMessageHandler::processDeleteNoticeMessage(const Packet& packet) {
    processReply<MISDeleteNoticeProtocol>(packet, MISDeleteNoHoEvSuccessNotification,
                                          MISDeleteNoHoEvFailedNotification, &post);
}
