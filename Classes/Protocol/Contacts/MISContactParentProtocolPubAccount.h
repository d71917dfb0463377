#pragma once
// A public-account record of the family-side and student-side contact lists.
#include "Protocol/Contacts/MISContactRecordFields.h"

class MISContactParentProtocolPubAccount : public MISContactPubAccountFields<MISContactParentProtocolPubAccount> {};
