#pragma once
// A record of the app-to-app exchange that travels in its encrypted "sid" form.
#include <string>

class ZUQPacket {
public:
    virtual ~ZUQPacket() = default;
    // The record's encrypted form (web-safe Base64 of the AES-encrypted JSON).
    virtual std::string sid() const = 0;
    // Fills the record from an encrypted form.
    virtual void setSid(const std::string& sid) = 0;
};
