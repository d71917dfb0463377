#include "Data/Contacts/MISMutiIdentifyModel.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {
std::string describe(const MISMutiIdentifyModel::Value& v) { return v ? v->dump() : "(null)"; }
} // namespace

std::shared_ptr<MISMutiIdentifyModel> MISMutiIdentifyModel::create() {
    return std::make_shared<MISMutiIdentifyModel>();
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
