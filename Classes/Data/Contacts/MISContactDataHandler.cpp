#include "Data/Contacts/MISContactDataHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISContactDataHandler> MISContactDataHandler::handler() {
    return platform::Singletons::get<MISContactDataHandler>([] { return std::make_shared<MISContactDataHandler>(); });
}

bool MISContactDataHandler::isAvailable() const {
    // Completed with the contact data handler; until then no contact is held.
    return false;
}

void MISContactDataHandler::loadContact() {
    // Completed with the contact data handler.
}

void MISContactDataHandler::logout() {
    // Completed with the contact data handler.
}
