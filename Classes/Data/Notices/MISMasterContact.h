#pragma once
// One member of a class or teacher group in the notice recipient tree: a parent
// (standing for one child) in a class, a teacher in a teacher group.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class MISMessagePacket;

class MISMasterContact {
public:
    static std::shared_ptr<MISMasterContact> create() { return std::make_shared<MISMasterContact>(); }

    int64_t userId = 0;     // the member's user id
    int64_t childrenId = 0; // for a parent, the child the parent stands for
    std::string userName;
    std::string pinyin;     // pinyin of the name
    int32_t role = 0;       // role code as the server sends it
    std::string avatar;     // avatar URL
    bool isChecked = false; // selected in a picker
    int64_t classId = 0;    // the group the member belongs to
    int64_t groupId = 0;    // the group id as the JSON gives it

    // One member object of the notice-contacts JSON: "userId", "childrenId",
    // "userName", "role", "avatar", "pinyin", "groupId", "classId". Ids are read
    // whole as 64-bit numbers, numeric texts included; a missing or unreadable
    // number reads 0, a missing text "".
    void readWithJSONObject(const nlohmann::json& object);
    // At the packet's cursor: int64 userId, int64 childrenId, string userName,
    // int32 role, string avatar, string pinyin.
    void readWithPacket(MISMessagePacket& packet);

    // Debugging text: the class, the object's address and the main fields.
    std::string description() const;
};
