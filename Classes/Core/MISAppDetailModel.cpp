/*
 * Turns an app-detail reply into a model of text fields and tells whether a reply belongs to a
 * given app. Building a model checks nothing about the reply's identity, so holdsRecordOfApp is a
 * separate question for the caller to ask.
 */
#include "Core/MISAppDetailModel.h"

#include "Core/Utils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

std::shared_ptr<MISAppDetailModel> MISAppDetailModel::initWithObj(const nlohmann::json& obj) {
    auto model = create();
    model->apkFileSize = Utils::stringValueFromObj(obj, "apkFileSize");
    model->apkName = Utils::stringValueFromObj(obj, "apkName");
    model->apkUrl = Utils::stringValueFromObj(obj, "apkUrl");
    model->appDesc = Utils::stringValueFromObj(obj, "appDesc");
    model->appId = Utils::stringValueFromObj(obj, "appId");
    model->appName = Utils::stringValueFromObj(obj, "appName");
    model->appPackage = Utils::stringValueFromObj(obj, "appPackage");
    const std::string pictures = Utils::stringValueFromObj(obj, "appPicUrl");
    // Walks the text from one ";" to the next. For "a;;b" the parts start at 0, 2 and 3: "a" is
    // kept, the empty one skipped, "b" kept, and start becomes 5, past the size of 4, which ends
    // the loop. The min turns "not found" into the end of the text. The cap counts kept pictures,
    // so empty parts do not use it up.
    for (size_t start = 0; start <= pictures.size() && model->appPicUrls.size() < kMaxAppPicUrls;) {
        const size_t end = std::min(pictures.find(';', start), pictures.size());
        if (end > start) model->appPicUrls.push_back(pictures.substr(start, end - start));
        start = end + 1;
    }
    model->h5Url = Utils::stringValueFromObj(obj, "h5Url");
    model->iconUrl = Utils::stringValueFromObj(obj, "iconUrl");
    model->itunsUrl = Utils::stringValueFromObj(obj, "itunsUrl");
    model->ordered = Utils::stringValueFromObj(obj, "ordered");
    model->userId = Utils::stringValueFromObj(obj, "userId");
    model->corp = Utils::stringValueFromObj(obj, "corp");
    return model;
}

// An empty id is refused first because a reply without "appId" also reads as "" and would match
// it. The comparison is between texts, so a numeric 12 in the reply matches "12".
bool MISAppDetailModel::holdsRecordOfApp(const nlohmann::json& reply, const std::string& appId) {
    return !appId.empty() && reply.is_object() && Utils::stringValueFromObj(reply, "appId") == appId;
}

std::string MISAppDetailModel::description() const {
    char head[48];
    std::snprintf(head, sizeof head, "<MISAppDetailModel: %p>", static_cast<const void*>(this));
    std::string pictures;
    // The separator goes before each address but the first, so none trails.
    for (const auto& url : appPicUrls) pictures += (pictures.empty() ? "" : ", ") + url;
    return std::string(head) + "\napkFileSize: " + apkFileSize + "\napkName: " + apkName + "\napkUrl: " + apkUrl +
           "\nappDesc: " + appDesc + "\nappId: " + appId + "\nappName: " + appName + "\nappPackage: " + appPackage +
           "\nappPicUrls: (" + pictures + ")\nh5Url: " + h5Url + "\niconUrl: " + iconUrl + "\nitunsUrl: " + itunsUrl +
           "\nordered: " + ordered + "\nuserId: " + userId + "\ncorp: " + corp;
}
