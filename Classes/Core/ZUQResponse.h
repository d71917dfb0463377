#pragma once
// What this app sends back to a partner app: the response of the app-to-app
// exchange, opened as the partner's URL scheme with the response's sid form.
#include "Core/ZUQPacket.h"

#include <cstdint>
#include <memory>
#include <string>

class ZUQResponse : public ZUQPacket {
public:
    static std::shared_ptr<ZUQResponse> create();

    int64_t type = 0;           // "type": this app sends 2
    int64_t errorCode = 0;      // "errorCode": 0 for success
    std::string apiVersion;     // "apiVersion": left empty by this app
    std::string errorMessage;   // "errorMessage": empty on success
    std::string appID;          // "appID": the partner app's id, its URL scheme
    std::string zuqAppID;       // "zuqAppID": the service-side app id, from the request
    std::string responseString; // "responseString": JSON text of the answer

    // The sid form of all seven fields (numbers as JSON numbers, texts as JSON
    // strings); empty when it cannot be made.
    std::string sid() const override;
    // Every field from a sid form: "type" and "errorCode" by their integer readings,
    // the rest as texts; an unreadable sid (logged) leaves zeros and empty texts.
    void setSid(const std::string& sid) override;
    // One line with every field, for logs.
    std::string description() const;

protected:
    ZUQResponse() = default;
};
