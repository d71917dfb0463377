// Conversations, messages with their delivery states, cloud-history sessions and
// the newest message time.
#include "Store/MISSQLiteHandler.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

namespace {

// A session read back: index and type as 32-bit integers (the type then narrowed),
// the linked conversation as a 64-bit one; the user is the signed-in one.
std::shared_ptr<SessionInfo> sessionFromRow(const MISResultSet& rs, int64_t userId) {
    // The caller must have moved the reader onto a row with next(), as both callers here do. The
    // table holds no user, so the user id comes in as an argument. The type keeps 8 bits: a stored
    // 130 would come back as -126.
    auto session = SessionInfo::create();
    session->userId = userId;
    session->sessionIndex = rs.intForColumn("message_sync_session_index");
    session->sessionType = static_cast<int8_t>(rs.intForColumn("message_sync_session_type"));
    session->topicId = rs.longLongIntForColumn("message_sync_session_topic_id");
    return session;
}

} // namespace

// ---- Conversations ----------------------------------------------------------------------

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllTopic() { return query("select * from topic_table"); }

// Returns the id of the new conversation, or 0 for a null topic or a failed insert; ids SQLite
// assigns by itself start at 1, so 0 can stand for "no row". The unread count and the top flag are
// not named in the insert and take the table's defaults.
int64_t MISSQLiteHandler::insertTopicWithTopic(const std::shared_ptr<MISTopic>& topic) {
    if (!topic) return 0;
    // The new id is taken from this very insert: read later, a failed insert would
    // name the row of an earlier one.
    if (!update("insert into topic_table( topic_name , topic_receiver_id , topic_receiver_type, topic_create_time ) "
                "values (?,?,?,?)",
                {topic->mTopicTilte, topic->mReceiverId, static_cast<int16_t>(topic->mReceiverType),
                 topic->mCreateTime}))
        return 0;
    // The last row id belongs to the connection, not to a table, so another insert on db_ between
    // the statement above and this line would change the answer.
    return db_->lastInsertRowId();
}

// An id that no row holds changes nothing, and the caller is not told.
void MISSQLiteHandler::updateTopicWithNameTopicId(const std::string& name, int64_t topicId) {
    update("update topic_table set topic_name = ? where topic_id = ?", {name, topicId});
}

// The count replaces the stored one and is not added to it: storing 3 and then 5 leaves 5, so the
// caller works out the new total first.
void MISSQLiteHandler::updateTopicWithUnReadCount(int32_t count, int64_t topicId) {
    update("update topic_table set topic_unread_count = ? where topic_id = ?", {count, topicId});
}

// The flag is stored as the integer 1 or 0.
void MISSQLiteHandler::updateTopicWithIsTop(bool isTop, int64_t topicId) {
    update("update topic_table set topic_is_top = ? where topic_id = ?", {isTop ? 1 : 0, topicId});
}

// Name and receiver change in one statement, so a reader can't meet the new name with the old
// receiver. The type is bound as a 16-bit integer, just as the insert binds it.
void MISSQLiteHandler::updateTopicWithName(const std::string& name, int64_t receiverId,
                                           MISTopicReceiverType receiverType, int64_t topicId) {
    update("update topic_table set topic_name = ?, topic_receiver_id = ?, topic_receiver_type = ? where topic_id = ?",
           {name, receiverId, static_cast<int16_t>(receiverType), topicId});
}

// Matches on the receiver and not on the conversation, so each conversation with this receiver id
// takes the name, whatever its receiver type.
void MISSQLiteHandler::updateTopicWithNameReceiverId(const std::string& name, int64_t receiverId) {
    update("update topic_table set topic_name = ? where topic_receiver_id = ?", {name, receiverId});
}

// Names topic_table alone. The receiver rows and the messages of the conversation have deletes of
// their own, deleteTopicReceiverInfoWithTopicId and deleteMessageWithTopicId.
void MISSQLiteHandler::deleteTopicWithTopicId(int64_t topicId) {
    update("delete from topic_table where topic_id = ?", {topicId});
}

// Adds one receiver per call, so a conversation with three receivers takes three calls. No look-up
// for the same pair goes first.
void MISSQLiteHandler::insertTopicReceiverInfoWithTopicId(int64_t topicId, int64_t receiverId) {
    update("insert into topic_receiver_table (topic_id, topic_receiver_uid) values (?,?)", {topicId, receiverId});
}

