// The simulated Bluetooth radio as a central sees it: state reports, scans and their
// reports, connections that succeed, fail and drop, discovery, reads, writes,
// notifications and their errors, the scripted lamp, and the app's radio.
#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/bluetooth/BluetoothRadio.h"
#include "Platform/bluetooth/CBCentralManager.h"
#include "Platform/bluetooth/CBCharacteristic.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/bluetooth/CBService.h"
#include "Platform/bluetooth/ScriptedLamp.h"

#include <mutex>

using namespace platform::bluetooth;

namespace {

// Records every callback, with the thread it came on.
class RadioListener : public CBCentralManagerDelegate, public CBPeripheralDelegate {
public:
    void centralManagerDidUpdateState(CBCentralManager& c) override { add("state " + std::to_string(c.state())); }
    void didDiscoverPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>& p,
                               const std::map<std::string, std::any>&, int rssi) override {
        // Locks here instead of calling add(), because std::mutex is not recursive and add() would
        // lock it a second time. The peripheral, its log line and its queue flag are stored under
        // one lock.
        std::lock_guard<std::mutex> lock(mutex);
        // Keyed by identifier, so a repeated report replaces the entry instead of adding one.
        // Tests get the peripheral to connect to from here through found().
        found[p->identifier()] = p;
        // A peripheral without a name is logged as "-", so an unnamed one at -80 reads "found -
        // -80".
        log.push_back("found " + p->name().value_or("-") + " " + std::to_string(rssi));
        onQueue.push_back(queue && queue->isCurrent());
    }
    void didConnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>& p) override {
        // The state is read while the callback runs. The " 2" at the end of the expected lines
        // therefore shows that the peripheral already counts as connected when the delegate hears
        // of it.
        add("connected " + p->identifier() + " " + std::to_string(p->state()));
    }
    void didFailToConnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>& p,
                                    const std::optional<platform::NSError>& e) override {
        add("failed " + p->identifier() + (e ? " error" : ""));
    }
    void didDisconnectPeripheral(CBCentralManager&, const std::shared_ptr<CBPeripheral>& p,
                                 const std::optional<platform::NSError>& e) override {
        add("disconnected " + p->identifier() + (e ? " error" : ""));
    }
    void didDiscoverServices(const std::shared_ptr<CBPeripheral>& p, const std::optional<platform::NSError>& e) override {
        // Logs the number of services the peripheral holds at the time of the callback, so a
        // failed first discovery reads "services 0 error".
        add("services " + std::to_string(p->services().size()) + (e ? " error" : ""));
    }
    void didDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>&, const std::shared_ptr<CBService>& s,
                                              const std::optional<platform::NSError>& e) override {
        add("characteristics " + s->UUID().UUIDString() + " " + std::to_string(s->characteristics().size()) +
            (e ? " error" : ""));
    }
    void didUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                         const std::shared_ptr<CBCharacteristic>& c,
                                         const std::optional<platform::NSError>& e) override {
        // Takes four characters from position 4 of the UUID string, the second half of its first
        // group: 00006544-... becomes "6544". It needs the long form, since a four-character UUID
        // would leave nothing.
        std::string text = "value " + c->UUID().UUIDString().substr(4, 4);
        // A missing value adds no numbers, which sets it apart from a value holding a zero byte.
        // Bytes are logged in decimal, so {0xC4, 0x00} becomes " 196 0".
        for (uint8_t b : c->value().value_or(Bytes{})) text += " " + std::to_string(b);
        add(text + (e ? " error" : ""));
    }
    void didWriteValueForCharacteristic(const std::shared_ptr<CBPeripheral>&, const std::shared_ptr<CBCharacteristic>& c,
                                        const std::optional<platform::NSError>& e) override {
        add("written " + c->UUID().UUIDString().substr(4, 4) + (e ? " error" : ""));
    }

    void add(std::string line) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(std::move(line));
        // One flag for each log line, true only when the callback runs on the queue the central
        // was given. Without a queue the flag is false.
        onQueue.push_back(queue && queue->isCurrent());
    }
    // Returns the lines logged since the last call and empties the log, so each expectation covers
    // only what happened in between. The queue flags and the found peripherals stay.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        auto taken = log;
        log.clear();
        return taken;
    }

    // Set in SetUp before a central exists. It is both the queue handed to the central and the one
    // that settle() drains, and the two must stay the same or settle() would wait on the wrong
    // queue.
    std::shared_ptr<platform::DispatchQueue> queue;
    // Guards log, onQueue and found, which callbacks write on the queue while the test reads them
    // on its own thread.
    std::mutex mutex;
    std::vector<std::string> log;
    // Not cleared by take(), so it grows over the whole test. A comparison with an exact list has
    // to count every callback so far.
    std::vector<bool> onQueue;
    std::map<std::string, std::shared_ptr<CBPeripheral>> found;
};

