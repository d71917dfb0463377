/*
 * Decodes the contact records of the three list forms, field by field in wire order. One template
 * per kind of contact fills whichever record class a form uses, while classes and groups have
 * plain readers. The packet's read position is the state they share: each read moves it on, so a
 * field skipped, reordered or read at another width shifts whatever follows. The templates are
 * defined here, so a new record class also needs its explicit instantiation near the end, or its
 * callers will not link.
 */
#include "Protocol/Contacts/MISContactRecords.h"

#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Protocol/MISMessagePacket.h"

#include <string>
#include <type_traits>

namespace {

// A text the packet gives as absent becomes an empty string, so the records cannot tell the two
// apart.
std::string text(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }

// A list of texts (count int32, then the texts), left unset for a count of 0 or less.
void readTexts(MISMessagePacket& packet, std::optional<std::vector<std::string>>& texts) {
    const int32_t count = packet.readInt();
    if (count <= 0) return;
    // Filled aside and moved in at the end, so a read that throws midway leaves the field unset
    // instead of half filled.
    std::vector<std::string> read;
    for (int32_t i = 0; i < count; ++i) read.push_back(text(packet));
    texts = std::move(read);
}

// A visibility byte into its field: a flag where the record keeps one, else the byte.
template <class Field>
void setVisible(Field& field, int8_t byte) {
    // A byte of 2 becomes true in a bool field but stays 2 in an int8_t field.
    if constexpr (std::is_same_v<Field, bool>)
        field = byte != 0;
    else
        field = byte;
}

} // namespace

