#pragma once
// A Bluetooth UUID: a 16-bit assigned number ("180A") or a full 128-bit UUID, kept as
// its text in upper case, so that two spellings of one UUID compare equal.
#include <string>
#include <string_view>

namespace platform::bluetooth {

class CBUUID {
public:
    CBUUID() = default;
    static CBUUID UUIDWithString(std::string_view text);

    const std::string& UUIDString() const { return text_; }
    // What the platform prints for the UUID: its text.
    const std::string& description() const { return text_; }

    bool operator==(const CBUUID&) const = default;
    bool operator<(const CBUUID& other) const { return text_ < other.text_; }

private:
    std::string text_;
};

} // namespace platform::bluetooth
