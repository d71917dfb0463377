// The class-circle forum: forums, topics with their comments and picture links, and
// the topic and comment notices.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"

namespace {

std::string textOf(const MISResultSet& rs, std::string_view column) { return rs.stringForColumn(column).value_or(""); }

std::shared_ptr<MISForum> forumFromRow(const MISResultSet& rs) {
    auto forum = MISForum::create();
    forum->forumId = rs.longLongIntForColumn("forumId");
    forum->forumName = textOf(rs, "forumName");
    forum->lastSpeaker = rs.longLongIntForColumn("lastSpeaker");
    forum->lastSpeakerName = textOf(rs, "lastSpeakerName");
    forum->lastSpeakerAvatarURL = textOf(rs, "lastSpeakerAvatarURL");
    forum->lastContent = textOf(rs, "lastContent");
    forum->backgroundImage = textOf(rs, "backgroundImage");
    forum->role = rs.intForColumn("role");
    forum->commentLimit = rs.intForColumn("commentLimit");
    return forum;
}

// The topic's own columns; its forum id is not read back.
std::shared_ptr<MISForumTopic> topicFromRow(const MISResultSet& rs) {
    auto topic = MISForumTopic::create();
    topic->aId = rs.longLongIntForColumn("topicId");
    topic->author = rs.longLongIntForColumn("author");
    topic->type = static_cast<int8_t>(rs.intForColumn("type"));
    topic->authorName = textOf(rs, "authorName");
    topic->authorURL = textOf(rs, "authorURL");
    topic->setContent(textOf(rs, "content"));
    topic->time = rs.dateForColumn("time");
    return topic;
}

std::shared_ptr<MISComment> commentFromRow(const MISResultSet& rs) {
    auto comment = MISComment::create();
    comment->aId = rs.longLongIntForColumn("commentId");
    comment->topicId = rs.longLongIntForColumn("topicId");
    comment->author = rs.longLongIntForColumn("author");
    comment->authorName = textOf(rs, "authorName");
    comment->replier = rs.longLongIntForColumn("replier");
    comment->replyID = rs.longLongIntForColumn("replyID");
    comment->replyName = textOf(rs, "replyName");
    comment->content = textOf(rs, "content");
    comment->time = rs.dateForColumn("time");
    return comment;
}

// Read state is not copied into the model.
std::shared_ptr<MISNotice> commentNoticeFromRow(const MISResultSet& rs) {
    auto notice = MISNotice::create();
    notice->commentID = rs.longLongIntForColumn("commentId");
    notice->commentAuthorID = rs.longLongIntForColumn("commentAuthorId");
    notice->followerID = rs.longLongIntForColumn("followerId");
    notice->forumID = rs.longLongIntForColumn("forumId");
    notice->topicID = rs.longLongIntForColumn("topicId");
    notice->replyID = rs.longLongIntForColumn("replyId");
    notice->topicWithGfx = static_cast<int8_t>(rs.intForColumn("topicWithGfx"));
    notice->commentAuthorName = textOf(rs, "commentAuthorName");
    notice->followerName = textOf(rs, "followerName");
    notice->followerAvatarURL = textOf(rs, "followerAvatarURL");
    notice->topicContent = textOf(rs, "topicContent");
    notice->content = textOf(rs, "content");
    notice->date = rs.dateForColumn("date");
    return notice;
}

template <class T, class Read>
std::vector<std::shared_ptr<T>> rowsOf(const std::shared_ptr<MISResultSet>& rs, Read read) {
    std::vector<std::shared_ptr<T>> out;
    while (rs && rs->next()) out.push_back(read(*rs));
    if (rs) rs->close();
    return out;
}

std::vector<std::string> linksOf(const std::shared_ptr<MISResultSet>& rs) {
    std::vector<std::string> out;
    while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
    if (rs) rs->close();
    return out;
}

} // namespace

// ---- Forums ------------------------------------------------------------------------------

std::vector<std::shared_ptr<MISForum>> MISSQLiteHandler::queryForums() {
    return rowsOf<MISForum>(query("select * from  forum"), forumFromRow);
}

