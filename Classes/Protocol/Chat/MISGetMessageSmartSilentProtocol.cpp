/*
 * Decodes a one-byte reply, keeping the raw value instead of a bool.
 */
#include "Protocol/Chat/MISGetMessageSmartSilentProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISGetMessageSmartSilentProtocol::clientUnpackImpl(MISMessagePacket& packet) { isSilent = packet.readByte(); }
