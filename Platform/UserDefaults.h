#pragma once
// NSUserDefaults stand-in: typed values by key, kept in a property-list file under
// Library/Preferences and written on every change, so they survive a restart.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace platform {

class UserDefaults {
public:
    static std::shared_ptr<UserDefaults> standardUserDefaults();

    // Absent keys (or values of another kind) give nullopt / the zero value.
    std::optional<std::string> stringForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    // The raw stored value, null when absent.
    nlohmann::json objectForKey(const std::string& key) const;

    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, int64_t value);
    void setBool(const std::string& key, bool value);
    void setDouble(const std::string& key, double value);
    void setObject(const std::string& key, const nlohmann::json& value);
    void removeObjectForKey(const std::string& key);
    // Writes the file now; returns false when it can't be written.
    bool synchronize();

    static std::string filePath();

    // What was found when the values were read at creation: no file, a file read whole,
    // or a file that is there but cannot be read (cut short, not a property list). An
    // unreadable file starts the values empty like an absent one, but it is not a first
    // run: callers that wipe data on a first run tell the two apart here.
    enum class FileState { Absent, Read, Unreadable };
    FileState fileStateAtLoad() const;

    struct Impl;
    UserDefaults();
    ~UserDefaults();

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
