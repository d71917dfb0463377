#include "Data/Contacts/MISContactDataHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISContactDataHandler> MISContactDataHandler::handler() {
    return platform::Singletons::get<MISContactDataHandler>([] { return std::make_shared<MISContactDataHandler>(); });
}

void MISContactDataHandler::logout() {
    // Completed with the contact data handler.
}
