#pragma once
// A teacher record of the teacher-side and student-side contact lists.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactTeacherProtocolTeacher : public MISContactTeacherFields<MISContactTeacherProtocolTeacher, bool> {};