// Clears the whole receiver list of one conversation; the next method instead takes one receiver
// out of every conversation.
void MISSQLiteHandler::deleteTopicReceiverInfoWithTopicId(int64_t topicId) {
    update("delete from topic_receiver_table where topic_id = ?", {topicId});
}

void MISSQLiteHandler::deleteTopicReceiverInfoWithReceiverId(int64_t receiverId) {
    update("delete from topic_receiver_table where topic_receiver_uid = ?", {receiverId});
}

// The result carries the receiver id column and nothing else, one row per receiver; the
// conversation id can't be read from it.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryReceiverWithTopicId(int64_t topicId) {
    return query("select topic_receiver_uid from topic_receiver_table where topic_id = ?", {topicId});
}

// ---- Messages -----------------------------------------------------------------------------

int64_t MISSQLiteHandler::insertMessageWithMessage(const std::shared_ptr<MISMessage>& message) {
    // Returns the local message_id, of the row already stored or of the new one, and 0 for a null
    // message or a failed insert. If server id 500 was stored as row 7, a second delivery of 500
    // finds row 7, refreshes its unique id and returns 7; content, time and reply of the row stay
    // as they were.
    if (!message) return 0;
    const int64_t originateId = message->mOriginateMessageID();
    // A server id is stored once: the row that holds it stays the message's row, and
    // only takes the newer unique id. Own messages are stored before the server
    // knows them (id 0), each in a row of its own.
    if (originateId != 0) {
        // updateMessageWithMsgId sets a server id without a look-up, so several rows may share
        // one. Taking the lowest message_id makes the answer the same on each call.
        if (auto rs = query("select message_id from message_table where message_originate_id = ? "
                            "order by message_id limit 1",
                            {originateId});
            rs && rs->next()) {
            // The id is read before the result set is closed, and the set is closed before the
            // update so that the select is finished when its own table is written.
            const int64_t storedId = rs->longLongIntForColumn("message_id");
            rs->close();
            // Matches on the server id, so if several rows share it they all take the unique id,
            // though one local id is returned.
            update("update message_table set message_uid = ? where message_originate_id = ?",
                   {message->messageUID, originateId});
            return storedId;
        }
    }
    // The values are matched to the columns by position, so a new column needs its name, its
    // question mark and its value at the same place in all three lists. message_id is left out and
    // is assigned by the store.
    if (!update("insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                "message_content, message_content_type, message_receive_time, message_audio_len, "
                "message_reply_state, message_reply_content, message_uid) values (?,?,?,?,?,?,?,?,?,?)",
                {originateId, message->mSenderId, message->mTopicId, message->mContent,
                 static_cast<int64_t>(message->mType), message->mRecvTime, message->length,
                 static_cast<int64_t>(message->reply), message->replyContent, message->messageUID}))
        return 0;
    return db_->lastInsertRowId();
}

// A failed query counts as "not there". With 0 the answer is true as soon as one own message still
// waits for its server id, so ask with a real server id.
bool MISSQLiteHandler::isExistMessageWithMessageOriginateID(int64_t originateId) {
    auto rs = query("select * from message_table where message_originate_id = ?", {originateId});
    return rs && rs->next();
}

// Hands back the reader before its first row: the caller has to test it for null and call next()
// before reading a column.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMessageWithOriginateId(int64_t originateId) {
    return query("select * from message_table where message_originate_id = ?", {originateId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMessageWithOriginateId(int64_t originateId, int64_t sendId) {
    return query("select * from message_table where message_originate_id = ? and message_sender_id = ?",
                 {originateId, sendId});
}

// Sets no order, so a caller that needs the messages by time has to sort them or use the paged
// form below.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMessageWithTopicId(int64_t topicId) {
    return query("select * from message_table where message_topic_id = ?", {topicId});
}

// In "limit a , b" SQLite takes the first number as the rows to skip and the second as the rows to
// return. With from = 20 the twenty newest are passed over and the 21st to 30th newest come back.
// The offset counts rows and not pages, so the next page is from + 10.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMessageWithTopicId(int64_t topicId, int32_t from) {
    return query("select * from message_table where message_topic_id = ? order by message_receive_time desc "
                 "limit ? , 10",
                 {topicId, from});
}