constexpr const char* kLampOne = "11111111-0000-4000-8000-000000000001";
constexpr const char* kLampTwo = "22222222-0000-4000-8000-000000000002";

} // namespace

// Tests work on both ends of the simulated link. The radio and the scripted lamp play the outside
// world, while the central and its peripherals are used as an app would use them. Callbacks land
// in the listener's log. A test acts, calls settle() to let pending work run, moves time with
// advance() where a delay matters, then compares take() with the expected lines.
class BluetoothRadioTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        radio = BluetoothRadio::shared();
        listener = std::make_shared<RadioListener>();
        // A serial queue runs its blocks in order, and settle() depends on that: its empty block
        // can only run once the callbacks queued before it are done.
        listener->queue = platform::DispatchQueue::createSerial("radio-test");
    }
    // Also settles, so a state report that is due without delay is already in the log afterwards.
    // Tests that don't want that line call take() next.
    void makeCentral() {
        central = CBCentralManager::initWithDelegate(listener, listener->queue);
        settle();
    }
    // Alternates between the listener's queue and the main run loop, since work on either may post
    // to the other. It ends when the main loop reports nothing to run right after the queue was
    // drained. It is not a wait: work due later needs advance() first.
    void settle() {
        // The limit turns work that keeps posting more work into a failed test instead of a hang.
        for (int i = 0; i < 1000; ++i) {
            listener->queue->sync([] {});
            if (!platform::RunLoop::main().runOnce()) return;
        }
        // FAIL() returns from settle() only, so the calling test is marked as failed but runs on.
        FAIL() << "never settled";
    }
    // Gives null for an identifier that was never reported, because operator[] inserts an empty
    // entry. Scan and settle before asking.
    std::shared_ptr<CBPeripheral> found(const std::string& id) {
        std::lock_guard<std::mutex> lock(listener->mutex);
        return listener->found[id];
    }
    // Connected to lamp one, its services and characteristics discovered.
    std::shared_ptr<CBPeripheral> connectedLamp() {
        makeCentral();
        // Kept in the fixture so that tests can change the lamp's delay, silence and time after
        // the connection is up.
        scripted = ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -50);
        central->scanForPeripheralsWithServices(std::nullopt);
        settle();
        auto p = found(kLampOne);
        // Set before the discovery calls, because the peripheral's own callbacks go to its
        // delegate, not to the central's.
        p->setDelegate(listener);
        central->connectPeripheral(p);
        settle();
        p->discoverServices(std::nullopt);
        // services() is filled by the discovery, so the loop below would have nothing to walk
        // without settling first.
        settle();
        for (const auto& s : p->services()) p->discoverCharacteristics(std::nullopt, s);
        settle();
        // Drops the lines of the setup, so a test that starts from here sees only the results of
        // its own calls.
        listener->take();
        return p;
    }
    // Searches what has been discovered so far, service by service, and returns null when the
    // characteristic is not among it. UUIDs are compared as CBUUID objects, not as text.
    std::shared_ptr<CBCharacteristic> characteristic(const std::shared_ptr<CBPeripheral>& p, const char* uuid) {
        for (const auto& s : p->services())
            for (const auto& c : s->characteristics())
                if (c->UUID() == CBUUID::UUIDWithString(uuid)) return c;
        return nullptr;
    }

    std::shared_ptr<BluetoothRadio> radio;
    std::shared_ptr<RadioListener> listener;
    std::shared_ptr<CBCentralManager> central;
    // Set only by connectedLamp(), and null in tests that add their lamps themselves.
    std::shared_ptr<ScriptedLamp> scripted;
};

