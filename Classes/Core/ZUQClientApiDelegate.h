#pragma once
// The receiver of partner apps' requests.
#include <memory>

class ZUQRequest;

class ZUQClientApiDelegate {
public:
    virtual ~ZUQClientApiDelegate() = default;
    virtual void onRequest(const std::shared_ptr<ZUQRequest>& request) { (void)request; }
};
