#pragma once
// A teacher record of the family-side contact list.
#include "Protocol/Contacts/MISContactRecordFields.h"

// Keeps the visibility byte as read.
class MISContactParentProtocolTeacher : public MISContactTeacherFields<MISContactParentProtocolTeacher, int8_t> {};
