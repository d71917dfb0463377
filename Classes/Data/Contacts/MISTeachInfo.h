#pragma once
// One line of the teacher's teaching information: the classes headed and taught
// and the subjects, in one school.
#include <memory>
#include <string>
#include <vector>

class MISMessagePacket;

class MISTeachInfo {
public:
    static std::shared_ptr<MISTeachInfo> create() { return std::make_shared<MISTeachInfo>(); }

    std::string schoolName;
    std::string leadClassName;  // the classes the teacher heads
    std::string teachClassName; // the classes the teacher teaches
    std::string subjectName;    // the subjects taught

    // Reads the record at the packet's cursor: the four texts in the order above.
    void clientUnpackImpl(MISMessagePacket& packet);
    // Reads an int32 count and then that many records, appending each one once it is
    // read whole (a reply cut short keeps the records before the cut).
    static void readList(MISMessagePacket& packet, std::vector<std::shared_ptr<MISTeachInfo>>& out);
};
