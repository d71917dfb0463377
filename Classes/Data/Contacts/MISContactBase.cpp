/*
 * Supplies the nameless default for rows, so callers must allow for nullopt.
 */
#include "Data/Contacts/MISContactBase.h"

std::optional<std::string> MISContactBase::displayName() const { return std::nullopt; }
