/*
 * Writes the account id as the request's whole body.
 */
#include "Protocol/Account/MISPubAccountCancelAttentionProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISPubAccountCancelAttentionProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(guest); }
