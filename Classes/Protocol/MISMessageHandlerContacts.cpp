// The contact management commands of MISMessageHandler: finding a user by number,
// contact requests and their acceptance, aliases, deleting contacts and custom
// groups, and saving a conversation with several contacts as a custom group.
#include "Protocol/MISMessageHandler.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/ui/UIAlertView.h"
#include "Protocol/Contacts/MISContactAddConfirmProtocol.h"
#include "Protocol/Contacts/MISContactAddRequestProtocol.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/Contacts/MISContactCustomDeleteProtocol.h"
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"
#include "Protocol/Contacts/MISContactQuickGroupCreateProtocol.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISSQLiteHandler.h"

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::searchContactWithSearchText(const std::string& searchText, MISRequestWait& wait,
                                                    std::function<void()> lost) {
    auto body = MISContactSearchProtocol::create();
    body->search = searchText;
    sendWaitedRequest("searchContactWithSearchText", body, wait, std::move(lost), Asking::LatestOnly);
}

void MISMessageHandler::addContact(int64_t userId, const std::string& message) {
    auto body = MISContactAddRequestProtocol::create();
    body->guest = userId;
    body->verifyStr = message;
    // Nothing is stored of a request: lost, or never sent, its asker hears so.
    askInBackground("addContact", body, announceLoss(body));
}

void MISMessageHandler::addContact(int64_t userId, const std::string& message, MISRequestWait& wait,
                                   std::function<void()> lost) {
    auto body = MISContactAddRequestProtocol::create();
    body->guest = userId;
    body->verifyStr = message;
    sendWaitedRequest("addContact", body, wait, std::move(lost));
}

void MISMessageHandler::addContactConfirm(int64_t relaId, MISRequestWait& wait, std::function<void()> lost) {
    auto body = MISContactAddConfirmProtocol::create();
    body->contactId = relaId;
    // Lost, the server may have accepted it: the contacts are read again at the next
    // sign-in, whatever the page says.
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("addContactConfirm", body, wait, std::move(lost), oweContactListOnLoss(body, nullptr));
}

void MISMessageHandler::modifyContactWithRelaId(int64_t relaId, const std::string& alias, MISRequestWait& wait,
                                                std::function<void()> lost) {
    auto body = MISContactAliasModifyProtocol::create();
    body->contactId = relaId;
    body->alias = alias;
    // Lost, the server may have taken the alias: the contacts (the alias among them) are
    // read again at the next sign-in.
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("modifyContactWithRelaId", body, wait, std::move(lost), oweContactListOnLoss(body, nullptr));
}

void MISMessageHandler::deleteContact(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    auto body = MISContactCustomDeleteProtocol::create();
    body->contactId = contact->contactRelaID;
    MISOwedChanges::manager()->contactsChangeAsked(body);
    askInBackground("deleteContact", body, oweContactListOnLoss(body, announceLoss(body)));
}

void MISMessageHandler::deleteContact(const std::shared_ptr<MISContactUser>& contact, MISRequestWait& wait,
                                      std::function<void()> lost) {
    if (!contact) return wait.begin(std::move(lost), false);
    auto body = MISContactCustomDeleteProtocol::create();
    body->contactId = contact->contactRelaID;
    // Lost, the server may have deleted the contact: the contacts are read again at the
    // next sign-in, as after a deletion from the list.
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("deleteContact", body, wait, std::move(lost), oweContactListOnLoss(body, nullptr));
}

void MISMessageHandler::deleteCustomGroup(const std::shared_ptr<MISContactGroup>& group) {
    if (!group) return;
    auto body = MISContactGroupDeleteProtocol::create();
    body->groupId = group->groupId;
    MISOwedChanges::manager()->contactsChangeAsked(body);
    askInBackground("deleteCustomGroup", body, oweContactListOnLoss(body, announceLoss(body)));
}

void MISMessageHandler::quickCreateGroup(const std::string& groupName, const std::vector<int64_t>& memberList,
                                         const std::shared_ptr<MISTopic>& topic,
                                         const std::shared_ptr<MISContactGroup>& group, MISRequestWait& wait,
                                         std::function<void()> lost) {
    auto body = MISContactQuickGroupCreateProtocol::create();
    body->groupName = groupName;
    body->contactIds = memberList;
    body->topic = topic;
    body->group = group;
    // The reply names neither the conversation nor the group: it is the answer of the
    // one save in flight. Lost, the server may have made the group: the contacts (its
    // custom groups among them) are read again at the next sign-in.
    MISOwedChanges::manager()->contactsChangeAsked(body);
    sendWaitedChange("quickCreateGroup", body, wait, std::move(lost), oweContactListOnLoss(body, nullptr));
}

// ---- Replies ----------------------------------------------------------------------------

void MISMessageHandler::processSearchResult(const Packet& packet) {
    // The observer reads the result code itself, whatever it is. A search given up on,
    // or asked again since, shows nothing.
    if (answeredRequest().asked) post(MISNotifySearchContactResult, packet);
}

void MISMessageHandler::processAddContactRes(const Packet& packet) {
    // Nothing is stored: the new contact arrives through synchronisation.
    if (readResultCode(*packet) != 0) {
        post(MISClassAddContactFaildNotify, readErrorText(*packet));
        return;
    }
    post(MISClassAddContactSucessNotify);
}