void MISSQLiteHandler::insertIntoForumWithForums(const std::vector<std::shared_ptr<MISForum>>& forums) {
    runBatch([&] {
        update("delete from forum");
        for (const auto& f : forums) {
            if (!f) continue;
            update("insert into forum(forumName,lastSpeaker,lastSpeakerName,lastSpeakerAvatarURL,lastContent,"
                   "backgroundImage, role, forumId, commentLimit) values(?,?,?,?,?,?,?,?,?)",
                   {f->forumName, f->lastSpeaker, f->lastSpeakerName, f->lastSpeakerAvatarURL, f->lastContent,
                    f->backgroundImage, f->role, f->forumId, f->commentLimit});
        }
    });
}

void MISSQLiteHandler::updateForum(int64_t forumId, const std::string& backgroundImage) {
    update("update forum set backgroundImage = ? where forumId = ?", {backgroundImage, forumId});
}

int32_t MISSQLiteHandler::queryForumCommentLimitWithTopicId(int64_t topicId) {
    auto rs = query("select *from topic where  topicId  = ?", {topicId});
    if (!rs || !rs->next()) return 0;
    const int64_t forumId = rs->longLongIntForColumn("forumId");
    rs->close();
    return queryForumCommentLimitWithForumId(forumId);
}

int32_t MISSQLiteHandler::queryForumCommentLimitWithForumId(int64_t forumId) {
    // The table has no key: should a forum have several rows, the last one counts.
    int32_t limit = 0;
    auto rs = query("select * from  forum where forumId = ?", {forumId});
    while (rs && rs->next()) limit = rs->intForColumn("commentLimit");
    return limit;
}

int64_t MISSQLiteHandler::queryForumIdWithTopicId(int64_t topicId) {
    auto rs = query("select forumId from  topic where topicId = ?", {topicId});
    if (!rs || !rs->next()) return 0;
    const int64_t forumId = rs->longLongIntForColumnIndex(0);
    rs->close();
    return forumId;
}

// ---- Topics, comments and pictures ------------------------------------------------------

void MISSQLiteHandler::insertIntoTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    if (!topic) return;
    update("replace into topic(topicId, forumId, type, author, authorName, authorURL, content, time) "
           "values(?,?,?,?,?,?,?,?)",
           {topic->aId, topic->forumId, topic->type, topic->author, topic->authorName, topic->authorURL,
            topic->content(), topic->time});
    if (const auto& comments = topic->comments()) {
        for (const auto& comment : *comments) {
            if (!comment) continue;
            comment->topicId = topic->aId;
            insertIntoCommentWithComment(comment);
        }
    }
    if (topic->imgUrl && !topic->imgUrl->empty()) {
        const auto& pictures = *topic->imgUrl;
        const std::vector<std::string> noThumbs;
        const auto& thumbs = topic->thumbUrl ? *topic->thumbUrl : noThumbs;
        // One thumbnail per picture; a picture without one gets an empty link.
        for (size_t i = 0; i < pictures.size(); ++i)
            insertIntoImgURLWith(pictures[i], i < thumbs.size() ? thumbs[i] : std::string(), topic->aId);
    }
}

void MISSQLiteHandler::deleteForumTopicWithId(int64_t topicId) {
    update("delete from  topic where topicId = ?", {topicId});
    deleteImagesWithTopicId(topicId);
    deleteCommentsWithTopicId(topicId);
    deleteCommentNoticeWithTopicId(topicId);
}

void MISSQLiteHandler::deleteImagesWithTopicId(int64_t topicId) {
    update("delete from  image where topicId = ?", {topicId});
}

void MISSQLiteHandler::deleteCommentsWithTopicId(int64_t topicId) {
    update("delete from  comment where topicId = ?", {topicId});
}

