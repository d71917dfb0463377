#pragma once
// The Bluetooth LE central driver of the eye-care lamp: one shared object that owns the
// central manager, scans for lamps by the lamp service, connects to them, checks that a
// connected lamp carries the three lamp characteristics, writes commands to the lamps
// and turns what they send back into delegate calls and notifications
// (BleHaloDelegate.h).
//
// Threads: the driver queue ("BLE") runs every callback of the central and every piece
// of the driver's own work, and holds all of its lists and flags. The public operations
// queue their work there and return; the getters read there (waiting for the queue, or
// at once when called on it). Notifications are posted on the driver queue, so their
// observers run there.
//
// Writes: a command goes to the configuration characteristic of every connected lamp
// (or of one). Writes go out one at a time and in order, without holding up the driver
// queue: each after the answer to the one before (any value of the configuration
// characteristic) or after 100 ms without one; a write waits while a lamp's check runs,
// and one that reaches no lamp is dropped and leaves the way open for the next.
#include "Lamp/BleHaloDelegate.h"
#include "Platform/Clock.h"
#include "Platform/bluetooth/CBCentralManager.h"
#include "Platform/bluetooth/CBPeripheral.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
class Timer;
} // namespace platform

namespace platform::bluetooth {
class CBCharacteristic;
class CBService;
} // namespace platform::bluetooth

namespace platform::ui {
class UIColor;
}

