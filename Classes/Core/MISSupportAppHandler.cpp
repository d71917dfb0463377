#include "Core/MISSupportAppHandler.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISSupportAppHandler> MISSupportAppHandler::handler() {
    return platform::Singletons::get<MISSupportAppHandler>([] {
        return std::shared_ptr<MISSupportAppHandler>(new MISSupportAppHandler());
    });
}

// Authorising with the server and answering the partner come with the partner-app
// handling; until then the request is only kept.
void MISSupportAppHandler::retainRequest(const std::shared_ptr<ZUQRequest>& newRequest) { request = newRequest; }
