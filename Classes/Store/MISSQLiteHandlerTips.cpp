// Sent text notices and their receivers.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISColumnList.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"

namespace {

// The session type of the teacher's text notices, the only kind the list holds.
constexpr int8_t kTipsSessionType = 4;

// One notice of a tips_table row, without its receivers.
const MISColumnList<MISTipsMessage> kTipsColumns{
    {"message_id", &MISTipsMessage::messageId}, {"message_author", &MISTipsMessage::author},
    {"message_authorName", &MISTipsMessage::authorName}, {"message_content", &MISTipsMessage::content},
    {"message_session_type", &MISTipsMessage::sessionType}, {"message_messageType", &MISTipsMessage::messageType},
    {"message_receive_time", &MISTipsMessage::time},
};

} // namespace

// Hands all the notices to one runBatch, so the receivers that each notice writes fall inside the
// same batch. Null entries are skipped and the row ids are dropped; an empty list returns before a
// batch is started.
void MISSQLiteHandler::insertTipsWithNoticeMessages(const std::vector<std::shared_ptr<MISTipsMessage>>& messages) {
    if (messages.empty()) return;
    runBatch([&] {
        for (const auto& message : messages)
            if (message) insertTipsWithTipMessage(message);
    });
}

// Replaces the notice's row, then upserts its receivers under the same message id. The row itself
// keeps only how many receivers there are: three receivers store message_receivers = 3 and none
// store 0, and the sent and received queries below tell the two kinds apart by that number alone.
// A null message writes nothing and returns 0.
int64_t MISSQLiteHandler::insertTipsWithTipMessage(const std::shared_ptr<MISTipsMessage>& message) {
    if (!message) return 0;
    // The session type written is kTipsSessionType, not message->sessionType, so the row holds 4
    // whatever the object said. The values must stay in the order of the column list, with the
    // receiver count last.
    update("replace into tips_table(message_id, message_author, message_authorName, message_content, "
           "message_session_type, message_messageType, message_receive_time,message_receivers)  "
           "values(?,?,?,?,?,?,?,?)",
           {message->messageId, message->author, message->authorName, message->content, kTipsSessionType,
            message->messageType, message->time, static_cast<int64_t>(message->mtReceivers.size())});
    if (!message->mtReceivers.empty()) insertNoticeMessageReceivers(message->mtReceivers, message->messageId);
    auto rs = queryLastInsertRowID();
    // 0 also stands for a row id query that failed or gave no row.
    const int64_t rowId = rs && rs->next() ? rs->longLongIntForColumnIndex(0) : 0;
    if (rs) rs->close();
    return rowId;
}

// Each receiver costs a contact lookup, a select and one write. Null entries are passed on and
// skipped by the single insert.
void MISSQLiteHandler::insertNoticeMessageReceivers(
    const std::vector<std::shared_ptr<MISTipsMessageReceiver>>& receivers, int64_t messageId) {
    for (const auto& receiver : receivers) insertNoticeMessageReceiver(receiver, messageId);
}

// A receiver is one person of the notice: its mobile and role. The contact it links to
// can change between downloads, so the user id is what an upsert updates, not what it
// finds the row by (receivers matching no contact all have user id 0).
void MISSQLiteHandler::insertNoticeMessageReceiver(const std::shared_ptr<MISTipsMessageReceiver>& receiver,
                                                   int64_t messageId) {
    if (!receiver) return;
    // The contact is looked up again on each store, so storing the same notice after the contacts
    // have changed links its receivers to the new ids.
    const int64_t userId = queryContactIdWithMobile(receiver->receiveMobile, receiver->receiveRole);
    // Message id, mobile and role together identify a row. One mobile with roles 1 and 2 under the
    // same notice gives two rows, while the same mobile and role listed twice gives one insert and
    // then one update.
    auto rs = query("select * from tips_receivers_table where message_id = ? and message_receiveMobile = ? and "
                    "message_receiveRole = ?",
                    {messageId, receiver->receiveMobile, receiver->receiveRole});
    const bool stored = rs && rs->next();
    // Closed before the write below, so this select is not still open on the table that is about
    // to change.
    if (rs) rs->close();
    if (stored) {
        update("update tips_receivers_table set user_id = ? where message_id = ? and message_receiveMobile = ? and "
               "message_receiveRole = ?",
               {userId, messageId, receiver->receiveMobile, receiver->receiveRole});
    } else {
        update("insert into tips_receivers_table(message_id, user_id, message_receiveMobile, message_receiveRole) "
               "values(?,?,?,?)",
               {messageId, userId, receiver->receiveMobile, receiver->receiveRole});
    }
}

