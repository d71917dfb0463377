/*
 * Reads the teacher-side body: classes and groups first, then the five lists whose reader the
 * student-side form uses too.
 */
#include "Protocol/Contacts/MISContactTeacherProtocol.h"

#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactRecords.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"

void MISContactTeacherProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    using namespace MISContactRecords;
    // The lists carry no tags and share one cursor, so this order alone tells them apart.
    readList(packet, classes, readClass);
    readList(packet, groups, readGroup);
    readContactLists(packet, *this);
}
