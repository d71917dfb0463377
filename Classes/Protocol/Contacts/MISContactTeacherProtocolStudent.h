#pragma once
// A student record of the teacher-side layout; nothing creates one.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactTeacherProtocolStudent : public MISContactStudentFields<MISContactTeacherProtocolStudent> {};
