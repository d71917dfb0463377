/*
 * Packs the account id, the request's only field.
 */
#include "Protocol/Account/MISPubAccountPayAttentionProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISPubAccountPayAttentionProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(guest); }
