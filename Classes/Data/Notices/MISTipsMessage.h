#pragma once
// A text notice the teacher sent (from this app or the school's web platform), as
// the notice query server lists it, with its receivers.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class MISMessagePacket;
class MISTipsMessageReceiver;

class MISTipsMessage {
public:
    static std::shared_ptr<MISTipsMessage> create() { return std::make_shared<MISTipsMessage>(); }
    // From one element of the reply's "result"; nullptr when it is no dictionary.
    // The session type is set last, from the argument (4 for the sent list).
    static std::shared_ptr<MISTipsMessage> initWithDictionary(const nlohmann::json& dictionary, int8_t sessionType);

    int64_t messageId = 0;   // "messageId": the server's id, the paging key of the list
    int8_t sessionType = 0;  // the list kind
    std::string author;      // "author": the author's id as the server gives it
    std::string authorName;  // "authorName"
    std::string content;     // "content"
    int8_t messageType = 0;  // "messageType" cut to 8 bits: 9 sent from this app, else from the web platform
    std::optional<platform::Date> time; // "time": milliseconds since 1970, fraction kept
    std::vector<std::shared_ptr<MISTipsMessageReceiver>> mtReceivers; // "mtReceivers"

    // At the packet's cursor: int64 messageId, int8 sessionType, then author,
    // authorName and content as strings (bytes that are not UTF-8: ""). Throws
    // MISData::RangeError where the packet ends first; the fields read before keep
    // their values.
    void read(MISMessagePacket& packet);

    // Debugging text: the class, the object's address, every field and the receivers'
    // descriptions.
    std::string description() const;
};
