#pragma once
// One entry of a phone book: a person with the mobile number the school keeps for
// them, whether they already use the phone-book service, and the day this device
// last invited them to it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISPhoneBookContact {
public:
    static std::shared_ptr<MISPhoneBookContact> create() { return std::make_shared<MISPhoneBookContact>(); }

    // Nothing sets it on an entry: the class of an entry is the class whose list was
    // read or requested.
    int64_t classId = 0;
    // The person's user id, the key of the entry in every phone-book table.
    int64_t userId = 0;
    std::string username;
    std::string mobile;
    // 1: the person already uses the service, so no invitation is offered.
    int32_t flag = 0;
    // For sorting and the phone-book search.
    std::string pinyin;
    // Avatar address.
    std::string thumb;
    // The day stamp (yyyyMMdd) of the last invitation from this device; the empty text
    // when there was none, and no text at all when the stored column is NULL.
    std::optional<std::string> inviteTime = std::string();
    // Parent class book only: 1 teacher, 2 parent; 0 in the other books.
    int8_t role = 0;

    // A debugging text: the class, the address and every field but `role`.
    std::string description() const;
};
