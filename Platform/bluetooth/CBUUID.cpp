/*
 * Upper-cases the text it is given, so "180a" becomes "180A".
 */
#include "Platform/bluetooth/CBUUID.h"

#include <cctype>

namespace platform::bluetooth {

CBUUID CBUUID::UUIDWithString(std::string_view text) {
    CBUUID uuid;
    uuid.text_.reserve(text.size());
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char c : text) uuid.text_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return uuid;
}

} // namespace platform::bluetooth
