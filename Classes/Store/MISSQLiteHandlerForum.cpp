// The class-circle forum: forums, topics with their comments and picture links, and
// the topic and comment notices.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISColumnList.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"

namespace {

// A column without a value reads as an empty string, so the model's text fields need no separate
// case for it.
std::string textOf(const MISResultSet& rs, std::string_view column) { return rs.stringForColumn(column).value_or(""); }

// Each list is in the order of its table's insert.
const MISColumnList<MISForum> kForumColumns{
    {"forumName", &MISForum::forumName}, {"lastSpeaker", &MISForum::lastSpeaker},
    {"lastSpeakerName", &MISForum::lastSpeakerName}, {"lastSpeakerAvatarURL", &MISForum::lastSpeakerAvatarURL},
    {"lastContent", &MISForum::lastContent}, {"backgroundImage", &MISForum::backgroundImage},
    {"role", &MISForum::role}, {"forumId", &MISForum::forumId}, {"commentLimit", &MISForum::commentLimit},
};

// Serves both directions: replaceComment binds these values by position, and the comment queries
// fill the model from them by column name. Moving an entry here without moving it in the insert
// would put values into the wrong columns.
const MISColumnList<MISComment> kCommentColumns{
    {"commentId", &MISComment::aId}, {"topicId", &MISComment::topicId}, {"author", &MISComment::author},
    {"authorName", &MISComment::authorName}, {"replyID", &MISComment::replyID}, {"replier", &MISComment::replier},
    {"replyName", &MISComment::replyName}, {"content", &MISComment::content}, {"time", &MISComment::time},
};

// Read state is not copied into the model.
const MISColumnList<MISNotice> kTopicNoticeColumns{{"forumId", &MISNotice::forumID}, {"topicId", &MISNotice::topicID}};
// Thirteen entries for the thirteen placeholders in insertCommentNoticeWithNotice. The unRead
// column is absent here and in that insert, so a newly written row takes the table's default for
// it.
const MISColumnList<MISNotice> kCommentNoticeColumns{
    {"commentId", &MISNotice::commentID}, {"commentAuthorId", &MISNotice::commentAuthorID},
    {"commentAuthorName", &MISNotice::commentAuthorName}, {"followerId", &MISNotice::followerID},
    {"followerName", &MISNotice::followerName}, {"followerAvatarURL", &MISNotice::followerAvatarURL},
    {"forumId", &MISNotice::forumID}, {"topicId", &MISNotice::topicID}, {"topicWithGfx", &MISNotice::topicWithGfx},
    {"topicContent", &MISNotice::topicContent}, {"replyId", &MISNotice::replyID}, {"content", &MISNotice::content},
    {"date", &MISNotice::date},
};

// The topic's own columns; its forum id is not read back.
std::shared_ptr<MISForumTopic> topicFromRow(const MISResultSet& rs) {
    // Comments and picture links are not part of the row; completed() adds them afterwards.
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

// Calls read once for each row, with the result standing on that row, so read must not advance it.
// A null result gives an empty vector. The result is closed before returning, which lets callers
// run further queries on the same store.
template <class T, class Read>
std::vector<std::shared_ptr<T>> rowsOf(const std::shared_ptr<MISResultSet>& rs, Read read) {
    std::vector<std::shared_ptr<T>> out;
    while (rs && rs->next()) out.push_back(read(*rs));
    if (rs) rs->close();
    return out;
}

// Reads column 0, so the select has to name the link column alone. A missing link is kept as an
// empty string rather than skipped; otherwise the picture and thumbnail lists of a topic would no
// longer match by index.
std::vector<std::string> linksOf(const std::shared_ptr<MISResultSet>& rs) {
    std::vector<std::string> out;
    while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
    if (rs) rs->close();
    return out;
}

} // namespace

// ---- Forums ------------------------------------------------------------------------------

std::vector<std::shared_ptr<MISForum>> MISSQLiteHandler::queryForums() {
    return kForumColumns.records(query("select * from  forum"));
}

// Replaces the whole table with the given list: forums not in it disappear, and an empty list
// leaves the table empty. A background set through updateForum is overwritten by the one in the
// incoming forum.
void MISSQLiteHandler::insertIntoForumWithForums(const std::vector<std::shared_ptr<MISForum>>& forums) {
    runBatch([&] {
        update("delete from forum");
        for (const auto& f : forums) {
            // A null entry is skipped and the rest of the list is still stored.
            if (!f) continue;
            update("insert into forum(forumName,lastSpeaker,lastSpeakerName,lastSpeakerAvatarURL,lastContent,"
                   "backgroundImage, role, forumId, commentLimit) values(?,?,?,?,?,?,?,?,?)",
                   kForumColumns.values(*f));
        }
    });
}

void MISSQLiteHandler::updateForum(int64_t forumId, const std::string& backgroundImage) {
    update("update forum set backgroundImage = ? where forumId = ?", {backgroundImage, forumId});
}

// Goes from the topic to its forum and from there to the limit. The result is 0 for an unknown
// topic, which the caller cannot tell from a forum without a row or one whose limit is 0.
int32_t MISSQLiteHandler::queryForumCommentLimitWithTopicId(int64_t topicId) {
    auto rs = query("select *from topic where  topicId  = ?", {topicId});
    if (!rs || !rs->next()) return 0;
    const int64_t forumId = rs->longLongIntForColumn("forumId");
    // Only the first row is read, so the result is closed by hand before the next query starts.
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

// Returns 0 when the topic is not stored, so 0 has to be treated as no forum.
int64_t MISSQLiteHandler::queryForumIdWithTopicId(int64_t topicId) {
    auto rs = query("select forumId from  topic where topicId = ?", {topicId});
    if (!rs || !rs->next()) return 0;
    const int64_t forumId = rs->longLongIntForColumnIndex(0);
    rs->close();
    return forumId;
}

// ---- Topics, comments and pictures ------------------------------------------------------

void MISSQLiteHandler::insertIntoTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    // The topic row is written first, then comments and pictures as far as the topic carries them.
    // A topic without comments or pictures leaves those already stored for its id untouched.
    if (!topic) return;
    update("replace into topic(topicId, forumId, type, author, authorName, authorURL, content, time) "
           "values(?,?,?,?,?,?,?,?)",
           {topic->aId, topic->forumId, topic->type, topic->author, topic->authorName, topic->authorURL,
            topic->content(), topic->time});
    if (const auto& comments = topic->comments()) {
        // The comments as one batch: a full topic's are a few hundred rows.
        runBatch([&] {
            for (const auto& comment : *comments) {
                if (!comment) continue;
                // Ties the comment to this topic whatever id it came with. The object is shared
                // with the caller, who sees the change too.
                comment->topicId = topic->aId;
                replaceComment(*comment);
            }
            // One trim after the loop is enough; going through insertIntoCommentWithComment would
            // run the trimming delete once per comment.
            keepNewestCommentsOfTopic(topic->aId);
        });
    }
    if (topic->imgUrl && !topic->imgUrl->empty()) {
        const auto& pictures = *topic->imgUrl;
        // A named vector, because thumbs below is a reference and needs something that lives as
        // long as the loop.
        const std::vector<std::string> noThumbs;
        // With three pictures and two thumbnails the third picture is stored with an empty link.
        // Thumbnails beyond the last picture are not stored.
        const auto& thumbs = topic->thumbUrl ? *topic->thumbUrl : noThumbs;
        // One thumbnail per picture; a picture without one gets an empty link.
        for (size_t i = 0; i < pictures.size(); ++i)
            insertIntoImgURLWith(pictures[i], i < thumbs.size() ? thumbs[i] : std::string(), topic->aId);
    }
}

// Comments, pictures and comment notices refer to the topic by its id, so they are deleted along
// with it; otherwise the notice queries would go on returning notices for a topic that is gone.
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
    // Fills the topics in place through their shared pointers and keeps their number and order.
    // Each topic costs three queries, so a page of 20 topics runs 60 more; the limit passed by the
    // caller matters.
    for (const auto& topic : topics) {
        // A topic without stored comments gets an empty list, not a null one.
        topic->setComments(
            std::make_shared<std::vector<std::shared_ptr<MISComment>>>(store.queryCommentsWithTopicId(topic->aId)));
        // Both link queries read the same rows in the same order, so imgUrl and thumbUrl match
        // index by index.
        topic->imgUrl = store.queryImagesWithTopicId(topic->aId);
        topic->thumbUrl = store.queryThumbImagesWithTopicId(topic->aId);
    }
    return topics;
}

