/*
 * Names a public account by its registered name, ignoring any alias.
 */
#include "Data/Contacts/MISContactPublic.h"

std::optional<std::string> MISContactPublic::displayName() const { return contactName; }
