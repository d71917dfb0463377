// The notice recipient tree from the notice-contacts service: outside JSON read
// into schools, groups and members. No input may crash, hang or read out of bounds.
#include "Core/MISJSON.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto object = MISJSON::JSONObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!object) return 0;
    MISMasterContactProtocol tree;
    tree.clientUnpackJSONObject(*object);
    for (const auto& school : tree.groups) {
        const auto* groups = school->flatGroups();
        if (!groups) __builtin_trap();
        for (const auto& group : *groups) {
            group->setClassState(MISMasterClassGroup::kStateAllChecked);
            for (const auto& member : group->members)
                if (!member->isChecked) __builtin_trap();
        }
        (void)school->description();
    }
    // A bare school object too, so any dictionary exercises the school reader.
    MISMasterSchoolGroup school;
    school.readWithJSONObject(*object);
    return 0;
}
