// Arbitrary bytes read as the body of a contact list reply or push, teacher-side,
// family-side or student-side (the first byte chooses), the way the session reads
// them: every read stays inside the packet, a list holds only records read whole,
// the optional lists of a record are set only with items, texts are UTF-8.
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkText(const std::string& text) { check(MISData::isValidUTF8(text)); }
void checkText(const std::optional<std::string>& text) {
    if (text) checkText(*text);
}
template <class Item>
void checkSet(const std::optional<std::vector<Item>>& list) {
    check(!list || !list->empty());
}
void checkTexts(const std::optional<std::vector<std::string>>& texts) {
    checkSet(texts);
    if (texts)
        for (const auto& t : *texts) checkText(t);
}

// Every record of the list is there, with valid texts; its optional fields only
// behind a set visibility byte.
template <class Teacher>
void checkTeachers(const std::vector<std::shared_ptr<Teacher>>& list) {
    for (const auto& r : list) {
        check(r != nullptr);
        checkText(r->teacherName);
        checkText(r->teacherAliase);
        checkText(r->teacherPhone);
        checkTexts(r->teacherClassInfos);
        check(r->teacherVisible || (!r->teacherHonorInfo && !r->teacherClassInfos));
    }
}
template <class Parent>
void checkParents(const std::vector<std::shared_ptr<Parent>>& list) {
    for (const auto& r : list) {
        check(r != nullptr);
        checkText(r->parentName);
        checkText(r->childAvatarURL);
        checkText(r->childName);
        checkTexts(r->childClassInfos);
        check(r->childVisible || (!r->childName && r->childID == 0));
    }
}
template <class Student>
void checkStudents(const std::vector<std::shared_ptr<Student>>& list) {
    for (const auto& r : list) {
        check(r != nullptr);
        checkText(r->studentName);
        checkText(r->studentHonorInfo);
        checkTexts(r->studentClassInfos);
        check(r->studentVisible || (!r->studentHonorInfo && !r->studentClassInfos));
    }
}
template <class Account>
void checkAccounts(const std::vector<std::shared_ptr<Account>>& list) {
    for (const auto& r : list) {
        check(r != nullptr);
        checkText(r->pubAccountName);
        checkText(r->pubAccountSignature);
    }
}

// A body of any form read from the packet, with the four lists every form carries checked.
template <class Body>
void readAndCheck(Body& body, MISMessagePacket& packet) {
    body.unpackFrom(packet);
    checkTeachers(body.teachers);
    checkParents(body.parents);
    checkAccounts(body.pubAccounts);
    checkStudents(body.students);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    switch (data[0] % 3) {
    case 0: {
        MISContactTeacherProtocol body;
        readAndCheck(body, packet);
        for (const auto& c : body.classes) {
            check(c != nullptr);
            checkText(c->className);
            checkSet(c->classUserIDs);
        }
        for (const auto& g : body.groups) {
            check(g != nullptr);
            checkText(g->groupName);
            checkSet(g->groupUserIDs);
        }
        break;
    }
    case 1: {
        MISContactParentProtocol body;
        readAndCheck(body, packet);
        break;
    }
    default: {
        MISContactStudentProtocol body;
        readAndCheck(body, packet);
        break;
    }
    }
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