namespace MISContactRecords {

std::shared_ptr<MISContactTeacherProtocolClass> readClass(MISMessagePacket& packet) {
    auto r = MISContactTeacherProtocolClass::create();
    r->classID = packet.readLong();
    r->classType = packet.readByte();
    r->className = text(packet);
    // The field's type picks the overload: a plain vector is appended to, an optional one stays
    // unset when the count is 0 or less.
    readIds(packet, r->classUserIDs);
    return r;
}

std::shared_ptr<MISContactTeacherProtocolGroup> readGroup(MISMessagePacket& packet) {
    auto r = MISContactTeacherProtocolGroup::create();
    r->groupID = packet.readLong();
    r->groupType = packet.readByte();
    r->groupName = text(packet);
    readIds(packet, r->groupUserIDs);
    return r;
}

// Record must offer create() and the teacher field names, which it gets by deriving from
// MISContactTeacherFields.
template <class Record>
std::shared_ptr<Record> readTeacher(MISMessagePacket& packet) {
    auto r = Record::create();
    r->teacherType = packet.readByte();
    r->teacherContactID = packet.readLong();
    r->teacherID = packet.readLong();
    r->teacherAvatarURL = text(packet);
    r->teacherName = text(packet);
    r->teacherSex = packet.readByte();
    r->teacherBirthday = text(packet);
    r->teacherLevel = packet.readInt();
    r->teacherSignature = text(packet);
    r->teacherAliase = text(packet);
    r->teacherAliasesPY = text(packet);
    r->teacherFriendState = packet.readByte();
    r->teacherPreset = packet.readByte();
    r->teacherVerifyText = text(packet);
    r->teacherPhone = text(packet);
    // Kept in a local because the layout below depends on the raw byte, whichever type the record
    // stores it in.
    const int8_t visible = packet.readByte();
    setVisible(r->teacherVisible, visible);
    // The next two fields are on the wire only for a non-zero byte; reading them after a 0 would
    // eat into the next record.
    if (visible != 0) {
        // Set even when the text is empty, so an unset value means that the visibility byte was 0.
        r->teacherHonorInfo = text(packet);
        readTexts(packet, r->teacherClassInfos);
    }
    return r;
}

// The wire layout matches the teacher record's step for step; the field names differ, hence a
// template of its own.
template <class Record>
std::shared_ptr<Record> readStudent(MISMessagePacket& packet) {
    auto r = Record::create();
    r->studentType = packet.readByte();
    r->studentContactID = packet.readLong();
    r->studentID = packet.readLong();
    r->studentAvatarURL = text(packet);
    r->studentName = text(packet);
    r->studentSex = packet.readByte();
    r->studentBirthday = text(packet);
    r->studentLevel = packet.readInt();
    r->studentSignature = text(packet);
    r->studentAliase = text(packet);
    r->studentAliasesPY = text(packet);
    r->studentFriendState = packet.readByte();
    r->studentPreset = packet.readByte();
    r->studentVerifyText = text(packet);
    r->studentPhone = text(packet);
    const int8_t visible = packet.readByte();
    setVisible(r->studentVisible, visible);
    if (visible != 0) {
        r->studentHonorInfo = text(packet);
        readTexts(packet, r->studentClassInfos);
    }
    return r;
}

// Starts like the teacher record as far as the phone, then carries the child's data.
template <class Record>
std::shared_ptr<Record> readParent(MISMessagePacket& packet) {
    auto r = Record::create();
    r->parentType = packet.readByte();
    r->parentContactID = packet.readLong();
    r->parentID = packet.readLong();
    r->parentAvatarURL = text(packet);
    r->parentName = text(packet);
    r->parentSex = packet.readByte();
    r->parentBirthday = text(packet);
    r->parentLevel = packet.readInt();
    r->parentSignature = text(packet);
    r->parentAliase = text(packet);
    r->parentAliasesPY = text(packet);
    // One byte on the wire in each form; a record with a 64-bit friend state takes it
    // sign-extended.
    r->parentFriendState = packet.readByte();
    r->parentPreset = packet.readByte();
    r->parentVerifyText = text(packet);
    r->parentPhone = text(packet);
    // Comes before the visibility byte, so it is read even when the rest of the child's data is
    // left out.
    r->childAvatarURL = text(packet);
    const int8_t visible = packet.readByte();
    setVisible(r->childVisible, visible);
    // After a 0 byte childID and childSex keep their initial 0, and the optional child fields stay
    // unset.
    if (visible != 0) {
        r->childID = packet.readLong();
        r->childName = text(packet);
        r->childSex = packet.readByte();
        r->childBirthday = text(packet);
        readTexts(packet, r->childClassInfos);
    }
    return r;
}

template <class Record>
std::shared_ptr<Record> readPubAccount(MISMessagePacket& packet) {
    auto r = Record::create();
    r->pubAccountType = packet.readByte();
    r->pubAccountContactID = packet.readLong();
    r->pubAccountID = packet.readLong();
    r->pubAccountAvatarURL = text(packet);
    r->pubAccountName = text(packet);
    r->pubAccountNamePY = text(packet);
    r->pubAccountSignature = text(packet);
    // Nothing on the wire depends on this byte, and here the preset byte follows it, where in the
    // other kinds it comes earlier.
    r->pubAccountVisible = packet.readByte() != 0;
    r->pubAccountPreset = packet.readByte();
    return r;
}

// The record classes the three list forms read.
template std::shared_ptr<MISContactTeacherProtocolTeacher> readTeacher(MISMessagePacket&);
template std::shared_ptr<MISContactParentProtocolTeacher> readTeacher(MISMessagePacket&);
// Serves both the teacher-side and the family-side list, which share this student class.
template std::shared_ptr<MISContactParentProtocolStudent> readStudent(MISMessagePacket&);
template std::shared_ptr<MISContactStudentProtocolStudent> readStudent(MISMessagePacket&);
template std::shared_ptr<MISContactTeacherProtocolParent> readParent(MISMessagePacket&);
template std::shared_ptr<MISContactParentProtocolParent> readParent(MISMessagePacket&);
template std::shared_ptr<MISContactTeacherProtocolPubAccount> readPubAccount(MISMessagePacket&);
template std::shared_ptr<MISContactParentProtocolPubAccount> readPubAccount(MISMessagePacket&);

// Returns the count as sent, negative values included; a loop running from 0 up to it then reads
// nothing.
int32_t readCount(MISMessagePacket& packet) { return packet.readInt(); }

// Appends without clearing, so ids already in the list stay. A count of 3 takes 28 bytes: four for
// the count and eight for each id.
void readIds(MISMessagePacket& packet, std::vector<int64_t>& ids) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) ids.push_back(packet.readLong());
}

// Leaves the field as it was for a count of 0 or less; otherwise a fresh list replaces the old one
// before the first id is read, so ids read before a throw remain.
void readIds(MISMessagePacket& packet, std::optional<std::vector<int64_t>>& ids) {
    const int32_t count = packet.readInt();
    if (count <= 0) return;
    ids.emplace();
    for (int32_t i = 0; i < count; ++i) ids->push_back(packet.readLong());
}

} // namespace MISContactRecords
