/*
 * Simulates a Bluetooth adapter in memory for the central managers of this process. It keeps a
 * table of peripherals in range and one Link per central with its scan, its connections and its
 * peripheral objects. Requests from centrals are logged, checked against those tables under mutex_
 * and answered through deliver(), which brings the delegate call to the central's queue by way of
 * the main run loop. Calls such as setState(), addPeripheral(), drop() and updateValue() change
 * the simulated surroundings and reach delegates by the same path. Delegates and devices are
 * called without mutex_ held, so they may call back into the radio.
 */
#include "Platform/bluetooth/BluetoothRadio.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/bluetooth/CBCentralManager.h"
#include "Platform/bluetooth/CBCharacteristic.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/bluetooth/CBService.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform::bluetooth {

namespace {
// Seconds between the repeated reports of a scan that allows duplicates.
constexpr double kDuplicateReportInterval = 0.5;

NSError radioError(std::string_view domain, int64_t code, const char* text) {
    return NSError{std::string(domain), code, text};
}

// Text for the call log: A and B become "A,B". No list and an empty list both give an empty text.
std::string joinedUUIDs(const std::optional<std::vector<CBUUID>>& uuids) {
    if (!uuids) return "";
    std::string text;
    for (const auto& u : *uuids) text += (text.empty() ? "" : ",") + u.UUIDString();
    return text;
}

// Compares CBUUID values, not their spelling. An empty `services` matches nothing, so a caller for
// whom empty means no filter has to test for that first, as reportLocked() does.
bool offersAny(const RadioPeripheral& p, const std::vector<CBUUID>& services) {
    for (const auto& s : p.services)
        for (const auto& wanted : services)
            if (CBUUID::UUIDWithString(s.uuid) == wanted) return true;
    return false;
}

// Returns the first match over all services. The pointer leads into `p`, so it may be used only
// while mutex_ keeps the peripheral table unchanged.
const RadioCharacteristic* findCharacteristic(const RadioPeripheral& p, const std::string& uuid) {
    const CBUUID wanted = CBUUID::UUIDWithString(uuid);
    for (const auto& s : p.services)
        for (const auto& c : s.characteristics)
            if (CBUUID::UUIDWithString(c.uuid) == wanted) return &c;
    return nullptr;
}

// Searches the objects that discovery has created, not the radio's table, so the result is null
// until the characteristic's service and the characteristic itself have been discovered.
std::shared_ptr<CBCharacteristic> objectCharacteristic(const CBPeripheral& p, const CBUUID& uuid) {
    for (const auto& s : p.services())
        for (const auto& c : s->characteristics())
            if (c->UUID() == uuid) return c;
    return nullptr;
}
} // namespace

// What the radio knows of one central. Two centrals have separate links, so each has its own scan,
// connections and CBPeripheral objects for the same peripheral.
struct BluetoothRadio::Link {
    std::weak_ptr<CBCentralManager> central;
    // Used only for comparison. A new central could get the address of a destroyed one, so
    // linkOf() also checks that `central` is still alive.
    const CBCentralManager* key = nullptr;
    bool scanning = false;
    bool duplicates = false;
    // Without a value, or with an empty list, the scan reports every peripheral.
    std::optional<std::vector<CBUUID>> scanServices;
    // The central's objects of the peripherals it has come to know, by identifier.
    std::map<std::string, std::shared_ptr<CBPeripheral>> objects;
    // Identifiers, in the order the links came up.
    std::vector<std::string> connected;
    // Identifiers whose connect() came while they were out of range. addPeripheral() takes them
    // out and completes the connection.
    std::set<std::string> pending;

    bool isConnected(const std::string& id) const {
        return std::find(connected.begin(), connected.end(), id) != connected.end();
    }
};

// Tables behind mutex_. Pointers into `inRange` and `links` become invalid when those vectors grow
// or shrink, so they must not be kept after the lock is released.
struct BluetoothRadio::Impl {
    int64_t state = CBCentralManagerStatePoweredOn;
    double stateReportDelay = 0;
    std::vector<RadioPeripheral> inRange;
    std::vector<Link> links;
    std::set<std::string> failingConnections;
    // These errors stay until they are cleared, unlike an entry in failingUpdates, which is used
    // up by one update or read.
    std::map<std::string, NSError> serviceErrors;
    std::map<std::pair<std::string, CBUUID>, NSError> characteristicErrors;
    std::set<std::pair<std::string, CBUUID>> failingUpdates;
    std::vector<RadioCall> calls;
    // Exists only while a scan with duplicates needs it; updateScanTimerLocked() creates and
    // removes it.
    std::shared_ptr<Timer> scanTimer;