void MISMessageHandler::processContactAddConfirm(const Packet& packet) {
    // The request screen reloads the contacts on its own success; nothing is stored here.
    if (readResultCode(*packet) != 0) {
        post(MISClassConfirmAddContactFaildNotify);
        readErrorText(*packet);
        return;
    }
    // The success of an acceptance no page waits for any more (it came after its
    // deadline, or its page is gone) makes the parent a contact all the same: the whole
    // list is owed, and read on this connection as soon as it may be asked, so that the
    // contacts and the request's row show it. Only the contacts: the sign-in's loading
    // (its pulls, its alert) is not run again.
    const auto& answered = answeredRequest();
    if (!answered.method.empty() && !answered.asked) MISOwedChanges::manager()->oweContactList();
    post(MISClassConfirmAddContactSucessNotify);
}

void MISMessageHandler::processModifyContactAlias(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        const std::string text = readErrorText(*packet);
        Utils::showAlert(text);
        post(MISNotifyModifyContactAliasFailed, text);
        return;
    }
    auto body = MISContactAliasModifyProtocol::create();
    body->unpackFrom(*packet);
    MISContactDataHandler::handler()->modifyContactWithRelaId(body->contactId, body->alias);
    post(MISNotifyModifyContactAlias, body);
}

void MISMessageHandler::processContactCustomDel(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISNotifyDeleteContactFailed, readErrorText(*packet));
        return;
    }
    auto body = MISContactCustomDeleteProtocol::create();
    body->unpackFrom(*packet);
    auto contacts = MISContactDataHandler::handler();
    auto contact = contacts->getContactByRelaID(body->contactId);
    if (!contact) return;
    contacts->removeContactWithRelaId(body->contactId);
    auto chat = MISMessageDataHandler::handler();
    // Deleting the one-contact conversation also deletes its cloud session, when one
    // is linked to it: that is the only deletion the server is asked for. Without a
    // conversation there is no session of the contact's to name.
    if (auto topic = chat->getTopicWithContactId(contact->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact)))
        chat->deleteTopic(topic);
    chat->updateMutiTopicWithDeleteContactId(contact->contactID);
    Utils::showSucessWithMessage("删除成功");
    post(MISNotifyDeleteContact);
}

void MISMessageHandler::processDelContactGroup(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        Utils::showFailedWithMessage(readErrorText(*packet));
        return;
    }
    auto body = MISContactGroupDeleteProtocol::create();
    body->unpackFrom(*packet);
    auto contacts = MISContactDataHandler::handler();
    auto group = contacts->getGroup(body->groupId);
    if (!group) return;
    contacts->deleteGroup(group);
    auto chat = MISMessageDataHandler::handler();
    if (auto topic = chat->getTopicWithContactId(body->groupId, static_cast<int16_t>(MISTopicReceiverType::Group)))
        chat->deleteTopic(topic);
    post(MISNotifyDeleteGroup, body);
}

void MISMessageHandler::processQuickGroupCreate(const Packet& packet) {
    // The reply, taken or refused, answers the one save in flight. A refused or unreadable
    // one reaches no asker, so its wait ends as lost. A group the server made is taken
    // into the contacts and the conversation even when its asker is gone or gave up (it
    // exists on the server); only an asker that still waits hears of it.
    auto request = std::static_pointer_cast<MISContactQuickGroupCreateProtocol>(answeredRequest().request);
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISContactQuickGroupCreateProtocol::create();
    // Without the new group's id there is no group to point the conversation at:
    // retargeting it at id 0 would drop its receivers for a group nobody has.
    if (!body->unpackFrom(*packet) || !request) return;
    const int64_t groupId = body->groupId;

    auto contacts = MISContactDataHandler::handler();
    auto chat = MISMessageDataHandler::handler();
    if (const auto& handedOver = request->group) {
        std::vector<int64_t> memberIds;
        for (const auto& user : handedOver->users)
            if (user) memberIds.push_back(user->contactID);
        contacts->addGroupWithGroupId(groupId, handedOver->groupName, memberIds);
    }

    // The conversation the request was made for becomes the group's, in the store and,
    // when it is still the open one, as the open one; whatever was opened since stays as
    // it is. The loaded copy is the one to replace, should the list have been rebuilt.
    if (auto old = request->topic) {
        if (old->mTopicId >= 1)
            if (auto loaded = chat->getTopicWithTopicId(old->mTopicId)) old = loaded;
        const std::string title = old->mTopicTilte;
        auto store = MISSQLiteHandler::handler();
        store->updateTopicWithName(title, groupId, MISTopicReceiverType::Group, old->mTopicId);
        store->deleteTopicReceiverInfoWithTopicId(old->mTopicId);

        auto group = MISTopicGroup::initWithReceiverId(groupId, MISTopicReceiverType::Group);
        group->mTopicTilte = title;
        group->mTopicId = old->mTopicId;
        group->mCreateTime = old->mCreateTime;
        chat->loadTopicMsgs(group);
        if (!group->mMsgs.empty()) chat->replaceTopicWithTopic(group);
        const auto open = chat->topic.get();
        if (open && (open == request->topic || open == old || (old->mTopicId >= 1 && open->mTopicId == old->mTopicId)))
            chat->topic = group;
    }

    if (answeredRequest().asked)
        Utils::alertWithTitle("", "对话已保存至通讯录", nullptr, std::string("确定"))->show();
    post(MISNotifyContactUpdate);
    if (answeredRequest().asked) post(MISNotifyQuickGroupCreate, request->group);
}
