#pragma once
// What a partner app sends when it opens this app: the request of the app-to-app
// exchange.
#include "Core/ZUQPacket.h"

#include <cstdint>
#include <memory>
#include <string>

class ZUQRequest : public ZUQPacket {
public:
    static std::shared_ptr<ZUQRequest> create();

    int64_t type = 0;          // "type": 1 asks for the user's authorisation
    std::string apiVersion;    // "apiVersion"
    std::string appID;         // "appID": also the partner app's URL scheme
    std::string appKey;        // "appKey"
    std::string appName;       // "appName"
    std::string zuqAppID;      // "zuqAppID": echoed in the response
    std::string desp;          // "desp"
    std::string requestString; // "requestString": JSON text of the request's own parameters

    // The sid form of every field (numbers as JSON numbers, texts as JSON strings);
    // empty when it cannot be made.
    std::string sid() const override;
    // Every field from a sid form: "type" by its integer reading, the rest as texts. A
    // sid that does not decrypt or hold a JSON object (logged) leaves type 0 and every
    // text empty.
    void setSid(const std::string& sid) override;
    // One line with every field, for logs.
    std::string description() const;

protected:
    ZUQRequest() = default;
};
