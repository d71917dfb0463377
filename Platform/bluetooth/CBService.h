#pragma once
// A service of a peripheral as this app's central discovered it: its UUID and, once
// they were discovered, its characteristics.
#include "Platform/bluetooth/CBUUID.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::bluetooth {

class CBCharacteristic;
class CBPeripheral;

class CBService {
public:
    CBService(CBUUID uuid, std::weak_ptr<CBPeripheral> peripheral)
        : uuid_(std::move(uuid)), peripheral_(std::move(peripheral)) {}

    const CBUUID& UUID() const { return uuid_; }
    std::shared_ptr<CBPeripheral> peripheral() const { return peripheral_.lock(); }
    // Empty until the characteristics were discovered.
    std::vector<std::shared_ptr<CBCharacteristic>> characteristics() const;

    // The radio's side.
    void setCharacteristicsInternal(std::vector<std::shared_ptr<CBCharacteristic>> characteristics);

private:
    const CBUUID uuid_;
    const std::weak_ptr<CBPeripheral> peripheral_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<CBCharacteristic>> characteristics_;
};

} // namespace platform::bluetooth
