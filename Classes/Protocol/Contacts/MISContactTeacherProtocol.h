#pragma once
// The teacher-side contact list: the body of the reply 0x1204 and the push 0x1222.
// Everything the teacher's contact book is built from: classes and custom groups
// with their members' user ids, the contact records of teachers, parents, public
// accounts and students, and the relation ids of contacts that are gone.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactParentProtocolStudent;
class MISContactTeacherProtocolClass;
class MISContactTeacherProtocolGroup;
class MISContactTeacherProtocolParent;
class MISContactTeacherProtocolPubAccount;
class MISContactTeacherProtocolTeacher;

class MISContactTeacherProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactTeacherProtocol> create() { return std::make_shared<MISContactTeacherProtocol>(); }

    // In the order the body carries them.
    std::vector<std::shared_ptr<MISContactTeacherProtocolClass>> classes;
    std::vector<std::shared_ptr<MISContactTeacherProtocolGroup>> groups;
    std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> teachers;
    std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> parents;
    std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>> pubAccounts;
    // The student record class of the family-side list.
    std::vector<std::shared_ptr<MISContactParentProtocolStudent>> students;
    std::vector<int64_t> delContactIds; // relation ids of contacts that are gone
    // Neither is set nor read.
    int8_t synType = 0;
    bool bPush = false;

    // Seven lists, each an int32 count and that many records (none for a count of 0
    // or less): classes, groups, teachers, parents, public accounts, students,
    // deleted relation ids. A body cut short keeps the records read whole before the
    // cut; the lists after it stay empty.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