class BleHalo : public platform::bluetooth::CBCentralManagerDelegate,
                public platform::bluetooth::CBPeripheralDelegate,
                public std::enable_shared_from_this<BleHalo> {
public:
    using Bytes = std::vector<uint8_t>;
    using Peripheral = std::shared_ptr<platform::bluetooth::CBPeripheral>;
    using Characteristic = std::shared_ptr<platform::bluetooth::CBCharacteristic>;

    static constexpr const char* kLampServiceUUID = "00006543-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kConfigCharacteristicUUID = "00006544-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kWriteCharacteristicUUID = "00006545-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kReadCharacteristicUUID = "00006546-1212-EFDE-1523-785FEABCD123";
    // How long a write waits for the answer to the one before.
    static constexpr double kWriteGateSeconds = 0.1;
    // Signals below this (dBm) are too weak to list.
    static constexpr float kWeakestSignal = -95;
    // Seconds from 1970 to the lamp's reference date, 2001-01-01 00:00:00 UTC.
    static constexpr double kReferenceDate = 978307200.0;

    // ---- The one driver ----
    // Every way of making a driver gives this one object: without delegate, not
    // enabled, both states 0 at first.
    static std::shared_ptr<BleHalo> sharedBleHalo();
    // The shared driver, with the delegate set and enabled; logs "bluetooth will be
    // turned on." (debug) when the central is not powered on.
    static std::shared_ptr<BleHalo> initWithDelegate(const std::shared_ptr<BleHaloDelegate>& delegate);
    // The same on the existing object.
    void setUpDelegate(const std::shared_ptr<BleHaloDelegate>& delegate);

    // ---- 13.101 operations ----
    void bleEnable(bool enabled);
    // The central's state, asked live (makes the central if needed).
    int64_t getBleMgrState();
    int64_t getDriverState();
    int64_t getDeviceState();
    // Empty unless the central is powered on; else every connected peripheral that
    // carries the lamp service.
    std::vector<Peripheral> connectedPeripherals();
    void bleStartScan(bool continuously);
    void bleStopScan();
    // Always YES.
    bool bleConnectPeripheral(const Peripheral& peripheral);
    // The discovered lamp named exactly so, else the first whose name contains the
    // text; NO when none does and for an empty text (a lamp without name never matches).
    bool bleConnectWithName(const std::string& name);
    // The discovered lamp with that identifier text; NO when none or empty.
    bool bleConnectWithUUIDString(const std::string& uuidString);
    // Always YES.
    bool bleDisconnectPeripheral(const Peripheral& peripheral);
    // Disconnects every peripheral asked for since the last time, then empties the
    // reconnect and the discovered lists.
    void bleDisconnectAll();
    // YES when none matched or every disconnection returned YES.
    bool bleDisconnectWithName(const std::string& name);
    bool bleDisconnectWithUUIDString(const std::string& uuidString);
    // NO (and nothing happens) unless powered on, a lamp connected and `data` not
    // empty; else the write is queued and YES returned before anything is written.
    // `peripheral` nullptr: every connected lamp.
    bool writeRawBin(const Bytes& data, const Peripheral& peripheral);
    bool writeRawBin(const Bytes& data);

    // ---- Properties (read on the driver queue) ----
    bool bContinouslyScan();
    bool bScanning();
    bool bEnabled();
    std::string SpecifiedName();
    void setSpecifiedName(const std::string& name);
    // Nullopt after a disconnection; "" for a lamp without name.
    std::optional<std::string> ConnectedName();
    std::shared_ptr<BleHaloDelegate> delegate();
    void setDelegate(const std::shared_ptr<BleHaloDelegate>& delegate);
    std::vector<Peripheral> discoveredPeripherals();
    // Nullptr until some operation needed it.
    std::shared_ptr<platform::bluetooth::CBCentralManager> bluetoothManager();
    // Made on first use.
    std::shared_ptr<platform::DispatchQueue> bleQueue();
    Peripheral lastPeripheralToConnect();
    std::vector<Peripheral> connectToPeripherals();
    std::map<std::string, Characteristic> configDict();
    // The lamp's time reference from the last status reply; before any, the reference
    // date itself (logged at debug level when it is first taken).
    platform::Date bleTimeReference();
    int64_t DriverState();
    int64_t DeviceState();
    // A write waits for the answer to the one before (the write gate is closed).
    bool ledBusy();
    // Writes queued and not yet written or dropped.
    size_t pendingWrites();

    // ---- 13.102 commands (BleHaloCommands.cpp) ----
    // Guarded ones are sent only while the latest lamp connected is still connected.
    void bleSendAPPVerification();
    void bleSendPollStatus();
    void bleSendPollAlarmStatus();
    bool bleSendTimerSync();
    // NO unless 0 <= brightness < 256.
    bool bleHaloSetBrightness(float brightness);
    bool bleSendAlarmAt(platform::Date date, uint32_t secondsRepeat, uint8_t action, uint8_t mask, uint32_t alarmID);
    bool bleSendRemoveAlarm(uint32_t alarmID);
    bool bleSendSlowAction(int64_t mode, uint8_t fromBri, uint8_t toBri, platform::Date start, platform::Date finish);
    bool bleHaloSetBreathing(bool on);
    // NO unless 0 <= delay < 65536.
    bool bleHaloSetMovingDelay(float delay, int64_t skipLeds);
    // NO unless the mode is 0 to 4.
    bool bleHaloSetDemoMode(int64_t mode);
    bool bleHaloSetBatteryLow(bool on);
    // NO unless 1 to 60 colours; YES when every section was queued.
    bool bleHaloSetColorArray(const std::vector<platform::ui::UIColor>& colors);
    // The poll, then a read of the configuration characteristic of each lamp it reached.
    void bleSendPollBatteryRequest();
    void bleSendPollProgressRequest();
    // To the first connected lamp.
    void bleSendPollVersion();
    void bleEnterOTAMode();
    void bleStopDevice();

    // Builders: the command's bytes.
    static Bytes convertFromBrightness(float brightness);
    static Bytes convertFromBreathOn(bool on);
    static Bytes convertFromDemoMode(int64_t mode);
    static Bytes convertBatteryIndicator(bool on);
    static Bytes convertFromMovingDelay(float delay, int64_t skip);
    // C1 with the date.
    static Bytes convertFromDateTimeAsReference(platform::Date date);
    static Bytes convertFromAlarm(platform::Date date, uint32_t secondsRepeat, uint8_t action, uint8_t mask,
                                  uint32_t alarmID);
    static Bytes convertRemoveAlarm(uint32_t alarmID);
    static Bytes convertUsingSlowAction(int64_t mode, uint8_t fromBri, uint8_t toBri, platform::Date start,
                                       platform::Date finish);
    // The section's command with up to the first ten colours given.
    static Bytes convertFromColorArray(const std::vector<platform::ui::UIColor>& colors, int64_t section);
    static std::vector<Bytes> convertFromUIColor(const platform::ui::UIColor& color, int64_t numOfLED);
    // Numbers holding red (bits 16-23), green (8-15), blue (0-7): one command each.
    static std::vector<Bytes> convertFromLEDArray(const std::vector<uint32_t>& colors, int64_t numOfLED);

    // Hex text: blanks removed, two characters a byte (a pair that is no hexadecimal
    // number reads as far as it is one), a single last character ignored.
    static Bytes bleDataFromHexString(const std::string& text);
    // The bytes of the text to every connected lamp.
    void bleSendRawString(const std::string& text);
    // The same, at most 20 bytes.
    void writeRawText(const std::string& text);
    // Battery level 0 to 4 of a voltage.
    static uint8_t MapVoltageToStatus(float volts);

    // ---- The central's callbacks (on the driver queue) ----
    void centralManagerDidUpdateState(platform::bluetooth::CBCentralManager& central) override;
    void didDiscoverPeripheral(platform::bluetooth::CBCentralManager& central, const Peripheral& peripheral,
                               const std::map<std::string, std::any>& advertisementData, int RSSI) override;
    void didConnectPeripheral(platform::bluetooth::CBCentralManager& central, const Peripheral& peripheral) override;
    void didFailToConnectPeripheral(platform::bluetooth::CBCentralManager& central, const Peripheral& peripheral,
                                    const std::optional<platform::NSError>& error) override;
    void didDisconnectPeripheral(platform::bluetooth::CBCentralManager& central, const Peripheral& peripheral,
                                 const std::optional<platform::NSError>& error) override;
    void didDiscoverServices(const Peripheral& peripheral, const std::optional<platform::NSError>& error) override;
    void didDiscoverCharacteristicsForService(const Peripheral& peripheral,
                                              const std::shared_ptr<platform::bluetooth::CBService>& service,
                                              const std::optional<platform::NSError>& error) override;
    void didUpdateValueForCharacteristic(const Peripheral& peripheral, const Characteristic& characteristic,
                                         const std::optional<platform::NSError>& error) override;
    void didWriteValueForCharacteristic(const Peripheral& peripheral, const Characteristic& characteristic,
                                        const std::optional<platform::NSError>& error) override;

private:
    // Only sharedBleHalo can name it: no other BleHalo is ever made.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit BleHalo(Token) {}
    BleHalo(const BleHalo&) = delete;
    BleHalo& operator=(const BleHalo&) = delete;
    ~BleHalo() override;

private:
    struct PendingWrite {
        Bytes data;
        Peripheral target;
        // Read the configuration characteristic of each lamp written to, afterwards.
        bool thenRead = false;
        // Lamps that failed the check it waited for: it does not go to them.
        std::vector<std::string> failedLamps;
    };
    // A connected lamp whose check has not come to an end: the services whose
    // characteristics are still to come (-1 before the services are known).
    struct LampCheck {
        int servicesLeft = -1;
    };

    // Queues `work` on the driver queue (runs it at once when called there).
    void onQueue(std::function<void()> work);
    // Runs `work` on the driver queue and waits for it (at once when called there).
    void onQueueAndWait(const std::function<void()>& work);
    // The central, made on first need (driver queue).
    const std::shared_ptr<platform::bluetooth::CBCentralManager>& central();
    std::vector<Peripheral> connectedPeripheralsHere();
    void postNotification(std::string_view name, std::map<std::string, std::any> userInfo = {});
    // Delegate calls for replies run on the main queue.
    void toDelegateOnMain(std::function<void(BleHaloDelegate&)> call);
    void disconnectHere(const Peripheral& peripheral);
    void connectHere(const Peripheral& peripheral);
    bool guardedHere();
    bool guardedWrite(const Bytes& data);
    void dropWeakPeripherals(int RSSI);
    // The lamp's check came to an end; a lamp that failed it gets none of the writes
    // waiting now.
    void endCheck(const std::string& identifier, bool passed);
    // "%02X " for each byte.
    static std::string hexOf(const Bytes& bytes);

    // Write path (BleHaloWriting.cpp), driver queue.
    bool queueWrite(PendingWrite write);
    void pumpWrites();
    int writeNow(const PendingWrite& write);
    void openWriteGate();
    void writeGateTimedOut(uint64_t round);

    // Reply decoding (BleHaloReplies.cpp), driver queue.
    void decodeConfigValue(const Bytes& value);
    void decodeWriteValue(const Bytes& value);
    void decodeReadValue(const Bytes& value);
    void decodeStatus(const Bytes& value);
    void decodeAlarmList(const Bytes& value);
    void announceRaw(const Bytes& value);

    std::mutex queueMutex_;
    std::shared_ptr<platform::DispatchQueue> bleQueue_;

    // Driver queue only.
    bool bContinouslyScan_ = false;
    bool bScanning_ = false;
    bool bEnabled_ = false;
    std::string SpecifiedName_;
    std::optional<std::string> ConnectedName_;
    std::weak_ptr<BleHaloDelegate> delegate_;
    std::vector<Peripheral> discoveredPeripherals_;
    std::shared_ptr<platform::bluetooth::CBCentralManager> bluetoothManager_;
    Peripheral lastPeripheralToConnect_;
    std::vector<Peripheral> connectToPeripherals_;
    std::map<std::string, Characteristic> configDict_;
    std::optional<platform::Date> bleTimeReference_;
    int64_t DriverState_ = 0;
    int64_t DeviceState_ = BleHaloDeviceStateIdle;
    bool writeGateOpen_ = true;
    // Counts the closings of the gate, so a time-out of an earlier write opens nothing.
    uint64_t writeGateRound_ = 0;
    std::shared_ptr<platform::Timer> writeGateTimer_;
    std::deque<PendingWrite> writes_;
    std::map<std::string, LampCheck> checks_;
};
