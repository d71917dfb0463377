#include "Core/ZUQRequest.h"

std::shared_ptr<ZUQRequest> ZUQRequest::create() { return std::shared_ptr<ZUQRequest>(new ZUQRequest()); }

// The encrypted form comes with the exchange's codec.
std::string ZUQRequest::sid() const { return {}; }
void ZUQRequest::setSid(const std::string& sid) { (void)sid; }

std::string ZUQRequest::description() const {
    return "ZUQRequest type=" + std::to_string(type) + " appID=" + appID + " appName=" + appName;
}
