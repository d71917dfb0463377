#include "Core/MISSetting.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISSetting> MISSetting::sharedSetting() {
    // Reading the current user from the store is completed with the current-user and settings feature.
    return platform::Singletons::get<MISSetting>([] { return std::make_shared<MISSetting>(); });
}
