#pragma once
// The lamp driver over the simulated radio: lamps in range, a listener that records the
// driver's notifications (and on which thread they came), and settling, which runs the
// driver queue and the main loop until neither has anything left to do.
#include "support/AppFixture.h"

#include "Lamp/BleHalo.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/bluetooth/BluetoothRadio.h"
#include "Platform/bluetooth/CBCharacteristic.h"
#include "Platform/bluetooth/ScriptedLamp.h"

#include <any>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lamptest {

using platform::bluetooth::BluetoothRadio;
using platform::bluetooth::Bytes;
using platform::bluetooth::ScriptedLamp;

inline constexpr const char* kLampA = "A0000000-0000-4000-8000-00000000000A";
inline constexpr const char* kLampB = "B0000000-0000-4000-8000-00000000000B";
inline constexpr const char* kLampC = "C0000000-0000-4000-8000-00000000000C";
inline constexpr const char* kLampD = "D0000000-0000-4000-8000-00000000000D";

// "BB 32" for {0xBB, 0x32}.
inline std::string hex(const Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        if (!text.empty()) text += ' ';
        text += two;
    }
    return text;
}

inline std::vector<std::string> hexes(const std::vector<Bytes>& list) {
    std::vector<std::string> texts;
    for (const auto& b : list) texts.push_back(hex(b));
    return texts;
}

// One notification as the driver posted it.
struct Heard {
    std::string name;
    std::map<std::string, std::any> userInfo;
    bool onDriverQueue = false;
    // How many writes the radio had seen when it was posted.
    size_t writesBefore = 0;

    template <class T>
    T value(const std::string& key) const {
        auto found = userInfo.find(key);
        if (found == userInfo.end()) return T{};
        const T* v = std::any_cast<T>(&found->second);
        return v ? *v : T{};
    }
    bool has(const std::string& key) const { return userInfo.count(key) > 0; }
};

class LampFixture : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        radio = BluetoothRadio::shared();
        halo = BleHalo::sharedBleHalo();
        for (auto name : kNames)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const platform::Notification& note) { record(note); });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        AppFixture::TearDown();
    }

    // The driver queue and the main loop, until neither has anything left.
    void settle() {
        for (int turn = 0; turn < 10000; ++turn) {
            halo->bleQueue()->sync([] {});
            if (!platform::RunLoop::main().runOnce()) return;
        }
        FAIL() << "the driver never settled";
    }
    // Lets stand-in time pass, then settles.
    void pass(double seconds) {
        advance(seconds);
        settle();
    }

    std::shared_ptr<ScriptedLamp> addLamp(const std::string& id, std::optional<std::string> name, int rssi = -60,
                                          unsigned configProperties = ScriptedLamp::kConfigProperties,
                                          bool withRead = true) {
        return ScriptedLamp::addTo(radio, id, std::move(name), rssi, configProperties, withRead);
    }

    // Enabled, powered on, scanning continuously (the page's way).
    void scanning() {
        halo->bleEnable(true);
        halo->bleStartScan(true);
        settle(); // the central is made and told the radio is on
        halo->bleStartScan(true);
        settle();
    }
    // Scanning, then connected to the lamp of that name, its check done and its first
    // commands answered.
    void connectTo(const std::string& name) {
        ASSERT_TRUE(halo->bleConnectWithName(name)) << name;
        settle();
        pass(1);
    }

    std::vector<std::string> configWrites() const { return hexes(radio->writes(BleHalo::kConfigCharacteristicUUID)); }

    std::vector<Heard> heard(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Heard> found;
        for (const auto& h : heard_)
            if (h.name == name) found.push_back(h);
        return found;
    }
    std::vector<std::string> heardNames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> names;
        for (const auto& h : heard_) names.push_back(h.name);
        return names;
    }
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.clear();
    }

    std::shared_ptr<BluetoothRadio> radio;
    std::shared_ptr<BleHalo> halo;

private:
    static constexpr std::string_view kNames[] = {
        BleNotifyDidTurnedOn,       BleNotifyErrorDriverState,  BleNotifyNewPeripheral,    BleNotifyDidConnect,
        BleNotifyDidDisconnect,     BleNotifyDidFailToConnect,  BleNotifyCheckedNormal,    BleNotifyGotConfigProgress,
        BleNotifyGotConfigData,     BleNotifyGotDataFloat,      BleNotifyUSBChargingOnOff, BleNotifyGotBatteryVoltage,
        BleNotifyGotTimeReference,  BleNotifyGotBriStatus,      BleNotifyGotAlarm,         BleNotifyGotAlarmFinished,
        BleNotifyFirmwareVersion,   BleNotifyGotRawData};

    void record(const platform::Notification& note) {
        Heard h{note.name, note.userInfo, halo->bleQueue()->isCurrent(),
                radio->writes(BleHalo::kConfigCharacteristicUUID).size()};
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.push_back(std::move(h));
    }

    mutable std::mutex mutex_;
    std::vector<Heard> heard_;
};

} // namespace lamptest
