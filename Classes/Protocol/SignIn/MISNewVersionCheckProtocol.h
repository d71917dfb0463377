#pragma once
// An older form of the version check body. Nothing sends or handles it; the
// session uses MISClientUpgradeCheckProtocol.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISNewVersionCheckProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNewVersionCheckProtocol> create() {
        return std::make_shared<MISNewVersionCheckProtocol>();
    }

    // ---- request, in wire order ----
    int32_t version = 0;
    std::string versionNum;

    // ---- reply, in wire order ----
    int8_t bUpgrade = 0;
    // Only when bUpgrade is not 0.
    std::string lastVesionNum;
    std::string upgradeText;
    std::string upgradeURL;

    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
