// School notices, homework and evaluations: the sent ones with the composer's
// drafts (pictures, voice, receivers), and the received ones with their read mark.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISColumnList.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"

#include <algorithm>
#include <limits>

namespace {

using SentList = std::vector<std::shared_ptr<MISNoticeSendedMessage>>;
using ReceivedList = std::vector<std::shared_ptr<MISNoticeMessage>>;
using Results = std::vector<std::map<std::string, std::string>>;

// The columns read back as they are; a sent item's draft mark and switch follow by hand.
using SentNotice = MISNoticeSendedMessage;
// Pairs each column name with the field it fills, and sentFromRow runs a row through the list. A
// new column has to be added here and in the replace statements below that write this table.
const MISColumnList<SentNotice> kSentColumns{
    {"sendMessageID", &SentNotice::sendMessageID}, {"type", &SentNotice::type},
    {"homeworkType", &SentNotice::homeworkType}, {"sender", &SentNotice::sender},
    {"receiverName", &SentNotice::receiverName}, {"createtime", &SentNotice::createtime},
    {"contentType", &SentNotice::contentType}, {"content", &SentNotice::content},
    {"isReceiptNum", &SentNotice::isReceiptNum}, {"isSchedule", &SentNotice::isSchedule},
    {"scheduleTime", &SentNotice::scheduleTime}, {"systemType", &SentNotice::systemType},
};

using ReceivedNotice = MISNoticeMessage;
// receivedLines reads its rows through this list, so its queries have to select each column named
// here. The content they select is an empty placeholder that receivedLines fills in afterwards.
const MISColumnList<ReceivedNotice> kReceivedColumns{
    {"receiveMessageID", &ReceivedNotice::receiveMessageID}, {"type", &ReceivedNotice::type},
    {"homeworkType", &ReceivedNotice::homeworkType}, {"senderName", &ReceivedNotice::senderName},
    {"receiverName", &ReceivedNotice::receiverName}, {"createtime", &ReceivedNotice::createtime},
    {"contentType", &ReceivedNotice::contentType}, {"content", &ReceivedNotice::content},
    {"isReceiptNum", &ReceivedNotice::isReceiptNum}, {"receiverid", &ReceivedNotice::receiverid},
    {"unRead", &ReceivedNotice::unRead},
};

// Reads the mapped columns first and then the draft mark, because the mark decides whether
// hiddentag is taken from the row. For a sent item the field keeps the value a fresh record has.
std::shared_ptr<MISNoticeSendedMessage> sentFromRow(const MISResultSet& rs) {
    auto m = kSentColumns.recordOfRow(rs);
    m->isDraft = rs.intForColumn("isDraft") != 0;
    // Only a draft's switch is its own; sent rows from the server are written 0.
    if (m->isDraft) m->hiddentag = rs.intForColumn("hiddentag");
    return m;
}

// Turns a result set into a vector by calling fromRow on each row. The element type is whatever
// fromRow returns, and a null result set gives an empty vector.
template <class Row>
auto rowsOf(const std::shared_ptr<MISResultSet>& rs, Row fromRow) {
    std::vector<decltype(fromRow(*rs))> rows;
    while (rs && rs->next()) rows.push_back(fromRow(*rs));
    return rows;
}

// Storing a received item never touches its read mark: a new row takes 1
// (unread), a stored one keeps what it has.
constexpr char kStoreReceived[] =
    "insert into master_received_message_table(zuqId, receiveMessageID, type, homeworkType, senderName, "
    "receiverName, createtime, contentType, content, isReceiptNum, receiverid, unRead) "
    "values(?,?,?,?,?,?,?,?,?,?,?,1) "
    "on conflict(receiveMessageID) do update set zuqId = excluded.zuqId, type = excluded.type, "
    "homeworkType = excluded.homeworkType, senderName = excluded.senderName, receiverName = excluded.receiverName, "
    "createtime = excluded.createtime, contentType = excluded.contentType, content = excluded.content, "
    "isReceiptNum = excluded.isReceiptNum, receiverid = excluded.receiverid";

// Storing again a received item whose text the row holds already (its push stored it, a
// pull brings it once more): the other columns only, and nothing at all when they hold
// the same already. The text may be megabytes; writing it again would copy it through
// the log for nothing.
constexpr char kStoreReceivedKeepingText[] =
    "update master_received_message_table set zuqId = ?1, type = ?2, homeworkType = ?3, senderName = ?4, "
    "receiverName = ?5, createtime = ?6, contentType = ?7, isReceiptNum = ?8, receiverid = ?9 "
    "where receiveMessageID = ?10 and (zuqId is not ?1 or type is not ?2 or homeworkType is not ?3 or "
    "senderName is not ?4 or receiverName is not ?5 or createtime is not ?6 or contentType is not ?7 or "
    "isReceiptNum is not ?8 or receiverid is not ?9)";

// Calls `remove` with the id of every entry whose result says the server deleted it (0).
template <class Remove>
void forEachDeleted(const Results& results, Remove remove) {
    // Each map goes from message id to result code, both as text. For {"15": "0", "16": "1"} only
    // 15 is passed to remove. The bounds span the whole int64_t range, so no id is cut down to a
    // narrower one.
    for (const auto& result : results)
        for (const auto& [id, code] : result)
            if (TolerantValue::integerFromText(code, std::numeric_limits<int64_t>::min(),
                                               std::numeric_limits<int64_t>::max()) == 0)
                remove(TolerantValue::integerFromText(id, std::numeric_limits<int64_t>::min(),
                                                      std::numeric_limits<int64_t>::max()));
}

} // namespace

