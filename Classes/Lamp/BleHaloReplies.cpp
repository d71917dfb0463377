// What the lamp sends back, by characteristic: progress and configuration data on the
// configuration characteristic, one float on the write characteristic, and replies
// tagged by their first byte on the read characteristic. A value shorter than what its
// tag promises is never read past its end: it is delivered as it is (configuration data
// or raw data).
#include "Lamp/BleHalo.h"

#include "Lamp/BleHaloLog.h"
#include "Lamp/CharacteristicReader.h"

namespace {
// Least sizes, counting the tag byte where there is one: progress is 1 + 4 = 5, while the float
// reply has no tag and is just 4. Longer values are accepted too, and their extra bytes are
// ignored.
constexpr size_t kReplyProgressBytes = 5;
constexpr size_t kReplyFloatBytes = 4;
constexpr size_t kReplyUSBBytes = 2;
constexpr size_t kReplyBatteryBytes = 5;
// Tag 1, time 8, three single bytes, alarm id 4 and seconds to trigger 4 make 20.
constexpr size_t kReplyStatusBytes = 20;
constexpr size_t kReplyAlarmListBytes = 2;
// Tag, count and index 3, trigger 4, repeat 4, action and mask 2, alarm id 4 make 17.
constexpr size_t kReplyAlarmEntryBytes = 17;
constexpr size_t kReplyFinishedBytes = 6;
// Tag 1, version 3, two unused bytes and a six-byte id make 12.
constexpr size_t kReplyVersionBytes = 12;
} // namespace

// FB 2A 00 00 00 is progress 42. A value with another first byte, or one shorter than five bytes,
// goes out whole as configuration data, first byte included.
void BleHalo::decodeConfigValue(const Bytes& value) {
    if (value.size() >= kReplyProgressBytes && value[0] == 0xFB) {
        const uint8_t* cursor = value.data() + 1;
        const uint32_t progress = CharacteristicReader::readUInt32Value(&cursor);
        toDelegateOnMain([progress](BleHaloDelegate& d) { d.bleGotConfigProgress(progress); });
        postNotification(BleNotifyGotConfigProgress, {{"Progress", static_cast<int>(progress)}});
    } else {
        toDelegateOnMain([value](BleHaloDelegate& d) { d.bleGotConfigData(value); });
        postNotification(BleNotifyGotConfigData, {{"Data", value}});
    }
    // Every value of this characteristic answers the last write.
    openWriteGate();
}

// There is no tag here, so the float starts at byte 0: 00 00 80 3F gives 1.0. Unlike
// decodeConfigValue, this leaves the write gate as it is.
void BleHalo::decodeWriteValue(const Bytes& value) {
    if (value.size() < kReplyFloatBytes) {
        announceRaw(value);
        return;
    }
    const uint8_t* cursor = value.data();
    const float number = CharacteristicReader::readFloatValue(&cursor);
    toDelegateOnMain([number](BleHaloDelegate& d) { d.bleGotDataFloat(number); });
    postNotification(BleNotifyGotDataFloat, {{"DataFloat", number}});
}

// The fallback for values that are too short or carry an unknown tag; the receiver gets all bytes,
// tag included.
void BleHalo::announceRaw(const Bytes& value) {
    toDelegateOnMain([value](BleHaloDelegate& d) { d.bleGotRawData(value); });
    postNotification(BleNotifyGotRawData, {{"Data", value}});
}

