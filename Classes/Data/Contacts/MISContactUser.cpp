/*
 * Picks the shown name of a person; an empty alias counts as none.
 */
#include "Data/Contacts/MISContactUser.h"

std::optional<std::string> MISContactUser::displayName() const { return alias.empty() ? contactName : alias; }
