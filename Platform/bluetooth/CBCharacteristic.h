#pragma once
// A characteristic of a peripheral's service as this app's central sees it: its UUID,
// properties, the value last read or notified (none before the first) and whether the
// app subscribed to its notifications. The radio fills it in on the central's queue.
#include "Platform/bluetooth/CBTypes.h"
#include "Platform/bluetooth/CBUUID.h"

#include <memory>
#include <mutex>
#include <optional>

namespace platform::bluetooth {

class CBService;

class CBCharacteristic {
public:
    CBCharacteristic(CBUUID uuid, unsigned properties, std::weak_ptr<CBService> service)
        : uuid_(std::move(uuid)), properties_(properties), service_(std::move(service)) {}

    const CBUUID& UUID() const { return uuid_; }
    unsigned properties() const { return properties_; }
    std::shared_ptr<CBService> service() const { return service_.lock(); }
    std::optional<Bytes> value() const;
    bool isNotifying() const;

    // The radio's side.
    void setValueInternal(Bytes value);
    void setNotifyingInternal(bool notifying);

private:
    const CBUUID uuid_;
    const unsigned properties_;
    const std::weak_ptr<CBService> service_;
    mutable std::mutex mutex_;
    std::optional<Bytes> value_;
    bool notifying_ = false;
};

} // namespace platform::bluetooth