// Reads one page of the notices that have receivers, latest receive time first. A lastMsgId of 0
// or less puts no bound on the ids; a positive one is an exclusive upper bound, so 500 admits ids
// up to 499. A failed query gives an empty list.
std::vector<std::shared_ptr<MISTipsMessage>> MISSQLiteHandler::querySendedNoticeMessageWithLastMsgId(int64_t lastMsgId,
                                                                                                    int32_t limit) {
    auto rs = lastMsgId > 0
                  ? query("select * from tips_table where message_session_type = ? and message_receivers > ? and "
                          "message_id < ? order by message_receive_time desc limit ?",
                          {kTipsSessionType, 0, lastMsgId, limit})
                  : query("select * from tips_table where message_session_type = ? and message_receivers > ? "
                          "order by message_receive_time desc limit ?",
                          {kTipsSessionType, 0, limit});
    std::vector<std::shared_ptr<MISTipsMessage>> messages;
    // Runs parallel to `messages`: each row adds one entry to both, so index i means the same
    // notice in each. The count is held here because kTipsColumns maps no field to
    // message_receivers.
    std::vector<int64_t> receiverCounts;
    while (rs && rs->next()) {
        messages.push_back(kTipsColumns.recordOfRow(*rs));
        receiverCounts.push_back(rs->longLongIntForColumn("message_receivers"));
    }
    if (rs) rs->close();
    // The receivers are read once the notices' query is done with.
    for (size_t i = 0; i < messages.size(); ++i)
        if (receiverCounts[i] > 0) messages[i]->mtReceivers = queryReceiversWithMessageId(messages[i]->messageId);
    return messages;
}

// Returns the receivers in whatever order the database yields them, as the statement has no order
// clause. A message id without rows, or a failed query, gives an empty list.
std::vector<std::shared_ptr<MISTipsMessageReceiver>> MISSQLiteHandler::queryReceiversWithMessageId(int64_t messageId) {
    auto rs = query("select * from tips_receivers_table where message_id = ?", {messageId});
    std::vector<std::shared_ptr<MISTipsMessageReceiver>> receivers;
    while (rs && rs->next()) {
        auto receiver = MISTipsMessageReceiver::create();
        receiver->userId = rs->longLongIntForColumn("user_id");
        // A NULL mobile is read as the empty text, so it can no longer be told from an empty one.
        receiver->receiveMobile = rs->stringForColumn("message_receiveMobile").value_or("");
        receiver->receiveRole = static_cast<int8_t>(rs->intForColumn("message_receiveRole"));
        receivers.push_back(std::move(receiver));
    }
    if (rs) rs->close();
    return receivers;
}

// The counterpart of querySendedNoticeMessageWithLastMsgId: message_receivers = 0 picks the
// notices stored without receivers. That is why no second query for receivers follows.
std::vector<std::shared_ptr<MISTipsMessage>>
MISSQLiteHandler::queryReceivedNoticeMessageWithLastMsgId(int64_t lastMsgId, int32_t limit) {
    auto rs = lastMsgId > 0
                  ? query("select * from tips_table where message_session_type = ? and message_receivers = ? and "
                          "message_id < ? order by message_receive_time desc limit ?",
                          {kTipsSessionType, 0, lastMsgId, limit})
                  : query("select * from tips_table where message_session_type = ? and message_receivers = ? "
                          "order by message_receive_time desc limit ?",
                          {kTipsSessionType, 0, limit});
    return kTipsColumns.records(rs);
}

// Puts no condition on message_receivers, so notices with and without receivers come back mixed.
// The receivers are not loaded, even for a row whose stored count is above 0.
std::vector<std::shared_ptr<MISTipsMessage>> MISSQLiteHandler::queryTipsWithLastMsgId(int64_t lastMsgId,
                                                                                      int8_t sessionType,
                                                                                      int32_t limit) {
    // The argument list has to change with the statement: three values when the id bound is
    // present, two when it is not.
    auto rs = lastMsgId > 0 ? query("select * from tips_table where message_session_type = ? and message_id < ? "
                                    "order by message_receive_time desc limit ?",
                                    {sessionType, lastMsgId, limit})
                            : query("select * from tips_table where message_session_type = ? "
                                    "order by message_receive_time desc limit ?",
                                    {sessionType, limit});
    return kTipsColumns.records(rs);
}

std::vector<std::shared_ptr<MISTipsMessage>> MISSQLiteHandler::queryNoticeTipsWithLastMsgId(int64_t lastMsgId,
                                                                                            int32_t limit) {
    return queryTipsWithLastMsgId(lastMsgId, kTipsSessionType, limit);
}

void MISSQLiteHandler::deleteTipMessageWithMsgId(int64_t msgId) {
    update("delete from tips_table where message_id = ?", {msgId});
}
