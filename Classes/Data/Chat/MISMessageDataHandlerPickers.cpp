// Conversations from the receiver pickers: what the teacher chose becomes the open
// conversation `topic`, an existing one where one fits, else a new one that lives in
// memory (id -1) until its first message is sent.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Core/Utils.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The width, in points of the bold system font of size 15, joined names are fitted to.
// A person's, a class's or a custom group's own conversation is titled with the whole
// name: the message tab's row cuts it to its width in a copy of its own (with the mark
// of a shortened title), while the chat, its details, the store and the message tab's
// search keep the name the contact or the group is known by.
constexpr float kJoinedTitleWidth = 113;

constexpr char kSeparator[] = "、";

// The groups' names joined by "、", as many as fit: the first cut stops the joining,
// and a cut that ends right after a separator leaves no separator at the end.
std::string joinedGroupNames(const std::vector<std::shared_ptr<MISContactGroup>>& groups) {
    std::string text;
    for (size_t i = 0; i < groups.size(); ++i) {
        text = i == 0 ? groups[i]->groupName : text + kSeparator + groups[i]->groupName;
        const std::string fitted = MISTopic::titleFittedToWidth(text, kJoinedTitleWidth, "");
        if (fitted != text) {
            text = fitted;
            break;
        }
    }
    const std::string_view separator = kSeparator;
    if (text.size() >= separator.size() && text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        text.resize(text.size() - separator.size());
    return text;
}

std::vector<std::shared_ptr<MISContactGroup>> nonNull(const std::vector<std::shared_ptr<MISContactGroup>>& groups) {
    std::vector<std::shared_ptr<MISContactGroup>> kept;
    for (const auto& group : groups)
        if (group) kept.push_back(group);
    return kept;
}

// Whether the group's active members are exactly the persons.
bool hasExactlyTheMembers(const MISContactGroup& group, const std::vector<std::shared_ptr<MISContactUser>>& persons) {
    if (group.users.size() != persons.size()) return false;
    return std::all_of(persons.begin(), persons.end(), [&](const std::shared_ptr<MISContactUser>& person) {
        return std::any_of(group.users.begin(), group.users.end(), [&](const std::shared_ptr<MISContactUser>& member) {
            return member && member->contactID == person->contactID;
        });
    });
}

} // namespace

std::shared_ptr<MISTopic> MISMessageDataHandler::topicOfGroup(const MISContactGroup& group) const {
    if (auto held = getTopicWithContactId(group.groupId, static_cast<int16_t>(group.groupType))) return held;
    auto made = MISTopicGroup::initWithReceiverId(group.groupId, static_cast<MISTopicReceiverType>(group.groupType));
    made->mTopicTilte = group.groupName;
    return made;
}

bool MISMessageDataHandler::setTopicTitle() {
    auto contacts = MISContactDataHandler::handler();
    std::vector<std::shared_ptr<MISContactGroup>> groups;
    for (const auto& c : contacts->classes)
        if (c && c->checked) groups.push_back(c);
    for (const auto& g : contacts->groups)
        if (g && g->checked) groups.push_back(g);
    std::vector<std::shared_ptr<MISContactUser>> persons;
    for (const auto& person : contacts->contacts)
        if (person && person->checked) persons.push_back(person);

    if (persons.empty()) {
        Utils::showDeafultWithMessage("请选择联系人");
        return false;
    }

    std::shared_ptr<MISTopic> chosen;
    if (persons.size() == 1) {
        const auto& person = persons.front();
        chosen = getTopicWithContactId(person->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact));
        if (!chosen) {
            chosen = MISTopic::initWithReceiverId(person->contactID, MISTopicReceiverType::Contact);
            // The name the contact is shown with: a conversation stored without a title
            // would be left out of the next rebuild, its messages with it.
            chosen->mTopicTilte = person->displayName().value_or("");
        }
    } else if (groups.size() == 1 && hasExactlyTheMembers(*groups.front(), persons)) {
        chosen = topicOfGroup(*groups.front());
    } else if (groups.size() < 2) {
        std::vector<std::shared_ptr<MISContactBase>> unsorted(persons.begin(), persons.end());
        std::vector<int64_t> receivers;
        std::shared_ptr<MISContactUser> first;
        for (const auto& contact : contacts->GetSortedContacts(unsorted)) {
            auto user = std::dynamic_pointer_cast<MISContactUser>(contact);
            if (!user) continue;
            if (!first) first = user;
            receivers.push_back(user->contactID);
        }
        chosen = MISTopicMulti::initWithReceiverId(-1, receivers);
        chosen->mTopicTilte = first ? MISTopicMulti::titleWithFirstReceiver(*first) : std::string("等");
    } else {
        std::vector<int64_t> receivers;
        for (const auto& person : persons) receivers.push_back(person->contactID);
        chosen = MISTopicMulti::initWithReceiverId(-1, receivers);
        chosen->mTopicTilte = joinedGroupNames(groups);
    }
    topic = chosen;
    return true;
}

bool MISMessageDataHandler::setTopicTitleWithGroups(const std::vector<std::shared_ptr<MISContactGroup>>& chosenGroups) {
    const auto groups = nonNull(chosenGroups);
    if (groups.empty()) {
        Utils::showDeafultWithMessage("请选择接收群组");
        return false;
    }
    if (groups.size() == 1) {
        topic = topicOfGroup(*groups.front());
        return true;
    }
    std::vector<int64_t> receivers;
    std::unordered_set<int64_t> seen;
    for (const auto& group : groups)
        for (const auto& member : group->users)
            if (member && seen.insert(member->contactID).second) receivers.push_back(member->contactID);
    auto multi = MISTopicMulti::initWithReceiverId(-1, receivers);
    multi->mTopicTilte = joinedGroupNames(groups);
    topic = multi;
    return true;
}