// ---- Sent notices and drafts ------------------------------------------------------------

SentList MISSQLiteHandler::queryMasterMessagesWithLimit(int32_t limit, int8_t modelType, int64_t zuqId) {
    // The account's zuqId is matched against the sender column. Drafts live in the same table and
    // are not filtered out, so they come back among the sent items, newest first.
    return rowsOf(query("select * from  master_sended_message_table where type = ? and sender = ? "
                        "order by createtime desc limit ?",
                        {modelType, zuqId, limit}),
                  sentFromRow);
}

SentList MISSQLiteHandler::queryMasterMessagesWithMiniId(int64_t miniId, int32_t limit, int8_t modelType,
                                                         int64_t zuqId) {
    // Fetches the next older page. The comparison is strict, so passing the smallest id already
    // held does not return that item again.
    return rowsOf(query("select * from  master_sended_message_table where type = ? and sender = ? "
                        "and sendMessageID < ? order by createtime desc limit ?",
                        {modelType, zuqId, miniId, limit}),
                  sentFromRow);
}

SentList MISSQLiteHandler::querySendedNoticeMessagesWithMaxId(int64_t maxId, int64_t minId, int8_t modelType,
                                                              int64_t zuqId) {
    // Both ends are included and there is no limit: with maxId 20 and minId 10, items 10 and 20
    // are returned along with what lies between them.
    return rowsOf(query("select * from  master_sended_message_table where type = ? and sender = ? "
                        "and sendMessageID <= ? and sendMessageID >= ? order by createtime desc",
                        {modelType, zuqId, maxId, minId}),
                  sentFromRow);
}

void MISSQLiteHandler::insertMasterMessageWithMessages(const SentList& messages) {
    if (messages.empty()) return;
    // One batch covers the whole list. Null entries are skipped by the single insert and do not
    // stop the others.
    runBatch([&] {
        for (const auto& message : messages) insertIntoMasterMessageWithMessage(message);
    });
}

void MISSQLiteHandler::insertIntoMasterMessageWithMessage(const std::shared_ptr<MISNoticeSendedMessage>& m) {
    if (!m) return;
    // The statement replaces a conflicting row as a whole, so each column has to be supplied
    // again. The closing 0 is hiddentag, which means a switch stored earlier for the same item is
    // reset here.
    update("replace into master_sended_message_table(sendMessageID, type, homeworkType, sender, receiverName, "
           "createtime, contentType, content, isReceiptNum, isSchedule, scheduleTime, systemType, isDraft, hiddentag) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {m->sendMessageID, static_cast<int8_t>(m->type), m->homeworkType, m->sender, m->receiverName,
            m->createtime, m->contentType, m->content, m->isReceiptNum, m->isSchedule, m->scheduleTime,
            m->systemType, m->isDraft, 0});
}

