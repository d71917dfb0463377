// Values the eye-care lamp sends: the first byte picks where the rest arrives (the
// configuration, write or read characteristic, or one the driver does not know) or
// takes it as the hex text of a command; the driver decodes it as it would a value
// update, with a delegate to hear the replies. No input may crash or read past the
// value's end.
#include "FuzzApp.h"

#include "Lamp/BleHalo.h"
#include "Lamp/CharacteristicReader.h"
#include "Platform/DispatchQueue.h"
#include "Platform/bluetooth/CBCharacteristic.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/bluetooth/CBService.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform::bluetooth;

namespace {
struct LampListener : BleHaloDelegate {};

std::shared_ptr<LampListener>& listener() {
    static auto instance = std::make_shared<LampListener>();
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<uint8_t> value(data + 1, data + size);
    static const char* const kCharacteristics[] = {BleHalo::kConfigCharacteristicUUID,
                                                   BleHalo::kWriteCharacteristicUUID,
                                                   BleHalo::kReadCharacteristicUUID, "2A29"};
    const unsigned pick = data[0] % 5;
    if (pick == 4) {
        const std::string text(value.begin(), value.end());
        (void)BleHalo::bleDataFromHexString(text);
        if (value.size() >= 4) {
            float volts = 0;
            std::memcpy(&volts, value.data(), sizeof volts);
            (void)BleHalo::MapVoltageToStatus(volts);
        }
        if (value.size() >= 7) {
            const uint8_t* cursor = value.data();
            (void)CharacteristicReader::readDateTime(&cursor);
        }
        if (value.size() >= 2) {
            const uint8_t* cursor = value.data();
            (void)CharacteristicReader::readSFloatValue(&cursor);
        }
        return 0;
    }
    auto halo = BleHalo::sharedBleHalo();
    halo->setDelegate(listener());
    auto peripheral = std::make_shared<CBPeripheral>("LAMP-FUZZ", "EyeLamp-F", std::weak_ptr<BluetoothRadio>(),
                                                     std::weak_ptr<CBCentralManager>());
    auto service = std::make_shared<CBService>(CBUUID::UUIDWithString(BleHalo::kLampServiceUUID), peripheral);
    auto characteristic = std::make_shared<CBCharacteristic>(CBUUID::UUIDWithString(kCharacteristics[pick]),
                                                             CBCharacteristicPropertyNotify, service);
    characteristic->setValueInternal(value);
    // The value arrives where the central delivers it: on the driver queue.
    halo->bleQueue()->sync([&] { halo->didUpdateValueForCharacteristic(peripheral, characteristic, std::nullopt); });
    fuzzapp::settle();
    return 0;
}
