/*
 * Names the row by its `name`, which is returned even when empty, never as nullopt.
 */
#include "Data/Contacts/MISContactApply.h"

std::optional<std::string> MISContactApply::displayName() const { return name; }