    RadioPeripheral* find(const std::string& id) {
        for (auto& p : inRange)
            if (p.identifier == id) return &p;
        return nullptr;
    }
    // Erasing tells whether there was an entry, so one failNextUpdate() gives true once and false
    // after that.
    bool takeFailingUpdate(const std::string& id, const CBUUID& uuid) {
        return failingUpdates.erase({id, uuid}) > 0;
    }
};

BluetoothRadio::BluetoothRadio() : impl_(std::make_unique<Impl>()) {}

BluetoothRadio::~BluetoothRadio() {
    // The run loop holds a reference to the timer too, so letting go of ours would not stop it.
    if (impl_->scanTimer) impl_->scanTimer->invalidate();
}

std::shared_ptr<BluetoothRadio> BluetoothRadio::shared() {
    return Singletons::get<BluetoothRadio>([] { return std::make_shared<BluetoothRadio>(); });
}

// Goes in two steps, first to the main run loop and from there to the central's own queue. The
// task does not run inside this call even with a delay of 0, which is why callers may hold mutex_.
// Tasks without delay keep the order in which they were handed over. If the central is gone when
// the loop gets there, the task is dropped.
void BluetoothRadio::deliver(const std::shared_ptr<CBCentralManager>& central, double delay,
                             std::function<void()> task) {
    std::weak_ptr<CBCentralManager> weak = central;
    auto hand = [weak, task = std::move(task)]() mutable {
        auto c = weak.lock();
        if (!c) return;
        c->queue()->async(std::move(task));
    };
    if (delay > 0)
        RunLoop::main().performAfter(delay, std::move(hand));
    else
        RunLoop::main().post(std::move(hand));
}

// The caller must hold mutex_, and the pointer is good only until the lock is released. Null means
// that the central was never registered or is gone.
BluetoothRadio::Link* BluetoothRadio::linkOf(const CBCentralManager* central) {
    for (auto& l : impl_->links)
        if (l.key == central && !l.central.expired()) return &l;
    return nullptr;
}

// The common test for requests that need a connection: null unless this central is connected to
// the peripheral and the peripheral is in range. Callers then return without any delegate call.
RadioPeripheral* BluetoothRadio::linkedLocked(const CBCentralManager* central, const std::string& identifier) {
    Link* link = linkOf(central);
    if (!link || !link->isConnected(identifier)) return nullptr;
    return impl_->find(identifier);
}

// One object per peripheral and central, created on first need and kept in the link. Later reports
// and connections hand out the same object, so the delegate and services set on it are still
// there.
std::shared_ptr<CBPeripheral> BluetoothRadio::objectFor(Link& link, const RadioPeripheral& peripheral) {
    auto& object = link.objects[peripheral.identifier];
    if (!object)
        object = std::make_shared<CBPeripheral>(peripheral.identifier, peripheral.name, weak_from_this(), link.central);
    return object;
}

// Takes mutex_ itself, and that mutex is not recursive, so it must be called before the caller
// locks. Requests are logged ahead of the state and link checks, so the log also shows those that
// were then ignored.
void BluetoothRadio::log(RadioCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->calls.push_back(std::move(call));
}

// ---- The adapter ---------------------------------------------------------------------------------------

int64_t BluetoothRadio::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->state;
}

// The radio's tables change at once, but each central learns of it later on its own queue.
void BluetoothRadio::setState(int64_t state) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->state = state;
    for (auto& link : impl_->links) {
        auto central = link.central.lock();
        if (!central) continue;
        std::vector<std::shared_ptr<CBPeripheral>> lost;
        if (state != CBCentralManagerStatePoweredOn) {
            // The radio went away: scans end and every link is gone without a word.
            link.scanning = false;
            // Collected before the list is cleared, because the queued task needs the objects to
            // mark them as disconnected.
            for (const auto& id : link.connected) lost.push_back(link.objects[id]);
            link.connected.clear();
            link.pending.clear();
        }
        deliver(central, 0, [weak = std::weak_ptr<CBCentralManager>(central), state, lost] {
            auto c = weak.lock();
            if (!c) return;
            // Peripherals are marked first, so a delegate told of the new state already finds them
            // disconnected. didDisconnectPeripheral is not called for them.
            for (const auto& p : lost) p->setStateInternal(CBPeripheralStateDisconnected);
            c->setStateInternal(state);
            if (auto d = c->delegate()) d->centralManagerDidUpdateState(*c);
        });
    }
    // Ending the scans may leave the timer without a use. Powering on again does not restart a
    // scan; the central has to ask anew.
    updateScanTimerLocked();
}

