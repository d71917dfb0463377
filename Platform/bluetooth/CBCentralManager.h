#pragma once
// The app's side of the device's Bluetooth LE radio in the central role: made with a
// delegate and a queue, it reports the radio's state, scans for peripherals, connects
// to them and lists the connected ones. Every callback runs on its queue, one at a
// time. The radio behind it is BluetoothRadio::shared() at the time of creation.
#include "Platform/NSError.h"
#include "Platform/bluetooth/CBTypes.h"
#include "Platform/bluetooth/CBUUID.h"

#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
}

namespace platform::bluetooth {

class BluetoothRadio;
class CBCentralManager;
class CBPeripheral;

class CBCentralManagerDelegate {
public:
    virtual ~CBCentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CBCentralManager&) {}
    // A peripheral's advertisement was heard at RSSI dBm.
    virtual void didDiscoverPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>&,
                                       const std::map<std::string, std::any>& advertisementData, int RSSI) {
        (void)advertisementData;
        (void)RSSI;
    }
    virtual void didConnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>&) {}
    virtual void didFailToConnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>&,
                                            const std::optional<NSError>&) {}
    virtual void didDisconnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>&,
                                         const std::optional<NSError>&) {}
};

class CBCentralManager : public std::enable_shared_from_this<CBCentralManager> {
public:
    // The delegate is held weakly. With no queue the callbacks run on the main queue.
    // The state is unknown (0) until the radio reports it.
    static std::shared_ptr<CBCentralManager> initWithDelegate(const std::shared_ptr<CBCentralManagerDelegate>& delegate,
                                                              std::shared_ptr<DispatchQueue> queue,
                                                              const CBOptions& options = {});

    // A CBCentralManagerState value.
    int64_t state() const { return state_.load(); }
    std::shared_ptr<CBCentralManagerDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

    // nullopt: peripherals with any service. A central that is not powered on does not scan.
    void scanForPeripheralsWithServices(const std::optional<std::vector<CBUUID>>& serviceUUIDs,
                                        const CBOptions& options = {});
    void stopScan();
    // The outcome comes to the delegate; an attempt has no time-out of its own.
    void connectPeripheral(const std::shared_ptr<CBPeripheral>& peripheral, const CBOptions& options = {});
    void cancelPeripheralConnection(const std::shared_ptr<CBPeripheral>& peripheral);
    // The peripherals connected to this central that carry one of the services.
    std::vector<std::shared_ptr<CBPeripheral>> retrieveConnectedPeripheralsWithServices(
        const std::vector<CBUUID>& serviceUUIDs);

    // The radio's side.
    void setStateInternal(int64_t state) { state_.store(state); }
    CBCentralManager(std::weak_ptr<CBCentralManagerDelegate> delegate, std::shared_ptr<DispatchQueue> queue,
                     std::weak_ptr<BluetoothRadio> radio);

private:
    const std::weak_ptr<CBCentralManagerDelegate> delegate_;
    const std::shared_ptr<DispatchQueue> queue_;
    const std::weak_ptr<BluetoothRadio> radio_;
    std::atomic<int64_t> state_{CBCentralManagerStateUnknown};
};

} // namespace platform::bluetooth