// Each branch tests the size before it reads, because the reader itself checks no bounds. A known
// tag on too short a value therefore matches no branch and ends in announceRaw.
void BleHalo::decodeReadValue(const Bytes& value) {
    const size_t size = value.size();
    // An empty value gets tag 0 and an unmoved cursor; it fails every size test below and is
    // announced as raw data.
    const uint8_t tag = size ? value[0] : 0;
    const uint8_t* cursor = value.data() + (size ? 1 : 0);
    if (size >= kReplyUSBBytes && tag == 0xAF) {
        const uint8_t status = CharacteristicReader::readUInt8Value(&cursor);
        // Any non-zero status counts as charging.
        const bool charging = status != 0;
        DBLog("USB connection status: %d", status);
        toDelegateOnMain([charging](BleHaloDelegate& d) { d.bleUSBChargingOnOff(charging); });
        postNotification(BleNotifyUSBChargingOnOff, {{"USBChargingOnOff", charging}});
    } else if (size >= kReplyBatteryBytes && tag == 0xAA) {
        const float volts = CharacteristicReader::readFloatValue(&cursor);
        VBLog("battery voltage: %.3f", volts);
        toDelegateOnMain([volts](BleHaloDelegate& d) { d.bleGotBatteryVoltage(volts); });
        postNotification(BleNotifyGotBatteryVoltage, {{"BatteryVoltage", volts}});
    } else if (size >= kReplyStatusBytes && tag == 0xC2) {
        decodeStatus(value);
    } else if (size >= kReplyAlarmListBytes && tag == 0xC4 && (value[1] == 0 || size >= kReplyAlarmEntryBytes)) {
        // An empty list needs only its tag and count, so C4 00 is enough; with a count other than
        // 0 the full 17 bytes must be there, since decodeAlarmList then reads a whole entry.
        decodeAlarmList(value);
    } else if (size >= kReplyFinishedBytes && tag == 0xC6) {
        // The id comes before the action in the value, so these two reads must keep their order.
        const uint32_t alarmID = CharacteristicReader::readUInt32Value(&cursor);
        const uint8_t action = CharacteristicReader::readUInt8Value(&cursor);
        DBLog("alarm 0x%08X just actioned: %d", alarmID, action);
        toDelegateOnMain([alarmID, action](BleHaloDelegate& d) { d.bleGotAlarmFinished(alarmID, action); });
        postNotification(BleNotifyGotAlarmFinished, {{"AlarmAction", action}, {"AlarmId", alarmID}});
    } else if (size >= kReplyVersionBytes && tag == 0xE0) {
        const uint8_t major = CharacteristicReader::readUInt8Value(&cursor);
        const uint8_t minor = CharacteristicReader::readUInt8Value(&cursor);
        const uint8_t build = CharacteristicReader::readUInt8Value(&cursor);
        // Bytes 4 and 5 carry nothing; the lamp's id is the one big-endian field.
        uint64_t lampID = 0;
        // The first byte ends up highest: 00 00 00 00 01 02 gives 0x0102, or 258. Six bytes fill
        // 48 bits, so the top 16 stay zero.
        for (size_t i = 6; i < kReplyVersionBytes; ++i) lampID = lampID << 8 | value[i];
        DBLog("Firmware version: %d.%d.%d, ID: 0x%08lX", major, minor, build, static_cast<unsigned long>(lampID));
        toDelegateOnMain(
            [major, minor, build, lampID](BleHaloDelegate& d) { d.bleGotFirmwareVersion(major, minor, build, lampID); });
        // The minor version is widened to 32 bits for the notification only; the delegate gets it
        // as one byte.
        postNotification(BleNotifyFirmwareVersion, {{"major", major},
                                                    {"minor", static_cast<uint32_t>(minor)},
                                                    {"build", build},
                                                    {"id", lampID}});
    } else {
        announceRaw(value);
    }
}