void BluetoothRadio::setStateReportDelay(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read when a central registers, so it affects only centrals that register afterwards.
    impl_->stateReportDelay = seconds;
}

void BluetoothRadio::registerCentral(const std::shared_ptr<CBCentralManager>& central, const CBOptions& options) {
    log(RadioCall{"initWithDelegate", "", "", options, {}, ""});
    std::lock_guard<std::mutex> lock(mutex_);
    Link link;
    link.central = central;
    link.key = central.get();
    // A central whose owner went leaves no link behind.
    std::erase_if(impl_->links, [](const Link& l) { return l.central.expired(); });
    impl_->links.push_back(std::move(link));
    // The first report tells the state as it is when it comes.
    deliver(central, impl_->stateReportDelay,
            [weak = std::weak_ptr<CBCentralManager>(central), radio = weak_from_this()] {
                auto c = weak.lock();
                auto r = radio.lock();
                if (!c || !r) return;
                // Reads the state at delivery: with a delay of 2 seconds and a setState() after 1
                // second, this report carries the new state.
                c->setStateInternal(r->state());
                if (auto d = c->delegate()) d->centralManagerDidUpdateState(*c);
            });
}

// ---- Peripherals in range --------------------------------------------------------------------------------

void BluetoothRadio::addPeripheral(RadioPeripheral peripheral) {
    // Copied because `peripheral` is moved from below, while the identifier is still needed at the
    // end.
    const std::string id = peripheral.identifier;
    std::vector<std::shared_ptr<CBCentralManager>> waiting;
    {
        // A known identifier has its whole record replaced, services and values included, and
        // existing links stay up. Centrals waiting for it are only collected here, since
        // completeConnection() locks mutex_ itself.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto* existing = impl_->find(id))
            *existing = std::move(peripheral);
        else
            impl_->inRange.push_back(std::move(peripheral));
        for (auto& link : impl_->links)
            if (link.pending.erase(id))
                if (auto c = link.central.lock()) waiting.push_back(c);
    }
    for (const auto& c : waiting) completeConnection(c, id);
}

void BluetoothRadio::removePeripheral(const std::string& identifier) {
    // Connected centrals are told of the loss first. drop() takes mutex_ itself, so it has to come
    // before the lock below.
    drop(identifier);
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(impl_->inRange, [&](const RadioPeripheral& p) { return p.identifier == identifier; });
}

void BluetoothRadio::setRSSI(const std::string& identifier, int rssi) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = impl_->find(identifier);
    if (!p) return;
    p->rssi = rssi;
    for (auto& link : impl_->links) {
        auto central = link.central.lock();
        // Looks up without operator[], which would add an empty entry. A central that has not met
        // the peripheral has no object to update and gets the strength with its first report.
        auto found = link.objects.find(identifier);
        if (!central || found == link.objects.end()) continue;
        deliver(central, 0, [object = found->second, rssi] { object->setRSSIInternal(rssi); });
    }
}

std::vector<std::string> BluetoothRadio::peripheralsInRange() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& p : impl_->inRange) ids.push_back(p.identifier);
    return ids;
}

// ---- Scans ------------------------------------------------------------------------------------------------

void BluetoothRadio::reportLocked(Link& link, const RadioPeripheral& peripheral) {
    // The caller holds mutex_. Checking `scanning` here lets callers pass in any link, whether it
    // scans or not.
    auto central = link.central.lock();
    if (!central || !link.scanning) return;
    // A filter with entries needs one matching service; an absent or empty filter admits every
    // peripheral.
    if (link.scanServices && !link.scanServices->empty() && !offersAny(peripheral, *link.scanServices)) return;
    auto object = objectFor(link, peripheral);
    // Copied now, because the record may change or disappear before the task runs.
    const int rssi = peripheral.rssi;
    deliver(central, 0, [weak = std::weak_ptr<CBCentralManager>(central), object, rssi] {
        auto c = weak.lock();
        if (!c) return;
        object->setRSSIInternal(rssi);
        if (auto d = c->delegate()) d->didDiscoverPeripheral(*c, object, {}, rssi);
    });
}

