#pragma once
// Keychain stand-in: generic-password items by service and account, kept in a
// property-list file under Library. Tests can make the next write fail.
#include <optional>
#include <string>

namespace platform::Keychain {

// Stores (or replaces) the item; false when the write failed.
bool setPassword(const std::string& service, const std::string& account, const std::string& data);
std::optional<std::string> passwordFor(const std::string& service, const std::string& account);
bool deletePassword(const std::string& service, const std::string& account);

// The next setPassword/deletePassword fails without changing anything (tests).
void failNextWrite();
std::string filePath();

} // namespace platform::Keychain
