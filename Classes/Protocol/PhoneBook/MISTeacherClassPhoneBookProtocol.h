#pragma once
// The teacher class phone book, 0x5103 with reply 0x5104: with class id 0 the list of
// the teacher's classes, with a class id that class's entries. The reply does not
// name the class it answers: the message handler fills `classId` of a decoded reply
// with the id of the request it answers.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISClassInfo;
class MISPhoneBookContact;

class MISTeacherClassPhoneBookProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISTeacherClassPhoneBookProtocol> create() {
        return std::make_shared<MISTeacherClassPhoneBookProtocol>();
    }

    // The request's class id (0: the class list). In a decoded reply, the class id of
    // the request it answers; the class its entries are filed under.
    int64_t classId = 0;

    // ---- reply, in wire order ----
    std::vector<std::shared_ptr<MISClassInfo>> classes;
    std::vector<std::shared_ptr<MISPhoneBookContact>> contacts;
    // The reply's int32 kind: 1 the class list, any other value one class's entries.
    int64_t type = 0;

    // Declared with the body; nothing reads or writes it.
    int64_t phonebookInfoType = 0;

    // classId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int32 count and the classes, int32 count and the entries (no role), type int32.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
