#include "Data/Forum/MISNoticeDataHandler.h"

#include "Data/Forum/MISNotice.h"
#include "Platform/Singletons.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>

namespace {

// Removes the listed notice that `same` matches; whether there was one.
template <class Same>
bool removeListed(std::optional<MISNoticeDataHandler::Notices>& list, Same same) {
    if (!list) return false;
    const auto before = list->size();
    std::erase_if(*list, [&](const std::shared_ptr<MISNotice>& n) { return n && same(*n); });
    return list->size() != before;
}

int64_t countOf(const std::optional<MISNoticeDataHandler::Notices>& list, int64_t forumId) {
    if (!list) return 0;
    return std::count_if(list->begin(), list->end(),
                         [&](const std::shared_ptr<MISNotice>& n) { return n && n->forumID == forumId; });
}

} // namespace

std::shared_ptr<MISNoticeDataHandler> MISNoticeDataHandler::handler() {
    return platform::Singletons::get<MISNoticeDataHandler>([] {
        auto created = std::make_shared<MISNoticeDataHandler>();
        created->reloadData();
        return created;
    });
}

void MISNoticeDataHandler::updateTotal() {
    unReadNoticeCount = unReadTopicNoticeCount.get() + unReadCommentNoticeCount.get();
}

void MISNoticeDataHandler::reloadData() {
    reloadTopicNotice();
    reloadCommentNotice();
}

void MISNoticeDataHandler::reloadTopicNotice() {
    Notices notices = MISSQLiteHandler::handler()->queryUnReadTopicNotices();
    unReadTopicNoticeCount = static_cast<int64_t>(notices.size());
    unReadTopicNoticeArray = std::move(notices);
    updateTotal();
}

void MISNoticeDataHandler::reloadCommentNotice() {
    Notices notices = MISSQLiteHandler::handler()->queryUnReadCommentNotices();
    const auto count = static_cast<int64_t>(notices.size());
    unReadCommentNoticeArray = std::move(notices);
    unReadCommentNoticeCount = count;
    updateTotal();
}

bool MISNoticeDataHandler::insertTopicNoticeToDBWithNotice(const std::shared_ptr<MISNotice>& notice) {
    if (!notice || !MISSQLiteHandler::handler()->insertTopicNoticeWithNotice(notice)) return false;
    const int64_t topicID = notice->topicID;
    const bool listed = removeListed(unReadTopicNoticeArray, [&](const MISNotice& n) { return n.topicID == topicID; });
    if (!unReadTopicNoticeArray) unReadTopicNoticeArray.emplace();
    unReadTopicNoticeArray->insert(unReadTopicNoticeArray->begin(), notice);
    if (!listed) unReadTopicNoticeCount = unReadTopicNoticeCount.get() + 1;
    updateTotal();
    return true;
}

bool MISNoticeDataHandler::insertCommentNoticeToDBWithNotice(const std::shared_ptr<MISNotice>& notice) {
    if (!notice || !MISSQLiteHandler::handler()->insertCommentNoticeWithNotice(notice)) return false;
    const int64_t replyID = notice->replyID;
    const bool listed = removeListed(unReadCommentNoticeArray, [&](const MISNotice& n) { return n.replyID == replyID; });
    if (!unReadCommentNoticeArray) unReadCommentNoticeArray.emplace();
    auto& list = *unReadCommentNoticeArray;
    list.insert(list.begin(), notice);
    // Stable: among notices of one date the newest arrival stays in front. A notice
    // without a date sorts last.
    std::stable_sort(list.begin(), list.end(), [](const std::shared_ptr<MISNotice>& a, const std::shared_ptr<MISNotice>& b) {
        const auto da = a ? a->date : std::nullopt;
        const auto db = b ? b->date : std::nullopt;
        return da > db;
    });
    if (!listed) unReadCommentNoticeCount = unReadCommentNoticeCount.get() + 1;
    updateTotal();
    return true;
}

void MISNoticeDataHandler::clearUnreadTopicsWithForumId(int64_t forumId) {
    MISSQLiteHandler::handler()->clearTopicNoticeAsReadWithForumId(forumId);
    reloadTopicNotice();
}

void MISNoticeDataHandler::clearUnreadCommentsWithForumId(int64_t forumId) {
    MISSQLiteHandler::handler()->clearCommentNoticeAsReadWithForumId(forumId);
    reloadCommentNotice();
}

void MISNoticeDataHandler::removeAllCommentNotice() {
    unReadCommentNoticeArray.emplace();
    MISSQLiteHandler::handler()->clearAllCommentNotices();
    unReadCommentNoticeCount = 0;
    updateTotal();
}

void MISNoticeDataHandler::removeCommentNoticesWithForumId(int64_t forumId) {
    MISSQLiteHandler::handler()->clearCommentNoticesWithForumId(forumId);
    removeListed(unReadCommentNoticeArray, [&](const MISNotice& n) { return n.forumID == forumId; });
    unReadCommentNoticeCount = unReadCommentNoticeArray ? static_cast<int64_t>(unReadCommentNoticeArray->size()) : 0;
    updateTotal();
}

void MISNoticeDataHandler::clearUnReadCommentNotice() {
    unReadCommentNoticeArray.emplace();
    MISSQLiteHandler::handler()->markCommentNoticesAsRead();
    unReadCommentNoticeCount = 0;
    updateTotal();
}

int64_t MISNoticeDataHandler::unReadCommentNoticeCountFrom(int64_t forumId) {
    return MISSQLiteHandler::handler()->queryCommentUnReadNoticesCountWithForumId(forumId);
}

int64_t MISNoticeDataHandler::unReadCommentCountWithForumId(int64_t forumId) const {
    return countOf(unReadCommentNoticeArray, forumId);
}

int64_t MISNoticeDataHandler::unReadTopicCountWithForumId(int64_t forumId) const {
    return countOf(unReadTopicNoticeArray, forumId);
}

std::string MISNoticeDataHandler::latestCommentAvatarURLWithForumId(int64_t forumId) const {
    if (unReadCommentNoticeArray)
        for (const auto& n : *unReadCommentNoticeArray)
            if (n && n->forumID == forumId) return n->followerAvatarURL;
    return {};
}

MISNoticeDataHandler::Notices MISNoticeDataHandler::unReadCommentNoticesWithForumId(int64_t forumId) const {
    Notices out;
    if (unReadCommentNoticeArray)
        for (const auto& n : *unReadCommentNoticeArray)
            if (n && n->forumID == forumId) out.push_back(n);
    return out;
}

void MISNoticeDataHandler::logout() {
    unReadTopicNoticeArray.reset();
    unReadCommentNoticeArray.reset();
    unReadTopicNoticeCount = 0;
    unReadCommentNoticeCount = 0;
    unReadNoticeCount = 0;
}