// Sends one report to each scanning central whose filter admits the peripheral, whether or not its
// scan allows duplicates. An identifier out of range does nothing.
void BluetoothRadio::report(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = impl_->find(identifier);
    if (!p) return;
    for (auto& link : impl_->links) reportLocked(link, *p);
}

void BluetoothRadio::reportAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& link : impl_->links)
        for (const auto& p : impl_->inRange) reportLocked(link, p);
}

bool BluetoothRadio::isScanning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(impl_->links.begin(), impl_->links.end(),
                       [](const Link& l) { return l.scanning && !l.central.expired(); });
}

// Call with mutex_ held after a change to a scan. One timer serves all links: if two centrals scan
// with duplicates and one stops, it keeps running, and when the second stops it is invalidated.
void BluetoothRadio::updateScanTimerLocked() {
    const bool wanted = std::any_of(impl_->links.begin(), impl_->links.end(), [](const Link& l) {
        return l.scanning && l.duplicates && !l.central.expired();
    });
    if (wanted && !impl_->scanTimer) {
        // The run loop keeps the callback alive, so a strong reference here would keep the radio
        // alive too.
        std::weak_ptr<BluetoothRadio> weak = weak_from_this();
        impl_->scanTimer = RunLoop::main().scheduleTimer(kDuplicateReportInterval, true, [weak](Timer&) {
            auto radio = weak.lock();
            if (!radio) return;
            // The run loop fires this callback later, outside the locked section that scheduled
            // it, so it has to lock for itself. Links that no longer scan are sorted out by
            // reportLocked().
            std::lock_guard<std::mutex> lock(radio->mutex_);
            for (auto& link : radio->impl_->links)
                if (link.duplicates)
                    for (const auto& p : radio->impl_->inRange) radio->reportLocked(link, p);
        });
    } else if (!wanted && impl_->scanTimer) {
        impl_->scanTimer->invalidate();
        impl_->scanTimer.reset();
    }
}

void BluetoothRadio::scan(const std::shared_ptr<CBCentralManager>& central,
                          const std::optional<std::vector<CBUUID>>& services, const CBOptions& options) {
    log(RadioCall{"scanForPeripheralsWithServices", "", joinedUUIDs(services), options, {}, ""});
    std::lock_guard<std::mutex> lock(mutex_);
    Link* link = linkOf(central.get());
    // The platform ignores a scan asked of a central that is not powered on.
    if (!link || central->state() != CBCentralManagerStatePoweredOn) return;
    // A second scan replaces the filter and options of the first; they are not merged.
    link->scanning = true;
    auto duplicates = options.find(CBCentralManagerScanOptionAllowDuplicatesKey);
    // A missing option counts as false.
    link->duplicates = duplicates != options.end() && duplicates->second;
    link->scanServices = services;
    // Everything in range is reported once straight away. addPeripheral() makes no report, so a
    // scan without duplicates hears of later arrivals only through report() or reportAll().
    for (const auto& p : impl_->inRange) reportLocked(*link, p);
    updateScanTimerLocked();
}

void BluetoothRadio::stopScan(const std::shared_ptr<CBCentralManager>& central) {
    log(RadioCall{"stopScan", "", "", {}, {}, ""});
    std::lock_guard<std::mutex> lock(mutex_);
    // The filter and the duplicates flag may stay, because they have no effect until the next scan
    // sets them again.
    if (Link* link = linkOf(central.get())) link->scanning = false;
    updateScanTimerLocked();
}

// ---- Connections -----------------------------------------------------------------------------------------

void BluetoothRadio::setConnectionFails(const std::string& identifier, bool fails) {
    // Holds for every attempt until it is switched off. It is looked up when an attempt is
    // completed, so a pending one is judged when the peripheral comes into range.
    std::lock_guard<std::mutex> lock(mutex_);
    if (fails)
        impl_->failingConnections.insert(identifier);
    else
        impl_->failingConnections.erase(identifier);
}

