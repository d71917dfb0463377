#pragma once
// The records of the three contact list bodies, read one at a time at a packet's
// cursor. Every reader returns a new record filled field by field, or throws the
// packet's range error when the packet ends inside it, so a list keeps only the
// records read whole. Texts that are not UTF-8 read as empty. A visibility byte
// that is not 0 counts as set and brings the record's further fields; with 0 the
// record ends after it and those fields stay unset.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISContactTeacherProtocolClass;
class MISContactTeacherProtocolGroup;
class MISMessagePacket;

namespace MISContactRecords {

// classID int64, classType int8, className, member count int32 and that many user
// ids (int64); `classUserIDs` is set only for a count of 1 or more. A group record
// has the same layout.
std::shared_ptr<MISContactTeacherProtocolClass> readClass(MISMessagePacket& packet);
std::shared_ptr<MISContactTeacherProtocolGroup> readGroup(MISMessagePacket& packet);

// The person and account readers are made for every record class a list form reads,
// each class holding the fields of its kind (MISContactRecordFields.h).
//
// type int8, relation id int64, user id int64, avatar URL, name, sex int8, birthday,
// level int32, signature, alias, alias pinyin, friend state int8, preset int8, verify
// text, phone, visible int8; while visible: honour text, info count int32 and that
// many texts (the info list set only for a count of 1 or more). A record class that
// keeps the visibility byte as a number keeps it as read. A student record has the
// same layout with the student's fields.
template <class Teacher> std::shared_ptr<Teacher> readTeacher(MISMessagePacket& packet);
template <class Student> std::shared_ptr<Student> readStudent(MISMessagePacket& packet);

// The teacher layout up to the phone, then the child's avatar URL and the child's
// visibility byte; while visible: child id int64, name, sex int8, birthday, class
// count int32 and that many texts. The visibility byte is kept as for a teacher.
template <class Parent> std::shared_ptr<Parent> readParent(MISMessagePacket& packet);

// type int8, relation id int64, account id int64, avatar URL, name, name pinyin,
// signature, visible int8, preset int8.
template <class PubAccount> std::shared_ptr<PubAccount> readPubAccount(MISMessagePacket& packet);

// A list: an int32 count n, then n records when n > 0 (a count of 0 or less is the
// four count bytes alone). Each record is appended once read whole; nothing is
// reserved by the count, which is the sender's word.
template <class Record>
void readList(MISMessagePacket& packet, std::vector<std::shared_ptr<Record>>& list,
              std::shared_ptr<Record> (*read)(MISMessagePacket&));
// A list of int64 ids in the same form.
void readIds(MISMessagePacket& packet, std::vector<int64_t>& ids);
// The same, created only for a count above 0.
void readIds(MISMessagePacket& packet, std::optional<std::vector<int64_t>>& ids);

// The count of a list, read at the cursor.
int32_t readCount(MISMessagePacket& packet);

template <class Record>
void readList(MISMessagePacket& packet, std::vector<std::shared_ptr<Record>>& list,
              std::shared_ptr<Record> (*read)(MISMessagePacket&)) {
    const int32_t count = readCount(packet);
    for (int32_t i = 0; i < count; ++i) list.push_back(read(packet));
}

// The five lists every form's body carries, in this order: teachers, parents, public
// accounts, students, deleted relation ids; each into the body's field of that name.
template <class Body>
void readContactLists(MISMessagePacket& packet, Body& body) {
    readList(packet, body.teachers, readTeacher);
    readList(packet, body.parents, readParent);
    readList(packet, body.pubAccounts, readPubAccount);
    readList(packet, body.students, readStudent);
    readIds(packet, body.delContactIds);
}

} // namespace MISContactRecords
