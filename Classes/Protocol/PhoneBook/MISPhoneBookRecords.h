#pragma once
// The records of the phone-book replies, read at the packet's cursor. A list is an
// int32 count (none for 0 or less) and that many records; each record is kept once
// read whole, and nothing is reserved by the count, which is the sender's word. A
// read past the end of the packet throws, as every field read does.
#include <cstdint>
#include <memory>
#include <vector>

class MISClassInfo;
class MISMessagePacket;
class MISPhoneBookContact;

namespace MISPhoneBookRecords {

// Entries: userId int64, username, mobile strings, flag int32, pinyin, thumb strings,
// and with `withRole` (the parent class book) role int8.
void readEntries(MISMessagePacket& packet, std::vector<std::shared_ptr<MISPhoneBookContact>>& entries,
                 bool withRole);
// Classes: classId int64, className string.
void readClasses(MISMessagePacket& packet, std::vector<std::shared_ptr<MISClassInfo>>& classes);

} // namespace MISPhoneBookRecords
