/*
 * Sends writes to the lamps one at a time. queueWrite accepts a write and appends it on the driver
 * queue, pumpWrites takes the front one when the gate is open, and writeNow passes it to the
 * matching connected lamps. A write that reached a lamp closes the gate until openWriteGate or the
 * time-out opens it, and both then pump again. The gate is shared by all lamps.
 */
#include "Lamp/BleHalo.h"

#include "Lamp/BleHaloLog.h"
#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/bluetooth/CBCharacteristic.h"

#include <algorithm>

using namespace platform::bluetooth;

// A null peripheral addresses every connected lamp that writeNow can reach.
bool BleHalo::writeRawBin(const Bytes& data) { return writeRawBin(data, nullptr); }

bool BleHalo::writeRawBin(const Bytes& data, const Peripheral& peripheral) {
    return queueWrite(PendingWrite{data, peripheral, false, {}});
}

// True means accepted, not written: the lamp may be gone by the time the write's turn comes.
bool BleHalo::queueWrite(PendingWrite write) {
    bool accepted = false;
    onQueueAndWait([&] {
        accepted = DriverState_ == CBCentralManagerStatePoweredOn && DeviceState_ == BleHaloDeviceStateConnected &&
                   !write.data.empty();
    });
    if (!accepted) return false;
    onQueue([this, write = std::move(write)]() mutable {
        writes_.push_back(std::move(write));
        pumpWrites();
    });
    return true;
}

void BleHalo::pumpWrites() {
    while (!writes_.empty()) {
        if (!writeGateOpen_) return; // the answer to the last write, or its time-out, opens it
        const PendingWrite& next = writes_.front();
        // A lamp that is being checked gets its configuration characteristic known
        // soon: the write waits for that rather than miss the lamp.
        const bool checking = next.target ? checks_.count(next.target->identifier()) > 0 : !checks_.empty();
        // The write stays at the front and holds back those behind it, so pumpWrites has to run
        // again once the check is over.
        if (checking) return;
        const PendingWrite write = std::move(writes_.front());
        writes_.pop_front();
        if (writeNow(write) == 0) continue; // it reached no lamp: nothing to wait for
        writeGateOpen_ = false;
        // The number ties the timer to this write, so that a late time-out cannot open the gate
        // for a newer one.
        const uint64_t round = ++writeGateRound_;
        std::weak_ptr<BleHalo> weak = weak_from_this();
        writeGateTimer_ = bleQueue()->scheduleTimer(kWriteGateSeconds, false, [weak, round](platform::Timer&) {
            if (auto self = weak.lock()) self->writeGateTimedOut(round);
        });
    }
}

int BleHalo::writeNow(const PendingWrite& write) {
    int written = 0;
    for (const auto& p : connectedPeripheralsHere()) {
        if (write.target && p->identifier() != write.target->identifier()) continue;
        // Lamps listed as failed for this write are passed over.
        if (std::find(write.failedLamps.begin(), write.failedLamps.end(), p->identifier()) != write.failedLamps.end())
            continue;
        auto found = configDict_.find(p->identifier());
        if (found == configDict_.end()) continue;
        const Characteristic& c = found->second;
        const unsigned properties = c->properties();
        CBCharacteristicWriteType type;
        // Write without response wins when the characteristic offers both.
        if (properties & CBCharacteristicPropertyWriteWithoutResponse) {
            type = CBCharacteristicWriteWithoutResponse;
        } else if (properties & CBCharacteristicPropertyWrite) {
            type = CBCharacteristicWriteWithResponse;
        } else {
            ERLog("No write property on TX characteristic, %lu.", static_cast<unsigned long>(properties));
            continue;
        }
        p->writeValue(write.data, c, type);
        ++written;
        if (write.thenRead) p->readValueForCharacteristic(c);
        if (write.target) break;
    }
    DBLog("data to send: %s, written to %d device(s)", hexOf(write.data).c_str(), written);
    return written;
}

void BleHalo::openWriteGate() {
    writeGateOpen_ = true;
    // The timer goes before pumping, because pumpWrites may start a new one in the same field.
    if (writeGateTimer_) {
        writeGateTimer_->invalidate();
        writeGateTimer_.reset();
    }
    pumpWrites();
}

void BleHalo::writeGateTimedOut(uint64_t round) {
    if (round != writeGateRound_ || writeGateOpen_) return;
    writeGateTimer_.reset();
    writeGateOpen_ = true;
    pumpWrites();
}
