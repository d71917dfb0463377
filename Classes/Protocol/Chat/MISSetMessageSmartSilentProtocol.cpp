/*
 * Packs the switch as the single body byte of the request.
 */
#include "Protocol/Chat/MISSetMessageSmartSilentProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISSetMessageSmartSilentProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendByte(isSilent); }
