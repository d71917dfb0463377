#include "Data/Forum/MISNoticeDataHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISNoticeDataHandler> MISNoticeDataHandler::handler() {
    return platform::Singletons::get<MISNoticeDataHandler>([] { return std::make_shared<MISNoticeDataHandler>(); });
}

void MISNoticeDataHandler::reloadData() {
    // Completed with the forum notices.
}

void MISNoticeDataHandler::logout() {
    // Completed with the forum notices.
}
