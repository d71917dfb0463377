#include "Core/AppDelegate.h"

#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Store/MISSQLiteHandler.h"

#include <nlohmann/json.hpp>

// The page loaders switch the window's root page; they are completed with the launch sequence.
void AppDelegate::loadPages() {}
void AppDelegate::loadSplashPage() {}
void AppDelegate::loadLoginPage() {}
void AppDelegate::loadVisitorMainPage() {}

std::optional<std::vector<std::shared_ptr<MISTipsMessage>>>
AppDelegate::handlerNoticeMessageWithData(const std::string& data) {
    // A body that is not a JSON dictionary (an error page, a cut-off reply) is a
    // failure: reading it tolerantly would give status 0 and an empty list, which
    // would look like a server with no notices.
    const auto reply = MISJSON::JSONObject(data);
    if (!reply || !reply->is_object()) return std::nullopt;
    if (Utils::intValueFromObj(*reply, "status") != 0) return std::nullopt;

    std::vector<std::shared_ptr<MISTipsMessage>> messages;
    if (auto result = Utils::arrayFromObj(*reply, "result")) {
        for (const auto& element : *result)
            if (auto message = MISTipsMessage::initWithDictionary(element, 4)) messages.push_back(std::move(message));
    }
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(messages);
    return messages;
}
