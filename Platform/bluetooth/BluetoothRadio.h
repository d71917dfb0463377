#pragma once
// The device's Bluetooth LE radio, simulated: the adapter's state, the peripherals in
// range with their services and values, and the links of the app's centrals to them.
// Tests (and the app's start-up) set it up and move it; the centrals
// (CBCentralManager, CBPeripheral) call on it, and it answers them as the platform
// does: later, on the central's queue. Every answer first passes the main run loop
// (immediately, or after a delay on the stand-in clock), then runs on the central's
// queue, so answers follow the loop's turns and the manual clock in tests.
//
// What it simulates: the state reported to a new central (after a delay) and every
// change of it; scans that report the peripherals in range at their start, on
// demand, and every 0.5 s while a scan allows duplicates; connections that succeed
// (again for a connected peripheral), fail, or drop; service, characteristic and
// value-update errors; reads, writes and notifications, with a peripheral's own
// behaviour (RadioDevice) answering writes. It keeps a log of every call made of it,
// with options and bytes. Safe to use from any thread.
#include "Platform/NSError.h"
#include "Platform/bluetooth/CBTypes.h"
#include "Platform/bluetooth/CBUUID.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Timer;
}

namespace platform::bluetooth {

class BluetoothRadio;
class CBCentralManager;
class CBCharacteristic;
class CBPeripheral;
class CBService;

struct RadioCharacteristic {
    std::string uuid;
    unsigned properties = 0; // CBCharacteristicProperties bits
    Bytes value;
};

struct RadioService {
    std::string uuid;
    std::vector<RadioCharacteristic> characteristics;
};

// What a peripheral does when a central writes to it (a lamp answers).
class RadioDevice {
public:
    virtual ~RadioDevice() = default;
    // Called on the writing central's thread, after the write's own answer is on its way.
    virtual void didReceiveWrite(BluetoothRadio& radio, const std::string& identifier, const std::string& characteristic,
                                 const Bytes& data) = 0;
};

struct RadioPeripheral {
    std::string identifier;
    std::optional<std::string> name; // none: it advertises no name
    int rssi = -60;                  // dBm
    std::vector<RadioService> services;
    std::shared_ptr<RadioDevice> device;
};

// One call a central made of the radio.
struct RadioCall {
    // The platform's name of the call: "initWithDelegate", "scanForPeripheralsWithServices",
    // "stopScan", "connectPeripheral", "cancelPeripheralConnection",
    // "retrieveConnectedPeripheralsWithServices", "discoverServices",
    // "discoverCharacteristics", "setNotifyValue", "readValueForCharacteristic", "writeValue".
    std::string call;
    std::string peripheral; // its identifier; empty for the central's own calls
    // The UUIDs the call names: the service list of a scan or discovery ("" for all),
    // the service of a characteristic discovery, the characteristic read or written.
    std::string target;
    CBOptions options;
    Bytes bytes;        // a write's data
    std::string detail; // "withResponse" / "withoutResponse" of a write; "YES" / "NO" of setNotifyValue
};

class BluetoothRadio : public std::enable_shared_from_this<BluetoothRadio> {
public:
    static std::shared_ptr<BluetoothRadio> shared();

    // ---- The adapter ----
    // A CBCentralManagerState value; powered on (5) at first. A change is reported to
    // every central; leaving 5 ends their scans and their links.
    int64_t state() const;
    void setState(int64_t state);
    // How long a new central waits for its first state report (0: the next turn).
    void setStateReportDelay(double seconds);

    // ---- Peripherals in range ----
    // Replaces one with the same identifier. A connection attempt waiting for it completes.
    void addPeripheral(RadioPeripheral peripheral);
    // Out of range: its links drop.
    void removePeripheral(const std::string& identifier);
    // A new signal strength, measured by every central that knows the peripheral (as
    // its RSSI property), reported with its next advertisements.
    void setRSSI(const std::string& identifier, int rssi);
    std::vector<std::string> peripheralsInRange() const;

    // ---- Scans ----
    // The peripheral (every one in range) advertises once: each scanning central whose
    // service list it matches hears it.
    void report(const std::string& identifier);
    void reportAll();
    // Some central scans.
    bool isScanning() const;

