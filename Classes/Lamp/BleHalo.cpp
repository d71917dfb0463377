/*
 * Runs the Bluetooth link to the lamps: it scans, connects, finds a lamp's characteristics and
 * reports events both to one delegate and as notifications. The state lives on one serial queue
 * that the central shares; public calls enter it through onQueue or onQueueAndWait, while the
 * central's callbacks already arrive there. A lamp passes from didDiscoverPeripheral through
 * connectHere and didConnectPeripheral to the discovery of services and characteristics, where its
 * entry in checks_ is passed or failed and pumpWrites is called. connectToPeripherals_ keeps the
 * lamps asked for, which is how a lost one is connected again.
 */
#include "Lamp/BleHalo.h"

#include "Lamp/BleHaloLog.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/bluetooth/CBCharacteristic.h"
#include "Platform/bluetooth/CBService.h"

#include <algorithm>

using namespace platform::bluetooth;

namespace {
const CBUUID& haloServiceUUID() {
    static const CBUUID uuid = CBUUID::UUIDWithString(BleHalo::kLampServiceUUID);
    return uuid;
}

// What the notifications carry as "Name": a lamp without name carries "".
std::string haloNameOf(const BleHalo::Peripheral& peripheral) { return peripheral->name().value_or(""); }

bool haloNameContains(const BleHalo::Peripheral& peripheral, const std::string& text) {
    const auto& name = peripheral->name();
    // An empty text is refused because find would report it at position 0 of every name, and a
    // disconnect by the name "" would then hit every named lamp.
    return name && !text.empty() && name->find(text) != std::string::npos;
}
} // namespace

// ---- The one driver -------------------------------------------------------------------------------------

std::shared_ptr<BleHalo> BleHalo::sharedBleHalo() {
    // The driver must be owned by a shared_ptr: onQueue drops its work when weak_from_this cannot
    // be locked, and the central's delegate is made from shared_from_this.
    return platform::Singletons::get<BleHalo>([] { return std::make_shared<BleHalo>(Token{}); });
}

std::shared_ptr<BleHalo> BleHalo::initWithDelegate(const std::shared_ptr<BleHaloDelegate>& delegate) {
    auto halo = sharedBleHalo();
    halo->setUpDelegate(delegate);
    return halo;
}

void BleHalo::setUpDelegate(const std::shared_ptr<BleHaloDelegate>& delegate) {
    onQueueAndWait([&] {
        // Asking for the state also creates the central if there is none yet, so setting the
        // driver up is enough to start Bluetooth.
        if (central()->state() != CBCentralManagerStatePoweredOn) DBLog("bluetooth will be turned on.");
        delegate_ = delegate;
        bEnabled_ = true;
    });
}

BleHalo::~BleHalo() {
    if (writeGateTimer_) writeGateTimer_->invalidate();
}

std::shared_ptr<platform::DispatchQueue> BleHalo::bleQueue() {
    // The queue itself cannot guard its own creation. Without the lock two first callers could
    // each make a queue, and their work would no longer run in turn.
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!bleQueue_) bleQueue_ = platform::DispatchQueue::createSerial("BLE");
    return bleQueue_;
}

void BleHalo::onQueue(std::function<void()> work) {
    auto queue = bleQueue();
    // Work asked for from a callback runs at once, before the callback goes on, and not after what
    // is already queued.
    if (queue->isCurrent()) {
        work();
        return;
    }
    // The work usually captures a plain `this`. Locking the weak pointer keeps the driver alive
    // while the work runs; if the driver is gone, the work is skipped.
    queue->async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work();
    });
}

void BleHalo::onQueueAndWait(const std::function<void()>& work) {
    auto queue = bleQueue();
    // A serial queue that waits for itself never goes on, so on the queue the work is called
    // directly. Since the caller waits in both cases, the work may capture the caller's locals by
    // reference.
    if (queue->isCurrent())
        work();
    else
        queue->sync(work);
}

const std::shared_ptr<CBCentralManager>& BleHalo::central() {
    // Call this on the driver queue only, as nothing else guards bluetoothManager_. The delegate
    // passed below shares ownership with the driver but points at its CBCentralManagerDelegate
    // part, whose address can differ from the driver's own.
    if (!bluetoothManager_) {
        // The driver queue serves the central as well, so its callbacks and the driver's
        // own work never run at the same time.
        bluetoothManager_ = CBCentralManager::initWithDelegate(
            std::shared_ptr<CBCentralManagerDelegate>(shared_from_this(), static_cast<CBCentralManagerDelegate*>(this)),
            bleQueue());
        DBLog("Driver bluetooth manager is initialized: %p", static_cast<void*>(bluetoothManager_.get()));
    }
    return bluetoothManager_;
}

