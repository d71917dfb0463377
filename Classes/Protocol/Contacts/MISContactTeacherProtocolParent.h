#pragma once
// A parent record of the teacher-side and student-side contact lists, with the child's data.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactTeacherProtocolParent : public MISContactParentFields<MISContactTeacherProtocolParent, bool> {};
