/*
 * Keeps what the radio's side last stored about a peripheral and passes the app's requests on to
 * the radio. One mutex guards the state, RSSI, delegate and services; the identifier and name are
 * const and are read without it. The request methods change none of these fields themselves: they
 * lock the weakly held radio and hand over the peripheral, and without a radio the request is
 * dropped.
 */
#include "Platform/bluetooth/CBPeripheral.h"

#include "Platform/bluetooth/BluetoothRadio.h"

namespace platform::bluetooth {

int64_t CBPeripheral::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

std::optional<int> CBPeripheral::RSSI() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rssi_;
}

std::shared_ptr<CBPeripheralDelegate> CBPeripheral::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null when no delegate was set or when it has been destroyed, since only a weak pointer is
    // kept.
    return delegate_.lock();
}

void CBPeripheral::setDelegate(const std::shared_ptr<CBPeripheralDelegate>& delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
}

std::vector<std::shared_ptr<CBService>> CBPeripheral::services() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the list is copied; its pointers lead to the same CBService objects.
    return services_;
}

std::string CBPeripheral::description() const {
    // Indexed by the CBPeripheralState values 0 to 3, so the order must match that enum.
    static const char* const kStates[] = {"disconnected", "connecting", "connected", "disconnecting"};
    // state() takes mutex_, which is not recursive, so it must not be held here. A state of 2
    // prints as "connected", and one outside 0 to 3, such as 7, prints as its number.
    const int64_t s = state();
    return "<CBPeripheral: identifier = " + identifier_ + ", name = " + (name_ ? *name_ : "(null)") +
           ", state = " + (s >= 0 && s <= 3 ? kStates[s] : std::to_string(s)) + ">";
}

void CBPeripheral::discoverServices(const std::optional<std::vector<CBUUID>>& serviceUUIDs) {
    if (auto radio = radio_.lock()) radio->discoverServices(shared_from_this(), serviceUUIDs);
}

void CBPeripheral::discoverCharacteristics(const std::optional<std::vector<CBUUID>>& characteristicUUIDs,
                                           const std::shared_ptr<CBService>& service) {
    if (auto radio = radio_.lock()) radio->discoverCharacteristics(shared_from_this(), characteristicUUIDs, service);
}

void CBPeripheral::setNotifyValue(bool enabled, const std::shared_ptr<CBCharacteristic>& characteristic) {
    if (auto radio = radio_.lock()) radio->setNotifyValue(shared_from_this(), enabled, characteristic);
}

void CBPeripheral::readValueForCharacteristic(const std::shared_ptr<CBCharacteristic>& characteristic) {
    if (auto radio = radio_.lock()) radio->readValue(shared_from_this(), characteristic);
}

void CBPeripheral::writeValue(const Bytes& data, const std::shared_ptr<CBCharacteristic>& characteristic,
                              CBCharacteristicWriteType type) {
    if (auto radio = radio_.lock()) radio->writeValue(shared_from_this(), data, characteristic, type);
}

void CBPeripheral::setStateInternal(int64_t state) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = state;
}

void CBPeripheral::setRSSIInternal(int rssi) {
    std::lock_guard<std::mutex> lock(mutex_);
    rssi_ = rssi;
}

void CBPeripheral::setServicesInternal(std::vector<std::shared_ptr<CBService>> services) {
    std::lock_guard<std::mutex> lock(mutex_);
    services_ = std::move(services);
}

} // namespace platform::bluetooth