TEST_F(BluetoothRadioTest, ANewCentralIsToldTheStateOnItsQueueAfterTheDelay) {
    // Set before the central is made, since its first state report is the one to be delayed.
    radio->setStateReportDelay(0.5);
    central = CBCentralManager::initWithDelegate(listener, listener->queue);
    settle();
    // Settling moves no time, so the report is still pending and the central does not know the
    // state yet.
    EXPECT_EQ(central->state(), CBCentralManagerStateUnknown);
    EXPECT_TRUE(listener->take().empty());
    advance(0.5);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"state 5"});
    // Exactly one callback has come so far, and it ran on the queue passed to the central.
    EXPECT_EQ(listener->onQueue, std::vector<bool>{true});

    // A later change arrives without any advance(): the delay holds back the first report to a new
    // central, not this one.
    radio->setState(CBCentralManagerStatePoweredOff);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"state 4"});
    EXPECT_EQ(central->state(), 4);
}

TEST_F(BluetoothRadioTest, AScanReportsAtItsStartOnDemandAndEveryHalfSecondWithDuplicates) {
    makeCentral();
    listener->take();
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -55);
    ScriptedLamp::addTo(radio, kLampTwo, std::nullopt, -80);
    // Offers a service other than the lamp's, so the filtered scan below must leave it out, while
    // the unfiltered one later must find it.
    radio->addPeripheral(RadioPeripheral{"33333333-0000-4000-8000-000000000003", "Watch", -40, {{"180D", {}}}, nullptr});
    central->scanForPeripheralsWithServices(std::vector<CBUUID>{CBUUID::UUIDWithString(ScriptedLamp::kServiceUUID)});
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"found EyeLamp-01 -55", "found - -80"}));
    EXPECT_EQ(found(kLampOne)->RSSI(), -55);
    // Long enough for two half-second rounds, so a scan that repeated its reports would show it
    // here.
    advance(1.0);
    settle();
    EXPECT_TRUE(listener->take().empty()); // no duplicates asked for
    // A report on demand gets through although this scan asked for no duplicates and has already
    // reported the lamp.
    radio->report(kLampTwo);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"found - -80"});

    // Starts over without a stopScan() in between. The new scan has no service filter, and
    // peripherals reported earlier are reported again.
    central->scanForPeripheralsWithServices(std::nullopt, {{std::string(CBCentralManagerScanOptionAllowDuplicatesKey), true}});
    settle();
    EXPECT_EQ(listener->take().size(), 3u); // every peripheral now
    advance(1.0);
    settle();
    // Two rounds within the second, with three peripherals each.
    EXPECT_EQ(listener->take().size(), 6u);
    central->stopScan();
    advance(1.0);
    settle();
    EXPECT_TRUE(listener->take().empty());
    EXPECT_FALSE(radio->isScanning());
}

TEST_F(BluetoothRadioTest, AScanWhileNotPoweredOnFindsNothing) {
    // Switched off before the central exists, so the scan is asked for on a radio that was never
    // on for it.
    radio->setState(CBCentralManagerStatePoweredOff);
    makeCentral();
    listener->take();
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -55);
    central->scanForPeripheralsWithServices(std::nullopt);
    settle();
    EXPECT_TRUE(listener->take().empty());
    EXPECT_FALSE(radio->isScanning());
    // The call is recorded even though no scan came of it, so calls() tells what was asked, not
    // what took effect.
    EXPECT_EQ(radio->calls("scanForPeripheralsWithServices").size(), 1u);
}

