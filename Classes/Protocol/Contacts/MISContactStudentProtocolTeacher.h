#pragma once
// A teacher record of the student-side layout; nothing creates one.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactStudentProtocolTeacher : public MISContactTeacherFields<MISContactStudentProtocolTeacher, bool> {};
