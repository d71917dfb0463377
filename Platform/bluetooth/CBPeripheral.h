#pragma once
// A remote peripheral as this app's central sees it: name (a peripheral may advertise
// none), identifier, link state, the signal strength last measured, and the services
// discovered on it. Every call goes to the radio, and every answer comes back to the
// peripheral's delegate on the queue of the central that found it.
#include "Platform/NSError.h"
#include "Platform/bluetooth/CBTypes.h"
#include "Platform/bluetooth/CBUUID.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::bluetooth {

class BluetoothRadio;
class CBCentralManager;
class CBCharacteristic;
class CBPeripheral;
class CBService;

class CBPeripheralDelegate {
public:
    virtual ~CBPeripheralDelegate() = default;
    virtual void didDiscoverServices(const std::shared_ptr<CBPeripheral>&, const std::optional<NSError>&) {}
    virtual void didDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>&,
                                                      const std::shared_ptr<CBService>&,
                                                      const std::optional<NSError>&) {}
    // A value read or notified (with the error of a failed update: the value is then
    // the one the characteristic holds).
    virtual void didUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                 const std::shared_ptr<CBCharacteristic>&,
                                                 const std::optional<NSError>&) {}
    // The answer to a write with response.
    virtual void didWriteValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                const std::shared_ptr<CBCharacteristic>&,
                                                const std::optional<NSError>&) {}
};

class CBPeripheral : public std::enable_shared_from_this<CBPeripheral> {
public:
    CBPeripheral(std::string identifier, std::optional<std::string> name, std::weak_ptr<BluetoothRadio> radio,
                 std::weak_ptr<CBCentralManager> central)
        : identifier_(std::move(identifier)), name_(std::move(name)), radio_(std::move(radio)),
          central_(std::move(central)) {}

    const std::optional<std::string>& name() const { return name_; }
    // The identifier's text (NSUUID's UUIDString): the same for one peripheral for the run.
    const std::string& identifier() const { return identifier_; }
    int64_t state() const;
    // The strength of the last advertisement the central heard, in dBm; none before.
    std::optional<int> RSSI() const;
    std::shared_ptr<CBPeripheralDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<CBPeripheralDelegate>& delegate);
    // Empty until discovered.
    std::vector<std::shared_ptr<CBService>> services() const;
    // "<CBPeripheral: identifier = …, name = …, state = …>"
    std::string description() const;

    // nullopt: every service (characteristic) the peripheral has.
    void discoverServices(const std::optional<std::vector<CBUUID>>& serviceUUIDs);
    void discoverCharacteristics(const std::optional<std::vector<CBUUID>>& characteristicUUIDs,
                                 const std::shared_ptr<CBService>& service);
    void setNotifyValue(bool enabled, const std::shared_ptr<CBCharacteristic>& characteristic);
    void readValueForCharacteristic(const std::shared_ptr<CBCharacteristic>& characteristic);
    void writeValue(const Bytes& data, const std::shared_ptr<CBCharacteristic>& characteristic,
                    CBCharacteristicWriteType type);

    // The radio's side.
    std::shared_ptr<CBCentralManager> centralInternal() const { return central_.lock(); }
    void setStateInternal(int64_t state);
    void setRSSIInternal(int rssi);
    void setServicesInternal(std::vector<std::shared_ptr<CBService>> services);

private:
    const std::string identifier_;
    const std::optional<std::string> name_;
    const std::weak_ptr<BluetoothRadio> radio_;
    const std::weak_ptr<CBCentralManager> central_;
    mutable std::mutex mutex_;
    int64_t state_ = CBPeripheralStateDisconnected;
    std::optional<int> rssi_;
    std::weak_ptr<CBPeripheralDelegate> delegate_;
    std::vector<std::shared_ptr<CBService>> services_;
};

} // namespace platform::bluetooth