TEST_F(BluetoothRadioTest, ConnectionsSucceedAgainFailAndDrop) {
    makeCentral();
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -55);
    ScriptedLamp::addTo(radio, kLampTwo, "EyeLamp-02", -55);
    central->scanForPeripheralsWithServices(std::nullopt);
    settle();
    listener->take();
    auto one = found(kLampOne), two = found(kLampTwo);
    central->connectPeripheral(one);
    // Checked before settle(): the state changes within the call itself, while the result comes
    // later as a callback.
    EXPECT_EQ(one->state(), CBPeripheralStateConnecting);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{std::string("connected ") + kLampOne + " 2"});
    central->connectPeripheral(one); // again for a connected one
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{std::string("connected ") + kLampOne + " 2"});
    // Compares shared pointers, so the central must hand back the very object that the scan
    // reported, and leave out lamp two, which is not connected.
    EXPECT_EQ(central->retrieveConnectedPeripheralsWithServices({CBUUID::UUIDWithString(ScriptedLamp::kServiceUUID)}),
              std::vector<std::shared_ptr<CBPeripheral>>{one});

    // The failure is scripted for one identifier and leaves the connection to lamp one alone.
    radio->setConnectionFails(kLampTwo, true);
    central->connectPeripheral(two);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{std::string("failed ") + kLampTwo + " error"});
    EXPECT_EQ(two->state(), CBPeripheralStateDisconnected);

    // A drop from the radio's side carries an error. The cancel further down, asked for by the
    // central, ends the connection without one.
    radio->drop(kLampOne);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{std::string("disconnected ") + kLampOne + " error"});
    EXPECT_FALSE(radio->isConnected(kLampOne));
    central->connectPeripheral(one);
    settle();
    central->cancelPeripheralConnection(one);
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{std::string("connected ") + kLampOne + " 2",
                                                          std::string("disconnected ") + kLampOne}));
    const auto connects = radio->calls("connectPeripheral");
    // Lamp one three times (first, while connected, after the drop) and lamp two once. Repeated
    // and failed attempts are recorded too. ASSERT, because connects[0] is read next.
    ASSERT_EQ(connects.size(), 4u);
    EXPECT_EQ(connects[0].peripheral, kLampOne);
}

TEST_F(BluetoothRadioTest, AnAttemptOnAPeripheralOutOfRangeWaitsForIt) {
    makeCentral();
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -55);
    central->scanForPeripheralsWithServices(std::nullopt);
    settle();
    auto one = found(kLampOne);
    // Removed only after the scan, because connecting needs the peripheral object that the scan
    // delivered.
    radio->removePeripheral(kLampOne);
    listener->take();
    central->connectPeripheral(one);
    settle();
    EXPECT_TRUE(listener->take().empty());
    // Coming back into range completes the waiting attempt. connectPeripheral is not called again,
    // and the peripheral object from before is still the right one.
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -55);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{std::string("connected ") + kLampOne + " 2"});
}

TEST_F(BluetoothRadioTest, DiscoveryReadsWritesAndNotificationsOfTheScriptedLamp) {
    auto lamp = connectedLamp();
    EXPECT_EQ(lamp->services().size(), 2u);
    auto config = characteristic(lamp, ScriptedLamp::kConfigUUID);
    auto read = characteristic(lamp, ScriptedLamp::kReadUUID);
    ASSERT_TRUE(config && read);
    EXPECT_EQ(config->properties(), ScriptedLamp::kConfigProperties);
    EXPECT_FALSE(config->value()); // nothing read yet

    lamp->readValueForCharacteristic(config);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"value 6544 0"});

    // Both characteristics are subscribed, because the lamp answers the next write on both of
    // them.
    lamp->setNotifyValue(true, config);
    lamp->setNotifyValue(true, read);
    lamp->writeValue({0xC4}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    // 196 is 0xC4, the byte just written, followed by 0. The config characteristic is heard before
    // the read one.
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"value 6544 196 0", "value 6546 196 0"}));
    lamp->writeValue({0xBB, 0x40}, config, CBCharacteristicWriteWithResponse); // the lamp takes none
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"written 6544 error"});

    const auto writes = radio->writes(ScriptedLamp::kConfigUUID);
    // The refused write is in the list as well: the radio records a write before its outcome
    // matters. ASSERT guards the index below.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], Bytes{0xC4});
    // Index 1 is the second write, the one asked for with a response.
    EXPECT_EQ(radio->calls("writeValue")[1].detail, "withResponse");
    EXPECT_EQ(radio->calls("setNotifyValue")[0].detail, "YES");
}

