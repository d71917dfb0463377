#include "Protocol/Contacts/MISContactClassParentProtocol.h"

#include "Data/Contacts/MISContactClassInfo.h"
#include "Data/Contacts/MISContactParentInfo.h"
#include "Protocol/MISMessagePacket.h"

namespace {

// An int32 count, then that many records; nothing is reserved by the count, which is
// the sender's word.
template <class Record>
void readRecords(MISMessagePacket& packet, std::vector<std::shared_ptr<Record>>& list) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto record = Record::create();
        record->clientUnpackImpl(packet);
        list.push_back(std::move(record));
    }
}

} // namespace

void MISContactClassParentProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(classId); }

void MISContactClassParentProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    readRecords(packet, classes);
    readRecords(packet, parents);
}
