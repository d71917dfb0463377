/*
 * Decodes a receiver and a list of chat contexts, built in a local and stored only when whole.
 */
#include "Protocol/Chat/MISPushChatMessageProtocol.h"

#include "Data/Chat/MISChatMessageContext.h"
#include "Protocol/MISMessagePacket.h"

void MISPushChatMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    // Cleared before the first read, so a body that ends early leaves no contexts from a previous
    // one.
    messages.clear();
    receiver = packet.readLong();
    const int8_t count = packet.readByte();
    std::vector<std::shared_ptr<MISChatMessageContext>> read;
    for (int i = 0; i < count; ++i) {
        auto context = MISChatMessageContext::create();
        context->read(packet);
        read.push_back(std::move(context));
    }
    messages = std::move(read);
}
