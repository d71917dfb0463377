#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"

#include "Protocol/MISMessagePacket.h"

namespace {
std::string readText(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
} // namespace

void MISClientUpgradeCheckProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(version);
    packet.appendUTF8String(versionNum);
}

void MISClientUpgradeCheckProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    bUpgrade = packet.readByte();
    if (bUpgrade != 0) {
        upgradeType = packet.readByte();
        lastVesionNum = readText(packet);
        upgradeText = readText(packet);
        upgradeURL = readText(packet);
    }
    appURL = readText(packet);
    pxURL = readText(packet);
}
