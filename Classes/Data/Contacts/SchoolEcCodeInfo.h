#pragma once
// The enterprise (EC) code of one of the user's schools.
#include <memory>
#include <string>

class MISMessagePacket;

class SchoolEcCodeInfo {
public:
    static std::shared_ptr<SchoolEcCodeInfo> create() { return std::make_shared<SchoolEcCodeInfo>(); }

    std::string schoolname;
    std::string ecCode;

    // Reads the record at the packet's cursor: text schoolname, text ecCode.
    void clientUnpackImpl(MISMessagePacket& packet);

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
