#include "Data/Notices/MISMasterNoticeHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISMasterNoticeHandler> MISMasterNoticeHandler::handler() {
    return platform::Singletons::get<MISMasterNoticeHandler>([] { return std::make_shared<MISMasterNoticeHandler>(); });
}

void MISMasterNoticeHandler::logout() {
    // Completed with the notice handler.
}

void MISMasterNoticeHandler::getNoticeContacts() {
    // Completed with the notice handler.
}

void MISMasterNoticeHandler::fetchReceivedNHEDMessages() {
    // Completed with the notice handler.
}