// Relies on decodeReadValue having checked for 20 bytes. The order of the reads is the layout of
// the value, so none may be moved or dropped.
void BleHalo::decodeStatus(const Bytes& value) {
    const uint8_t* cursor = value.data() + 1;
    const double reference = CharacteristicReader::readDoubleValue(&cursor);
    const uint8_t current = CharacteristicReader::readUInt8Value(&cursor);
    const uint8_t maximum = CharacteristicReader::readUInt8Value(&cursor);
    const uint8_t totalAlarms = CharacteristicReader::readUInt8Value(&cursor);
    const uint32_t alarmID = CharacteristicReader::readUInt32Value(&cursor);
    const uint32_t secondsToTrigger = CharacteristicReader::readUInt32Value(&cursor);
    // The lamp counts seconds from kReferenceDate; a reference of 60 is one minute after it.
    const platform::Date date{kReferenceDate + reference};
    // Kept because alarm entries give their trigger only as seconds relative to the lamp's time
    // reference.
    bleTimeReference_ = date;
    DBLog("Received ref Date time with %f (%.0f), bri: %d, maxBri: %d, (%d alarms, ID: 0x%08X, secs to triger: %d).",
          reference, date.seconds, current, maximum, totalAlarms, alarmID, static_cast<int>(secondsToTrigger));
    // Exactly 0 stands for an unset clock. This reply is still announced below, with
    // kReferenceDate as its date, and a further reply with 0 starts the sync and the poll again.
    if (reference == 0.0) {
        // The lamp has no time: it gets ours, then is asked again.
        bleSendTimerSync();
        bleSendPollStatus();
    }
    // Both calls share one block, so the delegate has the time reference before the status that
    // goes with it.
    toDelegateOnMain([=](BleHaloDelegate& d) {
        d.bleGotTimeReference(date);
        d.bleGotStatus(current, maximum, totalAlarms, alarmID, secondsToTrigger);
    });
    postNotification(BleNotifyGotTimeReference, {{"AlarmTimeReference", date}});
    postNotification(BleNotifyGotBriStatus, {{"Current", current},
                                             {"Max", maximum},
                                             {"TotalAlarms", totalAlarms},
                                             {"AlarmID", alarmID},
                                             {"TimeToTrigger", secondsToTrigger}});
}

// Handles one entry per value: the count is the lamp's total, and the index tells which alarm this
// one is. The caller has made sure that a non-zero count comes with a full entry.
void BleHalo::decodeAlarmList(const Bytes& value) {
    const uint8_t* cursor = value.data() + 1;
    const uint8_t count = CharacteristicReader::readUInt8Value(&cursor);
    DBLog("Received alarmList with %d alarms.", count);
    // With a count of 0 these zeros are announced as they are, and the date is the bare time
    // reference. Receivers have to look at the total before they take the rest for an alarm.
    uint8_t index = 0, action = 0, mask = 0;
    uint32_t trigger = 0, repeat = 0, alarmID = 0;
    platform::Date date = bleTimeReference();
    if (count != 0) {
        index = CharacteristicReader::readUInt8Value(&cursor);
        trigger = CharacteristicReader::readUInt32Value(&cursor);
        repeat = CharacteristicReader::readUInt32Value(&cursor);
        action = CharacteristicReader::readUInt8Value(&cursor);
        mask = CharacteristicReader::readUInt8Value(&cursor);
        alarmID = CharacteristicReader::readUInt32Value(&cursor);
        // The trigger is an offset in seconds: with the reference at 1000 and a trigger of 60 the
        // alarm is due at 1060.
        date = date.dateByAddingTimeInterval(trigger);
        DBLog("alarmID: 0x%08X (%d/%d) found trigger at time %d (%.0f), repeating: %d, action: %d, mask: 0x%02X, %s",
              alarmID, index + 1, count, static_cast<int>(trigger), date.seconds, static_cast<int>(repeat), action, mask,
              hexOf(value).c_str());
    }
    toDelegateOnMain([=](BleHaloDelegate& d) {
        d.bleGotAlarm(trigger, date, repeat, action, mask, index, count, alarmID);
    });
    postNotification(BleNotifyGotAlarm, {{"AlarmRealDate", date},
                                         {"AlarmTrTime", trigger},
                                         {"AlarmRepeat", repeat},
                                         {"AlarmAction", action},
                                         {"AlarmIndex", index},
                                         {"AlarmTotal", count},
                                         {"AlarmMask", mask},
                                         {"AlarmId", alarmID}});
}
