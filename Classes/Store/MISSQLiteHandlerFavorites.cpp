// The favourites: folders (favorite_table), saved copies of chat messages
// (favorite_msg_table) and the links between them (favorite_detail_table).
//
// Folder and link rows carry a pending mark in favorite_detail_upload_action: the
// operation code of a local change the server has not acknowledged (4 rename, 5
// delete a folder; 6 add, 7 remove a message), 0 once it has. The pending queries
// return every marked row; the listing queries leave out the rows that are gone on
// the device (5 and 7, and 3, which earlier versions wrote for the same purpose),
// so a deleted folder or a removed message stays away while its deletion waits.
// Inserts are plain: the callers look a row up first where they want only one.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

// ---- Folders --------------------------------------------------------------------------

void MISSQLiteHandler::insertFavoriteInfoWithFavoriteId(int64_t favoriteId, const std::string& name, bool preset,
                                                        int8_t action) {
    // The values bind by position, so they must stay in the order of the column list. The mark
    // goes in with the row, so a folder inserted with a non-zero action is in queryFavoriteSYN
    // from the start.
    update("insert into favorite_table (favorite_id, favorite_name, favorite_prsete, favorite_detail_upload_action) "
           "values (?,?,?,?)",
           {favoriteId, name, preset ? 1 : 0, action});
}

// Name and mark change in one statement, so a new name is not stored without its mark. With action
// 4 the folder stays in queryFavorite under the new name and is also returned by queryFavoriteSYN.
void MISSQLiteHandler::updateFavoriteWithFavoriteId(int64_t favoriteId, const std::string& name, int8_t action) {
    update("update favorite_table set favorite_detail_upload_action = ? ,favorite_name = ? where favorite_id = ?",
           {action, name, favoriteId});
}

// Changes the mark and keeps the name. Setting 5 hides the folder from queryFavorite but keeps its
// row for queryFavoriteSYN; setting 0 takes it out of the pending rows. An id without a row
// changes nothing.
void MISSQLiteHandler::updateFavoriteWithFavoriteId(int64_t favoriteId, int8_t action) {
    update("update favorite_table set favorite_detail_upload_action = ? where favorite_id = ?", {action, favoriteId});
}

// Drops the row whatever its mark, so a change still waiting there is lost with it. The statement
// names only the folder table; the folder's links go through the one-argument
// deleteFavoriteDetailWithFavoriteId.
void MISSQLiteHandler::deleteFavoriteWithFavoriteId(int64_t favoriteId) {
    update("delete from favorite_table where favorite_id = ?", {favoriteId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavorite() {
    return query("select * from favorite_table where favorite_detail_upload_action not in (3, 5, 7)");
}

// Also returns the folders that queryFavorite hides, so the caller has to read the mark to tell a
// deletion from a rename.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteSYN() {
    return query("select * from favorite_table where favorite_detail_upload_action <> 0");
}

// Does not look at the mark: a folder waiting for its deletion is found too, so a lookup before an
// insert sees that its id is still taken.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteWithFavoriteId(int64_t favoriteId) {
    return query("select * from favorite_table where favorite_id = ?", {favoriteId});
}

// ---- Saved messages -----------------------------------------------------------------------

void MISSQLiteHandler::insertFavoriteMessageWithMsgId(int64_t msgId, int32_t userFlag, int64_t contactId,
                                                      const std::string& avatarURL, const std::string& alias,
                                                      int16_t type, const std::string& content,
                                                      std::optional<platform::Date> recvTime, int32_t length) {
    update("insert into favorite_msg_table (favorite_msg_id, favorite_msg_user_flag, favorite_msg_contact_id, "
           "favorite_msg_avatar, favorite_msg_alias, favorite_msg_content_type, favorite_msg_content, "
           "favorite_msg_time, favorite_msg_audio_len) values (?,?,?,?,?,?,?,?,?)",
           {msgId, userFlag, contactId, avatarURL, alias, type, content, recvTime, length});
}

// Reads the copies without consulting the links, so a message whose links are all marked 7 is
// still returned.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteMessage() {
    return query("select * from favorite_msg_table");
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteMessageWithMsgId(int64_t msgId) {
    return query("select * from favorite_msg_table where favorite_msg_id = ?", {msgId});
}

// Deletes the copy only; links to the message are rows of their own and need their own delete.
void MISSQLiteHandler::deleteFavoriteMessageWithMsgId(int64_t msgId) {
    update("delete from favorite_msg_table where favorite_msg_id = ?", {msgId});
}

// ---- Links ----------------------------------------------------------------------------------

void MISSQLiteHandler::insertFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action) {
    update("insert into favorite_detail_table(favorite_id, favorite_msg_id, favorite_detail_upload_action ) "
           "values (?,?,?)",
           {favoriteId, msgId, action});
}

// Overwrites whatever mark the link has. Where the mark may have changed since the caller read it,
// the overload with pending is the one that checks.
void MISSQLiteHandler::updateFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action) {
    update("update favorite_detail_table set favorite_detail_upload_action = ? where favorite_id = ? and "
           "favorite_msg_id = ?",
           {action, favoriteId, msgId});
}

// Changes the mark only while it still equals pending. Say an addition (6) is acknowledged with
// action 0 and pending 6: if the message was removed meanwhile, the mark is 7, no row matches, and
// the removal keeps waiting.
void MISSQLiteHandler::updateFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action,
                                                          int8_t pending) {
    update("update favorite_detail_table set favorite_detail_upload_action = ? where favorite_id = ? and "
           "favorite_msg_id = ? and favorite_detail_upload_action = ?",
           {action, favoriteId, msgId, pending});
}

void MISSQLiteHandler::deleteFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId) {
    update("delete from favorite_detail_table where favorite_id = ? and favorite_msg_id = ?", {favoriteId, msgId});
}

// Finishes a removal without losing a newer addition. If a link marked 7 was set back to 6 before
// the acknowledgement arrived, the row stays; with 7 or 0 it is deleted.
void MISSQLiteHandler::deleteRemovedFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId) {
    update("delete from favorite_detail_table where favorite_id = ? and favorite_msg_id = ? and "
           "favorite_detail_upload_action <> 6",
           {favoriteId, msgId});
}

// Takes all links of the folder, those with waiting changes included. The saved messages
// themselves stay in favorite_msg_table.
void MISSQLiteHandler::deleteFavoriteDetailWithFavoriteId(int64_t favoriteId) {
    update("delete from favorite_detail_table where favorite_id = ?", {favoriteId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteDetail() {
    return query("select * from favorite_detail_table where favorite_detail_upload_action not in (3, 5, 7)");
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteDetailSYN() {
    return query("select * from favorite_detail_table where favorite_detail_upload_action <> 0");
}

// Ignores the mark, so a link hidden as removed is found as well; the caller can then change its
// mark instead of inserting the pair again.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId) {
    return query("select * from favorite_detail_table where favorite_id = ? and favorite_msg_id = ?",
                 {favoriteId, msgId});
}

// Tells which folders hold the message on the device. Only the link's own mark is tested, not the
// mark of the folder it points to.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteDetailWithMsgId(int64_t msgId) {
    return query("select * from favorite_detail_table where favorite_msg_id = ? and "
                 "favorite_detail_upload_action not in (3, 5, 7)",
                 {msgId});
}
