#pragma once
// A parent record of the student-side layout, its friend state 64 bits wide; nothing creates one.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactStudentProtocolParent
    : public MISContactParentFields<MISContactStudentProtocolParent, bool, int64_t> {};