// rowsOf has read and closed the result by the time completed() is entered, since it is evaluated
// as its argument.
std::vector<std::shared_ptr<MISForumTopic>> topicsOf(MISSQLiteHandler& store, const std::shared_ptr<MISResultSet>& rs) {
    return completed(store, rowsOf<MISForumTopic>(rs, topicFromRow));
}
} // namespace

// Returns null when the topic is not stored.
std::shared_ptr<MISForumTopic> MISSQLiteHandler::queryTopicWithId(int64_t topicId) {
    auto rs = query("select * from  topic where topicId = ?", {topicId});
    if (!rs || !rs->next()) return nullptr;
    auto topic = topicFromRow(*rs);
    // Closed here because completed() runs its own queries.
    rs->close();
    // One topic goes in and one comes out, so front() has an element.
    return completed(*this, {topic}).front();
}

// Gives the first page, highest topic ids first. For the next page, pass the lowest id of this one
// to queryTopicsWithMinIdForumIdLimit.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithForumId(int64_t forumId, int32_t limit) {
    return topicsOf(*this, query("select * from  topic  where forumId = ? order by topicId  desc limit ?",
                                 {forumId, limit}));
}

// The same first page for one author, across all forums.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithAuthor(int64_t author, int32_t limit) {
    return topicsOf(*this, query("select * from  topic  where author = ? order by topicId  desc limit ?",
                                 {author, limit}));
}

