#include "Core/MISSupportAppHandler.h"

#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Core/ZUQClientApi.h"
#include "Core/ZUQRequest.h"
#include "Core/ZUQResponse.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Protocol/MISMessageHandler.h"

#include <any>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

namespace {
constexpr std::string_view kLogTag = "MISSupportAppHandler";

// The only kind of request this app answers: the user's authorisation.
constexpr int64_t kAuthorisationRequestType = 1;
// The kind of response this app sends.
constexpr int64_t kAuthorisationResponseType = 2;

std::string lowercased(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

std::shared_ptr<MISSupportAppHandler> MISSupportAppHandler::handler() {
    return platform::Singletons::get<MISSupportAppHandler>([] {
        auto made = std::shared_ptr<MISSupportAppHandler>(new MISSupportAppHandler());
        Notifications::observe(made, {
            {MISNotifyLoginSucess, &MISSupportAppHandler::loginSucessNotifaction},
            {MISNotifyLoginFailed, &MISSupportAppHandler::loginFaildNotifaction},
        });
        return made;
    });
}

MISSupportAppHandler::~MISSupportAppHandler() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

bool MISSupportAppHandler::isSessionReady() {
    return MISSetting::sharedSetting()->isAutoLogin && Utils::mainViewController() != nullptr &&
           MISMessageHandler::handler()->isConnected();
}

void MISSupportAppHandler::retainRequest(const std::shared_ptr<ZUQRequest>& newRequest) {
    request = newRequest;
    const std::string who = newRequest && !newRequest->appID.empty() ? " of " + newRequest->appID : std::string();
    if (!isSessionReady()) {
        platform::log::info(kLogTag, "request" + who + " kept until a user is signed in and connected");
        return; // handled after the next successful login
    }
    platform::log::info(kLogTag, "request" + who + " handled in a second");
    std::weak_ptr<MISSupportAppHandler> weak = shared_from_this();
    platform::RunLoop::main().performAfter(kHandleDelay, [weak] {
        if (auto self = weak.lock()) self->handleZUQRequest();
    });
}

void MISSupportAppHandler::handleZUQRequest() {
    if (!request || request->type != kAuthorisationRequestType) return;
    // A login and a scheduled handling may both come while the server is being asked;
    // one question per request, so the partner is answered once.
    if (asking_ == request) return;

    const std::string zuqId = std::to_string(MISSetting::sharedSetting()->userId);
    // The partner's id and key for the server come from its own parameters.
    const std::string appID = authorisedAppID(*request);
    const std::string appKey = requestParameter(*request, "appKey");

    auto asked = request;
    asking_ = asked;
    std::weak_ptr<MISSupportAppHandler> weak = shared_from_this();
    MISHttpEngine::getAppAuthWithAppId(
        appID, zuqId, appKey,
        [weak, asked](const std::string& data) {
            if (auto self = weak.lock()) self->authorisationReplied(asked, data);
        },
        [weak, asked](const platform::net::HTTPError&) {
            if (auto self = weak.lock()) self->authorisationFailed(asked);
        });
}

void MISSupportAppHandler::authorisationReplied(const std::shared_ptr<ZUQRequest>& asked, const std::string& data) {
    if (asking_ == asked) asking_.reset();
    // A newer request took this one's place while the server was asked: the newer one
    // is the one to answer, after its own authorisation.
    if (request != asked) return;
    request.reset();
    if (!isAuthorisedReply(data)) {
        platform::log::warning(kLogTag, "authentication refused for appID " + asked->appID);
        return;
    }
    // The server authorised the app named in the request's parameters, while the answer
    // opens the request's own appID: only that same app may have the user's data.
    const std::string authorised = authorisedAppID(*asked);
    if (authorised != asked->appID) {
        platform::log::warning(kLogTag, "authentication refused for appID " + asked->appID + ": the server authorised \"" +
                                            authorised + "\"");
        return;
    }
    sendResponseForDemoRequest(asked);
}

void MISSupportAppHandler::authorisationFailed(const std::shared_ptr<ZUQRequest>& asked) {
    // The request stays kept and is tried again after the next successful login.
    if (asking_ == asked) asking_.reset();
}

std::string MISSupportAppHandler::requestParameter(const ZUQRequest& request, const std::string& key) {
    const nlohmann::json params = MISJSON::JSONObject(request.requestString).value_or(nlohmann::json());
    return Utils::stringValueFromObj(params, key);
}

std::string MISSupportAppHandler::authorisedAppID(const ZUQRequest& request) { return requestParameter(request, "appID"); }

bool MISSupportAppHandler::isAuthorisedReply(const std::string& data) {
    const auto reply = MISJSON::JSONObject(data);
    if (!reply) return false;
    const nlohmann::json* status = TolerantValue::lookup(*reply, "status");
    if (!status) return false;
    if (status->is_number()) return *status == 0;
    if (!status->is_string()) return false;
    const std::string& text = status->get_ref<const std::string&>();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == 0;
}

void MISSupportAppHandler::sendResponseForDemoRequest(const std::shared_ptr<ZUQRequest>& demoRequest) {
    if (!demoRequest) return;
    auto setting = MISSetting::sharedSetting();
    auto response = ZUQResponse::create();
    response->appID = demoRequest->appID;
    response->type = kAuthorisationResponseType;
    response->zuqAppID = demoRequest->zuqAppID;
    response->errorCode = 0;
    response->errorMessage = "";
    response->responseString = responseStringWith(setting->userName.get(), setting->userId,
                                                  mobileTokenWith(setting->phoneNumber),
                                                  platform::Bundle::infoValue("CFBundleDisplayName"));
    ZUQClientApi::sendResponse(response);
}

std::string MISSupportAppHandler::responseStringWith(const std::string& userName, int64_t userId,
                                                     const std::string& mobile, const std::string& appName) {
    const nlohmann::ordered_json answer = {
        {"user_name", userName},
        {"userId", std::to_string(userId)},
        {"mobile", mobile},
        {"xxx_app_name", appName},
    };
    // Bytes that are no UTF-8 become U+FFFD rather than failing the whole answer.
    return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string MISSupportAppHandler::mobileTokenWith(const std::string& phoneNumber) {
    // Key and IV are one text, made afresh from the stored password key on every call.
    const std::string key = lowercased(Utils::md5(MISConfig::kPasswordAESKey));
    const auto cipher = Utils::AES256EncryptWithPlainText(phoneNumber, key, key);
    return cipher ? lowercased(Utils::md5(*cipher)) : std::string();
}

void MISSupportAppHandler::loginSucessNotifaction(const platform::Notification&) {
    Utils::hideWait();
    handleZUQRequest();
}

void MISSupportAppHandler::loginFaildNotifaction(const platform::Notification& notification) {
    Utils::hideWait();
    const auto* text = std::any_cast<std::string>(&notification.object);
    Utils::showAlert(text ? *text : std::string());
}
