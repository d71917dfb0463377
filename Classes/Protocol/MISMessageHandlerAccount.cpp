// The account and public-account commands of MISMessageHandler: a user's profile,
// the own profile's items, privacy, topic count, the ad record, and searching,
// following and unfollowing public accounts.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISPubAccountCancelAttentionProtocol.h"
#include "Protocol/Account/MISPubAccountPayAttentionProtocol.h"
#include "Protocol/Account/MISPubAccountSearchProtocol.h"
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"

#include <any>

namespace {

std::shared_ptr<MISUserInfoUpdateNewProtocol> updateOfType(int8_t type) {
    auto body = MISUserInfoUpdateNewProtocol::create();
    body->type = type;
    return body;
}

} // namespace

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body) {
    if (body) askInBackground("getUserInfo", body, announceLoss(body));
}

void MISMessageHandler::getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body, MISRequestWait& wait,
                                    std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("getUserInfo", body, wait, std::move(lost));
}

bool MISMessageHandler::userInfoUpdate(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& body) {
    if (!body) return false;
    // Lost, the server may have made the change, or not: owed, never taken for refused.
    auto announce = announceLoss(body);
    const bool sent = sendBackgroundRequest("userInfoUpdate", body, [body, announce] {
        MISOwedChanges::manager()->oweProfileUpdate(body);
        announce();
    });
    // This value of the item is the one the account is to have: what is owed of the item
    // gives way to it once it has gone out; one that could not go out is owed itself.
    MISOwedChanges::manager()->profileUpdateAsked(body, sent);
    return sent;
}

namespace {
MISMessageHandler::ProfileUpdate sent(const MISMessageHandler::ProfileUpdate& body) {
    return MISMessageHandler::handler()->userInfoUpdate(body) ? body : nullptr;
}
} // namespace

MISMessageHandler::ProfileUpdate MISMessageHandler::userInfoUpdateName(const std::string& userName) {
    auto body = updateOfType(MISUserInfoUpdateNewProtocol::Name);
    body->userName = userName;
    return sent(body);
}

MISMessageHandler::ProfileUpdate MISMessageHandler::userInfoUpdateSignature(const std::string& signature) {
    auto body = updateOfType(MISUserInfoUpdateNewProtocol::Signature);
    body->signature = signature;
    return sent(body);
}

MISMessageHandler::ProfileUpdate MISMessageHandler::userInfoUpdateBrithday(const std::string& birthday) {
    auto body = updateOfType(MISUserInfoUpdateNewProtocol::Birthday);
    body->birthday = birthday;
    return sent(body);
}

MISMessageHandler::ProfileUpdate MISMessageHandler::userInfoUpdateSex(int8_t sex) {
    auto body = updateOfType(MISUserInfoUpdateNewProtocol::Sex);
    body->sex = sex;
    return sent(body);
}

MISMessageHandler::ProfileUpdate MISMessageHandler::userInfoUpdateAvatar(const std::string& filename) {
    auto body = updateOfType(MISUserInfoUpdateNewProtocol::Avatar);
    body->filename = filename;
    // A picture that cannot be read goes out with no content.
    if (auto bytes = Utils::contentsOfFile(Utils::cachePathForMedia(filename)))
        body->content.assign(bytes->begin(), bytes->end());
    return sent(body);
}

void MISMessageHandler::privacySetting(const std::shared_ptr<MISUserPrivacyProtocol>& body, MISRequestWait& wait,
                                       std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    // Kept from now until its answer comes. Lost, the server may hold the switches, or
    // not: the own profile is read again (owed, and settled by the check the page asks,
    // or by the session's settling when no page asks it).
    MISOwedChanges::manager()->privacyChangeAsked(body);
    sendWaitedChange("privacySetting", body, wait, std::move(lost),
                     [body] { MISOwedChanges::manager()->owePrivacyCheck(body); });
}

std::shared_ptr<MISHomePageTopicCountProtocol> MISMessageHandler::getUserTopicCountWithUserId(int64_t userId) {
    auto body = MISHomePageTopicCountProtocol::create();
    body->userId = userId;
    return sendBackgroundRequest("getUserTopicCountWithUserId", body, announceLoss(body)) ? body : nullptr;
}

void MISMessageHandler::requestUserGetAdInfo() {
    auto body = MISUserGetAdInfoProtocol::create();
    body->userId = MISSetting::sharedSetting()->userId;
    askInBackground("requestUserGetAdInfo", body, announceLoss(body));
}

void MISMessageHandler::searchPubAccountWithPubAccountName(const std::string& searchName, MISRequestWait& wait,
                                                           std::function<void()> lost) {
    auto body = MISPubAccountSearchProtocol::create();
    body->searchName = searchName;
    sendWaitedRequest("searchPubAccountWithPubAccountName", body, wait, std::move(lost), Asking::LatestOnly);
}

void MISMessageHandler::payAttentionToPubAccountWithPubAccountID(int64_t pubAccountID, MISRequestWait& wait,
                                                                 std::function<void()> lost) {
    auto body = MISPubAccountPayAttentionProtocol::create();
    body->guest = pubAccountID;
    // Lost, the server may have made the change: the contacts (the public accounts
    // followed among them) are read again at the next sign-in.
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("payAttentionToPubAccountWithPubAccountID", body, wait, std::move(lost),
                      oweContactListOnLoss(body, nullptr));
}

