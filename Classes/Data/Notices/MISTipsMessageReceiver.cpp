/*
 * Makes a receiver from one JSON element and prints one for debugging; MISTipsMessage uses both
 * for its list and leaves out the elements that yield nullptr here.
 */
#include "Data/Notices/MISTipsMessageReceiver.h"

#include "Core/Utils.h"

#include <nlohmann/json.hpp>

#include <cstdio>

std::shared_ptr<MISTipsMessageReceiver> MISTipsMessageReceiver::initWithDictionary(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return nullptr;
    auto receiver = create();
    receiver->receiveMobile = Utils::stringValueFromObj(dictionary, "receiveMobile");
    // Both codes keep only their low 8 bits as signed values: 200 is held as -56, and 256 as 0.
    receiver->receiveRole = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "receiveRole"));
    receiver->receiveErrorCode = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "receiveErrorCode"));
    // userId is still 0 at this point, because the dictionary is not asked for it.
    return receiver;
}

std::string MISTipsMessageReceiver::description() const {
    char head[64];
    std::snprintf(head, sizeof head, "<MISTipsMessageReceiver: %p>", static_cast<const void*>(this));
    return std::string(head) + " receiveMobile: " + receiveMobile + ", receiveRole: " + std::to_string(receiveRole) +
           ", receiveErrorCode: " + std::to_string(receiveErrorCode) + ", userId: " + std::to_string(userId);
}
