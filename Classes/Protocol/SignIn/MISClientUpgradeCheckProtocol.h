#pragma once
// Client version check 0x1249 and its reply 0x1250: whether a newer version is to
// be installed, and the addresses of two web services.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISClientUpgradeCheckProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISClientUpgradeCheckProtocol> create() {
        return std::make_shared<MISClientUpgradeCheckProtocol>();
    }

    // ---- request, in wire order ----
    int32_t version = 0;
    // the app's short version string
    std::string versionNum;

    // ---- reply, in wire order ----
    int8_t bUpgrade = 0;
    // Only when bUpgrade is not 0: 1 a forced upgrade, 2 one that can wait.
    int8_t upgradeType = 0;
    std::string lastVesionNum;
    std::string upgradeText;
    std::string upgradeURL;
    // Always: the discovery web page, and one more address.
    std::string appURL;
    std::string pxURL;

    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
