#pragma once
// The family-side contact list: the body of the reply 0x1212 and the push 0x1224.
// The teacher-side list without its classes and custom groups.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactParentProtocolParent;
class MISContactParentProtocolPubAccount;
class MISContactParentProtocolStudent;
class MISContactParentProtocolTeacher;

class MISContactParentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactParentProtocol> create() { return std::make_shared<MISContactParentProtocol>(); }

    // In the order the body carries them.
    std::vector<std::shared_ptr<MISContactParentProtocolTeacher>> teachers;
    std::vector<std::shared_ptr<MISContactParentProtocolParent>> parents;
    std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> pubAccounts;
    std::vector<std::shared_ptr<MISContactParentProtocolStudent>> students;
    std::vector<int64_t> delContactIds; // relation ids of contacts that are gone
    int8_t synType = 0;
    int8_t bPush = 0;

    // synType int8, bPush int8: the request body of 0x1211 (the request method writes
    // these two bytes itself).
    void clientPackImpl(MISMessagePacket& packet) override;
    // Five lists, each an int32 count and that many records (none for a count of 0 or
    // less): teachers, parents, public accounts, students, deleted relation ids. A
    // body cut short keeps the records read whole before the cut; the lists after it
    // stay empty.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
