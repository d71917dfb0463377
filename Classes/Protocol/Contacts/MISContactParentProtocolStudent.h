#pragma once
// A student record of the teacher-side and family-side contact lists.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactParentProtocolStudent : public MISContactStudentFields<MISContactParentProtocolStudent> {};
