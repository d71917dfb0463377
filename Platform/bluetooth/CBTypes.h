#pragma once
// The values, states and option keys of the Bluetooth LE central interfaces
// (CBCentralManager, CBPeripheral, CBService, CBCharacteristic).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::bluetooth {

// The bytes of a characteristic's value or of a write (NSData).
using Bytes = std::vector<uint8_t>;

// An options dictionary whose values are all YES or NO: the option keys below.
using CBOptions = std::map<std::string, bool, std::less<>>;

inline constexpr std::string_view CBCentralManagerScanOptionAllowDuplicatesKey = "kCBScanOptionAllowDuplicates";
inline constexpr std::string_view CBConnectPeripheralOptionNotifyOnConnectionKey = "kCBConnectOptionNotifyOnConnection";
inline constexpr std::string_view CBConnectPeripheralOptionNotifyOnDisconnectionKey =
    "kCBConnectOptionNotifyOnDisconnection";
inline constexpr std::string_view CBConnectPeripheralOptionNotifyOnNotificationKey =
    "kCBConnectOptionNotifyOnNotification";

// The state of the device's Bluetooth as a central manager reports it.
enum CBCentralManagerState : int64_t {
    CBCentralManagerStateUnknown = 0,
    CBCentralManagerStateResetting = 1,
    CBCentralManagerStateUnsupported = 2,
    CBCentralManagerStateUnauthorized = 3,
    CBCentralManagerStatePoweredOff = 4,
    CBCentralManagerStatePoweredOn = 5,
};

// The link between this app's central and a peripheral.
enum CBPeripheralState : int64_t {
    CBPeripheralStateDisconnected = 0,
    CBPeripheralStateConnecting = 1,
    CBPeripheralStateConnected = 2,
    CBPeripheralStateDisconnecting = 3,
};

// Bits of a characteristic's properties.
enum CBCharacteristicProperties : unsigned {
    CBCharacteristicPropertyBroadcast = 0x01,
    CBCharacteristicPropertyRead = 0x02,
    CBCharacteristicPropertyWriteWithoutResponse = 0x04,
    CBCharacteristicPropertyWrite = 0x08,
    CBCharacteristicPropertyNotify = 0x10,
    CBCharacteristicPropertyIndicate = 0x20,
};

enum CBCharacteristicWriteType : int64_t {
    CBCharacteristicWriteWithResponse = 0,
    CBCharacteristicWriteWithoutResponse = 1,
};

// The error domain of failed discoveries, reads and writes.
inline constexpr std::string_view CBErrorDomain = "CBErrorDomain";
inline constexpr std::string_view CBATTErrorDomain = "CBATTErrorDomain";

} // namespace platform::bluetooth