void MISSQLiteHandler::insertSendedNoticeMessageWithModel(const std::shared_ptr<MISNHEDModel>& model, int64_t zuqId) {
    if (!model) return;
    // A model without a schedule time is stored with 0 in scheduleTime.
    const int64_t scheduleMS = model->scheduleTime ? Utils::date2MS(*model->scheduleTime) : 0;
    // The sender column takes zuqId, the value the queries and the delete match on. Unlike the
    // insert for server items, this one writes the model's own hiddentag, which sentFromRow reads
    // back for drafts.
    update("replace into master_sended_message_table(sendMessageID, type, homeworkType, sender, receiverName, "
           "createtime, contentType, content, isReceiptNum, isSchedule, scheduleTime, systemType, isDraft, hiddentag) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {model->sendMessageID, static_cast<int8_t>(model->type), model->jobType, zuqId, model->receivers,
            model->time, model->contentType, model->content, model->isReceiptNum, model->isSchedule, scheduleMS,
            model->systemType, static_cast<int8_t>(model->isDraft), static_cast<int8_t>(model->hiddentag)});
    // Only a draft has rows in the picture, voice and receiver tables. A sent item is complete
    // with the row above.
    if (!model->isDraft) return;
    // These three calls share one name and the argument types pick the overload: two string lists
    // go to the picture table, an optional path with a length to the voice table, and an int8_t
    // with a string to the receiver table. Changing the type of a model field can therefore change
    // or break the choice.
    insertNoticeDraftWithMessageId(model->sendMessageID, model->thumbUrls, model->imgUrls);
    insertNoticeDraftWithMessageId(model->sendMessageID, model->voiceUrl, model->voiceLength);
    insertNoticeDraftWithMessageId(model->sendMessageID, static_cast<int8_t>(model->type), model->receiverIDs);
}

void MISSQLiteHandler::insertNoticeDraftWithMessageId(int64_t messageId, const std::vector<std::string>& thumbPaths,
                                                      const std::vector<std::string>& imagePaths) {
    // If either list is empty there is no whole pair, and nothing is written.
    if (thumbPaths.empty() || imagePaths.empty()) return;
    // One thumbnail per picture; should the lists ever differ, only whole pairs are kept.
    const size_t pairs = std::min(thumbPaths.size(), imagePaths.size());
    // With three thumbnails and two pictures, pairs is 2: indexes 0 and 1 are stored and the third
    // thumbnail is left out.
    runBatch([&] {
        for (size_t i = 0; i < pairs; ++i) insertNoticeDraftWithMessageId(messageId, thumbPaths[i], imagePaths[i]);
    });
}

void MISSQLiteHandler::insertNoticeDraftWithMessageId(int64_t messageId, const std::string& thumbPath,
                                                      const std::string& imagePath) {
    // Both paths go into one row, which is what keeps a thumbnail tied to its picture when the
    // draft is read back.
    update("replace into master_notice_draft_image(sendMessageID, thumbPath, imgPath) values(?,?,?)",
           {messageId, thumbPath, imagePath});
}

void MISSQLiteHandler::insertNoticeDraftWithMessageId(int64_t messageId, const std::optional<std::string>& voicePath,
                                                      int32_t voiceLength) {
    // The row is written even when there is no path. The reader decides by voicePath, not by the
    // presence of a row, whether the draft has a voice recording.
    update("replace into master_notice_draft_voice(sendMessageID, voicePath, voiceLength) values(?,?,?)",
           {messageId, voicePath, voiceLength});
}

void MISSQLiteHandler::insertNoticeDraftWithMessageId(int64_t messageId, int8_t messageType,
                                                      const std::string& receiverIds) {
    // The receiver ids are kept as the one string the model holds. They are not split here, and
    // the query hands the same string back.
    update("replace into master_notice_draft_receivers(sendMessageID, type, receiverids) values(?,?,?)",
           {messageId, messageType, receiverIds});
}

MISSQLiteHandler::NoticeDraftImages MISSQLiteHandler::queryNoticeDraftImagesWithMessageId(int64_t messageId) {
    NoticeDraftImages images;
    auto rs = query("select * from  master_notice_draft_image where sendMessageID = ?", {messageId});
    // Each row adds one entry to both lists, with an empty string for a null column, so
    // thumbPaths[i] and imgPaths[i] stay a pair. Skipping a null on one side would shift all later
    // pairs.
    while (rs && rs->next()) {
        images.thumbPaths.push_back(rs->stringForColumn("thumbPath").value_or(""));
        images.imgPaths.push_back(rs->stringForColumn("imgPath").value_or(""));
    }
    return images;
}

