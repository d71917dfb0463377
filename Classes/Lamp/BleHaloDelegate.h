#pragma once
// What the lamp driver (BleHalo) tells: the delegate protocol, whose calls all have
// empty defaults, and the notifications it posts with the driver as object and their
// values in the user info under fixed keys. The driver's states and error codes.
#include "Platform/Clock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lamps' link state, one value for all lamps.
enum BleHaloDeviceState : int64_t {
    BleHaloDeviceStateIdle = 0,
    BleHaloDeviceStateConnected = 1,
    BleHaloDeviceStateDisconnected = 2,
    BleHaloDeviceStateConnectionFailed = 3,
};

// 2, 3 and 4 are the central's states unsupported, unauthorized and powered off.
enum BleHaloErrorCode : int64_t {
    BleHaloErrorUnsupported = 2,
    BleHaloErrorUnauthorized = 3,
    BleHaloErrorPoweredOff = 4,
    BleHaloErrorServiceDiscovery = 6,
    BleHaloErrorCharacteristicDiscovery = 7,
    BleHaloErrorValueUpdate = 8,
};

class BleHaloDelegate {
public:
    virtual ~BleHaloDelegate() = default;
    // Power, discovery and connection events: on the driver queue.
    virtual void bleDidTurnedOn() {}
    virtual void bleError(BleHaloErrorCode code) { (void)code; }
    virtual void bleFoundNewPeripheralWithName(const std::string& name, const std::string& uuidString, int RSSI) {
        (void)name, (void)uuidString, (void)RSSI;
    }
    virtual void bleDidConnectToPeripheral(const std::string& name, const std::string& uuidString) {
        (void)name, (void)uuidString;
    }
    virtual void bleDidDisconnectWithPeripheral(const std::string& name, const std::string& uuidString) {
        (void)name, (void)uuidString;
    }
    virtual void bleDidFailToConnectPeripheral(const std::string& name, const std::string& uuidString) {
        (void)name, (void)uuidString;
    }
    virtual void bleCheckedNormal() {}
    // Replies: on the main queue.
    virtual void bleGotConfigProgress(uint32_t progress) { (void)progress; }
    virtual void bleGotConfigData(const std::vector<uint8_t>& data) { (void)data; }
    virtual void bleGotDataFloat(float value) { (void)value; }
    virtual void bleUSBChargingOnOff(bool charging) { (void)charging; }
    virtual void bleGotBatteryVoltage(float volts) { (void)volts; }
    virtual void bleGotTimeReference(platform::Date reference) { (void)reference; }
    virtual void bleGotStatus(uint8_t brightness, uint8_t max, uint8_t totalAlarms, uint32_t alarmID,
                              uint32_t timeOut) {
        (void)brightness, (void)max, (void)totalAlarms, (void)alarmID, (void)timeOut;
    }
    virtual void bleGotAlarm(uint32_t triggerSeconds, platform::Date realDate, uint32_t repeatAt, uint8_t action,
                             uint8_t mask, uint8_t index, uint8_t totalAlarms, uint32_t alarmID) {
        (void)triggerSeconds, (void)realDate, (void)repeatAt, (void)action, (void)mask, (void)index,
            (void)totalAlarms, (void)alarmID;
    }
    virtual void bleGotAlarmFinished(uint32_t alarmID, uint8_t action) { (void)alarmID, (void)action; }
    virtual void bleGotFirmwareVersion(uint8_t major, uint8_t minor, uint8_t build, uint64_t name) {
        (void)major, (void)minor, (void)build, (void)name;
    }
    virtual void bleGotRawData(const std::vector<uint8_t>& data) { (void)data; }
};

inline constexpr std::string_view BleNotifyDidTurnedOn = "BleNotifyDidTurnedOn";
// "error" (int): the central's state 2, 3 or 4; "Error" (int): 6, 7 or 8.
inline constexpr std::string_view BleNotifyErrorDriverState = "BleNotifyErrorDriverState";
// "Name" (std::string, "" for a lamp without name), "UUIDString" (std::string), "RSSI" (int).
inline constexpr std::string_view BleNotifyNewPeripheral = "BleNotifyNewPeripheral";
// "Name", "UUIDString" for the next three.
inline constexpr std::string_view BleNotifyDidConnect = "BleNotifyDidConnect";
inline constexpr std::string_view BleNotifyDidDisconnect = "BleNotifyDidDisconnect";
inline constexpr std::string_view BleNotifyDidFailToConnect = "BleNotifyDidFailToConnect";
inline constexpr std::string_view BleNotifyCheckedNormal = "BleNotifyCheckedNormal";
// "Progress" (int).
inline constexpr std::string_view BleNotifyGotConfigProgress = "BleNotifyGotConfigProgress";
// "Data" (std::vector<uint8_t>), here and for the raw data.
inline constexpr std::string_view BleNotifyGotConfigData = "BleNotifyGotConfigData";
// "DataFloat" (float).
inline constexpr std::string_view BleNotifyGotDataFloat = "BleNotifyGotDataFloat";
// "USBChargingOnOff" (bool).
inline constexpr std::string_view BleNotifyUSBChargingOnOff = "BleNotifyUSBChargingOnOff";
// "BatteryVoltage" (float).
inline constexpr std::string_view BleNotifyGotBatteryVoltage = "BleNotifyGotBatteryVoltage";
// "AlarmTimeReference" (platform::Date).
inline constexpr std::string_view BleNotifyGotTimeReference = "BleNotifyGotTimeReference";
// "Current", "Max", "TotalAlarms" (uint8_t); "AlarmID", "TimeToTrigger" (uint32_t).
inline constexpr std::string_view BleNotifyGotBriStatus = "BleNotifyGotBriStatus";
// "AlarmRealDate" (platform::Date); "AlarmTrTime", "AlarmRepeat", "AlarmId" (uint32_t);
// "AlarmAction", "AlarmIndex", "AlarmTotal", "AlarmMask" (uint8_t).
inline constexpr std::string_view BleNotifyGotAlarm = "BleNotifyGotAlarm";
// "AlarmAction" (uint8_t), "AlarmId" (uint32_t).
inline constexpr std::string_view BleNotifyGotAlarmFinished = "BleNotifyGotAlarmFinished";
// "major", "build" (uint8_t); "minor" (uint32_t); "id" (uint64_t).
inline constexpr std::string_view BleNotifyFirmwareVersion = "BleNotifyFirmwareVersion";
inline constexpr std::string_view BleNotifyGotRawData = "BleNotifyGotRawData";