// The bound is exclusive, so the last topic shown is not repeated. With topics 9, 8, 7, 6 and 5
// and a limit of 2, the first page is 9 and 8; minId 8 then gives 7 and 6.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMinIdForumIdLimit(int64_t minId,
                                                                                               int64_t forumId,
                                                                                               int32_t limit) {
    return topicsOf(*this, query("select * from  topic where topicId < ? and forumId = ? order by topicId desc limit ?",
                                 {minId, forumId, limit}));
}

// Continues the list of queryTopicsWithAuthor, with the same exclusive bound.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMinIdAuthorLimit(int64_t minId,
                                                                                              int64_t author,
                                                                                              int32_t limit) {
    return topicsOf(*this, query("select * from  topic where topicId < ? and author = ? order by topicId desc limit ?",
                                 {minId, author, limit}));
}

// Here both bounds are inclusive and there is no limit: maxId 9 and minId 6 return 9, 8, 7 and 6
// if all are stored. A maxId below minId matches nothing.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMaxIdMinIdForumId(int64_t maxId,
                                                                                               int64_t minId,
                                                                                               int64_t forumId) {
    return topicsOf(*this, query("select * from  topic where topicId <= ? and topicId >= ? and forumId = ?"
                                 " order by topicId desc",
                                 {maxId, minId, forumId}));
}

// Inclusive at both ends like the forum variant; the span between the two ids is all that bounds
// the number of topics read.
std::vector<std::shared_ptr<MISForumTopic>> MISSQLiteHandler::queryTopicsWithMaxIdMinIdAuthor(int64_t maxId,
                                                                                              int64_t minId,
                                                                                              int64_t author) {
    return topicsOf(*this, query("select * from  topic where topicId <= ? and topicId >= ? and author = ?"
                                 " order by topicId desc",
                                 {maxId, minId, author}));
}

// Stores first and trims after, so a comment older than all the kept ones of a full topic is
// deleted again at once.
void MISSQLiteHandler::insertIntoCommentWithComment(const std::shared_ptr<MISComment>& c) {
    if (!c) return;
    replaceComment(*c);
    keepNewestCommentsOfTopic(c->topicId);
}

// Does not trim. Whoever calls it has to call keepNewestCommentsOfTopic afterwards, once per
// topic, or the topic grows past its limit.
void MISSQLiteHandler::replaceComment(const MISComment& c) {
    update("replace into comment(commentId, topicId, author, authorName, replyID, replier, replyName, content, time) "
           "values(?,?,?,?,?,?,?,?,?)",
           kCommentColumns.values(c));
}

// The inner select picks the highest comment ids of the topic and the delete drops the others. The
// topic id is bound twice: without the outer condition, the comments of all other topics would
// count as not in the list and be deleted. If the limit were 3, ids 4 to 8 would shrink to 6, 7
// and 8.
void MISSQLiteHandler::keepNewestCommentsOfTopic(int64_t topicId) {
    update("delete from comment where topicId = ? and commentId not in "
           "(select commentId from comment where topicId = ? order by commentId desc limit ?)",
           {topicId, topicId, static_cast<int64_t>(MISForumTopic::kMaxComments)});
}

void MISSQLiteHandler::deleteCommentWithId(int64_t commentId) {
    update("delete from  comment where commentId = ?", {commentId});
}

// Two sorts are needed: the inner one, descending, selects the newest, and the outer one returns
// them oldest first. If the limit were 3, ids 1 to 5 would give 5, 4, 3 inside and 3, 4, 5 as the
// result.
std::vector<std::shared_ptr<MISComment>> MISSQLiteHandler::queryCommentsWithTopicId(int64_t topicId) {
    // The newest a topic keeps, also of a file written before topics kept no more.
    return kCommentColumns.records(query("select * from (select * from  comment where topicId = ? "
                                         "order by commentId desc limit ?) order by commentId",
                                         {topicId, static_cast<int64_t>(MISForumTopic::kMaxComments)}));
}

// Returns null when no comment has this id.
std::shared_ptr<MISComment> MISSQLiteHandler::queryCommentWithId(int64_t commentId) {
    auto comments = kCommentColumns.records(query("select * from  comment where commentId = ?", {commentId}));
    return comments.empty() ? nullptr : comments.front();
}

