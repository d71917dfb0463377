/*
 * Fills one member from JSON or from a binary packet, leaving its isChecked selection as it was.
 */
#include "Data/Notices/MISMasterContact.h"

#include "Core/BDSafe.h"
#include "Core/Utils.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdio>
#include <nlohmann/json.hpp>

void MISMasterContact::readWithJSONObject(const nlohmann::json& object) {
    userId = BDSafe::longlongValueForKey(object, "userId");
    childrenId = BDSafe::longlongValueForKey(object, "childrenId");
    userName = Utils::stringValueFromObj(object, "userName");
    role = Utils::intValueFromObj(object, "role");
    avatar = Utils::stringValueFromObj(object, "avatar");
    pinyin = Utils::stringValueFromObj(object, "pinyin");
    // Only the JSON form carries these two ids; readWithPacket leaves both unchanged, so they stay
    // 0 in a newly created member.
    groupId = BDSafe::longlongValueForKey(object, "groupId");
    classId = BDSafe::longlongValueForKey(object, "classId");
}

void MISMasterContact::readWithPacket(MISMessagePacket& packet) {
    // Fields are found by position, not by name: each read advances the cursor, so the order of
    // these calls is the packet layout. An absent string becomes "".
    userId = packet.readLong();
    childrenId = packet.readLong();
    userName = packet.readUTF8String().value_or("");
    role = packet.readInt();
    avatar = packet.readUTF8String().value_or("");
    pinyin = packet.readUTF8String().value_or("");
}

std::string MISMasterContact::description() const {
    char address[32];
    // The size argument bounds the write; a 64-bit address printed as 0x and 16 hex digits takes
    // 19 bytes with its terminator, within the 32.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<MISMasterContact: ") + address + "> userId: " + std::to_string(userId) +
           ", childrenId: " + std::to_string(childrenId) + ", userName: " + userName + ", role: " +
           std::to_string(role) + ", classId: " + std::to_string(classId) + ", isChecked: " +
           (isChecked ? "YES" : "NO");
}
