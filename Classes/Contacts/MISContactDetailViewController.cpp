#include "Contacts/MISContactDetailViewController.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"

std::shared_ptr<MISContactDetailViewController> MISContactDetailViewController::initWithUserId(int64_t userId) {
    return initWithContactUser(MISContactDataHandler::handler()->getContact(userId));
}

std::shared_ptr<MISContactDetailViewController> MISContactDetailViewController::initWithContactUser(
    const std::shared_ptr<MISContactUser>& contact) {
    auto page = platform::ui::create<MISContactDetailViewController>();
    page->contact_ = contact;
    if (contact) page->setTitle(contact->alias);
    return page;
}