// All pictures of the conversation, newest first and without a page limit. The type is bound as a
// 64-bit integer, the form in which insertMessageWithMessage stores it.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryImageMessageWithTopicId(int64_t topicId) {
    return query("select * from message_table where message_topic_id = ? and message_content_type = ? "
                 "order by message_receive_time desc",
                 {topicId, static_cast<int64_t>(MISMessageContentType::Picture)});
}

// Gives an own message its server id once the server has answered. The row is found by its local
// id because 0, the server id it had until then, may be shared by many rows. After row 12 has gone
// from 0 to 900, insertMessageWithMessage finds row 12 for server id 900 and adds no second one.
void MISSQLiteHandler::updateMessageWithMsgId(int64_t msgId, int64_t originateId, platform::Date recvTime) {
    update("update message_table set message_originate_id = ?, message_receive_time = ? where message_id = ?",
           {originateId, recvTime, msgId});
}

void MISSQLiteHandler::updateMessageWithReplyState(int32_t replyState, const std::string& replyContent,
                                                   int64_t msgId) {
    update("update message_table set message_reply_state = ?, message_reply_content = ? where message_id = ?",
           {replyState, replyContent, msgId});
}

// Leaves the delivery states of the message alone; deleteMessageStateWithMsgId removes those.
void MISSQLiteHandler::deleteMessageWithMsgId(int64_t msgId) {
    update("delete from message_table where message_id = ?", {msgId});
}

void MISSQLiteHandler::deleteMessageWithTopicId(int64_t topicId, int64_t keep) {
    // Names the messages beyond the newest `keep`. SQLite accepts an offset only after a limit,
    // and -1 means no limit. With 53 messages and keep = 50 it names the 3 oldest; with keep = 0
    // it names them all. Sorting by message_id within equal times fixes which rows fall outside,
    // so both deletes below pick the same ones.
    static constexpr char kBeyondTheNewest[] = "select message_id from message_table where message_topic_id = ? "
                                               "order by message_receive_time desc, message_id desc limit -1 offset ?";
    // The states must go first. The inner select reads message_table, and once the messages are
    // deleted it would no longer name them, leaving their states behind.
    update(std::string("delete from message_state_table where message_id in (") + kBeyondTheNewest + ")",
           {topicId, keep});
    update(std::string("delete from message_table where message_id in (") + kBeyondTheNewest + ")", {topicId, keep});
}

// Moves one message to another conversation; the rest of its row is unchanged.
void MISSQLiteHandler::updateMessageWithTopicId(int64_t topicId, int64_t msgId) {
    update("update message_table set message_topic_id = ? where message_id = ?", {topicId, msgId});
}

// Returns 0 when no row has this id.
int64_t MISSQLiteHandler::queryTopicIdWithMessageId(int64_t msgId) {
    auto rs = query("select message_topic_id from message_table where message_id = ?", {msgId});
    return rs && rs->next() ? rs->longLongIntForColumn("message_topic_id") : 0;
}

// Gives the id of the connection's latest successful insert, whatever the table. Ask straight
// after the insert that matters: storing a delivery state in between would already change the
// answer.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryLastInsertRowID() { return query("select LAST_INSERT_ROWID() "); }

// ---- Delivery states ------------------------------------------------------------------------

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMessageStateWithMsgId(int64_t msgId) {
    return query("select * from message_state_table where message_id = ?", {msgId});
}

// Adds the state of one message for one receiver. The column filled from terminateId is the one
// the methods below set or match as sessionId.
void MISSQLiteHandler::insertMessageStateWithMsgId(int64_t msgId, int64_t terminateId, int64_t receiverId,
                                                   int32_t msgState) {
    update("insert into message_state_table (message_id , message_terminate_id, message_receiver_user_id , "
           "message_state ) values (?,?,?,?)",
           {msgId, terminateId, receiverId, msgState});
}

// Changes the row of a single receiver. The values are bound in the order of the statement, which
// is not the order of the parameters.
void MISSQLiteHandler::updateMessageWithMsgState(int32_t msgState, int64_t sessionId, int64_t msgId,
                                                 int64_t receiverId) {
    update("update message_state_table set message_terminate_id =?, message_state = ? where message_id = ? and "
           "message_receiver_user_id = ?",
           {sessionId, msgState, msgId, receiverId});
}

// Without a receiver, all state rows of the message take the same session and state.
void MISSQLiteHandler::updateMessageWithMsgState(int32_t msgState, int64_t sessionId, int64_t msgId) {
    update("update message_state_table set message_terminate_id =?, message_state = ? where message_id = ?",
           {sessionId, msgState, msgId});
}