void BluetoothRadio::completeConnection(const std::shared_ptr<CBCentralManager>& central,
                                        const std::string& identifier) {
    // Shared by connect() and addPeripheral(), which both call it after releasing mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    Link* link = linkOf(central.get());
    auto* p = impl_->find(identifier);
    if (!link || !p) return;
    auto object = objectFor(*link, *p);
    std::weak_ptr<BluetoothRadio> radio = weak_from_this();
    std::weak_ptr<CBCentralManager> weak = central;
    if (impl_->failingConnections.count(identifier)) {
        deliver(central, 0, [weak, object] {
            auto c = weak.lock();
            if (!c) return;
            object->setStateInternal(CBPeripheralStateDisconnected);
            if (auto d = c->delegate())
                d->didFailToConnectPeripheral(*c, object, radioError(CBErrorDomain, 10, "The connection failed."));
        });
        return;
    }
    deliver(central, 0, [weak, radio, object, identifier] {
        auto c = weak.lock();
        auto r = radio.lock();
        if (!c || !r) return;
        {
            // The link counts as up only from here, when the task runs on the central's queue, so
            // the tables are checked again. The lock ends before the delegate is called, because
            // didConnectPeripheral may well go on to discoverServices(), which locks mutex_.
            std::lock_guard<std::mutex> lock(r->mutex_);
            Link* l = r->linkOf(c.get());
            if (!l || !r->impl_->find(identifier)) return; // gone out of range meanwhile
            // A repeated connect() must not list the identifier twice, though the delegate is told
            // again.
            if (!l->isConnected(identifier)) l->connected.push_back(identifier);
        }
        object->setStateInternal(CBPeripheralStateConnected);
        if (auto d = c->delegate()) d->didConnectPeripheral(*c, object);
    });
}

void BluetoothRadio::connect(const std::shared_ptr<CBCentralManager>& central,
                             const std::shared_ptr<CBPeripheral>& peripheral, const CBOptions& options) {
    if (!peripheral) return;
    const std::string id = peripheral->identifier();
    log(RadioCall{"connectPeripheral", id, "", options, {}, ""});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Link* link = linkOf(central.get());
        if (!link || central->state() != CBCentralManagerStatePoweredOn) return;
        // Set during the call, so the caller sees the connecting state on return. A peripheral
        // that is already connected keeps its state.
        if (peripheral->state() == CBPeripheralStateDisconnected) peripheral->setStateInternal(CBPeripheralStateConnecting);
        if (!impl_->find(id)) {
            // Out of range: the attempt waits until the peripheral is heard of again.
            link->pending.insert(id);
            return;
        }
    }
    // Outside the block above, because completeConnection() locks mutex_ itself.
    completeConnection(central, id);
}

void BluetoothRadio::cancelConnection(const std::shared_ptr<CBCentralManager>& central,
                                      const std::shared_ptr<CBPeripheral>& peripheral) {
    if (!peripheral) return;
    const std::string id = peripheral->identifier();
    log(RadioCall{"cancelPeripheralConnection", id, "", {}, {}, ""});
    std::lock_guard<std::mutex> lock(mutex_);
    Link* link = linkOf(central.get());
    if (!link) return;
    // An attempt still waiting for the peripheral to come into range ends here without a delegate
    // call.
    link->pending.erase(id);
    if (!link->isConnected(id)) {
        if (peripheral->state() == CBPeripheralStateConnecting) peripheral->setStateInternal(CBPeripheralStateDisconnected);
        return;
    }
    // The link is gone for the radio at once, so reads and writes asked for after this are
    // ignored, while the object's state and the delegate call follow on the queue.
    std::erase(link->connected, id);
    deliver(central, 0, [weak = std::weak_ptr<CBCentralManager>(central), peripheral] {
        auto c = weak.lock();
        if (!c) return;
        peripheral->setStateInternal(CBPeripheralStateDisconnected);
        // No error marks a disconnection that was asked for; drop() passes one.
        if (auto d = c->delegate()) d->didDisconnectPeripheral(*c, peripheral, std::nullopt);
    });
}

// Breaks the connection of each central linked to the peripheral, with an error. The peripheral
// stays in range, so a new connect() can be completed right away.
void BluetoothRadio::drop(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& link : impl_->links) {
        auto central = link.central.lock();
        if (!central || !link.isConnected(identifier)) continue;
        std::erase(link.connected, identifier);
        // The object is copied into the task, as the link itself may have moved or gone by the
        // time it runs.
        deliver(central, 0, [weak = std::weak_ptr<CBCentralManager>(central), object = link.objects[identifier]] {
            auto c = weak.lock();
            if (!c) return;
            object->setStateInternal(CBPeripheralStateDisconnected);
            if (auto d = c->delegate())
                d->didDisconnectPeripheral(*c, object,
                                           radioError(CBErrorDomain, 6, "The connection has timed out unexpectedly."));
        });
    }
}

