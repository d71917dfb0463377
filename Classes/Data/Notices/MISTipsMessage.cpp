#include "Data/Notices/MISTipsMessage.h"

#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessageReceiver.h"

#include <nlohmann/json.hpp>

#include <limits>

std::shared_ptr<MISTipsMessage> MISTipsMessage::initWithDictionary(const nlohmann::json& dictionary,
                                                                   int8_t sessionType) {
    if (!dictionary.is_object()) return nullptr;
    auto message = create();
    message->messageId = TolerantValue::integerValue(TolerantValue::lookup(dictionary, "messageId"),
                                                     std::numeric_limits<int64_t>::min(),
                                                     std::numeric_limits<int64_t>::max(), true);
    message->author = Utils::stringValueFromObj(dictionary, "author");
    message->authorName = Utils::stringValueFromObj(dictionary, "authorName");
    message->content = Utils::stringValueFromObj(dictionary, "content");
    message->messageType = static_cast<int8_t>(Utils::intValueFromObj(dictionary, "messageType"));
    message->time = platform::Date{Utils::doubleValueFromObj(dictionary, "time") / 1000.0};
    if (auto receivers = Utils::arrayFromObj(dictionary, "mtReceivers"); receivers && receivers->is_array()) {
        for (const auto& element : *receivers)
            if (auto receiver = MISTipsMessageReceiver::initWithDictionary(element))
                message->mtReceivers.push_back(std::move(receiver));
    }
    message->sessionType = sessionType;
    return message;
}
