/*
 * Sends the version as a number and as text, then reads an answer whose middle part depends on its
 * first byte.
 */
#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"

#include "Protocol/MISMessagePacket.h"

namespace {
} // namespace

void MISClientUpgradeCheckProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(version);
    packet.appendUTF8String(versionNum);
}

void MISClientUpgradeCheckProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    bUpgrade = packet.readByte();
    // With the flag at 0 the four upgrade fields are not in the reply and the next string is
    // already appURL.
    if (bUpgrade != 0) {
        upgradeType = packet.readByte();
        lastVesionNum = packet.readUTF8StringOrEmpty();
        upgradeText = packet.readUTF8StringOrEmpty();
        upgradeURL = packet.readUTF8StringOrEmpty();
    }
    appURL = packet.readUTF8StringOrEmpty();
    pxURL = packet.readUTF8StringOrEmpty();
}
