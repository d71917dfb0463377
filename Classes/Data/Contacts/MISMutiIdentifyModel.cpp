/*
 * Turns one identity dictionary of a login reply into a model and prints that model for debugging.
 * Each value but the admin flag is copied into its own shared JSON object, so the model does not
 * depend on the reply staying alive.
 */
#include "Data/Contacts/MISMutiIdentifyModel.h"

#include "Core/Utils.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {
// A missing key, or a dictionary that is no JSON object, gives nullptr, while a JSON null in the
// reply gives a pointer to a null value; callers have to test for both.
MISMutiIdentifyModel::Value valueForKey(const nlohmann::json& dictionary, const char* key) {
    if (!dictionary.is_object()) return nullptr;
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return nullptr;
    return std::make_shared<const nlohmann::json>(*it);
}

// A text prints with its JSON quotes, a JSON null as null and a missing value as (null).
std::string describe(const MISMutiIdentifyModel::Value& v) { return v ? v->dump() : "(null)"; }
} // namespace

std::shared_ptr<MISMutiIdentifyModel> MISMutiIdentifyModel::create() {
    return std::make_shared<MISMutiIdentifyModel>();
}

std::shared_ptr<MISMutiIdentifyModel> MISMutiIdentifyModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto model = create();
    // Only isAdmin is converted; every other value is kept as the reply gave it.
    model->isAdmin = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "isadmin"));
    model->mobile = valueForKey(dictionary, "mobile");
    model->name = valueForKey(dictionary, "name");
    // Keys match by exact case: this one is all lower case, the next one is not.
    model->schoolName = valueForKey(dictionary, "schoolname");
    model->schoolId = valueForKey(dictionary, "schoolId");
    model->zuq_userId = valueForKey(dictionary, "zuq_userid");
    model->eccode = valueForKey(dictionary, "eccode");
    return model;
}

MISMutiIdentifyModel::Value MISMutiIdentifyModel::textValue(const std::string& text) {
    return std::make_shared<const nlohmann::json>(text);
}

std::string MISMutiIdentifyModel::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<MISMutiIdentifyModel: ") + address + "> isAdmin: " + std::to_string(isAdmin) +
           ", mobile: " + describe(mobile) + ", name: " + describe(name) + ", schoolName: " + describe(schoolName) +
           ", schoolId: " + describe(schoolId) + ", zuq_userId: " + describe(zuq_userId) +
           ", eccode: " + describe(eccode);
}
