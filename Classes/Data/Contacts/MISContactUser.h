#pragma once
// A person of the contact book: a teacher, parent, student or public account (the
// four subclasses). The store builds bare ones only to carry a record into a row.
#include "Data/Contacts/MISContactBase.h"

#include <cstdint>
#include <memory>
#include <string>

// `contactType` codes.
enum class MISContactType : int8_t { Teacher = 1, Parent = 2, Student = 3, PublicAccount = 4 };

// `contactFriendState` codes.
enum class MISContactFriendState : int32_t {
    Pending = 0, // an incoming add request waiting for an answer
    Friend = 1,
    Handled = 2,     // an add request that has been answered
    PushAccepted = 3 // became a friend by a server push and not yet greeted
};

class MISContactUser : public MISContactBase {
public:
    static std::shared_ptr<MISContactUser> create() { return std::make_shared<MISContactUser>(); }

    int8_t contactType = 0;
    int64_t contactID = 0;     // the person's user id (a public account's own id)
    int64_t contactRelaID = 0; // the id of the contact relation, as the server numbers it
    std::string avatarAdress;  // for a parent, the child's picture
    std::string contactName;   // the registered name
    int8_t sex = 0;
    std::string birthday;
    int32_t level = 0;
    std::string signature;
    std::string alias; // the signed-in user's remark name for the person; empty for none
    std::string phonenumber;
    int32_t contactFriendState = 0;
    bool isPreset = false;       // put there by the server: never greeted, never deleted by the user
    std::string verifyText;      // the greeting sent with an add request
    bool bAddFriendCheck = true; // adding this person needs confirmation
    int8_t isLogicDelete = 0;    // non-zero: kept in the caches, left out of every list

    // The alias when there is one, else the registered name.
    std::optional<std::string> displayName() const override;
};
