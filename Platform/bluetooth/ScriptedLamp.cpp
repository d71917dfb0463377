/*
 * Plays a lamp for the simulated radio: addTo describes its services and registers the lamp as the
 * device behind them, and didReceiveWrite turns a command written to the configuration
 * characteristic into value updates on the radio. The setters change how later commands are
 * answered, and a command may itself change the brightness or the clock. One mutex guards this
 * state, except for the atomic silent flag. setUpAppRadio sets the radio's state and places two
 * such lamps in range.
 */
#include "Platform/bluetooth/ScriptedLamp.h"

#include "Platform/Clock.h"

#include <cstring>

namespace platform::bluetooth {

namespace {
// Seconds from 1970 to the lamp's reference date, 2001-01-01 00:00:00 UTC.
constexpr double kLampReferenceDate = 978307200.0;
constexpr uint8_t kLampMaximumBrightness = 255;

// Writes the eight bytes of the double's bit pattern, lowest first: 1.0 becomes six 00 bytes, then
// F0 and 3F.
void appendLampDouble(Bytes& out, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// The reverse of appendLampDouble. It needs eight bytes from offset on, and the caller checks the
// size.
double lampDoubleAt(const Bytes& in, size_t offset) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[offset + i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

std::shared_ptr<ScriptedLamp> ScriptedLamp::addTo(const std::shared_ptr<BluetoothRadio>& radio,
                                                  const std::string& identifier, std::optional<std::string> name,
                                                  int rssi, unsigned configProperties, bool withReadCharacteristic) {
    auto lamp = std::make_shared<ScriptedLamp>(identifier);
    RadioService service{kServiceUUID,
                         {{kConfigUUID, configProperties, Bytes{0x00}},
                          {kWriteUUID, CBCharacteristicPropertyRead | CBCharacteristicPropertyNotify,
                           Bytes{0x00, 0x00, 0x80, 0x3F}}}}; // 1.0f
    if (withReadCharacteristic)
        service.characteristics.push_back(
            {kReadUUID, CBCharacteristicPropertyRead | CBCharacteristicPropertyNotify, Bytes{}});
    RadioService info{kInfoServiceUUID, {{kMakerNameUUID, CBCharacteristicPropertyRead, Bytes{'L', 'a', 'm', 'p'}}}};
    radio->addPeripheral(RadioPeripheral{identifier, std::move(name), rssi, {info, service}, lamp});
    return lamp;
}

std::optional<uint8_t> ScriptedLamp::brightness() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return brightness_;
}

void ScriptedLamp::setAnswerDelay(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerDelay_ = seconds;
}

void ScriptedLamp::setReportsNoTime(bool noTime) {
    std::lock_guard<std::mutex> lock(mutex_);
    reportsNoTime_ = noTime;
}

void ScriptedLamp::setVersion(uint8_t major, uint8_t minor, uint8_t build, uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    major_ = major;
    minor_ = minor;
    build_ = build;
    id_ = id;
}

// Call with mutex_ held, as didReceiveWrite does; it takes no lock itself. A synchronisation wins
// over reportsNoTime_: set to 1000, the lamp says 1005 five seconds later.
double ScriptedLamp::lampTime() const {
    if (synced_) return synced_->first + (Clock::now() - synced_->second);
    if (reportsNoTime_) return 0.0;
    return Clock::now() - kLampReferenceDate;
}

void ScriptedLamp::didReceiveWrite(BluetoothRadio& radio, const std::string& identifier,
                                   const std::string& characteristic, const Bytes& data) {
    // Both UUIDs go through UUIDWithString so that case does not matter. The empty check also
    // covers the reads of data[0] below.
    if (silent_ || data.empty() || CBUUID::UUIDWithString(characteristic) != CBUUID::UUIDWithString(kConfigUUID))
        return;
    // Filled in under the lock but sent after its release, so the radio is not called with mutex_
    // held.
    std::optional<Bytes> reply;
    double delay = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delay = answerDelay_;
        switch (data[0]) {
        case 0xBB:
            if (data.size() >= 2) brightness_ = data[1];
            break;
        case 0xC1:
            // One command byte and an eight-byte double make nine; a shorter command leaves the
            // clock as it was.
            if (data.size() >= 9) synced_ = std::make_pair(lampDoubleAt(data, 1), Clock::now());
            break;
        case 0xC2: {
            // Twenty bytes in all: the command, eight of time, the brightness (0 if none was set),
            // the maximum and nine zeros.
            Bytes status{0xC2};
            appendLampDouble(status, lampTime());
            status.push_back(brightness_.value_or(0));
            status.push_back(kLampMaximumBrightness);
            status.insert(status.end(), 9, 0x00); // no alarms, no next alarm
            reply = std::move(status);
            break;
        }
        case 0xC4:
            reply = Bytes{0xC4, 0x00};
            break;
        case 0xE0: {
            Bytes version{0xE0, major_, minor_, build_, 0x00, 0x00};
            // Six bytes, highest first, so the default id gives 00 00 A1 B2 C3 D4; bits above the
            // low 48 are dropped.
            for (int shift = 40; shift >= 0; shift -= 8) version.push_back(static_cast<uint8_t>(id_ >> shift));
            reply = std::move(version);
            break;
        }
        default:
            break;
        }
    }
    // Sent ahead of the reply, and for unknown or too short commands as well.
    radio.updateValue(identifier, kConfigUUID, Bytes{data[0], 0x00}, delay);
    if (reply) radio.updateValue(identifier, kReadUUID, std::move(*reply), delay);
}

bool setUpAppRadio(std::string_view setting) {
    auto radio = BluetoothRadio::shared();
    radio->setStateReportDelay(0.5);
    const bool known = setting.empty() || setting == "on" || setting == "off" || setting == "unsupported";
    if (setting == "off")
        radio->setState(CBCentralManagerStatePoweredOff);
    else if (setting == "unsupported")
        radio->setState(CBCentralManagerStateUnsupported);
    else
        radio->setState(CBCentralManagerStatePoweredOn);
    ScriptedLamp::addTo(radio, "5A1C2E3F-0001-4B7D-9C20-EE0A11000001", "EyeLamp-01", -55);
    ScriptedLamp::addTo(radio, "5A1C2E3F-0002-4B7D-9C20-EE0A11000002", "EyeLamp-02", -80);
    return known;
}

} // namespace platform::bluetooth
