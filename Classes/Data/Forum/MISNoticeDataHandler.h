#pragma once
// The unread forum notices, in memory and in the store: topic notices (a new topic
// in a forum) and comment notices (somebody commented or answered), with three
// counters that the badges observe. One shared instance for the whole process.
//
// Every operation changes the lists before the counters and sets unReadNoticeCount
// last, so an observer of a counter finds the lists up to date; reloadTopicNotice
// alone sets the topic counter before it replaces the topic list. The counters
// follow the lists: a notice stored again under its key (a second push of the same
// comment) replaces the listed one and is not counted twice.
#include "Platform/Observable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISNotice;

class MISNoticeDataHandler {
public:
    using Notices = std::vector<std::shared_ptr<MISNotice>>;

    // The shared instance; its creation reads the unread notices from the store.
    static std::shared_ptr<MISNoticeDataHandler> handler();
    virtual ~MISNoticeDataHandler() = default;

    // unReadTopicNoticeCount + unReadCommentNoticeCount (the campus tab, the forum list).
    platform::Observable<int64_t> unReadNoticeCount{0};
    platform::Observable<int64_t> unReadTopicNoticeCount{0};
    // Watched by a forum's feed screen.
    platform::Observable<int64_t> unReadCommentNoticeCount{0};
    // Unread topic notices: in the store's order after a reload, later ones in front.
    // None (not empty) after logout until the next reload.
    std::optional<Notices> unReadTopicNoticeArray;
    // Unread comment notices, newest date first.
    std::optional<Notices> unReadCommentNoticeArray;

    // reloadTopicNotice, then reloadCommentNotice.
    virtual void reloadData();
    void reloadTopicNotice();
    void reloadCommentNotice();

    // Stores a pushed or pulled notice (replacing the one of the same key in the store
    // and in the list, where it is unread again) and puts it in front of its list; the
    // comment list is then sorted by date. The counter rises only for a notice the
    // list did not hold. A notice the store cannot take is left out of the list too,
    // and false comes back: unacknowledged, the server sends it again.
    virtual bool insertTopicNoticeToDBWithNotice(const std::shared_ptr<MISNotice>& notice);
    virtual bool insertCommentNoticeToDBWithNotice(const std::shared_ptr<MISNotice>& notice);

    // Deletes the forum's topic notices from the store, then reloadTopicNotice.
    void clearUnreadTopicsWithForumId(int64_t forumId);
    // Marks the forum's comment notices read in the store, then reloadCommentNotice.
    void clearUnreadCommentsWithForumId(int64_t forumId);
    // Empties the comment list and deletes every comment notice, read or not.
    void removeAllCommentNotice();
    // Deletes the forum's comment notices, read or not, from the store and the list;
    // the other forums' stay.
    void removeCommentNoticesWithForumId(int64_t forumId);
    // Empties the comment list and marks every comment notice read.
    void clearUnReadCommentNotice();

    // The forum's unread comment notices, counted in the store.
    int64_t unReadCommentNoticeCountFrom(int64_t forumId);
    // The forum's entries of the lists in memory.
    int64_t unReadCommentCountWithForumId(int64_t forumId) const;
    int64_t unReadTopicCountWithForumId(int64_t forumId) const;
    // The avatar of the newest unread comment notice of the forum; "" when there is none.
    std::string latestCommentAvatarURLWithForumId(int64_t forumId) const;
    // A new list of the forum's unread comment notices, in list order.
    Notices unReadCommentNoticesWithForumId(int64_t forumId) const;

    // Sign-out: no lists, every counter 0.
    virtual void logout();

private:
    void updateTotal();
};