std::vector<BleHalo::Peripheral> BleHalo::connectedPeripheralsHere() {
    // The list is the central's own and does not come from connectToPeripherals_. Unless the radio
    // is on, it counts as empty and the central is not asked.
    if (central()->state() != CBCentralManagerStatePoweredOn) return {};
    return central()->retrieveConnectedPeripheralsWithServices({haloServiceUUID()});
}

void BleHalo::postNotification(std::string_view name, std::map<std::string, std::any> userInfo) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, shared_from_this(), std::move(userInfo));
}

void BleHalo::toDelegateOnMain(std::function<void(BleHaloDelegate&)> call) {
    if (delegate_.expired()) return;
    // The delegate of this moment is captured, weakly: replacing it later does not redirect the
    // call, and a delegate that has died is passed over.
    platform::DispatchQueue::main()->async([weak = delegate_, call = std::move(call)] {
        if (auto delegate = weak.lock()) call(*delegate);
    });
}

// ---- Properties ----------------------------------------------------------------------------------------

bool BleHalo::bContinouslyScan() {
    bool value = false;
    onQueueAndWait([&] { value = bContinouslyScan_; });
    return value;
}

bool BleHalo::bScanning() {
    bool value = false;
    onQueueAndWait([&] { value = bScanning_; });
    return value;
}

bool BleHalo::bEnabled() {
    bool value = false;
    onQueueAndWait([&] { value = bEnabled_; });
    return value;
}

std::string BleHalo::SpecifiedName() {
    std::string value;
    onQueueAndWait([&] { value = SpecifiedName_; });
    return value;
}

void BleHalo::setSpecifiedName(const std::string& name) {
    // Does not wait. A read of SpecifiedName from the same thread still sees the new name, because
    // it queues behind this on the serial queue.
    onQueue([this, name] { SpecifiedName_ = name; });
}

std::optional<std::string> BleHalo::ConnectedName() {
    std::optional<std::string> value;
    onQueueAndWait([&] { value = ConnectedName_; });
    return value;
}

std::shared_ptr<BleHaloDelegate> BleHalo::delegate() {
    std::shared_ptr<BleHaloDelegate> value;
    onQueueAndWait([&] { value = delegate_.lock(); });
    return value;
}

void BleHalo::setDelegate(const std::shared_ptr<BleHaloDelegate>& delegate) {
    // Waits, so callbacks that start after the return find the new delegate. Calls that
    // toDelegateOnMain has already sent still go to the former one.
    onQueueAndWait([&] { delegate_ = delegate; });
}

std::vector<BleHalo::Peripheral> BleHalo::discoveredPeripherals() {
    std::vector<Peripheral> value;
    // The caller receives a copy of the list and can walk it while the driver queue goes on
    // changing the original.
    onQueueAndWait([&] { value = discoveredPeripherals_; });
    return value;
}

std::shared_ptr<CBCentralManager> BleHalo::bluetoothManager() {
    std::shared_ptr<CBCentralManager> value;
    // Null until something has needed the central; unlike getBleMgrState, this does not create it.
    onQueueAndWait([&] { value = bluetoothManager_; });
    return value;
}

BleHalo::Peripheral BleHalo::lastPeripheralToConnect() {
    Peripheral value;
    onQueueAndWait([&] { value = lastPeripheralToConnect_; });
    return value;
}

std::vector<BleHalo::Peripheral> BleHalo::connectToPeripherals() {
    std::vector<Peripheral> value;
    onQueueAndWait([&] { value = connectToPeripherals_; });
    return value;
}

std::map<std::string, BleHalo::Characteristic> BleHalo::configDict() {
    std::map<std::string, Characteristic> value;
    onQueueAndWait([&] { value = configDict_; });
    return value;
}

platform::Date BleHalo::bleTimeReference() {
    platform::Date value;
    onQueueAndWait([&] {
        // The default is stored on the first read, so later reads return the same reference date
        // and the line is logged once.
        if (!bleTimeReference_) {
            bleTimeReference_ = platform::Date{kReferenceDate};
            DBLog("bleTimeReference default to :%.0f", bleTimeReference_->seconds);
        }
        value = *bleTimeReference_;
    });
    return value;
}