bool BluetoothRadio::isConnected(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // True if any living central is connected, not a particular one.
    return std::any_of(impl_->links.begin(), impl_->links.end(),
                       [&](const Link& l) { return !l.central.expired() && l.isConnected(identifier); });
}

std::vector<std::shared_ptr<CBPeripheral>> BluetoothRadio::retrieveConnected(
    const std::shared_ptr<CBCentralManager>& central, const std::vector<CBUUID>& services) {
    log(RadioCall{"retrieveConnectedPeripheralsWithServices", "", joinedUUIDs(services), {}, {}, ""});
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<CBPeripheral>> found;
    Link* link = linkOf(central.get());
    if (!link) return found;
    // Only this central's own connections count, in the order they came up. An empty `services`
    // finds nothing, because offersAny() then has nothing to match.
    for (const auto& id : link->connected) {
        auto* p = impl_->find(id);
        if (p && offersAny(*p, services)) found.push_back(objectFor(*link, *p));
    }
    return found;
}

// ---- Errors -------------------------------------------------------------------------------------------------

void BluetoothRadio::setServiceDiscoveryError(const std::string& identifier, std::optional<NSError> error) {
    // Given back by each discovery on this peripheral until it is cleared with nullopt.
    std::lock_guard<std::mutex> lock(mutex_);
    if (error)
        impl_->serviceErrors[identifier] = *error;
    else
        impl_->serviceErrors.erase(identifier);
}

void BluetoothRadio::setCharacteristicDiscoveryError(const std::string& identifier, const std::string& service,
                                                     std::optional<NSError> error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keyed by CBUUID rather than by text, so that it can be looked up with the UUID of a service
    // object.
    const auto key = std::make_pair(identifier, CBUUID::UUIDWithString(service));
    if (error)
        impl_->characteristicErrors[key] = *error;
    else
        impl_->characteristicErrors.erase(key);
}

void BluetoothRadio::failNextUpdate(const std::string& identifier, const std::string& characteristic) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A set holds the pair once, so two calls before the next update or read still make only one
    // fail.
    impl_->failingUpdates.insert({identifier, CBUUID::UUIDWithString(characteristic)});
}

// ---- Discovery, reads and writes ------------------------------------------------------------------------------

void BluetoothRadio::discoverServices(const std::shared_ptr<CBPeripheral>& peripheral,
                                      const std::optional<std::vector<CBUUID>>& services) {
    const std::string id = peripheral->identifier();
    log(RadioCall{"discoverServices", id, joinedUUIDs(services), {}, {}, ""});
    auto central = peripheral->centralInternal();
    if (!central) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = linkedLocked(central.get(), id);
    if (!p) return;
    std::optional<NSError> error;
    // Error and services are both settled now, under the lock; changes made before delivery do not
    // alter this answer.
    if (auto e = impl_->serviceErrors.find(id); e != impl_->serviceErrors.end()) error = e->second;
    std::vector<CBUUID> found;
    for (const auto& s : p->services) {
        const CBUUID uuid = CBUUID::UUIDWithString(s.uuid);
        // No list means all services, but an empty list finds none, unlike the filter of a scan.
        if (!services || std::find(services->begin(), services->end(), uuid) != services->end()) found.push_back(uuid);
    }
    deliver(central, 0, [peripheral, error, found] {
        // On an error the services from an earlier discovery stay as they were. On success each
        // run creates new CBService objects, so characteristics and notification settings on the
        // old ones are not carried over.
        if (!error) {
            std::vector<std::shared_ptr<CBService>> objects;
            for (const auto& uuid : found) objects.push_back(std::make_shared<CBService>(uuid, peripheral));
            peripheral->setServicesInternal(std::move(objects));
        }
        if (auto d = peripheral->delegate()) d->didDiscoverServices(peripheral, error);
    });
}

