/*
 * Commands inherit no-ops for directions they leave out; body decoding runs guarded.
 */
#include "Protocol/MISProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISProtocol::clientPackImpl(MISMessagePacket&) {}

void MISProtocol::clientUnpackImpl(MISMessagePacket&) {}

bool MISProtocol::unpackFrom(MISMessagePacket& packet) {
    // The call is virtual, so a subclass's reads run inside the guard.
    return MISMessagePacket::readGuarded([&] { clientUnpackImpl(packet); });
}