int64_t BleHalo::DriverState() {
    int64_t value = 0;
    onQueueAndWait([&] { value = DriverState_; });
    return value;
}

int64_t BleHalo::DeviceState() {
    int64_t value = 0;
    onQueueAndWait([&] { value = DeviceState_; });
    return value;
}

bool BleHalo::ledBusy() {
    bool value = false;
    onQueueAndWait([&] { value = !writeGateOpen_; });
    return value;
}

size_t BleHalo::pendingWrites() {
    size_t value = 0;
    onQueueAndWait([&] { value = writes_.size(); });
    return value;
}

// ---- States ---------------------------------------------------------------------------------------------

void BleHalo::bleEnable(bool enabled) {
    onQueue([this, enabled] { bEnabled_ = enabled; });
}

int64_t BleHalo::getBleMgrState() {
    int64_t value = 0;
    // Asks the central itself, making it if needed. DriverState instead returns what the last
    // state callback reported, so the two can differ until that callback has run.
    onQueueAndWait([&] { value = central()->state(); });
    return value;
}

int64_t BleHalo::getDriverState() { return DriverState(); }

int64_t BleHalo::getDeviceState() { return DeviceState(); }

std::vector<BleHalo::Peripheral> BleHalo::connectedPeripherals() {
    std::vector<Peripheral> value;
    onQueueAndWait([&] { value = connectedPeripheralsHere(); });
    return value;
}

void BleHalo::centralManagerDidUpdateState(CBCentralManager& central) {
    const int64_t state = central.state();
    // Set first, so that observers of what follows read the state they hear of.
    DriverState_ = state;
    if (state == CBCentralManagerStatePoweredOn) {
        if (auto d = delegate_.lock()) d->bleDidTurnedOn();
        postNotification(BleNotifyDidTurnedOn);
        DeviceState_ = BleHaloDeviceStateIdle;
    } else if (state == CBCentralManagerStateUnsupported || state == CBCentralManagerStateUnauthorized ||
               state == CBCentralManagerStatePoweredOff) {
        if (auto d = delegate_.lock()) d->bleError(static_cast<BleHaloErrorCode>(state));
        // std::any gives a value back only under its exact type, so the 64-bit state is stored as
        // int and has to be read as int.
        postNotification(BleNotifyErrorDriverState, {{"error", static_cast<int>(state)}});
    } else {
        DBLog("Ble state changed to :%ld", static_cast<long>(state));
    }
    if (state != CBCentralManagerStatePoweredOn) {
        // The links went with the radio: no check is waited for any longer.
        checks_.clear();
        // With no checks open, the writes that waited for one are looked at again instead of being
        // held for a lamp that can no longer answer.
        pumpWrites();
    }
}

// ---- Scanning and discovery ----------------------------------------------------------------------------

void BleHalo::bleStartScan(bool continuously) {
    onQueue([this, continuously] {
        bContinouslyScan_ = continuously;
        // Forgetting the earlier finds makes a lamp that is still in range count as new, so it is
        // announced again for this scan.
        discoveredPeripherals_.clear();
        CBOptions options;
        // With duplicates allowed the central reports a lamp at each advertisement and not just
        // once per scan, which gives the reconnection in didDiscoverPeripheral repeated chances.
        if (continuously) options.emplace(CBCentralManagerScanOptionAllowDuplicatesKey, true);
        if (bEnabled_) {
            central()->scanForPeripheralsWithServices(std::vector<CBUUID>{haloServiceUUID()}, options);
            VBLog("Start scanning with continuously : %s", continuously ? "YES" : "NO");
            if (!bScanning_) DBLog("Scanning started");
        }
        bScanning_ = true;
    });
}

void BleHalo::bleStopScan() {
    onQueue([this] {
        // Uses the member and not central(), so stopping a scan does not create a central that was
        // never needed.
        if (bluetoothManager_) bluetoothManager_->stopScan();
        if (bScanning_)
            DBLog("Scanning Stopped. There're %ld connected devices",
                  static_cast<long>(bluetoothManager_ ? connectedPeripheralsHere().size() : 0));
        bScanning_ = false;
    });
}