std::optional<MISSQLiteHandler::NoticeDraftVoice> MISSQLiteHandler::queryNoticeDraftVoiceWithMessageId(int64_t messageId) {
    auto rs = query("select * from  master_notice_draft_voice where sendMessageID = ?", {messageId});
    std::optional<NoticeDraftVoice> voice;
    if (rs && rs->next()) {
        // A row whose voicePath is null counts as no voice, so the caller gets an empty optional
        // just as when there is no row.
        if (auto path = rs->stringForColumn("voicePath")) voice = NoticeDraftVoice{*path, rs->intForColumn("voiceLength")};
    }
    // Only the first row is looked at, so the result set has not reached its end and is closed
    // here.
    if (rs) rs->close();
    return voice;
}

std::string MISSQLiteHandler::queryNoticeDraftReceiverIdsWithMessageId(int64_t messageId) {
    auto rs = query("select * from  master_notice_draft_receivers where sendMessageID = ?", {messageId});
    // Stays empty when the draft has no receiver row. Should there be several rows, the last one
    // read wins.
    std::string receiverIds;
    while (rs && rs->next()) receiverIds = rs->stringForColumn("receiverids").value_or("");
    return receiverIds;
}

void MISSQLiteHandler::deleteSendedNoticeMessageWithSendedIds(const Results& results, int64_t zuqId) {
    if (results.empty()) return;
    // Removes only the items whose result code is 0, in one batch. They are passed on as not being
    // drafts, so the three draft tables are left alone.
    runBatch([&] {
        forEachDeleted(results, [&](int64_t id) { deleteSendedNoticeMessageWithSendedMessageId(id, false, zuqId); });
    });
}

void MISSQLiteHandler::deleteSendedNoticeMessageWithSendedMessageId(int64_t messageId, bool isDraft, int64_t zuqId) {
    // The sender condition keeps the delete to the account's own row. The same id under another
    // sender stays.
    update("delete from master_sended_message_table where sendMessageID = ? and sender = ?", {messageId, zuqId});
    // A caller removing a draft has to pass true, otherwise its pictures, voice and receivers stay
    // behind in their tables.
    if (!isDraft) return;
    deleteNoticeDraftImagesWithMessageId(messageId, zuqId);
    deleteNoticeDraftVoiceWithMessageId(messageId, zuqId);
    deleteNoticeDraftReceiverIdsWithMessageId(messageId, zuqId);
}

// The sender is accepted but not used: the insert for this table stores no sender, so the message
// id is the only key. The voice and receiver deletes work the same way.
void MISSQLiteHandler::deleteNoticeDraftImagesWithMessageId(int64_t messageId, int64_t /*sender*/) {
    update("delete from master_notice_draft_image where sendMessageID = ?", {messageId});
}

void MISSQLiteHandler::deleteNoticeDraftVoiceWithMessageId(int64_t messageId, int64_t /*sender*/) {
    update("delete from master_notice_draft_voice where sendMessageID = ?", {messageId});
}

void MISSQLiteHandler::deleteNoticeDraftReceiverIdsWithMessageId(int64_t messageId, int64_t /*sender*/) {
    update("delete from master_notice_draft_receivers where sendMessageID = ?", {messageId});
}

// Writes one item and returns its row id, or 0 when there is no item or no open database. The
// column list leaves out hiddentag, so that column takes its default from the table.
int64_t MISSQLiteHandler::insertMasterTipsWithTips(const std::shared_ptr<MISNoticeSendedMessage>& m) {
    if (!m || !db_) return 0;
    update("replace into master_sended_message_table(sendMessageID, type, homeworkType, sender, receiverName, "
           "createtime, contentType, content, isReceiptNum, isSchedule, scheduleTime, systemType, isDraft) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {m->sendMessageID, static_cast<int8_t>(m->type), m->homeworkType, m->sender, m->receiverName,
            m->createtime, m->contentType, m->content, m->isReceiptNum, m->isSchedule, m->scheduleTime,
            m->systemType, m->isDraft});
    // Has to follow the insert directly, because SQLite reports the row id of the latest insert on
    // the connection and another one in between would change the answer.
    return db_->lastInsertRowId();
}

// ---- Received notices ---------------------------------------------------------------------

