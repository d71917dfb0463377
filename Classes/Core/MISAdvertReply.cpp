#include "Core/MISAdvertReply.h"

#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"

#include <nlohmann/json.hpp>

namespace {
// The address of that key, or "" when it is longer than any address kept.
std::string boundedURL(const nlohmann::json& reply, const char* key) {
    std::string url = Utils::stringValueFromObj(reply, key);
    if (url.size() > MISAdvertReply::kMaxURLLength) return std::string();
    return url;
}
} // namespace

MISAdvertReply MISAdvertReply::read(std::string_view text) {
    const nlohmann::json reply = MISJSON::JSONValue(text, 0);
    MISAdvertReply read;
    read.isOpen = Utils::boolValueFromObj(reply, "isOpen");
    read.url = boundedURL(reply, "url");
    read.imageUrl = boundedURL(reply, "imageUrl");
    read.isSid = Utils::intValueFromObj(reply, "isSid");
    return read;
}

void MISAdvertReply::readOffMainLoop(std::string text, std::function<void(const MISAdvertReply&)> take) {
    platform::DispatchQueue::global()->async([text = std::move(text), take = std::move(take)]() mutable {
        auto reply = read(text);
        text = std::string(); // the reply's bytes go here, off the main loop
        platform::RunLoop::main().post([reply = std::move(reply), take = std::move(take)] {
            if (take) take(reply);
        });
    });
}
