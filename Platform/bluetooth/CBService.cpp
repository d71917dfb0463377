/*
 * Keeps the characteristics under a mutex: the setter replaces the whole list, and the getter
 * returns a copy whose pointers share the same characteristics.
 */
#include "Platform/bluetooth/CBService.h"

#include "Platform/bluetooth/CBCharacteristic.h"

namespace platform::bluetooth {

std::vector<std::shared_ptr<CBCharacteristic>> CBService::characteristics() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return characteristics_;
}

void CBService::setCharacteristicsInternal(std::vector<std::shared_ptr<CBCharacteristic>> characteristics) {
    std::lock_guard<std::mutex> lock(mutex_);
    characteristics_ = std::move(characteristics);
}

} // namespace platform::bluetooth
