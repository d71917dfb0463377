#pragma once
// The student-side contact list: the body of the reply 0x1274 and the push 0x1276.
// The teacher-side list without its classes and custom groups, its teacher and
// parent records those of the teacher-side list.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISContactParentProtocolPubAccount;
class MISContactStudentProtocolStudent;
class MISContactTeacherProtocolParent;
class MISContactTeacherProtocolTeacher;

class MISContactStudentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactStudentProtocol> create() { return std::make_shared<MISContactStudentProtocol>(); }

    // In the order the body carries them.
    std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> teachers;
    std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> parents;
    std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> pubAccounts;
    std::vector<std::shared_ptr<MISContactStudentProtocolStudent>> students;
    // Relation ids of contacts that are gone; unset unless the body announces some.
    std::optional<std::vector<int64_t>> delContactIds;
    int8_t synType = 0;
    bool bPush = false;

    // synType int8, bPush int8: the request body of 0x1273 (the request method writes
    // these two bytes itself).
    void clientPackImpl(MISMessagePacket& packet) override;
    // Five lists, each an int32 count and that many records: teachers, parents, public
    // accounts, students, deleted relation ids. A body cut short keeps the records
    // read whole before the cut; the lists after it stay empty, the deleted ids unset.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