void BleHalo::dropWeakPeripherals(int RSSI) {
    std::erase_if(discoveredPeripherals_, [&](const Peripheral& p) {
        // A lamp without a reading counts as 0, the strong end of the usual negative dBm scale, so
        // it is not dropped merely because its strength is unknown.
        const float strength = static_cast<float>(p->RSSI().value_or(0));
        if (strength >= kWeakestSignal) return false;
        DBLog("Old weak peripheral removed with very weak signal: %d, %s", RSSI, p->description().c_str());
        return true;
    });
}

void BleHalo::didDiscoverPeripheral(CBCentralManager&, const Peripheral& peripheral,
                                    const std::map<std::string, std::any>&, int RSSI) {
    // Runs at each sighting and before the lookup below: a lamp removed here is no longer listed
    // and is announced anew once it is heard strongly enough.
    dropWeakPeripherals(RSSI);
    // Compares the pointers, not the identifiers: another object for the same lamp counts as
    // unlisted.
    const bool listed =
        std::find(discoveredPeripherals_.begin(), discoveredPeripherals_.end(), peripheral) != discoveredPeripherals_.end();
    if (!listed) {
        // A weak lamp is not remembered, so a later, stronger sighting can still add and announce
        // it.
        if (static_cast<float>(RSSI) < kWeakestSignal) {
            DBLog("Ignore discovered peripheral with very weak signal: %d, %s", RSSI, peripheral->description().c_str());
        } else {
            // Listed before it is announced, so a delegate that calls bleConnectWithName from
            // inside the callback already finds the lamp.
            discoveredPeripherals_.push_back(peripheral);
            auto d = delegate_.lock();
            DBLog("delegate: %p called bleFoundNewPeripheralWithName, total %d devices", static_cast<void*>(d.get()),
                  static_cast<int>(discoveredPeripherals_.size()));
            if (d) d->bleFoundNewPeripheralWithName(haloNameOf(peripheral), peripheral->identifier(), RSSI);
            postNotification(BleNotifyNewPeripheral, {{"Name", haloNameOf(peripheral)},
                                                      {"UUIDString", peripheral->identifier()},
                                                      {"RSSI", RSSI}});
            DBLog("Added a peripheral with signal: %d, %s", RSSI, peripheral->description().c_str());
        }
    }
    // A lamp asked for earlier that dropped out by itself comes back as soon as it is heard.
    const auto wanted = connectToPeripherals_;
    for (const auto& entry : wanted) {
        if (entry->name() != peripheral->name() || entry->identifier() != peripheral->identifier()) continue;
        // Lamps already connected or still connecting are left alone. The signal limit above does
        // not apply here, so a wanted lamp is tried even when it is weak.
        if (peripheral->state() != CBPeripheralStateDisconnected) continue;
        connectHere(peripheral);
        VBLog("Auto reconnect to device: %s", peripheral->identifier().c_str());
    }
    VBLog("Discover device: %d rssi %s", RSSI, peripheral->description().c_str());
    VBLog("Currently there are %ld devices discovered", static_cast<long>(discoveredPeripherals_.size()));
}

// ---- Connecting ---------------------------------------------------------------------------------------------

void BleHalo::connectHere(const Peripheral& peripheral) {
    if (!peripheral) return;
    const CBOptions options{{std::string(CBConnectPeripheralOptionNotifyOnConnectionKey), true},
                            {std::string(CBConnectPeripheralOptionNotifyOnDisconnectionKey), true},
                            {std::string(CBConnectPeripheralOptionNotifyOnNotificationKey), true}};
    central()->connectPeripheral(peripheral, options);
    // Records the wish, not the link. The entry is added once and outlives a lost connection;
    // disconnectHere and bleDisconnectAll take it out.
    if (std::find(connectToPeripherals_.begin(), connectToPeripherals_.end(), peripheral) == connectToPeripherals_.end())
        connectToPeripherals_.push_back(peripheral);
}

bool BleHalo::bleConnectPeripheral(const Peripheral& peripheral) {
    // True says only that the request was handed on. A null lamp is ignored by connectHere, and
    // the outcome comes later through didConnectPeripheral or didFailToConnectPeripheral.
    onQueue([this, peripheral] { connectHere(peripheral); });
    return true;
}