void BluetoothRadio::discoverCharacteristics(const std::shared_ptr<CBPeripheral>& peripheral,
                                             const std::optional<std::vector<CBUUID>>& characteristics,
                                             const std::shared_ptr<CBService>& service) {
    if (!service) return;
    const std::string id = peripheral->identifier();
    log(RadioCall{"discoverCharacteristics", id, service->UUID().UUIDString(), {}, {}, ""});
    auto central = peripheral->centralInternal();
    if (!central) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = linkedLocked(central.get(), id);
    if (!p) return;
    std::optional<NSError> error;
    if (auto e = impl_->characteristicErrors.find({id, service->UUID()}); e != impl_->characteristicErrors.end())
        error = e->second;
    std::vector<std::pair<CBUUID, unsigned>> found;
    for (const auto& s : p->services) {
        // Matched by UUID, so two services of the record with the same UUID would both contribute
        // their characteristics.
        if (CBUUID::UUIDWithString(s.uuid) != service->UUID()) continue;
        for (const auto& c : s.characteristics) {
            const CBUUID uuid = CBUUID::UUIDWithString(c.uuid);
            if (!characteristics || std::find(characteristics->begin(), characteristics->end(), uuid) !=
                                        characteristics->end())
                found.emplace_back(uuid, c.properties);
        }
    }
    deliver(central, 0, [peripheral, service, error, found] {
        std::vector<std::shared_ptr<CBCharacteristic>> objects;
        // New objects again, which start without what was set on earlier ones. A client should use
        // the characteristics from its latest discovery.
        for (const auto& [uuid, properties] : found)
            objects.push_back(std::make_shared<CBCharacteristic>(uuid, properties, service));
        service->setCharacteristicsInternal(std::move(objects));
        if (auto d = peripheral->delegate()) d->didDiscoverCharacteristicsForService(peripheral, service, error);
    });
}

void BluetoothRadio::setNotifyValue(const std::shared_ptr<CBPeripheral>& peripheral, bool enabled,
                                    const std::shared_ptr<CBCharacteristic>& characteristic) {
    // Only the characteristic object is changed. The radio keeps no list of subscribers;
    // updateValue() asks the object when a notification is about to be delivered.
    if (!characteristic) return;
    log(RadioCall{"setNotifyValue", peripheral->identifier(), characteristic->UUID().UUIDString(), {}, {},
                  enabled ? "YES" : "NO"});
    // Takes effect at once, so no notification sent after the call is missed.
    characteristic->setNotifyingInternal(enabled);
}

void BluetoothRadio::readValue(const std::shared_ptr<CBPeripheral>& peripheral,
                               const std::shared_ptr<CBCharacteristic>& characteristic) {
    if (!characteristic) return;
    const std::string id = peripheral->identifier();
    log(RadioCall{"readValueForCharacteristic", id, characteristic->UUID().UUIDString(), {}, {}, ""});
    auto central = peripheral->centralInternal();
    if (!central) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = linkedLocked(central.get(), id);
    if (!p) return;
    const auto* stored = findCharacteristic(*p, characteristic->UUID().UUIDString());
    // A characteristic missing from the peripheral's current record gets no answer at all.
    if (!stored) return;
    // A copy, so an updateValue() made before delivery does not change what this read returns.
    const Bytes value = stored->value;
    std::optional<NSError> error;
    // A read uses up a failure set by failNextUpdate(), just as an update does. The object then
    // keeps its previous value and the delegate gets the error.
    if (impl_->takeFailingUpdate(id, characteristic->UUID()))
        error = radioError(CBATTErrorDomain, 14, "Unlikely error.");
    deliver(central, 0, [peripheral, characteristic, value, error] {
        if (!error) characteristic->setValueInternal(value);
        if (auto d = peripheral->delegate()) d->didUpdateValueForCharacteristic(peripheral, characteristic, error);
    });
}

