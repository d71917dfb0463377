#pragma once
// One receiver of a sent text notice.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class MISTipsMessageReceiver {
public:
    static std::shared_ptr<MISTipsMessageReceiver> create() { return std::make_shared<MISTipsMessageReceiver>(); }
    // From one element of a notice's "mtReceivers"; nullptr when it is no dictionary.
    static std::shared_ptr<MISTipsMessageReceiver> initWithDictionary(const nlohmann::json& dictionary);

    std::string receiveMobile; // "receiveMobile", as the server sends it
    int8_t receiveRole = 0;    // "receiveRole": the server's role code, cut to 8 bits
    int8_t receiveErrorCode = 0; // "receiveErrorCode": the delivery error, cut to 8 bits; not stored
    int64_t userId = 0;        // the receiver's contact; set only when read back from the store

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
