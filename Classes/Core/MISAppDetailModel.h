#pragma once
// One partner app of the app centre, from the app-detail reply of the main API. The
// app detail page and the web-app browser read it to show the app and to open,
// install or order it.
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class MISAppDetailModel {
public:
    // The most screenshots an app keeps: the detail page makes a view for each, and no
    // real app comes near (a longer "appPicUrl" keeps its first ones).
    static constexpr size_t kMaxAppPicUrls = 24;

    static std::shared_ptr<MISAppDetailModel> create() { return std::make_shared<MISAppDetailModel>(); }
    // Every text field is the tolerant text of its key (a number as its decimal text, a
    // missing key or null as ""); appPicUrls from "appPicUrl" (see below).
    static std::shared_ptr<MISAppDetailModel> initWithObj(const nlohmann::json& obj);
    // Whether an app-detail reply is the record of the app with that id: a JSON object
    // whose "appId" is that (non-empty) id. The server's error object for an unknown app
    // ({"status":1,...}) and a record of another app are not.
    static bool holdsRecordOfApp(const nlohmann::json& reply, const std::string& appId);

    std::string apkFileSize;             // "apkFileSize": size of the Android package, as sent
    std::string apkName;                 // "apkName"
    std::string apkUrl;                  // "apkUrl": download URL of the Android package
    std::string appDesc;                 // "appDesc": the detail page's description
    std::string appId;                   // "appId": the app's id in the app centre
    std::string appName;                 // "appName"
    std::string appPackage;              // "appPackage": the app's URL scheme ("%@://" opens it)
    std::vector<std::string> appPicUrls; // "appPicUrl" split at ";", empty parts dropped, order kept, the first kMaxAppPicUrls
    std::string h5Url;                   // "h5Url": the app's web version
    std::string iconUrl;                 // "iconUrl"
    std::string itunsUrl;                // "itunsUrl": store link when the app is not installed
    std::string ordered;                 // "ordered": the user's order state, a number as text
    std::string userId;                  // "userId", as sent
    std::string corp;                    // "corp": the company behind the app

    // Debugging text: the class and the object's address, then one line per field.
    std::string description() const;
};