TEST_F(BluetoothRadioTest, TheScriptedLampKeepsItsBrightnessAndAnswersLateOrNotAtAll) {
    auto lamp = connectedLamp();
    auto config = characteristic(lamp, ScriptedLamp::kConfigUUID);
    lamp->setNotifyValue(true, config);
    // No value at all before the first write, which is different from a brightness of 0.
    EXPECT_FALSE(scripted->brightness());
    lamp->writeValue({0xBB, 0x78}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    EXPECT_EQ(scripted->brightness(), 0x78);
    EXPECT_EQ(listener->take(), std::vector<std::string>{"value 6544 187 0"});
    // The characteristic holds the lamp's answer, not the bytes written: 0x78 went in, and 0xBB
    // with 0x00 can be read back.
    EXPECT_EQ(radio->valueOf(kLampOne, ScriptedLamp::kConfigUUID), (Bytes{0xBB, 0x00}));

    scripted->setAnswerDelay(0.3);
    lamp->writeValue({0xBB, 0x10}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    // The write has been handled, but its answer waits for the 0.3 seconds to pass.
    EXPECT_TRUE(listener->take().empty());
    advance(0.3);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"value 6544 187 0"});

    scripted->setSilent(true);
    lamp->writeValue({0xBB, 0x20}, config, CBCharacteristicWriteWithoutResponse);
    // Well past the 0.3 second delay still in force, so an answer that was merely late would have
    // come by now.
    advance(1);
    settle();
    EXPECT_TRUE(listener->take().empty());
    EXPECT_EQ(scripted->brightness(), 0x10); // a silent lamp takes nothing in
}