    // ---- Connections ----
    // Attempts to connect to it fail (its state stays disconnected).
    void setConnectionFails(const std::string& identifier, bool fails);
    // Its links drop, each central hears of it with an error.
    void drop(const std::string& identifier);
    // Some central holds a link to it.
    bool isConnected(const std::string& identifier) const;

    // ---- Errors ----
    // Service discovery on it fails with the error (nullopt: succeeds again).
    void setServiceDiscoveryError(const std::string& identifier, std::optional<NSError> error);
    // Characteristic discovery of one of its services reports the error (the
    // characteristics are still delivered).
    void setCharacteristicDiscoveryError(const std::string& identifier, const std::string& service,
                                         std::optional<NSError> error);
    // The next value update of the characteristic (read or notified) reports an error.
    void failNextUpdate(const std::string& identifier, const std::string& characteristic);

    // ---- Values ----
    // The peripheral's characteristic takes the value (now, or after `delay` seconds of
    // stand-in time) and notifies every connected central that subscribed to it.
    void updateValue(const std::string& identifier, const std::string& characteristic, Bytes value,
                     double delay = 0);
    std::optional<Bytes> valueOf(const std::string& identifier, const std::string& characteristic) const;

    // ---- The log ----
    std::vector<RadioCall> calls() const;
    // Only the calls of that name.
    std::vector<RadioCall> calls(std::string_view call) const;
    void clearCalls();
    // The data of every write to the characteristic, in order.
    std::vector<Bytes> writes(std::string_view characteristic) const;

    // ---- The central's side (CBCentralManager, CBPeripheral) ----
    void registerCentral(const std::shared_ptr<CBCentralManager>& central, const CBOptions& options);
    void scan(const std::shared_ptr<CBCentralManager>& central, const std::optional<std::vector<CBUUID>>& services,
              const CBOptions& options);
    void stopScan(const std::shared_ptr<CBCentralManager>& central);
    void connect(const std::shared_ptr<CBCentralManager>& central, const std::shared_ptr<CBPeripheral>& peripheral,
                 const CBOptions& options);
    void cancelConnection(const std::shared_ptr<CBCentralManager>& central,
                          const std::shared_ptr<CBPeripheral>& peripheral);
    std::vector<std::shared_ptr<CBPeripheral>> retrieveConnected(const std::shared_ptr<CBCentralManager>& central,
                                                                 const std::vector<CBUUID>& services);
    void discoverServices(const std::shared_ptr<CBPeripheral>& peripheral,
                          const std::optional<std::vector<CBUUID>>& services);
    void discoverCharacteristics(const std::shared_ptr<CBPeripheral>& peripheral,
                                 const std::optional<std::vector<CBUUID>>& characteristics,
                                 const std::shared_ptr<CBService>& service);
    void setNotifyValue(const std::shared_ptr<CBPeripheral>& peripheral, bool enabled,
                        const std::shared_ptr<CBCharacteristic>& characteristic);
    void readValue(const std::shared_ptr<CBPeripheral>& peripheral,
                   const std::shared_ptr<CBCharacteristic>& characteristic);
    void writeValue(const std::shared_ptr<CBPeripheral>& peripheral, const Bytes& data,
                    const std::shared_ptr<CBCharacteristic>& characteristic, CBCharacteristicWriteType type);

    BluetoothRadio();
    ~BluetoothRadio();

private:
    struct Link;
    struct Impl;
    // Runs `task` on the central's queue after passing the main loop (after `delay`).
    static void deliver(const std::shared_ptr<CBCentralManager>& central, double delay, std::function<void()> task);
    // Both under the lock.
    Link* linkOf(const CBCentralManager* central);
    // The peripheral in range that the central is connected to; null when it is not.
    RadioPeripheral* linkedLocked(const CBCentralManager* central, const std::string& identifier);
    std::shared_ptr<CBPeripheral> objectFor(Link& link, const RadioPeripheral& peripheral);
    void reportLocked(Link& link, const RadioPeripheral& peripheral);
    void updateScanTimerLocked();
    void log(RadioCall call);
    void completeConnection(const std::shared_ptr<CBCentralManager>& central, const std::string& identifier);

    mutable std::mutex mutex_;
    const std::unique_ptr<Impl> impl_;
};

} // namespace platform::bluetooth
