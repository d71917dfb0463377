#pragma once
// A public-account record of the student-side layout; nothing creates one.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactStudentProtocolPubAccount : public MISContactPubAccountFields<MISContactStudentProtocolPubAccount> {};
