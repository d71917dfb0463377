#pragma once
// Contact list bodies (0x1204/0x1222, 0x1212/0x1224, 0x1274/0x1276) written as the
// server writes them, for tests and benchmarks.
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contactwire {

inline void writeTexts(MISMessagePacket& p, const std::vector<std::string>& texts) {
    p.appendInt(static_cast<int32_t>(texts.size()));
    for (const auto& t : texts) p.appendUTF8String(t);
}

// A class or custom group.
struct Group {
    int64_t id = 0;
    int8_t type = 0;
    std::string name;
    std::vector<int64_t> members;

    void write(MISMessagePacket& p) const {
        p.appendLong(id);
        p.appendByte(type);
        p.appendUTF8String(name);
        p.appendInt(static_cast<int32_t>(members.size()));
        for (int64_t m : members) p.appendLong(m);
    }
};

// The fields a teacher, parent or student record starts with, up to the phone.
struct PersonHead {
    int8_t type = 1;
    int64_t relaId = 0;
    int64_t userId = 0;
    std::string avatar;
    std::string name;
    int8_t sex = 1;
    std::string birthday;
    int32_t level = 0;
    std::string signature;
    std::string alias;
    std::string pinyin;
    int8_t friendState = 1;
    int8_t preset = 0;
    std::string verify;
    std::string phone;

    void write(MISMessagePacket& p) const {
        p.appendByte(type);
        p.appendLong(relaId);
        p.appendLong(userId);
        p.appendUTF8String(avatar);
        p.appendUTF8String(name);
        p.appendByte(sex);
        p.appendUTF8String(birthday);
        p.appendInt(level);
        p.appendUTF8String(signature);
        p.appendUTF8String(alias);
        p.appendUTF8String(pinyin);
        p.appendByte(friendState);
        p.appendByte(preset);
        p.appendUTF8String(verify);
        p.appendUTF8String(phone);
    }
};

// A teacher or student record (the two share their layout).
struct Person : PersonHead {
    int8_t visible = 0;
    // Written only while visible is not 0.
    std::string honor;
    std::vector<std::string> infos;

    void write(MISMessagePacket& p) const {
        PersonHead::write(p);
        p.appendByte(visible);
        if (visible == 0) return;
        p.appendUTF8String(honor);
        writeTexts(p, infos);
    }
};

struct Parent : PersonHead {
    Parent() {
        type = 2;
        sex = 2;
    }

    std::string childAvatar;
    int8_t childVisible = 0;
    // Written only while childVisible is not 0.
    int64_t childId = 0;
    std::string childName;
    int8_t childSex = 1;
    std::string childBirthday;
    std::vector<std::string> childInfos;

    void write(MISMessagePacket& p) const {
        PersonHead::write(p);
        p.appendUTF8String(childAvatar);
        p.appendByte(childVisible);
        if (childVisible == 0) return;
        p.appendLong(childId);
        p.appendUTF8String(childName);
        p.appendByte(childSex);
        p.appendUTF8String(childBirthday);
        writeTexts(p, childInfos);
    }
};

struct PubAccount {
    int8_t type = 4;
    int64_t relaId = 0;
    int64_t accountId = 0;
    std::string avatar;
    std::string name;
    std::string pinyin;
    std::string signature;
    int8_t visible = 1;
    int8_t preset = 0;

    void write(MISMessagePacket& p) const {
        p.appendByte(type);
        p.appendLong(relaId);
        p.appendLong(accountId);
        p.appendUTF8String(avatar);
        p.appendUTF8String(name);
        p.appendUTF8String(pinyin);
        p.appendUTF8String(signature);
        p.appendByte(visible);
        p.appendByte(preset);
    }
};

// A teacher of the contact book: the given id with its relation id 1000 above,
// numbered name and alias, friend state and preset as given.
inline Person teacherRecord(int64_t id, int8_t state = 1, int8_t preset = 0) {
    Person t;
    t.relaId = id + 1000;
    t.userId = id;
    t.name = "老师" + std::to_string(id);
    t.alias = "别名" + std::to_string(id);
    t.pinyin = "laoshi";
    t.friendState = state;
    t.preset = preset;
    return t;
}

template <class Record>
void writeList(MISMessagePacket& p, const std::vector<Record>& records) {
    p.appendInt(static_cast<int32_t>(records.size()));
    for (const auto& r : records) r.write(p);
}

inline void writeIds(MISMessagePacket& p, const std::vector<int64_t>& ids) {
    p.appendInt(static_cast<int32_t>(ids.size()));
    for (int64_t id : ids) p.appendLong(id);
}

// The five lists every form carries, and the teacher-side form's classes and groups.
struct ContactList {
    std::vector<Group> classes;
    std::vector<Group> groups;
    std::vector<Person> teachers;
    std::vector<Parent> parents;
    std::vector<PubAccount> pubAccounts;
    std::vector<Person> students;
    std::vector<int64_t> deleted;

    // classes, groups, teachers, parents, public accounts, students, deleted ids.
    std::vector<uint8_t> teacherBody() const {
        MISMessagePacket p;
        writeList(p, classes);
        writeList(p, groups);
        writeRest(p);
        return p.data();
    }
    // The family-side and student-side forms: without classes and groups.
    std::vector<uint8_t> familyBody() const {
        MISMessagePacket p;
        writeRest(p);
        return p.data();
    }

private:
    void writeRest(MISMessagePacket& p) const {
        writeList(p, teachers);
        writeList(p, parents);
        writeList(p, pubAccounts);
        writeList(p, students);
        writeIds(p, deleted);
    }
};

} // namespace contactwire