// Here the session is the key and only the state changes. After a call has tied message 12 to
// session 77, an answer that names just session 77 can still reach the rows of message 12.
void MISSQLiteHandler::updateMessageWithMsgState(int32_t msgState, int64_t sessionId) {
    update("update message_state_table set message_state = ? where message_terminate_id = ?", {msgState, sessionId});
}

void MISSQLiteHandler::deleteMessageStateWithMsgId(int64_t msgId) {
    update("delete from message_state_table where message_id = ?", {msgId});
}

// Leads from a session back to its message, or to 0 if none is found. When several receivers' rows
// were given the session by the message-wide update above, they all name the same message, so
// reading the first is enough.
int64_t MISSQLiteHandler::queryMessageIdWithSessionId(int64_t sessionId) {
    auto rs = query("select message_id from message_state_table where message_terminate_id = ?", {sessionId});
    return rs && rs->next() ? rs->longLongIntForColumn("message_id") : 0;
}

// ---- Newest message time ---------------------------------------------------------------------

void MISSQLiteHandler::insertLastMessageTimeWithTime(platform::Date time) {
    // Adds a row without looking for one. The update and the query below treat the table as
    // holding a single time, so this belongs to the first use, before any update.
    update("insert into last_message_time (last_message_time) values (?)", {time});
}

// "where 1" holds for every row. On an empty table nothing is changed, so a row must have been
// inserted before.
void MISSQLiteHandler::updateLastMessageTimeWithTime(platform::Date time) {
    update("update last_message_time set last_message_time = ? where 1", {time});
}

// Gives 1970-01-01 when the query fails, when there is no row and when the stored time is NULL, so
// callers get a usable date that compares as older than a present-day message.
platform::Date MISSQLiteHandler::queryLastMessageTime() {
    const platform::Date epoch = platform::Date::dateWithTimeIntervalSince1970(0);
    auto rs = query("select * from last_message_time");
    if (!rs || !rs->next()) return epoch;
    return rs->dateForColumn("last_message_time").value_or(epoch);
}

// ---- Cloud-history sessions --------------------------------------------------------------------

void MISSQLiteHandler::insertMessageSyncSessionWithSessions(const std::vector<std::shared_ptr<SessionInfo>>& sessions) {
    // The new list replaces the stored one: without this delete, sessions missing from the list
    // would remain. An empty list therefore leaves the table empty.
    update("delete from message_sync_session_table");
    runBatch([&] {
        for (const auto& session : sessions) insertMessageSyncSessionWithSessionInfo(session);
    });
}

// A null entry is passed over, so the list above may contain some. The session's userId is not
// stored; the queries below are given it by their caller.
void MISSQLiteHandler::insertMessageSyncSessionWithSessionInfo(const std::shared_ptr<SessionInfo>& session) {
    if (!session) return;
    update("insert into message_sync_session_table (message_sync_session_index, message_sync_session_type, "
           "message_sync_session_topic_id) values (?,?,?)",
           {session->sessionIndex, session->sessionType, session->topicId});
}

// Index and type together identify the session, and the linked conversation is the value that
// changes. A session not stored yet is not added.
void MISSQLiteHandler::updateMessageSyncSessionWithSessionInfo(const std::shared_ptr<SessionInfo>& session) {
    if (!session) return;
    update("update message_sync_session_table set message_sync_session_topic_id = ? where "
           "message_sync_session_index = ? and message_sync_session_type = ?",
           {session->topicId, session->sessionIndex, session->sessionType});
}

// Returns null when no session is linked to the conversation; if several are, the first row the
// store gives is used.
std::shared_ptr<SessionInfo> MISSQLiteHandler::querySessionWithTopicId(int64_t topicId, int64_t userId) {
    auto rs = query("select * from message_sync_session_table where message_sync_session_topic_id = ?", {topicId});
    if (!rs || !rs->next()) return nullptr;
    return sessionFromRow(*rs, userId);
}

// A failed query and an empty table both give an empty list. Each session is a new object marked
// with the given user.
std::vector<std::shared_ptr<SessionInfo>> MISSQLiteHandler::querySessions(int64_t userId) {
    std::vector<std::shared_ptr<SessionInfo>> sessions;
    auto rs = query("select * from message_sync_session_table");
    while (rs && rs->next()) sessions.push_back(sessionFromRow(*rs, userId));
    return sessions;
}
