/*
 * Builds a text notice from one of two sources, a JSON dictionary or a packet, and prints it for
 * debugging. The JSON path also turns the nested receiver elements into MISTipsMessageReceiver
 * objects. The packet path carries five fields only, so messageType, time and mtReceivers stay as
 * they were before the read.
 */
#include "Data/Notices/MISTipsMessage.h"

#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Protocol/MISMessagePacket.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <limits>

std::shared_ptr<MISTipsMessage> MISTipsMessage::initWithDictionary(const nlohmann::json& dictionary,
                                                                   int8_t sessionType) {
    if (!dictionary.is_object()) return nullptr;
    auto message = create();
    // The bounds span the whole int64 range, so they do not cut a paging key that is too large for
    // 32 bits.
    message->messageId = TolerantValue::integerValue(TolerantValue::lookup(dictionary, "messageId"),
                                                     std::numeric_limits<int64_t>::min(),
                                                     std::numeric_limits<int64_t>::max(), true);
    message->author = Utils::stringValueFromObj(dictionary, "author");
    message->authorName = Utils::stringValueFromObj(dictionary, "authorName");
    message->content = Utils::stringValueFromObj(dictionary, "content");
    // The cast keeps the low 8 bits: 9 stays 9, but 265 would also become 9.
    message->messageType = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "messageType"));
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 1500 ms becomes 1.5 s.
    message->time = platform::Date{Utils::doubleValueFromObj(dictionary, "time") / 1000.0};
    if (auto receivers = Utils::arrayFromObj(dictionary, "mtReceivers"); receivers && receivers->is_array()) {
        // Elements that give no receiver are dropped, so mtReceivers holds no null from here but
        // may be shorter than the array, and its indexes need not match.
        for (const auto& element : *receivers)
            if (auto receiver = MISTipsMessageReceiver::initWithDictionary(element))
                message->mtReceivers.push_back(std::move(receiver));
    }
    message->sessionType = sessionType;
    return message;
}

void MISTipsMessage::read(MISMessagePacket& packet) {
    messageId = packet.readLong();
    sessionType = packet.readByte();
    author = packet.readUTF8String().value_or("");
    authorName = packet.readUTF8String().value_or("");
    content = packet.readUTF8String().value_or("");
}

std::string MISTipsMessage::description() const {
    char head[64];
    std::snprintf(head, sizeof head, "<MISTipsMessage: %p>", static_cast<const void*>(this));
    std::string text = std::string(head) + " messageId: " + std::to_string(messageId) +
                       ", sessionType: " + std::to_string(sessionType) + ", author: " + author +
                       ", authorName: " + authorName + ", content: " + content +
                       ", messageType: " + std::to_string(messageType) + ", time: ";
    // time is empty on an object filled by read alone; three decimals keep the milliseconds
    // visible, 1.5 s printing as 1.500.
    if (time) {
        char seconds[40];
        std::snprintf(seconds, sizeof seconds, "%.3f", time->timeIntervalSince1970());
        text += seconds;
    } else {
        text += "(null)";
    }
    text += ", mtReceivers: (";
    for (size_t i = 0; i < mtReceivers.size(); ++i)
        text += (i ? ", " : "") + (mtReceivers[i] ? mtReceivers[i]->description() : std::string("(null)"));
    return text + ")";
}