bool BleHalo::bleConnectWithName(const std::string& name) {
    if (name.empty()) return false;
    bool found = false;
    onQueueAndWait([&] {
        // A lamp of exactly that name is the one meant, though another whose name holds
        // the text was found first ("EyeLamp-1" and "EyeLamp-12").
        Peripheral chosen;
        for (const auto& p : discoveredPeripherals_)
            if (p->name() == name) {
                chosen = p;
                break;
            }
        // Only without an exact match does the first lamp in order of discovery whose name holds
        // the text win: "Lamp" picks "EyeLamp-12" if that was heard before "EyeLamp-1".
        if (!chosen)
            for (const auto& p : discoveredPeripherals_)
                if (haloNameContains(p, name)) {
                    chosen = p;
                    break;
                }
        if (!chosen) return;
        connectHere(chosen);
        found = true;
    });
    return found;
}

bool BleHalo::bleConnectWithUUIDString(const std::string& uuidString) {
    if (uuidString.empty()) return false;
    bool found = false;
    onQueueAndWait([&] {
        // Searches only the lamps found since the last scan began, so an identifier remembered
        // from earlier needs a new scan first.
        for (const auto& p : discoveredPeripherals_)
            if (p->identifier() == uuidString) {
                connectHere(p);
                found = true;
                return;
            }
    });
    return found;
}

void BleHalo::didConnectPeripheral(CBCentralManager&, const Peripheral& peripheral) {
    // The state and the name are set before the announcements, so whoever is told of the
    // connection reads matching values.
    DeviceState_ = BleHaloDeviceStateConnected;
    lastPeripheralToConnect_ = peripheral;
    ConnectedName_ = haloNameOf(peripheral);
    peripheral->setDelegate(
        std::shared_ptr<CBPeripheralDelegate>(shared_from_this(), static_cast<CBPeripheralDelegate*>(this)));
    // Writes asked for from here on wait for the lamp's check.
    checks_[peripheral->identifier()] = LampCheck{};
    if (auto d = delegate_.lock()) d->bleDidConnectToPeripheral(haloNameOf(peripheral), peripheral->identifier());
    postNotification(BleNotifyDidConnect, {{"Name", haloNameOf(peripheral)}, {"UUIDString", peripheral->identifier()}});
    // Starts the check opened above; without a list, all services are asked for. The driver became
    // the lamp's delegate beforehand, because the answers go to that delegate.
    peripheral->discoverServices(std::nullopt);
    DBLog("After new connection, there're %ld connected devices", static_cast<long>(connectedPeripheralsHere().size()));
}

void BleHalo::didDisconnectPeripheral(CBCentralManager&, const Peripheral& peripheral,
                                      const std::optional<platform::NSError>&) {
    // connectToPeripherals_ is left as it is: a lamp lost without a request to disconnect remains
    // wanted and is connected again when it is next heard.
    ConnectedName_.reset();
    DeviceState_ = BleHaloDeviceStateDisconnected;
    if (auto d = delegate_.lock()) d->bleDidDisconnectWithPeripheral(haloNameOf(peripheral), peripheral->identifier());
    postNotification(BleNotifyDidDisconnect,
                     {{"Name", haloNameOf(peripheral)}, {"UUIDString", peripheral->identifier()}});
    size_t announced = 0;
    // The lamps still linked are announced again, since the state just went to disconnected. With
    // A, B and C linked and A lost, B and C are reported in the central's order, and
    // ConnectedName_ ends as the name of the last one.
    for (const auto& other : connectedPeripheralsHere()) {
        if (other->identifier() == peripheral->identifier()) continue;
        ConnectedName_ = haloNameOf(other);
        DeviceState_ = BleHaloDeviceStateConnected;
        if (auto d = delegate_.lock()) d->bleDidConnectToPeripheral(haloNameOf(other), other->identifier());
        postNotification(BleNotifyDidConnect, {{"Name", haloNameOf(other)}, {"UUIDString", other->identifier()}});
        ++announced;
    }
    if (announced) DBLog("After disconnection, there're %ld connected devices", static_cast<long>(announced));
    DBLog("connected name: %s", ConnectedName_ ? ConnectedName_->c_str() : "(null)");
    // Matters if the link broke during the check; for a lamp whose check had already ended, it
    // only pumps the writes.
    endCheck(peripheral->identifier(), false);
}

void BleHalo::didFailToConnectPeripheral(CBCentralManager&, const Peripheral& peripheral,
                                         const std::optional<platform::NSError>&) {
    DeviceState_ = BleHaloDeviceStateConnectionFailed;
    // The lamp stays in connectToPeripherals_, so its next sighting leads to another attempt.
    lastPeripheralToConnect_.reset();
    if (auto d = delegate_.lock()) d->bleDidFailToConnectPeripheral(haloNameOf(peripheral), peripheral->identifier());
    postNotification(BleNotifyDidFailToConnect,
                     {{"Name", haloNameOf(peripheral)}, {"UUIDString", peripheral->identifier()}});
    DBLog("After failure, there're %ld connected devices", static_cast<long>(connectedPeripheralsHere().size()));
}