// Picture and thumbnail share one row, which is what keeps the two link queries in step.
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

bool MISSQLiteHandler::insertTopicNoticeWithNotice(const std::shared_ptr<MISNotice>& notice) {
    // False stands both for a missing notice and for a failed write.
    if (!notice) return false;
    return update("replace into topicNotice(forumId, topicId) values(?,?)", kTopicNoticeColumns.values(*notice));
}

// Writes two things: the notice, and a comment built from it for the topic's own list.
bool MISSQLiteHandler::insertCommentNoticeWithNotice(const std::shared_ptr<MISNotice>& n) {
    if (!n) return false;
    // The result speaks for the notice row only; how storing the comment went is not reported.
    const bool stored = update("replace into commentNotice(commentId, commentAuthorId, commentAuthorName, followerId, followerName, "
           "followerAvatarURL, forumId, topicId, topicWithGfx, topicContent, replyId, content, date) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
           kCommentNoticeColumns.values(*n));
    // The comment the notice tells of, so the topic shows it before it is fetched again.
    auto comment = MISComment::create();
    comment->topicId = n->topicID;
    // A notice without a comment id is filed under its reply id: commentID 0 with replyID 57
    // stores comment 57.
    comment->aId = n->commentID != 0 ? n->commentID : n->replyID;
    comment->content = n->content;
    comment->author = n->commentAuthorID;
    comment->authorName = n->commentAuthorName;
    comment->replier = n->followerID;
    comment->replyName = n->followerName;
    comment->time = n->date;
    // Goes through the trimming insert, so the topic stays within its limit however many notices
    // arrive.
    insertIntoCommentWithComment(comment);
    return stored;
}

std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryUnReadTopicNotices() {
    return kTopicNoticeColumns.records(query("select * from  topicNotice where unRead = 1"));
}

// Reading does not change the unread mark; markCommentNoticesAsRead or
// clearCommentNoticeAsReadWithForumId has to be called for that.
std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryUnReadCommentNotices() {
    return kCommentNoticeColumns.records(query("select * from  commentNotice where unRead = 1 order by date desc"));
}

// Returns read and unread notices alike, newest first. The oldest date of this page is the bound
// for queryCommentNoticesWithMinDate.
std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryCommentNoticesWithLimit(int32_t limit) {
    return kCommentNoticeColumns.records(query("select * from  commentNotice order by date desc limit ?", {limit}));
}

// Only notices strictly older than date are returned, so the notice that supplied the date does
// not come back.
std::vector<std::shared_ptr<MISNotice>> MISSQLiteHandler::queryCommentNoticesWithMinDate(
    std::optional<platform::Date> date, int32_t limit) {
    return kCommentNoticeColumns.records(
        query("select * from  commentNotice where date < ?  order by date desc limit ?", {date, limit}));
}

// Counts in the database without building notices. A failed query gives 0 as well.
int64_t MISSQLiteHandler::queryCommentUnReadNoticesCountWithForumId(int64_t forumId) {
    auto rs = query("select count(*) from  commentNotice where unRead = 1 and forumId = ?", {forumId});
    if (!rs || !rs->next()) return 0;
    const int64_t count = rs->intForColumnIndex(0);
    rs->close();
    return count;
}

void MISSQLiteHandler::markCommentNoticesAsRead() { update("update commentNotice set unRead = 0 where unRead = 1"); }

// Takes the forum's notices out of the unread count but keeps the rows, so the queries with a
// limit still list them.
void MISSQLiteHandler::clearCommentNoticeAsReadWithForumId(int64_t forumId) {
    update("update commentNotice set unRead = 0 where forumId = ?", {forumId});
}

// Unlike its comment counterpart, this deletes the rows instead of resetting unRead, so nothing of
// the forum's topic notices remains to be listed.
void MISSQLiteHandler::clearTopicNoticeAsReadWithForumId(int64_t forumId) {
    update("delete from topicNotice where forumId = ?", {forumId});
}

void MISSQLiteHandler::clearAllCommentNotices() { update("delete from  commentNotice"); }

// Deletes the forum's notices whether read or not; to keep them listed, use
// clearCommentNoticeAsReadWithForumId.
void MISSQLiteHandler::clearCommentNoticesWithForumId(int64_t forumId) {
    update("delete from commentNotice where forumId = ?", {forumId});
}

// Also the last step of deleteForumTopicWithId. It removes the notices only; the comments stored
// along with them are deleted by deleteCommentsWithTopicId.
void MISSQLiteHandler::deleteCommentNoticeWithTopicId(int64_t topicId) {
    update("delete from commentNotice where topicId = ?", {topicId});
}