ReceivedList MISSQLiteHandler::queryAllReceivedMasterMessages(int64_t zuqId) {
    // Selecting '' as content keeps the full texts, which can be very long, out of the result set.
    // The alias has to stay content, since that is the name kReceivedColumns looks up.
    return receivedLines(
        query("select zuqId, receiveMessageID, type, homeworkType, senderName, receiverName, createtime, contentType, "
              "'' as content, isReceiptNum, receiverid, unRead from master_received_message_table where zuqId = ? "
              "order by createtime desc",
              {zuqId}));
}

ReceivedList MISSQLiteHandler::queryReceivedMasterMessagesWithLimit(int32_t limit, int8_t modelType, int64_t zuqId) {
    // Gives the newest items of one type, at most limit of them, with the text again left to
    // receivedLines.
    return receivedLines(
        query("select zuqId, receiveMessageID, type, homeworkType, senderName, receiverName, createtime, contentType, "
              "'' as content, isReceiptNum, receiverid, unRead from master_received_message_table "
              "where type = ? and zuqId = ? order by createtime desc limit ?",
              {modelType, zuqId, limit}));
}

ReceivedList MISSQLiteHandler::queryReceivedMasterMessagesWithMiniId(int64_t miniId, int32_t limit,
                                                                     int8_t modelType, int64_t zuqId) {
    // The older page after miniId. The strict comparison leaves out the item with that id, which
    // the caller already has.
    return receivedLines(
        query("select zuqId, receiveMessageID, type, homeworkType, senderName, receiverName, createtime, contentType, "
              "'' as content, isReceiptNum, receiverid, unRead from master_received_message_table "
              "where type = ? and zuqId = ? and receiveMessageID < ? order by createtime desc limit ?",
              {modelType, zuqId, miniId, limit}));
}

ReceivedList MISSQLiteHandler::queryReceivedNoticeMessagesWithMaxId(int64_t maxId, int64_t minId, int8_t modelType,
                                                                    int64_t zuqId) {
    // Includes both maxId and minId and sets no limit, so the caller's range alone decides how
    // many items are loaded.
    return receivedLines(
        query("select zuqId, receiveMessageID, type, homeworkType, senderName, receiverName, createtime, contentType, "
              "'' as content, isReceiptNum, receiverid, unRead from master_received_message_table "
              "where type = ? and zuqId = ? and receiveMessageID <= ? and receiveMessageID >= ? "
              "order by createtime desc",
              {modelType, zuqId, maxId, minId}));
}

// Completes the rows of the received queries in two steps: the records are read with an empty
// content, then the beginnings of all their texts are fetched in one call. The items returned hold
// only a shortened text, so storing one again could put that in place of the full text.
ReceivedList MISSQLiteHandler::receivedLines(const std::shared_ptr<MISResultSet>& rows) {
    ReceivedList list = kReceivedColumns.records(rows);
    // Without rows there is nothing to look up, and without a database the items keep their empty
    // content.
    if (list.empty() || !db_) return list;
    std::vector<int64_t> ids;
    ids.reserve(list.size());
    // The ids are gathered in list order because the texts are matched to the items by position
    // below.
    for (const auto& item : list) ids.push_back(item->receiveMessageID);
    // The limit is in bytes and is derived from the length of a shown line, so a text of megabytes
    // costs no more here than what a list displays.
    auto texts = db_->textPrefixes("master_received_message_table", "content", ids,
                                   Utils::shownTextBytes(Utils::kShownLineLength));
    // Relies on textPrefixes giving one entry for each id in the same order. Each text is moved,
    // as the vector is not used again.
    for (size_t i = 0; i < list.size(); ++i) list[i]->content = std::move(texts[i]);
    return list;
}

void MISSQLiteHandler::insertReceivedMasterMessageWithMessages(const ReceivedList& messages, int64_t zuqId) {
    if (messages.empty()) return;
    // Groups the writes of a whole pull into one batch, while each item still chooses its own
    // statement in storeReceived.
    runBatch([&] {
        for (const auto& message : messages) insertReceivedMasterMessageWithMessage(message, zuqId);
    });
}

