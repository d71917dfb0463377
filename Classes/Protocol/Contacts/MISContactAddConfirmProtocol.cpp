/*
 * Packs the relation id as the whole body of the acceptance.
 */
#include "Protocol/Contacts/MISContactAddConfirmProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactAddConfirmProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(contactId); }
