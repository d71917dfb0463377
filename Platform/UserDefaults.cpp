/*
 * Holds settings as one JSON object in memory and mirrors it to a property-list file. The
 * constructor loads the file once and remembers how that went. Typed getters go through
 * objectForKey() and convert the copy it returns, and typed setters go through setObject(), which
 * changes the object and writes the whole file under the same lock.
 */
#include "Platform/UserDefaults.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/Singletons.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace platform {
using nlohmann::json;

struct UserDefaults::Impl {
    mutable std::mutex mutex;
    json values = json::object();
    FileState fileState = FileState::Absent;
    // Called with the mutex held, so the file gets a consistent set of values. The outcome of the
    // write is not passed on; synchronize() returns it.
    void save() { plist::writeFile(filePath(), values); }
};

UserDefaults::UserDefaults() : impl_(std::make_unique<Impl>()) {
    // Whatever stands at the path counts: a folder, a pipe, a link or a file we may not
    // read is as unreadable as a damaged one, and is moved aside so the next write can
    // put the settings back in its place.
    auto file = plist::readOwnDictionary(filePath(), "The preferences file");
    switch (file.state) {
    case plist::OwnDictionary::State::Absent: return;
    case plist::OwnDictionary::State::Read:
        impl_->values = std::move(file.values);
        impl_->fileState = FileState::Read;
        return;
    case plist::OwnDictionary::State::Unreadable: impl_->fileState = FileState::Unreadable; return;
    }
}
UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    return Singletons::get<UserDefaults>([] { return std::make_shared<UserDefaults>(); });
}

// Set only in the constructor, so later writes do not change the answer and no lock is needed.
UserDefaults::FileState UserDefaults::fileStateAtLoad() const { return impl_->fileState; }

std::string UserDefaults::filePath() {
    // The folder is made private, as every folder of the app's: the settings are this
    // user's alone, like the rest.
    return paths::preferences() + "/standard.plist";
}

// Returns a copy, which stays valid after the lock is released. The typed getters must not lock
// the mutex themselves, because it is not recursive.
json UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? json() : *it;
}

bool UserDefaults::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->values.contains(key);
}

// Numbers are turned into text, 42 into "42" and 1.5 into "1.5". Booleans, arrays and objects give
// nullopt.
std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    json v = objectForKey(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_float()) return v.dump();
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    json v = objectForKey(key);
    if (v.is_number_integer()) return v.get<int64_t>();
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.is_number_float()) return static_cast<int64_t>(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        // Leading digits are enough, so "12abc" gives 12. Text without a number, or one out of
        // range, throws and becomes 0.
        try { return std::stoll(v.get<std::string>()); } catch (...) { return 0; }
    }
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    json v = objectForKey(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // The match is exact, so "Yes" and "TRUE" are false. The text "2" is false too, although
        // the number 2 is true.
        return s == "YES" || s == "yes" || s == "true" || s == "1";
    }
    return false;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    json v = objectForKey(key);
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try { return std::stod(v.get<std::string>()); } catch (...) { return 0; }
    }
    return 0;
}

void UserDefaults::setObject(const std::string& key, const json& value) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Null means removal, which is how removeObjectForKey() works, so a null set through here is
    // not kept as a value.
    if (value.is_null()) impl_->values.erase(key);
    else impl_->values[key] = value;
    impl_->save();
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, int64_t value) { setObject(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }
void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, json()); }

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return plist::writeFile(filePath(), impl_->values);
}

} // namespace platform
