#pragma once
// A parent record of the family-side contact list, with the child's data.
#include "Protocol/Contacts/MISContactRecordFields.h"

// Keeps the child's visibility byte as read.
class MISContactParentProtocolParent : public MISContactParentFields<MISContactParentProtocolParent, int8_t> {};