TEST_F(BluetoothRadioTest, TheScriptedLampsStatusCarriesItsTimeUntilItHasNone) {
    auto lamp = connectedLamp();
    auto config = characteristic(lamp, ScriptedLamp::kConfigUUID);
    auto read = characteristic(lamp, ScriptedLamp::kReadUUID);
    lamp->setNotifyValue(true, read);
    scripted->setReportsNoTime(true);
    // This brightness comes back as byte 9 of the status asked for by the next write.
    lamp->writeValue({0xBB, 0x30}, config, CBCharacteristicWriteWithoutResponse);
    lamp->writeValue({0xC2}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    auto status = read->value().value_or(Bytes{});
    // One command byte, eight of time, one of brightness, and ten more make 20. ASSERT, because
    // the lines below index into them.
    ASSERT_EQ(status.size(), 20u);
    EXPECT_EQ(status[0], 0xC2);
    EXPECT_EQ(Bytes(status.begin() + 1, status.begin() + 9), Bytes(8, 0x00)); // time 0
    EXPECT_EQ(status[9], 0x30);
    EXPECT_EQ(status[10], 0xFF);
    EXPECT_EQ(Bytes(status.begin() + 11, status.end()), Bytes(9, 0x00));

    // 4096 seconds after the reference date.
    lamp->writeValue({0xC1, 0, 0, 0, 0, 0, 0, 0xB0, 0x40}, config, CBCharacteristicWriteWithoutResponse);
    lamp->writeValue({0xC2}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    status = read->value().value_or(Bytes{});
    // The time is a little-endian double: 4096 is 0x40B0000000000000, so its last two bytes are
    // 0xB0 and 0x40. The written time is reported although setReportsNoTime(true) was not taken
    // back.
    EXPECT_EQ(Bytes(status.begin() + 1, status.begin() + 9), (Bytes{0, 0, 0, 0, 0, 0, 0xB0, 0x40}));
    lamp->writeValue({0xC4}, config, CBCharacteristicWriteWithoutResponse);
    settle();
    // The short answer replaces the 20 status bytes entirely.
    EXPECT_EQ(read->value(), (Bytes{0xC4, 0x00}));
}

TEST_F(BluetoothRadioTest, DiscoveryAndUpdateErrorsAreReported) {
    makeCentral();
    ScriptedLamp::addTo(radio, kLampOne, "EyeLamp-01", -50);
    central->scanForPeripheralsWithServices(std::nullopt);
    settle();
    auto p = found(kLampOne);
    p->setDelegate(listener);
    central->connectPeripheral(p);
    settle();
    listener->take();
    // Stays in force until it is cleared with nullopt below. The second discovery would fail too
    // without that.
    radio->setServiceDiscoveryError(kLampOne, platform::NSError{"CBErrorDomain", 0, "Unknown error."});
    p->discoverServices(std::nullopt);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"services 0 error"});
    radio->setServiceDiscoveryError(kLampOne, std::nullopt);
    // Scripted for one service only. Its callback carries the error together with its one
    // characteristic, and the lamp's service is discovered without an error.
    radio->setCharacteristicDiscoveryError(kLampOne, "180A", platform::NSError{"CBErrorDomain", 0, "Unknown error."});
    p->discoverServices(std::nullopt);
    settle();
    for (const auto& s : p->services()) p->discoverCharacteristics(std::nullopt, s);
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"services 2", "characteristics 180A 1 error",
                                                          std::string("characteristics ") + ScriptedLamp::kServiceUUID +
                                                              " 3"}));
    auto read = characteristic(p, ScriptedLamp::kReadUUID);
    p->setNotifyValue(true, read);
    // Affects a single update: {0x01} arrives as an error with no value, and {0x02} comes through
    // normally.
    radio->failNextUpdate(kLampOne, ScriptedLamp::kReadUUID);
    radio->updateValue(kLampOne, ScriptedLamp::kReadUUID, {0x01});
    radio->updateValue(kLampOne, ScriptedLamp::kReadUUID, {0x02});
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"value 6546 error", "value 6546 2"}));
}

TEST_F(BluetoothRadioTest, TheAppsRadioFollowsTheSetting) {
    struct Case {
        const char* setting;
        int64_t state;
        bool known;
    };
    // An empty setting counts as "on". An unknown word is reported as not known but also leaves
    // the radio on. Placing it after "unsupported" shows that 5 is set anew and not left over.
    for (const Case& c : {Case{"", 5, true}, Case{"on", 5, true}, Case{"off", 4, true}, Case{"unsupported", 2, true},
                          Case{"maybe", 5, false}}) {
        EXPECT_EQ(setUpAppRadio(c.setting), c.known) << c.setting;
        EXPECT_EQ(radio->state(), c.state) << c.setting;
    }
    // Five setups in a row still leave two lamps, so setting up again does not pile up
    // peripherals.
    EXPECT_EQ(radio->peripheralsInRange().size(), 2u);
    makeCentral();
    // The app's setup delays the first state report, so settling inside makeCentral() is not
    // enough to learn the state.
    EXPECT_EQ(central->state(), 0); // 0.5 s later
    advance(0.5);
    settle();
    EXPECT_EQ(central->state(), 5);
    central->scanForPeripheralsWithServices(std::nullopt);
    settle();
    // The log was not emptied after the state report, so that line comes first.
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"state 5", "found EyeLamp-01 -55", "found EyeLamp-02 -80"}));
}