void BluetoothRadio::writeValue(const std::shared_ptr<CBPeripheral>& peripheral, const Bytes& data,
                                const std::shared_ptr<CBCharacteristic>& characteristic, CBCharacteristicWriteType type) {
    if (!characteristic) return;
    const std::string id = peripheral->identifier();
    const std::string uuid = characteristic->UUID().UUIDString();
    // The log entry holds the data, and writes() later collects it from there. It is made before
    // the checks, so refused writes are included.
    log(RadioCall{"writeValue", id, uuid, {}, data,
                  type == CBCharacteristicWriteWithResponse ? "withResponse" : "withoutResponse"});
    auto central = peripheral->centralInternal();
    if (!central) return;
    std::shared_ptr<RadioDevice> device;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto* p = linkedLocked(central.get(), id);
        if (!p) return;
        const unsigned properties = characteristic->properties();
        if (type == CBCharacteristicWriteWithResponse) {
            std::optional<NSError> error;
            if (!(properties & CBCharacteristicPropertyWrite))
                error = radioError(CBATTErrorDomain, 3, "Writing is not permitted.");
            // Queued before the device sees the data, so the acknowledgement reaches the delegate
            // ahead of any notification the device sends in reply.
            deliver(central, 0, [peripheral, characteristic, error] {
                if (auto d = peripheral->delegate()) d->didWriteValueForCharacteristic(peripheral, characteristic, error);
            });
            // A write that is not permitted is answered with the error but does not reach the
            // device.
            if (error) return;
        } else if (!(properties & CBCharacteristicPropertyWriteWithoutResponse)) {
            return; // the platform drops it
        }
        // Keeps the device alive after the lock is released, even if its peripheral is removed
        // meanwhile.
        device = p->device;
    }
    // Called without mutex_, because the device gets the radio and may answer with updateValue(),
    // which locks it. The radio does not change the stored value on a write; that is left to the
    // device.
    if (device) device->didReceiveWrite(*this, id, uuid, data);
}

void BluetoothRadio::updateValue(const std::string& identifier, const std::string& characteristic, Bytes value,
                                 double delay) {
    // A delayed update calls this method again with a delay of 0, so range and connections are
    // judged when the time comes. With a delay of 2 seconds and a drop() after 1 second, the value
    // is stored but no one is notified.
    if (delay > 0) {
        std::weak_ptr<BluetoothRadio> weak = weak_from_this();
        RunLoop::main().performAfter(delay, [weak, identifier, characteristic, value = std::move(value)]() mutable {
            if (auto radio = weak.lock()) radio->updateValue(identifier, characteristic, std::move(value), 0);
        });
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto* p = impl_->find(identifier);
    if (!p) return;
    const CBUUID uuid = CBUUID::UUIDWithString(characteristic);
    for (auto& s : p->services)
        for (auto& c : s.characteristics)
            if (CBUUID::UUIDWithString(c.uuid) == uuid) c.value = value;
    for (auto& link : impl_->links) {
        auto central = link.central.lock();
        if (!central || !link.isConnected(identifier)) continue;
        std::optional<NSError> error;
        if (impl_->takeFailingUpdate(identifier, uuid)) error = radioError(CBATTErrorDomain, 14, "Unlikely error.");
        deliver(central, 0, [object = link.objects[identifier], uuid, value, error] {
            // Looked up on the central's queue at delivery, so a characteristic that is
            // undiscovered or no longer notifying by then gets nothing.
            auto c = objectCharacteristic(*object, uuid);
            if (!c || !c->isNotifying()) return;
            if (!error) c->setValueInternal(value);
            if (auto d = object->delegate()) d->didUpdateValueForCharacteristic(object, c, error);
        });
    }
}

std::optional<Bytes> BluetoothRadio::valueOf(const std::string& identifier, const std::string& characteristic) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // nullopt means that the peripheral is out of range or has no such characteristic. A
    // characteristic holding no bytes gives an empty value instead.
    for (const auto& p : impl_->inRange)
        if (p.identifier == identifier)
            if (const auto* c = findCharacteristic(p, characteristic)) return c->value;
    return std::nullopt;
}

// ---- The log ---------------------------------------------------------------------------------------------------

std::vector<RadioCall> BluetoothRadio::calls() const {
    // Returned as a copy, so the caller can go through it while further calls are logged.
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->calls;
}

std::vector<RadioCall> BluetoothRadio::calls(std::string_view call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RadioCall> found;
    // The name must match exactly as logged, for example "stopScan".
    for (const auto& c : impl_->calls)
        if (c.call == call) found.push_back(c);
    return found;
}

void BluetoothRadio::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->calls.clear();
}

std::vector<Bytes> BluetoothRadio::writes(std::string_view characteristic) const {
    const CBUUID uuid = CBUUID::UUIDWithString(characteristic);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Bytes> found;
    // Covers every peripheral and both write types, in the order of the calls. Comparing CBUUID
    // values keeps the result independent of how the caller spells the UUID.
    for (const auto& c : impl_->calls)
        if (c.call == "writeValue" && CBUUID::UUIDWithString(c.target) == uuid) found.push_back(c.bytes);
    return found;
}

} // namespace platform::bluetooth
