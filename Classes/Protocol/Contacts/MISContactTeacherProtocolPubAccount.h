#pragma once
// A public-account record of the teacher-side contact list.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactTeacherProtocolPubAccount : public MISContactPubAccountFields<MISContactTeacherProtocolPubAccount> {};
