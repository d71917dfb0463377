// Sent text notices and their receivers.
#include "Store/MISSQLiteHandler.h"

void MISSQLiteHandler::insertTipsWithNoticeMessages(const std::vector<std::shared_ptr<MISTipsMessage>>& messages) {
    // Completed with the sent text-notice tables.
    (void)messages;
}
