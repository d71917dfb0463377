#include "Data/Chat/MISMessageDataHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISMessageDataHandler> MISMessageDataHandler::handler() {
    return platform::Singletons::get<MISMessageDataHandler>([] { return std::make_shared<MISMessageDataHandler>(); });
}

void MISMessageDataHandler::logout() {
    // Completed with the chat data handler.
}

void MISMessageDataHandler::processReceiverMessage(const std::shared_ptr<MISMessage>&) {
    // Completed with the chat data handler's message side.
}
