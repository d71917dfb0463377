#pragma once
// An eye-care lamp in range of the simulated radio: the lamp service with its
// configuration, write and read characteristics, answering as the lamp does. It keeps
// the brightness of the last brightness command (BB); it answers every write with a
// value of the configuration characteristic (the command's first byte and 0), a status
// poll (C2) with its status on the read characteristic (its time, brightness, maximum
// 255, no alarms), an alarm poll (C4) with an empty alarm list and a version poll (E0)
// with its version. It can stay silent, answer late, and report the time 0 until a
// time synchronisation (C1) sets its clock.
#include "Platform/bluetooth/BluetoothRadio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::bluetooth {

class ScriptedLamp : public RadioDevice {
public:
    static constexpr const char* kServiceUUID = "00006543-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kConfigUUID = "00006544-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kWriteUUID = "00006545-1212-EFDE-1523-785FEABCD123";
    static constexpr const char* kReadUUID = "00006546-1212-EFDE-1523-785FEABCD123";
    // The device information service every lamp also carries, with its maker's name.
    static constexpr const char* kInfoServiceUUID = "180A";
    static constexpr const char* kMakerNameUUID = "2A29";
    static constexpr unsigned kConfigProperties =
        CBCharacteristicPropertyRead | CBCharacteristicPropertyWriteWithoutResponse | CBCharacteristicPropertyNotify;

    // A lamp put in range of the radio. `configProperties` are those of its
    // configuration characteristic; `withReadCharacteristic` false leaves the read
    // characteristic out (a lamp that fails the driver's check).
    static std::shared_ptr<ScriptedLamp> addTo(const std::shared_ptr<BluetoothRadio>& radio,
                                               const std::string& identifier, std::optional<std::string> name,
                                               int rssi, unsigned configProperties = kConfigProperties,
                                               bool withReadCharacteristic = true);

    const std::string& identifier() const { return identifier_; }
    // The brightness of the last brightness command; none before one came.
    std::optional<uint8_t> brightness() const;
    // Answers nothing at all.
    void setSilent(bool silent) { silent_ = silent; }
    // Answers that many seconds of stand-in time after a write.
    void setAnswerDelay(double seconds);
    // Its status says time 0 until a time synchronisation comes.
    void setReportsNoTime(bool noTime);
    void setVersion(uint8_t major, uint8_t minor, uint8_t build, uint64_t id);

    void didReceiveWrite(BluetoothRadio& radio, const std::string& identifier, const std::string& characteristic,
                         const Bytes& data) override;

    explicit ScriptedLamp(std::string identifier) : identifier_(std::move(identifier)) {}

private:
    // The lamp's time: seconds since 2001-01-01 00:00:00 UTC.
    double lampTime() const;

    const std::string identifier_;
    std::atomic<bool> silent_{false};
    mutable std::mutex mutex_;
    std::optional<uint8_t> brightness_;
    double answerDelay_ = 0;
    bool reportsNoTime_ = false;
    // Set by a time synchronisation: the time it carried and when it came (since 1970).
    std::optional<std::pair<double, double>> synced_;
    uint8_t major_ = 1, minor_ = 0, build_ = 0;
    uint64_t id_ = 0x0000A1B2C3D4;
};

// The radio of the app as it runs outside the tests, by the MIS_BLUETOOTH setting:
// "on" (also for an empty or absent setting), "off" (Bluetooth switched off) or
// "unsupported". The state reaches a central 0.5 s after it is made; two lamps are in
// range, "EyeLamp-01" at -55 dBm and "EyeLamp-02" at -80 dBm. False for any other
// setting, which is taken as "on".
bool setUpAppRadio(std::string_view setting);

} // namespace platform::bluetooth
