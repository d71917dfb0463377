#pragma once
// The profile page of one contact (teacher, parent, student or public account), made
// with the contact or with a user id looked up in the contact data, and titled with the
// contact's remark name.
//
// Until the contact profile is built, the page shows its title and an empty list: the
// header, the rows by kind of contact and the chat, homepage and call buttons come with
// that page.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>

class MISContactUser;

class MISContactDetailViewController : public MISTableViewController {
public:
    // Looks the user up in the contact data and goes on as `initWithContactUser`, with no
    // contact when the data does not hold the user.
    static std::shared_ptr<MISContactDetailViewController> initWithUserId(int64_t userId);
    static std::shared_ptr<MISContactDetailViewController> initWithContactUser(
        const std::shared_ptr<MISContactUser>& contact);

    // The contact shown; none when the page was made with an unknown user id.
    const std::shared_ptr<MISContactUser>& contact() const { return contact_; }

private:
    std::shared_ptr<MISContactUser> contact_;
};