void MISMessageHandler::cancelAttentionPubAccountWithPubAccountID(int64_t pubAccountID, MISRequestWait& wait,
                                                                  std::function<void()> lost) {
    auto body = MISPubAccountCancelAttentionProtocol::create();
    body->guest = pubAccountID;
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("cancelAttentionPubAccountWithPubAccountID", body, wait, std::move(lost),
                      oweContactListOnLoss(body, nullptr));
}

// ---- Replies ----------------------------------------------------------------------------

void MISMessageHandler::processGetUserInfo(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISUserInfoGetProtocol::create();
    body->unpackFrom(*packet);
    // The reply says whom it describes only inside the record; it answers the request in
    // flight, and carries the user that request asked about, so that each asker takes only
    // the answer about the user it asked for. One that answers no request names nobody.
    const auto asked = std::dynamic_pointer_cast<MISUserInfoGetProtocol>(answeredRequest().request);
    body->userID = asked ? asked->userID : 0;
    post(MISNotifyGetUserInfo, body);
}

void MISMessageHandler::processUserInfoUpdate(const Packet& packet) {
    static constexpr std::string_view kUpdated[] = {MISNotifyUserInfoUpdate1, MISNotifyUserInfoUpdate2,
                                                    MISNotifyUserInfoUpdate3, MISNotifyUserInfoUpdate4,
                                                    MISNotifyUserInfoUpdate5};
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISUserInfoUpdateNewProtocol::create();
    body->unpackFrom(*packet);
    // The item is the server's now: the account takes the value the request it answers
    // asked for, whichever page asked it and whether it still waits (it may be gone, or
    // the answer may be a lost request's late one), before anyone hears of it.
    if (auto asked = std::dynamic_pointer_cast<MISUserInfoUpdateNewProtocol>(answeredRequest().request);
        asked && asked->type == body->type)
        MISSetting::sharedSetting()->profileUpdateConfirmed(*asked, *body);
    // An avatar reply carries the new picture's address; the other types announce
    // themselves with no object.
    if (body->type == MISUserInfoUpdateNewProtocol::Avatar)
        post(kUpdated[0], body);
    else if (body->type >= 1 && body->type <= 5)
        post(kUpdated[body->type - 1]);
}

void MISMessageHandler::processPrivacySetting(const Packet& packet) {
    // A confirmation stands for the values of the request it answers, not for any sent
    // after it. They are the server's now: the account takes them even when the asker is
    // gone or asked again since; only an asker that still waits hears of it. A refusal is
    // told to an asker that still waits, whose wait then ends (else it ends as lost).
    auto request = std::static_pointer_cast<MISUserPrivacyProtocol>(answeredRequest().request);
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        if (request && answeredRequest().asked) post(MISNotifyPrivacyRefused, request);
        return;
    }
    if (!request) return;
    MISSetting::sharedSetting()->privacyConfirmed(request->bAddFriendCheck, request->bSearchPhoneCheck,
                                                  request->bTeacherPhoneShow);
    if (answeredRequest().asked) post(MISNotifyPrivacy, request);
}

void MISMessageHandler::processGetUserTopicCount(const Packet& packet) {
    if (readResultCode(*packet) != 0) return;
    auto body = MISHomePageTopicCountProtocol::create();
    body->unpackFrom(*packet);
    post(MISNotifyGetHomePageTopicCount, body);
}

void MISMessageHandler::processUserGetAdInfo(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISUserGetAdInfoErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISUserGetAdInfoProtocol::create();
    body->unpackFrom(*packet);
    post(MISUserGetAdInfoSuccessNotify, body);
}

void MISMessageHandler::processSearchPubAccount(const Packet& packet) {
    // A search given up on, or asked again since, shows nothing.
    const bool asked = answeredRequest().asked;
    if (readResultCode(*packet) != 0) {
        const std::string text = readErrorText(*packet);
        if (asked) post(MISSearchPubAccountErrorNotify, text);
        return;
    }
    auto body = MISPubAccountSearchProtocol::create();
    body->unpackFrom(*packet);
    if (asked) post(MISSearchPubAccountSuccessNotify, body);
}

// Following or unfollowing changes the contact list on the server: the whole list is
// asked for again before the success is announced. A page that gave up on the answer
// hears nothing, but the contacts are fetched all the same: the change did happen.
void MISMessageHandler::processPayAttentionToPubAccount(const Packet& packet) {
    const bool asked = answeredRequest().asked;
    if (readResultCode(*packet) != 0) {
        const std::string text = readErrorText(*packet);
        if (asked) post(MISPayAttentionPubAccountErrorNotify, text);
        return;
    }
    auto body = MISPubAccountPayAttentionProtocol::create();
    body->unpackFrom(*packet);
    syncAllContacts();
    if (asked) post(MISPayAttentionPubAccountSuccessNotify, body);
}

void MISMessageHandler::processCancelAttentionPubAccount(const Packet& packet) {
    const bool asked = answeredRequest().asked;
    if (readResultCode(*packet) != 0) {
        const std::string text = readErrorText(*packet);
        if (asked) post(MISCancelAttentionPubAccountErrorNotify, text);
        return;
    }
    auto body = MISPubAccountCancelAttentionProtocol::create();
    body->unpackFrom(*packet);
    syncAllContacts();
    if (asked) post(MISCancelAttentionPubAccountSuccessNotify, body);
}
