#pragma once
// Keeps a partner app's authorisation request until a user is signed in and
// connected, asks the server whether the partner may be authorised, and answers it.
#include <memory>

class ZUQRequest;

class MISSupportAppHandler {
public:
    // The shared instance, created on first use.
    static std::shared_ptr<MISSupportAppHandler> handler();
    virtual ~MISSupportAppHandler() = default;

    // The request waiting to be handled; a newer request replaces it.
    std::shared_ptr<ZUQRequest> request;

    // Keeps `request` and handles it once a session is ready.
    virtual void retainRequest(const std::shared_ptr<ZUQRequest>& request);

protected:
    MISSupportAppHandler() = default;
};
