// Favourites: the saved copies of chat messages.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryFavoriteMessageWithMsgId(int64_t msgId) {
    return query("select * from favorite_msg_table where favorite_msg_id = ?", {msgId});
}
