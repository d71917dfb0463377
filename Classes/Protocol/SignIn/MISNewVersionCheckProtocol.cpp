/*
 * Sends the version as a number and as text and reads a flag with three strings behind it.
 */
#include "Protocol/SignIn/MISNewVersionCheckProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISNewVersionCheckProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(version);
    packet.appendUTF8String(versionNum);
}

void MISNewVersionCheckProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    bUpgrade = packet.readByte();
    // With the flag at 0 nothing more is read, and the three strings stay as they were.
    if (bUpgrade == 0) return;
    lastVesionNum = packet.readUTF8String().value_or("");
    upgradeText = packet.readUTF8String().value_or("");
    upgradeURL = packet.readUTF8String().value_or("");
}