// ---- Disconnecting ---------------------------------------------------------------------------------------

void BleHalo::disconnectHere(const Peripheral& peripheral) {
    if (!peripheral) return;
    central()->cancelPeripheralConnection(peripheral);
    DBLog("Disconnect %s", haloNameOf(peripheral).c_str());
    // Taking the lamp out of the wanted list keeps didDiscoverPeripheral from connecting it again;
    // taking it out of the discovered list makes its next sighting count as new.
    std::erase(connectToPeripherals_, peripheral);
    std::erase(discoveredPeripherals_, peripheral);
}

bool BleHalo::bleDisconnectPeripheral(const Peripheral& peripheral) {
    onQueue([this, peripheral] { disconnectHere(peripheral); });
    return true;
}

void BleHalo::bleDisconnectAll() {
    onQueue([this] {
        const auto asked = connectToPeripherals_; // the walk is not disturbed by the removals
        for (const auto& p : asked) disconnectHere(p);
        connectToPeripherals_.clear();
        // disconnectHere removed only the lamps that had been asked for; this also forgets those
        // that were merely discovered.
        discoveredPeripherals_.clear();
    });
}

bool BleHalo::bleDisconnectWithName(const std::string& name) {
    onQueueAndWait([&] {
        const auto asked = connectToPeripherals_;
        for (const auto& p : asked)
            if (haloNameContains(p, name)) disconnectHere(p);
    });
    return true;
}

bool BleHalo::bleDisconnectWithUUIDString(const std::string& uuidString) {
    if (uuidString.empty()) return true;
    onQueueAndWait([&] {
        const auto asked = connectToPeripherals_;
        for (const auto& p : asked)
            if (p->identifier() == uuidString) disconnectHere(p);
    });
    return true;
}

// ---- The lamp check ----------------------------------------------------------------------------------------

void BleHalo::endCheck(const std::string& identifier, bool passed) {
    // erase returns 0 when no check was open, so a lamp is noted as failed at most once per check.
    // After an error in service discovery, the later disconnect callback therefore adds nothing to
    // the waiting writes.
    if (checks_.erase(identifier) && !passed)
        for (auto& write : writes_) write.failedLamps.push_back(identifier);
    pumpWrites();
}

void BleHalo::didDiscoverServices(const Peripheral& peripheral, const std::optional<platform::NSError>& error) {
    const std::string id = peripheral->identifier();
    if (error) {
        ERLog("Discovering services error: %s", error->localizedDescription.c_str());
        // Also takes the lamp out of the wanted list, so a lamp that fails here is not connected
        // again by itself.
        disconnectHere(peripheral);
        if (auto d = delegate_.lock()) d->bleError(BleHaloErrorServiceDiscovery);
        postNotification(BleNotifyErrorDriverState, {{"Error", static_cast<int>(BleHaloErrorServiceDiscovery)}});
        endCheck(id, false);
        return;
    }
    const auto services = peripheral->services();
    for (const auto& service : services) {
        DBLog("Device name(%s) has service %s ", haloNameOf(peripheral).c_str(), service->UUID().UUIDString().c_str());
        peripheral->discoverCharacteristics(std::nullopt, service);
    }
    auto check = checks_.find(id);
    // The check may have ended meanwhile, for example when the radio was switched off; there is
    // nothing to count then.
    if (check == checks_.end()) return;
    // Setting the count after the requests works because their answers arrive on this same queue,
    // after this method has returned.
    check->second.servicesLeft = static_cast<int>(services.size());
    if (services.empty()) endCheck(id, false);
}

