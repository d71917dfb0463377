#pragma once
// An entry of the contact-request history. Nothing in the system creates one.
#include <cstdint>
#include <memory>
#include <string>

class MISApplyHistory {
public:
    static std::shared_ptr<MISApplyHistory> create() { return std::make_shared<MISApplyHistory>(); }

    int64_t type = 0;
    int64_t userId = 0;
    std::string name;
};
