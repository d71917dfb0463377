#include "Data/Notices/MISTipsMessageReceiver.h"

#include "Core/Utils.h"

#include <nlohmann/json.hpp>

std::shared_ptr<MISTipsMessageReceiver> MISTipsMessageReceiver::initWithDictionary(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return nullptr;
    auto receiver = create();
    receiver->receiveMobile = Utils::stringValueFromObj(dictionary, "receiveMobile");
    receiver->receiveRole = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "receiveRole"));
    receiver->receiveErrorCode = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "receiveErrorCode"));
    return receiver;
}
