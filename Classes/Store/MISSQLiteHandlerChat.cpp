// Conversations, messages with their delivery states, cloud-history sessions and
// the newest message time.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"

void MISSQLiteHandler::insertLastMessageTimeWithTime(platform::Date time) {
    update("insert into last_message_time (last_message_time) values (?)", {time});
}