void MISSQLiteHandler::insertReceivedMasterMessageWithMessage(const std::shared_ptr<MISNoticeMessage>& m,
                                                              int64_t zuqId) {
    if (!m) return;
    // The item's own unRead is not passed on, so a value set by the caller has no effect on the
    // stored read mark.
    storeReceived(zuqId, m->receiveMessageID, m->type, m->homeworkType, m->senderName, m->receiverName, m->createtime,
                  m->contentType, m->content, m->isReceiptNum, m->receiverid);
}

void MISSQLiteHandler::insertReceivedMasterMessageWithProtocol(const std::shared_ptr<MISNoticeMessageProtocol>& m,
                                                               int64_t zuqId) {
    // A push addressed to another identity of the teacher is not kept.
    if (!m || m->receiverid != zuqId) return;
    // Past the check above, receiverid equals zuqId, so a pushed item has the same number in both
    // columns. Pulled items skip that check and may differ. Both routes end in the same writer,
    // which lets a pull meet a row that a push has stored.
    storeReceived(zuqId, m->receiveMessageid, m->type, m->homeworkType, m->senderName, m->receiverName, m->createtime,
                  m->contentType, m->content, m->isReceiptNum, m->receiverid);
}

// The single writer for received items. It first asks whether the row already holds this very text
// and then picks the statement: the update without content if so, the full insert or update if
// not.
void MISSQLiteHandler::storeReceived(int64_t zuqId, int64_t id, int32_t type, int32_t homeworkType,
                                     const std::string& senderName, const std::string& receiverName,
                                     const std::string& createtime, int32_t contentType, const std::string& content,
                                     int32_t isReceiptNum, int64_t receiverid) {
    if (db_ && db_->holdsText("master_received_message_table", "content", id, content)) {
        // The values follow the numbered parameters, with the id last as ?10. Each of the first
        // nine is used twice, once to set and once to compare. When the same item arrives again
        // unchanged, no comparison finds a difference and no row is written. The comparisons use
        // "is not" so that a null against a value counts as a difference, which "<>" would miss.
        update(kStoreReceivedKeepingText, {zuqId, static_cast<int8_t>(type), homeworkType, senderName, receiverName,
                                           createtime, contentType, isReceiptNum, receiverid, id});
        return;
    }
    // Here the id is the second value, not the last as in the update above. The unread mark is
    // fixed in the statement and has no parameter.
    update(kStoreReceived, {zuqId, id, static_cast<int8_t>(type), homeworkType, senderName, receiverName, createtime,
                            contentType, content, isReceiptNum, receiverid});
}

void MISSQLiteHandler::deleteReceivedNoticeMessageWithReceivedIds(const Results& results, int64_t zuqId) {
    if (results.empty()) return;
    // As with sent items, only entries with result code 0 are deleted, and all of them within one
    // batch.
    runBatch([&] {
        forEachDeleted(results, [&](int64_t id) { deleteReceivedNoticeMessageWithReceivedId(id, zuqId); });
    });
}

void MISSQLiteHandler::deleteReceivedNoticeMessageWithReceivedId(int64_t messageId, int64_t zuqId) {
    // Both conditions have to hold, so an item stored under another zuqId is not removed by this
    // account.
    update("delete from master_received_message_table where receiveMessageID = ? and zuqId = ?", {messageId, zuqId});
}

// Marks an item as read by setting 0, matching on the message id alone. Storing the item again
// later keeps that 0, since neither store statement sets unRead on an existing row.
void MISSQLiteHandler::updateUnReadWithNoticeMessageId(int64_t messageId) {
    update("update master_received_message_table set unRead = 0 where receiveMessageID = ?", {messageId});
}

// Empties the received items of one account only, while clearMasterReceivedMessageTable below
// removes those of all accounts.
void MISSQLiteHandler::deleteMasterReceivedMessageTable(int64_t zuqId) {
    update("delete from master_received_message_table where zuqId = ?", {zuqId});
}

void MISSQLiteHandler::clearMasterReceivedMessageTable() { update("delete from master_received_message_table"); }

// Stores the item through the ordinary received path, so a new row starts as unread, and returns 0
// when there is no item or no open database.
int64_t MISSQLiteHandler::insertReceivedMasterTipsWithTips(const std::shared_ptr<MISNoticeMessage>& message,
                                                           int64_t zuqId) {
    if (!message || !db_) return 0;
    insertReceivedMasterMessageWithMessage(message, zuqId);
    // Read straight after the store, before another insert on the connection can change the value.
    return db_->lastInsertRowId();
}