void BleHalo::didDiscoverCharacteristicsForService(const Peripheral& peripheral,
                                                   const std::shared_ptr<CBService>& service,
                                                   const std::optional<platform::NSError>& error) {
    if (error) {
        ERLog("Service %s has Characteristic error: %s", service->UUID().UUIDString().c_str(),
              error->localizedDescription.c_str());
        if (auto d = delegate_.lock()) d->bleError(BleHaloErrorCharacteristicDiscovery);
        postNotification(BleNotifyErrorDriverState, {{"Error", static_cast<int>(BleHaloErrorCharacteristicDiscovery)}});
    }
    static const CBUUID config = CBUUID::UUIDWithString(kConfigCharacteristicUUID);
    static const CBUUID write = CBUUID::UUIDWithString(kWriteCharacteristicUUID);
    static const CBUUID read = CBUUID::UUIDWithString(kReadCharacteristicUUID);
    const std::string id = peripheral->identifier();
    // Counted anew for each service, so the three characteristics must sit together in one service
    // for the lamp to pass.
    int counted = 0;
    for (const auto& c : service->characteristics()) {
        const CBUUID& uuid = c->UUID();
        if (uuid == config || uuid == write || uuid == read) {
            // Both are needed: the notification brings later changes, the read fetches the present
            // value. The answers of both arrive in didUpdateValueForCharacteristic.
            peripheral->setNotifyValue(true, c);
            peripheral->readValueForCharacteristic(c);
            ++counted;
        } else {
            DBLog("Unknown char: %s", uuid.UUIDString().c_str());
        }
        if (uuid == config) {
            // Keyed by the lamp's identifier, so a new connection replaces the characteristic kept
            // from the previous one.
            configDict_[id] = c;
            VBLog("Found config char: %s", uuid.UUIDString().c_str());
        } else if (uuid == write) {
            VBLog("Found write char: %s", uuid.UUIDString().c_str());
        } else if (uuid == read) {
            VBLog("Found read char: %s", uuid.UUIDString().c_str());
        }
    }
    auto check = checks_.find(id);
    // A lamp with three services starts at 3. Answers that do not match bring it to 2, then 1,
    // then 0, and the last fails the check; a match at any point passes it, and later answers find
    // no check to count down.
    if (counted >= 3) {
        if (auto d = delegate_.lock()) d->bleCheckedNormal();
        postNotification(BleNotifyCheckedNormal);
        // Removed here and not through endCheck, which would pump the writes before the three
        // requests below have been made.
        checks_.erase(id);
        bleSendAPPVerification();
        bleSendPollStatus();
        bleSendPollAlarmStatus();
        pumpWrites();
    } else if (check != checks_.end() && --check->second.servicesLeft <= 0) {
        endCheck(id, false); // no service of it is the lamp's
    }
}

// ---- Value updates --------------------------------------------------------------------------------------------

std::string BleHalo::hexOf(const Bytes& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        // The high half of the byte comes first, then the low half and a space: 0x3A becomes "3A
        // ". Empty data gives an empty text.
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
        text += ' ';
    }
    return text;
}

void BleHalo::didUpdateValueForCharacteristic(const Peripheral&, const Characteristic& characteristic,
                                              const std::optional<platform::NSError>& error) {
    if (error) {
        ERLog("Characteristic update error: %s", error->localizedDescription.c_str());
        if (auto d = delegate_.lock()) d->bleError(BleHaloErrorValueUpdate);
        postNotification(BleNotifyErrorDriverState, {{"Error", static_cast<int>(BleHaloErrorValueUpdate)}});
    }
    // A characteristic without a value is handled as empty data, so the decoders have to accept
    // zero bytes.
    const Bytes value = characteristic->value().value_or(Bytes{});
    const std::string& uuid = characteristic->UUID().UUIDString();
    VBLog("Got char %s data: %s", uuid.c_str(), hexOf(value).c_str());
    // Answers to reads and notifications both come this way, and only the characteristic's UUID
    // decides which decoder gets the bytes.
    if (characteristic->UUID() == CBUUID::UUIDWithString(kConfigCharacteristicUUID))
        decodeConfigValue(value);
    else if (characteristic->UUID() == CBUUID::UUIDWithString(kWriteCharacteristicUUID))
        decodeWriteValue(value);
    else if (characteristic->UUID() == CBUUID::UUIDWithString(kReadCharacteristicUUID))
        decodeReadValue(value);
    else
        DBLog("char :%s data: %s", uuid.substr(0, 10).c_str(), hexOf(value).c_str());
}

void BleHalo::didWriteValueForCharacteristic(const Peripheral& peripheral, const Characteristic& characteristic,
                                             const std::optional<platform::NSError>&) {
    VBLog("Sending read request to confirm data is written");
    // The value read back arrives in didUpdateValueForCharacteristic and goes through the same
    // decoder as other values of that characteristic.
    peripheral->readValueForCharacteristic(characteristic);
}
