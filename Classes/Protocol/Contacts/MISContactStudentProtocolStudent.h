#pragma once
// A student record of the student-side contact list.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactStudentProtocolStudent : public MISContactStudentFields<MISContactStudentProtocolStudent> {};