namespace {
// Topic rows completed with their comments and links. The rows are read whole and
// let go before the completing queries run.
std::vector<std::shared_ptr<MISForumTopic>> completed(MISSQLiteHandler& store,
                                                      std::vector<std::shared_ptr<MISForumTopic>> topics) {
    for (const auto& topic : topics) {
        topic->setComments(
            std::make_shared<std::vector<std::shared_ptr<MISComment>>>(store.queryCommentsWithTopicId(topic->aId)));
        topic->imgUrl = store.queryImagesWithTopicId(topic->aId);
        topic->thumbUrl = store.queryThumbImagesWithTopicId(topic->aId);
    }
    return topics;
}
} // namespace

std::shared_ptr<MISForumTopic> MISSQLiteHandler::queryTopicWithId(int64_t topicId) {
    auto rs = query("select * from  topic where topicId = ?", {topicId});
    if (!rs || !rs->next()) return nullptr;
    auto topic = topicFromRow(*rs);
    rs->close();
    return completed(*this, {topic}).front();
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithForumId(int64_t forumId, int32_t limit) {
    return completed(*this, rowsOf<MISForumTopic>(
                                query("select * from  topic  where forumId = ? order by topicId  desc limit ?",
                                      {forumId, limit}),
                                topicFromRow));
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithAuthor(int64_t author, int32_t limit) {
    return completed(*this, rowsOf<MISForumTopic>(
                                query("select * from  topic  where author = ? order by topicId  desc limit ?",
                                      {author, limit}),
                                topicFromRow));
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMinIdForumIdLimit(int64_t minId,
                                                                                               int64_t forumId,
                                                                                               int32_t limit) {
    return completed(
        *this, rowsOf<MISForumTopic>(
                   query("select * from  topic where topicId < ? and forumId = ? order by topicId desc limit ?",
                         {minId, forumId, limit}),
                   topicFromRow));
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMinIdAuthorLimit(int64_t minId,
                                                                                              int64_t author,
                                                                                              int32_t limit) {
    return completed(
        *this, rowsOf<MISForumTopic>(
                   query("select * from  topic where topicId < ? and author = ? order by topicId desc limit ?",
                         {minId, author, limit}),
                   topicFromRow));
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMaxIdMinIdForumId(int64_t maxId,
                                                                                               int64_t minId,
                                                                                               int64_t forumId) {
    return completed(
        *this,
        rowsOf<MISForumTopic>(
            query("select * from  topic where topicId <= ? and topicId >= ? and forumId = ? order by topicId desc",
                  {maxId, minId, forumId}),
            topicFromRow));
}

std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMaxIdMinIdAuthor(int64_t maxId,
                                                                                              int64_t minId,
                                                                                              int64_t author) {
    return completed(
        *this,
        rowsOf<MISForumTopic>(
            query("select * from  topic where topicId <= ? and topicId >= ? and author = ? order by topicId desc",
                  {maxId, minId, author}),
            topicFromRow));
}

void MISSQLiteHandler::insertIntoCommentWithComment(const std::shared_ptr<MISComment>& c) {
    if (!c) return;
    update("replace into comment(commentId, topicId, author, authorName, replyID, replier, replyName, content, time) "
           "values(?,?,?,?,?,?,?,?,?)",
           {c->aId, c->topicId, c->author, c->authorName, c->replyID, c->replier, c->replyName, c->content, c->time});
}

void MISSQLiteHandler::deleteCommentWithId(int64_t commentId) {
    update("delete from  comment where commentId = ?", {commentId});
}

std::vector<std::shared_ptr<MISComment>> MISSQLiteHandler::queryCommentsWithTopicId(int64_t topicId) {
    return rowsOf<MISComment>(query("select * from  comment where topicId = ? order by commentId", {topicId}),
                              commentFromRow);
}

std::shared_ptr<MISComment> MISSQLiteHandler::queryCommentWithId(int64_t commentId) {
    auto comments = rowsOf<MISComment>(query("select * from  comment where commentId = ?", {commentId}), commentFromRow);
    return comments.empty() ? nullptr : comments.front();
}

void MISSQLiteHandler::insertIntoImgURLWith(const std::string& imgURL, const std::string& thumbURL, int64_t topidId) {
    update("replace into image(imgUrl, thumbUrl, topicId) values(?,?,?)", {imgURL, thumbURL, topidId});
}

// "order by rowid": the topic-id index would otherwise decide the order; storage
// order is the order the links were stored in.
std::vector<std::string> MISSQLiteHandler::queryImagesWithTopicId(int64_t topicId) {
    return linksOf(query("select imgUrl from  image where topicId = ? order by rowid", {topicId}));
}

std::vector<std::string> MISSQLiteHandler::queryThumbImagesWithTopicId(int64_t topicId) {
    return linksOf(query("select thumbUrl from  image where topicId = ? order by rowid", {topicId}));
}

// ---- Notices --------------------------------------------------------------------------------

void MISSQLiteHandler::insertTopicNoticeWithNotice(const std::shared_ptr<MISNotice>& notice) {
    if (!notice) return;
    update("replace into topicNotice(forumId, topicId) values(?,?)", {notice->forumID, notice->topicID});
}

void MISSQLiteHandler::insertCommentNoticeWithNotice(const std::shared_ptr<MISNotice>& n) {
    if (!n) return;
    update("replace into commentNotice(commentId, commentAuthorId, commentAuthorName, followerId, followerName, "
           "followerAvatarURL, forumId, topicId, topicWithGfx, topicContent, replyId, content, date) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {n->commentID, n->commentAuthorID, n->commentAuthorName, n->followerID, n->followerName,
            n->followerAvatarURL, n->forumID, n->topicID, n->topicWithGfx, n->topicContent, n->replyID, n->content,
            n->date});
    // The comment the notice tells of, so the topic shows it before it is fetched again.
    auto comment = MISComment::create();
    comment->topicId = n->topicID;
    comment->aId = n->commentID != 0 ? n->commentID : n->replyID;
    comment->content = n->content;
    comment->author = n->commentAuthorID;
    comment->authorName = n->commentAuthorName;
    comment->replier = n->followerID;
    comment->replyName = n->followerName;
    comment->time = n->date;
    insertIntoCommentWithComment(comment);
}

std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryUnReadTopicNotices() {
    return rowsOf<MISNotice>(query("select * from  topicNotice where unRead = 1"), [](const MISResultSet& rs) {
        auto notice = MISNotice::create();
        notice->forumID = rs.longLongIntForColumn("forumId");
        notice->topicID = rs.longLongIntForColumn("topicId");
        return notice;
    });
}

std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryUnReadCommentNotices() {
    return rowsOf<MISNotice>(query("select * from  commentNotice where unRead = 1 order by date desc"),
                             commentNoticeFromRow);
}

std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryCommentNoticesWithLimit(int32_t limit) {
    return rowsOf<MISNotice>(query("select * from  commentNotice order by date desc limit ?", {limit}),
                             commentNoticeFromRow);
}

std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryCommentNoticesWithMinDate(
    std::optional<platform::Date> date, int32_t limit) {
    return rowsOf<MISNotice>(
        query("select * from  commentNotice where date < ?  order by date desc limit ?", {date, limit}),
        commentNoticeFromRow);
}

int64_t MISSQLiteHandler::queryCommentUnReadNoticesCountWithForumId(int64_t forumId) {
    auto rs = query("select count(*) from  commentNotice where unRead = 1 and forumId = ?", {forumId});
    if (!rs || !rs->next()) return 0;
    const int64_t count = rs->intForColumnIndex(0);
    rs->close();
    return count;
}

void MISSQLiteHandler::markCommentNoticesAsRead() { update("update commentNotice set unRead = 0 where unRead = 1"); }

void MISSQLiteHandler::clearCommentNoticeAsReadWithForumId(int64_t forumId) {
    update("update commentNotice set unRead = 0 where forumId = ?", {forumId});
}

void MISSQLiteHandler::clearTopicNoticeAsReadWithForumId(int64_t forumId) {
    update("delete from topicNotice where forumId = ?", {forumId});
}

void MISSQLiteHandler::clearAllCommentNotices() { update("delete from  commentNotice"); }

void MISSQLiteHandler::deleteCommentNoticeWithTopicId(int64_t topicId) {
    update("delete from commentNotice where topicId = ?", {topicId});
}
