/*
 * Guards the value and the notifying flag with one mutex, so the radio's side can store them while
 * another thread reads.
 */
#include "Platform/bluetooth/CBCharacteristic.h"

namespace platform::bluetooth {

std::optional<Bytes> CBCharacteristic::value() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made before the lock is released.
    return value_;
}

bool CBCharacteristic::isNotifying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notifying_;
}

void CBCharacteristic::setValueInternal(Bytes value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
}

void CBCharacteristic::setNotifyingInternal(bool notifying) {
    std::lock_guard<std::mutex> lock(mutex_);
    notifying_ = notifying;
}

} // namespace platform::bluetooth
