// The lamp driver on the simulated radio: power, scanning and the weak-signal floor,
// connecting by name, the lamp check, the write path and its gate, disconnections and
// automatic reconnection, and the errors it reports.
#include "Lamp/LampTestSupport.h"

#include "Lamp/BleHaloLog.h"
#include "Platform/Log.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/ui/UIColor.h"

#include <atomic>
#include <functional>

using namespace lamptest;
using namespace platform::bluetooth;

// The fixture adds nothing to LampFixture; its name only groups the tests. A call on the driver or
// the radio leaves work on a queue, settle() lets that work run without moving the time, and
// pass() moves the time on by the seconds given. An expectation placed before settle() therefore
// sees the state from before the queued work.
class BleHaloTest : public LampFixture {};

TEST_F(BleHaloTest, EveryWayToTheDriverGivesTheOneObjectWhichStartsIdle) {
    EXPECT_EQ(BleHalo::sharedBleHalo(), halo);
    EXPECT_FALSE(halo->bEnabled());
    EXPECT_FALSE(halo->delegate());
    EXPECT_EQ(halo->getDriverState(), 0);
    EXPECT_EQ(halo->getDeviceState(), 0);
    EXPECT_FALSE(halo->bluetoothManager()); // made on first need
    EXPECT_EQ(halo->bleQueue()->label(), "BLE");

    auto delegate = std::make_shared<BleHaloDelegate>();
    // initWithDelegate works on the one existing object: it stores the delegate and enables the
    // driver, and from then on there is a central manager, which the checks above found missing.
    EXPECT_EQ(BleHalo::initWithDelegate(delegate), halo);
    EXPECT_TRUE(halo->bEnabled());
    EXPECT_EQ(halo->delegate(), delegate);
    EXPECT_TRUE(halo->bluetoothManager());
    // The central serves its callbacks on the driver queue.
    EXPECT_EQ(halo->bluetoothManager()->queue(), halo->bleQueue());
}

TEST_F(BleHaloTest, NoScanReachesTheRadioBeforeTheDriverIsEnabled) {
    addLamp(kLampA, "EyeLamp-01");
    halo->bleStartScan(true);
    settle();
    // The request is remembered although nothing went to the radio, so bScanning() tells what was
    // asked for and is no proof that a scan is running.
    EXPECT_TRUE(halo->bScanning());
    EXPECT_TRUE(halo->bContinouslyScan());
    EXPECT_TRUE(radio->calls("scanForPeripheralsWithServices").empty());
    EXPECT_TRUE(heard(std::string(BleNotifyNewPeripheral)).empty());
}

TEST_F(BleHaloTest, AScanAskedBeforeThePowerOnReportStartsNothingTheNextOneScans) {
    // The radio holds its power-on report back for half a second, so bleEnable and the first scan
    // request both run while the driver state is still 0.
    radio->setStateReportDelay(0.5);
    addLamp(kLampA, "EyeLamp-01");
    halo->bleEnable(true);
    halo->bleStartScan(true);
    settle();
    ASSERT_EQ(radio->calls("scanForPeripheralsWithServices").size(), 1u); // asked of the radio, which ignores it
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(halo->getDriverState(), 0);

    // The report takes the driver state from 0 to 5 but does not repeat the scan that the radio
    // ignored, so no lamp is announced. The caller has to ask again once BleNotifyDidTurnedOn has
    // come.
    pass(0.5);
    EXPECT_EQ(halo->getDriverState(), 5);
    ASSERT_EQ(heard(std::string(BleNotifyDidTurnedOn)).size(), 1u);
    EXPECT_TRUE(heard(std::string(BleNotifyNewPeripheral)).empty());

    halo->bleStartScan(false);
    settle();
    EXPECT_TRUE(radio->isScanning());
    // The ignored request is still the first entry of the radio's log, so back() is needed to look
    // at the second one.
    const auto scan = radio->calls("scanForPeripheralsWithServices").back();
    EXPECT_EQ(scan.target, BleHalo::kLampServiceUUID);
    EXPECT_TRUE(scan.options.empty()); // one report per lamp: no duplicates asked for
    ASSERT_EQ(heard(std::string(BleNotifyNewPeripheral)).size(), 1u);
}

TEST_F(BleHaloTest, TheCentralsStatesAreReportedWithTheirKeys) {
    radio->setState(CBCentralManagerStatePoweredOff);
    // The question is answered with 0 because the central's report comes through a queue, which
    // settle() runs. It is also the first use of the driver in this test, so it is what brings the
    // central into being, without bleEnable.
    EXPECT_EQ(halo->getBleMgrState(), 0); // not yet told
    settle();
    EXPECT_EQ(halo->getBleMgrState(), 4);
    EXPECT_EQ(halo->getDriverState(), 4);
    auto errors = heard(std::string(BleNotifyErrorDriverState));
    ASSERT_EQ(errors.size(), 1u);
    // The case of the key tells two kinds of error apart. "error" holds the state of the central,
    // here 4, while "Error" holds a code for a failed discovery or value update, such as 6, 7 and
    // 8 in the tests below. An observer has to ask for the right one.
    EXPECT_EQ(errors[0].value<int>("error"), 4);
    EXPECT_FALSE(errors[0].has("Error"));

    radio->setState(CBCentralManagerStateUnsupported);
    settle();
    EXPECT_EQ(heard(std::string(BleNotifyErrorDriverState)).back().value<int>("error"), 2);
    radio->setState(CBCentralManagerStateResetting);
    settle();
    EXPECT_EQ(halo->getDriverState(), 1);
    EXPECT_EQ(heard(std::string(BleNotifyErrorDriverState)).size(), 2u); // 0 and 1 are not errors

    radio->setState(CBCentralManagerStatePoweredOn);
    settle();
    EXPECT_EQ(halo->getDriverState(), 5);
    EXPECT_EQ(heard(std::string(BleNotifyDidTurnedOn)).size(), 1u);
}

TEST_F(BleHaloTest, TheSignalFloorIsStrictAndAWeakenedLampLeavesAtTheNextReport) {
    // The first two lamps lie on either side of the floor: -95 is listed and -96 is not, so a
    // signal has to be stronger than -96 to count.
    addLamp(kLampA, "EyeLamp-01", -95);
    addLamp(kLampB, "EyeLamp-02", -96);
    addLamp(kLampC, "EyeLamp-03", -90);
    halo->bleEnable(true);
    settle();
    halo->getBleMgrState();
    settle();
    halo->bleStartScan(false);
    settle();
    // Copies the names in the order of the driver's list, so the comparisons check the order as
    // well. The dereference needs a lamp with a name, which the three lamps here have.
    auto names = [&] {
        std::vector<std::string> list;
        for (const auto& p : halo->discoveredPeripherals()) list.push_back(*p->name());
        return list;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-03"}));

    radio->setRSSI(kLampC, -96);
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-03"})); // until a report comes
    // The report is about lamp A, yet lamp C is the one that leaves. A report on one lamp makes
    // the driver look again at the strength of the others in its list.
    radio->report(kLampA);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>{"EyeLamp-01"});
}

TEST_F(BleHaloTest, AContinuousScanAnnouncesEachLampOnce) {
    addLamp(kLampA, "EyeLamp-01", -55);
    addLamp(kLampB, "EyeLamp-02", -80);
    scanning();
    pass(2.0); // four more rounds of reports
    const auto found = heard(std::string(BleNotifyNewPeripheral));
    // The lamps go on reporting during the two seconds, but only the first report of a lamp is
    // announced. Two lamps thus give two notifications, and the list holds no lamp twice.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].value<std::string>("Name"), "EyeLamp-01");
    EXPECT_EQ(found[0].value<std::string>("UUIDString"), kLampA);
    EXPECT_EQ(found[0].value<int>("RSSI"), -55);
    EXPECT_EQ(found[1].value<std::string>("Name"), "EyeLamp-02");
    EXPECT_EQ(halo->discoveredPeripherals().size(), 2u);
}

TEST_F(BleHaloTest, ALampWithoutNameIsAnnouncedWithAnEmptyName) {
    addLamp(kLampA, std::nullopt);
    scanning();
    const auto found = heard(std::string(BleNotifyNewPeripheral));
    ASSERT_EQ(found.size(), 1u);
    // The key is there with an empty text, so an observer can read "Name" without first testing
    // for it.
    EXPECT_TRUE(found[0].has("Name"));
    EXPECT_EQ(found[0].value<std::string>("Name"), "");
    // The lamp is in the list of found lamps but has no name to compare with, so connecting by
    // name finds nothing.
    EXPECT_FALSE(halo->bleConnectWithName("EyeLamp"));
}

struct ConnectByNameCase {
    // Becomes the end of the test's name through the generator at the table, so it has to be
    // unique and made of letters, digits and underscores.
    const char* name;
    // The text handed to bleConnectWithName; a part of a lamp's name is enough.
    const char* asked;
    bool found;
    const char* lamp; // the identifier connected, when found
};

class BleHaloConnectByNameTest : public BleHaloTest, public ::testing::WithParamInterface<ConnectByNameCase> {};

TEST_P(BleHaloConnectByNameTest, ConnectsTheLampTheNameMeans) {
    const auto& c = GetParam();
    // The order of these four lines is part of the test, since a partial match takes the lamp
    // found first. "EyeLamp-12" stands before "EyeLamp-1", which it contains, and lamp B stands
    // before lamp D, which shares the start "EyeLamp-0".
    addLamp(kLampA, "EyeLamp-12");
    addLamp(kLampB, "EyeLamp-01");
    addLamp(kLampC, "EyeLamp-1");
    addLamp(kLampD, "EyeLamp-02");
    scanning();
    // The answer comes before the radio has done its work: true says that a found lamp fits the
    // text, not that it is connected. The attempt itself shows in the radio's log after settle().
    EXPECT_EQ(halo->bleConnectWithName(c.asked), c.found);
    settle();
    const auto connects = radio->calls("connectPeripheral");
    if (!c.found) {
        EXPECT_TRUE(connects.empty());
        return;
    }
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].peripheral, c.lamp);
    // The count makes sure that no further option travels with the three looked up below.
    EXPECT_EQ(connects[0].options.size(), 3u);
    EXPECT_TRUE(connects[0].options.at(std::string(CBConnectPeripheralOptionNotifyOnConnectionKey)));
    EXPECT_TRUE(connects[0].options.at(std::string(CBConnectPeripheralOptionNotifyOnDisconnectionKey)));
    EXPECT_TRUE(connects[0].options.at(std::string(CBConnectPeripheralOptionNotifyOnNotificationKey)));
    EXPECT_EQ(halo->connectToPeripherals().size(), 1u);
}

// "Lamp-1" is part of "EyeLamp-12" and "EyeLamp-1" but equals neither, so the order decides and
// lamp A is taken. "EyeLamp-1" equals the name of lamp C and takes it, although lamp A also
// contains the text and was found earlier. An empty text is by the usual rule part of any name, so
// its refusal is a case of its own.
INSTANTIATE_TEST_SUITE_P(
    Names, BleHaloConnectByNameTest,
    ::testing::Values(ConnectByNameCase{"PartOfTwoNamesTakesTheFirstFound", "EyeLamp-0", true, kLampB},
                      ConnectByNameCase{"PartOfAllNamesTakesTheFirstFound", "EyeLamp", true, kLampA},
                      ConnectByNameCase{"PartWithoutAnEqualNameTakesTheFirstFound", "Lamp-1", true, kLampA},
                      ConnectByNameCase{"AnEqualNameWinsOverOneFoundEarlier", "EyeLamp-1", true, kLampC},
                      ConnectByNameCase{"EmptyTextConnectsNothing", "", false, ""},
                      ConnectByNameCase{"UnknownNameConnectsNothing", "Desk", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BleHaloTest, ConnectingByIdentifierNeedsTheIdentifier) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    EXPECT_FALSE(halo->bleConnectWithUUIDString(""));
    // Lamp B was not added and so was not found. An identifier in the right form is not enough; it
    // has to belong to a lamp that the scan has discovered.
    EXPECT_FALSE(halo->bleConnectWithUUIDString(kLampB));
    EXPECT_TRUE(halo->bleConnectWithUUIDString(kLampA));
    settle();
    EXPECT_EQ(halo->getDeviceState(), BleHaloDeviceStateConnected);
}

TEST_F(BleHaloTest, AConnectedLampIsCheckedThenGetsItsFirstCommands) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    EXPECT_EQ(halo->getDeviceState(), 1);
    EXPECT_EQ(halo->ConnectedName(), "EyeLamp-01");
    ASSERT_TRUE(halo->lastPeripheralToConnect());
    EXPECT_EQ(halo->lastPeripheralToConnect()->identifier(), kLampA);
    const auto connected = heard(std::string(BleNotifyDidConnect));
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].value<std::string>("Name"), "EyeLamp-01");
    EXPECT_EQ(connected[0].value<std::string>("UUIDString"), kLampA);
    EXPECT_EQ(heard(std::string(BleNotifyCheckedNormal)).size(), 1u);
    // All three lamp characteristics subscribed to and read; the other service's not.
    EXPECT_EQ(radio->calls("setNotifyValue").size(), 3u);
    EXPECT_EQ(radio->calls("readValueForCharacteristic").size(), 3u);
    // The dictionary leads from a lamp's identifier to its configuration characteristic, the one
    // on which commands are written.
    ASSERT_EQ(halo->configDict().count(kLampA), 1u);
    EXPECT_EQ(halo->configDict().at(kLampA)->UUID().UUIDString(), BleHalo::kConfigCharacteristicUUID);
    // The driver sends these by itself once the check has passed: the app verification 90, the
    // status poll C2 and the alarm poll C4. A test that compares only later writes has to clear
    // the radio's log first.
    EXPECT_EQ(configWrites(), (std::vector<std::string>{"90", "C2", "C4"}));
    // The lamp's status and empty alarm list came back.
    EXPECT_EQ(heard(std::string(BleNotifyGotBriStatus)).size(), 1u);
    EXPECT_EQ(heard(std::string(BleNotifyGotAlarm)).size(), 1u);
}

TEST_F(BleHaloTest, ABrightnessAskedForAsTheLampConnectsWaitsForItsCheck) {
    // As the lamp page does: on the connection, from the main queue, brightness 50.
    platform::NotificationCenter::defaultCenter().addObserver(this, BleNotifyDidConnect,
                                                              [this](const platform::Notification&) {
                                                                  platform::DispatchQueue::main()->async([this] {
                                                                      // True although the lamp's characteristics are not
                                                                      // checked yet: the device state is already
                                                                      // connected, so the write is accepted and kept until
                                                                      // the check is through.
                                                                      EXPECT_TRUE(halo->bleHaloSetBrightness(50));
                                                                  });
                                                              });
    auto lamp = addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    // The waiting write leaves ahead of the driver's own three commands. BB is the brightness
    // command and 50 is 32 in hexadecimal.
    EXPECT_EQ(configWrites(), (std::vector<std::string>{"BB 32", "90", "C2", "C4"}));
    EXPECT_EQ(lamp->brightness(), 50);
}

TEST_F(BleHaloTest, AWriteWaitingForACheckIsDroppedWhenTheLampFailsItAndLeavesTheWayOpen) {
    platform::NotificationCenter::defaultCenter().addObserver(this, BleNotifyDidConnect,
                                                              [this](const platform::Notification&) {
                                                                  platform::DispatchQueue::main()->async([this] {
                                                                      EXPECT_TRUE(halo->bleHaloSetBrightness(50));
                                                                  });
                                                              });
    // Without its read characteristic the lamp connects but does not pass the check, so the
    // accepted brightness has no moment at which it could be sent.
    addLamp(kLampA, "EyeLamp-01", -60, ScriptedLamp::kConfigProperties, /*withRead=*/false);
    scanning();
    connectTo("EyeLamp-01");
    EXPECT_TRUE(heard(std::string(BleNotifyCheckedNormal)).empty());
    EXPECT_TRUE(configWrites().empty());
    // Dropping the write also has to take it out of the count and end the busy state; otherwise a
    // later command would find something to wait behind.
    EXPECT_EQ(halo->pendingWrites(), 0u);
    EXPECT_FALSE(halo->ledBusy());
}

TEST_F(BleHaloTest, WritesAreRefusedUnlessPoweredOnConnectedAndNotEmpty) {
    addLamp(kLampA, "EyeLamp-01");
    // A write needs the driver state powered on, a connected lamp and at least one byte. The test
    // goes through the device states 0 idle, 1 connected, 2 disconnected and 3 failed, and the
    // bytes get through in state 1 alone.
    EXPECT_FALSE(halo->writeRawBin({0xBB, 0x10})); // driver state 0
    scanning();
    EXPECT_FALSE(halo->writeRawBin({0xBB, 0x10})); // idle
    // A command whose write was refused says so, a long one too.
    EXPECT_FALSE(halo->bleHaloSetBrightness(10));
    EXPECT_FALSE(halo->bleHaloSetColorArray({platform::ui::UIColor::colorWithRed(1, 0, 0)}));
    connectTo("EyeLamp-01");
    EXPECT_FALSE(halo->writeRawBin({}));
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x10}));
    settle();

    radio->drop(kLampA);
    settle();
    EXPECT_EQ(halo->getDeviceState(), 2);
    EXPECT_FALSE(halo->writeRawBin({0xBB, 0x11}));

    radio->setConnectionFails(kLampA, true);
    halo->bleConnectWithName("EyeLamp-01");
    settle();
    EXPECT_EQ(halo->getDeviceState(), 3);
    EXPECT_FALSE(halo->writeRawBin({0xBB, 0x12}));
    settle();
    // BB 10 was the one accepted write. That it is still the last shows that the refused BB 11 and
    // BB 12 did not reach the radio.
    EXPECT_EQ(configWrites().back(), "BB 10");
}

TEST_F(BleHaloTest, WritesWhilePoweredOffAreRefused) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    radio->setState(CBCentralManagerStatePoweredOff);
    settle();
    EXPECT_EQ(halo->getDeviceState(), 1); // the state of the lamps is not told
    // The device state still says connected, so it is the driver state that refuses this write.
    // Neither of the two states is enough without the other.
    EXPECT_FALSE(halo->writeRawBin({0xBB, 0x10}));
    // Unlike the device state, this list does follow the loss of power.
    EXPECT_TRUE(halo->connectedPeripherals().empty());
}

TEST_F(BleHaloTest, WritesBackToBackGoOutInOrderEachAfterTheAnswerToTheOneBefore) {
    auto lamp = addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    radio->clearCalls();
    // Each answer takes 50 ms, well under the 100 ms after which a write is given up as
    // unanswered, so it is the answers that release the writes here.
    lamp->setAnswerDelay(0.05);
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x01}));
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x02}));
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x03}));
    settle();
    // All three calls returned true, yet one write is out and two wait in the driver. A true
    // answer means accepted, not sent.
    EXPECT_EQ(configWrites(), std::vector<std::string>{"BB 01"});
    EXPECT_TRUE(halo->ledBusy());
    pass(0.05); // the first answer
    EXPECT_EQ(configWrites(), (std::vector<std::string>{"BB 01", "BB 02"}));
    pass(0.05);
    EXPECT_EQ(configWrites(), (std::vector<std::string>{"BB 01", "BB 02", "BB 03"}));
    pass(0.05);
    EXPECT_FALSE(halo->ledBusy());
    // The lamp ends on the value asked for last, which holds only if the order of the calls was
    // kept.
    EXPECT_EQ(lamp->brightness(), 3);
}

TEST_F(BleHaloTest, ASilentLampGetsTheNextWriteAfter100Milliseconds) {
    auto lamp = addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    radio->clearCalls();
    lamp->setSilent(true);
    halo->writeRawBin({0xBB, 0x01});
    halo->writeRawBin({0xBB, 0x02});
    settle();
    EXPECT_EQ(configWrites(), std::vector<std::string>{"BB 01"});
    // With no answer to come, only the time limit can release the second write: 0.09 s is just
    // short of it, and 0.09 + 0.02 = 0.11 s is past it.
    pass(0.09);
    EXPECT_EQ(configWrites(), std::vector<std::string>{"BB 01"});
    EXPECT_TRUE(halo->ledBusy());
    pass(0.02);
    EXPECT_EQ(configWrites(), (std::vector<std::string>{"BB 01", "BB 02"}));
    // The second write has a limit of its own. It started at 0.10 s and runs out at 0.20 s, and
    // this step brings the time to 0.21 s.
    pass(0.1);
    EXPECT_FALSE(halo->ledBusy());
}

TEST_F(BleHaloTest, AWriteThatReachesNoLampDoesNotHoldUpTheNext) {
    addLamp(kLampA, "EyeLamp-01");
    addLamp(kLampB, "EyeLamp-02");
    scanning();
    connectTo("EyeLamp-01");
    radio->clearCalls();
    BleHalo::Peripheral notConnected;
    for (const auto& p : halo->discoveredPeripherals())
        if (p->identifier() == kLampB) notConnected = p;
    ASSERT_TRUE(notConnected);
    // The second argument picks one lamp to write to. This lamp was found but never connected, so
    // the bytes go nowhere, yet the call returns true because the driver is powered on and its
    // device state is connected.
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x01}, notConnected));
    EXPECT_TRUE(halo->writeRawBin({0xBB, 0x02}));
    settle(); // no time passes
    // If the first write counted as under way, BB 02 would be held back until the 100 ms were
    // over, and no time has passed here.
    EXPECT_EQ(configWrites(), std::vector<std::string>{"BB 02"});
}

TEST_F(BleHaloTest, AWriteWithResponseIsReadBackAndTheReadAnswersIt) {
    // These properties allow a write with response and leave out the one without, which decides
    // the kind of write the driver uses.
    auto lamp = addLamp(kLampA, "EyeLamp-01", -60,
                        CBCharacteristicPropertyRead | CBCharacteristicPropertyWrite | CBCharacteristicPropertyNotify);
    scanning();
    connectTo("EyeLamp-01");
    radio->clearCalls();
    lamp->setSilent(true); // only the read gives the answer
    halo->writeRawBin({0xBB, 0x05});
    halo->writeRawBin({0xBB, 0x06});
    settle();
    const auto writes = radio->calls("writeValue");
    // Both writes are out and no time has passed, so the second was not released by the time
    // limit. The silent lamp sent nothing on its own, which leaves the read after the first write
    // as its answer.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].detail, "withResponse");
    const auto reads = radio->calls("readValueForCharacteristic");
    ASSERT_GE(reads.size(), 1u);
    EXPECT_EQ(reads[0].target, BleHalo::kConfigCharacteristicUUID);
}

TEST_F(BleHaloTest, AConfigurationCharacteristicWithoutWritePropertyIsSkippedWithAnErrorLine) {
    addLamp(kLampA, "EyeLamp-01", -60, CBCharacteristicPropertyRead | CBCharacteristicPropertyNotify);
    scanning();
    // The capture has to start before the connection, because the error line comes from the
    // driver's own first commands and not from a write made in the test.
    platform::log::Capture log;
    connectTo("EyeLamp-01");
    // The check is about the characteristics being there, not about what they allow. The missing
    // write property shows only when a command is to be sent.
    EXPECT_EQ(heard(std::string(BleNotifyCheckedNormal)).size(), 1u);
    EXPECT_TRUE(configWrites().empty());
    // The number in the line is the sum of the characteristic's property bits: read is 2 and
    // notify is 16, which makes 18.
    EXPECT_TRUE(log.contains("[Error] No write property on TX characteristic, 18."));
    EXPECT_FALSE(halo->ledBusy()); // nothing written, nothing to wait for
}

TEST_F(BleHaloTest, DisconnectingOneOfTwoLampsAnnouncesTheOtherAgain) {
    addLamp(kLampA, "EyeLamp-01");
    addLamp(kLampB, "EyeLamp-02");
    scanning();
    connectTo("EyeLamp-01");
    connectTo("EyeLamp-02");
    EXPECT_EQ(halo->connectedPeripherals().size(), 2u);
    forget();
    halo->bleDisconnectPeripheral(halo->connectToPeripherals().front());
    settle();
    const auto names = heardNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], BleNotifyDidDisconnect);
    EXPECT_EQ(names[1], BleNotifyDidConnect);
    EXPECT_EQ(heard(std::string(BleNotifyDidDisconnect))[0].value<std::string>("Name"), "EyeLamp-01");
    // The second lamp stayed connected all the time and is announced again because the first one
    // left. BleNotifyDidConnect is therefore no proof of a new connection; it can also tell which
    // lamp is now the current one.
    EXPECT_EQ(heard(std::string(BleNotifyDidConnect))[0].value<std::string>("Name"), "EyeLamp-02");
    EXPECT_EQ(halo->getDeviceState(), 1);
    EXPECT_EQ(halo->ConnectedName(), "EyeLamp-02");
    EXPECT_EQ(halo->connectToPeripherals().size(), 1u);
}

TEST_F(BleHaloTest, ALampThatDropsDuringItsCheckHoldsUpNoLaterWriteToAllLamps) {
    auto first = addLamp(kLampA, "EyeLamp-01");
    addLamp(kLampB, "EyeLamp-02");
    scanning();
    connectTo("EyeLamp-01");
    // The second lamp goes out of reach as soon as it is connected, before its services are known.
    std::atomic<bool> dropped{false}; // set on the driver queue
    platform::NotificationCenter::defaultCenter().addObserver(
        this, BleNotifyDidConnect, [this, &dropped](const platform::Notification& note) {
            // This form of any_cast gives a null pointer when the value is not a string, where the
            // form without a pointer would throw inside the observer.
            const auto* id = std::any_cast<std::string>(&note.userInfo.at("UUIDString"));
            // Acts once and for the second lamp only. The first lamp can be announced again when
            // the second leaves, and that must not start another removal.
            if (dropped.load() || !id || *id != kLampB) return;
            // Set before the removal, so that an announcement caused by it already finds the flag
            // up.
            dropped.store(true);
            radio->removePeripheral(kLampB);
        });
    connectTo("EyeLamp-02");
    // Without the drop the rest of the test would pass and prove nothing.
    ASSERT_TRUE(dropped.load());
    ASSERT_EQ(halo->connectedPeripherals().size(), 1u);
    // The check of the second lamp can no longer finish. A write to all lamps that still waited
    // for it would stay pending, so the first lamp has to get its 80 and the count has to come
    // down to zero.
    EXPECT_TRUE(halo->bleHaloSetBrightness(80));
    settle();
    pass(1);
    EXPECT_EQ(first->brightness(), 80);
    EXPECT_EQ(halo->pendingWrites(), 0u);
}

struct FirstLampOnlyCase {
    const char* name;
    std::function<void(BleHalo&)> send;
    // The expected bytes as hex() spells them: two capital digits for a byte, with a space between
    // bytes.
    const char* bytes;
};
// Google Test finds this function through the type of its argument and uses it to print a case.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const FirstLampOnlyCase& c, std::ostream* os) { *os << c.name; }

class BleHaloFirstLampTest : public BleHaloTest, public ::testing::WithParamInterface<FirstLampOnlyCase> {};

TEST_P(BleHaloFirstLampTest, GoesToTheFirstConnectedLampOnly) {
    addLamp(kLampA, "EyeLamp-01");
    addLamp(kLampB, "EyeLamp-02");
    scanning();
    connectTo("EyeLamp-01");
    connectTo("EyeLamp-02");
    ASSERT_EQ(halo->connectedPeripherals().size(), 2u);
    // The expected lamp is read from the driver's list, so the test does not rest on the order in
    // which the two were connected.
    const std::string firstLamp = halo->connectedPeripherals().front()->identifier();
    radio->clearCalls();
    GetParam().send(*halo);
    settle();
    // A second is time enough for a write still held for the other lamp to come out and be
    // noticed.
    pass(1);
    std::vector<std::string> reached;
    for (const auto& call : radio->calls("writeValue"))
        if (hex(call.bytes) == GetParam().bytes) reached.push_back(call.peripheral);
    EXPECT_EQ(reached, std::vector<std::string>{firstLamp});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BleHaloFirstLampTest,
    ::testing::Values(FirstLampOnlyCase{"VersionPoll", [](BleHalo& h) { h.bleSendPollVersion(); }, "E0"},
                      FirstLampOnlyCase{"OTAMode", [](BleHalo& h) { h.bleEnterOTAMode(); },
                                        "EF 55 50 47 52 4B 5A 53 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BleHaloTest, AfterAFailedConnectionThePollsSendNothing) {
    addLamp(kLampA, "EyeLamp-01");
    addLamp(kLampB, "EyeLamp-02");
    scanning();
    connectTo("EyeLamp-01");
    radio->setConnectionFails(kLampB, true);
    halo->bleConnectWithName("EyeLamp-02");
    settle();
    // There is one device state for all lamps. The failed attempt on the second lamp sets it to 3
    // although nothing disconnected the first, and this closes the way for writes to both.
    EXPECT_EQ(halo->getDeviceState(), 3);
    EXPECT_FALSE(halo->lastPeripheralToConnect());
    const auto failed = heard(std::string(BleNotifyDidFailToConnect));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].value<std::string>("Name"), "EyeLamp-02");
    radio->clearCalls();
    halo->bleSendPollStatus();
    halo->bleSendPollAlarmStatus();
    EXPECT_FALSE(halo->bleSendTimerSync());
    EXPECT_FALSE(halo->bleSendRemoveAlarm(1));
    settle();
    EXPECT_TRUE(configWrites().empty());
    EXPECT_EQ(halo->connectToPeripherals().size(), 2u); // still asked for
}

TEST_F(BleHaloTest, ARunningScanReconnectsALampThatDroppedUntilAllAreDisconnected) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    radio->drop(kLampA);
    settle();
    EXPECT_EQ(halo->getDeviceState(), 2);
    EXPECT_FALSE(halo->ConnectedName());
    // The lamp dropped on its own and is still among those to be connected, so hearing it again is
    // enough for the driver to connect it without any call from here.
    pass(0.5); // the scan hears it again
    EXPECT_EQ(halo->getDeviceState(), 1);
    EXPECT_EQ(heard(std::string(BleNotifyDidConnect)).size(), 2u);

    // This empties both the list of lamps to connect and the list of found ones. The lamp can
    // still be heard afterwards, but nothing asks for it any more.
    halo->bleDisconnectAll();
    settle();
    EXPECT_TRUE(halo->connectToPeripherals().empty());
    EXPECT_TRUE(halo->discoveredPeripherals().empty());
    EXPECT_FALSE(radio->isConnected(kLampA));
    // Two seconds are four rounds of reports, so a reconnection would have had its chance.
    pass(2);
    EXPECT_FALSE(radio->isConnected(kLampA));
    EXPECT_EQ(heard(std::string(BleNotifyDidConnect)).size(), 2u);
}

TEST_F(BleHaloTest, ACharacteristicDiscoveryErrorIsReportedAndTheCheckStillPasses) {
    addLamp(kLampA, "EyeLamp-01");
    radio->setCharacteristicDiscoveryError(kLampA, BleHalo::kLampServiceUUID,
                                           platform::NSError{"CBErrorDomain", 0, "Unknown error."});
    scanning();
    platform::log::Capture log;
    connectTo("EyeLamp-01");
    const auto names = heardNames();
    const auto error = std::find(names.begin(), names.end(), BleNotifyErrorDriverState);
    const auto checked = std::find(names.begin(), names.end(), BleNotifyCheckedNormal);
    ASSERT_NE(error, names.end());
    ASSERT_NE(checked, names.end());
    // Both iterators point into the same list, so the smaller one was heard earlier. The two
    // assertions above are needed first, because a missing entry would be end() and compare as the
    // latest.
    EXPECT_LT(error, checked);
    const auto errors = heard(std::string(BleNotifyErrorDriverState));
    EXPECT_EQ(errors[0].value<int>("Error"), 7);
    EXPECT_FALSE(errors[0].has("error"));
    EXPECT_TRUE(log.contains(std::string("[Error] Service ") + BleHalo::kLampServiceUUID +
                             " has Characteristic error: Unknown error."));
}

TEST_F(BleHaloTest, AServiceDiscoveryErrorDisconnectsTheLamp) {
    addLamp(kLampA, "EyeLamp-01");
    radio->setServiceDiscoveryError(kLampA, platform::NSError{"CBErrorDomain", 0, "Unknown error."});
    scanning();
    platform::log::Capture log;
    ASSERT_TRUE(halo->bleConnectWithName("EyeLamp-01"));
    settle();
    const auto errors = heard(std::string(BleNotifyErrorDriverState));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value<int>("Error"), 6);
    EXPECT_TRUE(log.contains("[Error] Discovering services error: Unknown error."));
    EXPECT_FALSE(radio->isConnected(kLampA));
    EXPECT_EQ(heard(std::string(BleNotifyDidDisconnect)).size(), 1u);
    // Off this list the lamp is not connected again by the running scan, in contrast to a lamp
    // that only dropped out of reach.
    EXPECT_TRUE(halo->connectToPeripherals().empty());
    EXPECT_TRUE(halo->discoveredPeripherals().empty());
    EXPECT_TRUE(heard(std::string(BleNotifyCheckedNormal)).empty());
}

TEST_F(BleHaloTest, AFailedValueUpdateIsReportedAndTheValueStillDecoded) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    forget();
    radio->failNextUpdate(kLampA, BleHalo::kReadCharacteristicUUID);
    // Decoded, AF 01 would be announced as a change of USB charging. The failure has to be set up
    // before this update, and it keeps the new bytes from the driver.
    radio->updateValue(kLampA, BleHalo::kReadCharacteristicUUID, {0xAF, 0x01});
    settle();
    const auto names = heardNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], BleNotifyErrorDriverState);
    EXPECT_EQ(heard(std::string(BleNotifyErrorDriverState))[0].value<int>("Error"), 8);
    // The failed update left the value the characteristic held: the empty alarm list.
    EXPECT_EQ(names[1], BleNotifyGotAlarm);
}

TEST_F(BleHaloTest, ObserversRunOnTheDriverQueue) {
    addLamp(kLampA, "EyeLamp-01");
    scanning();
    connectTo("EyeLamp-01");
    const auto names = heardNames();
    // The loops below would also pass with nothing to look at, so a lower bound comes first.
    ASSERT_GE(names.size(), 5u);
    for (const auto& name : names)
        for (const auto& h : heard(name)) EXPECT_TRUE(h.onDriverQueue) << name;
}

TEST_F(BleHaloTest, OnlyErrorLinesAreWrittenAtTheDriversLevel) {
    platform::log::Capture log;
    VBLog("verbose %d", 1);
    DBLog("debug %d", 2);
    ERLog("error %d", 3);
    // The higher the number, the fewer lines are written: at 3 only the error line comes through,
    // at 1 the verbose and debug lines do as well.
    EXPECT_EQ(debugOn, 3);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "[Error] error 3");
    EXPECT_EQ(log.entries()[0].level, platform::log::Level::Error);

    debugOn = 1;
    VBLog("verbose %d", 1);
    DBLog("debug %d", 2);
    // The level is shared by the whole program, so it is put back for the tests that follow. This
    // stands before the assertion because a failing assertion leaves the test at once.
    debugOn = 3;
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[1].message, "[Verbose] verbose 1");
    EXPECT_EQ(log.entries()[2].message, "[Debug] debug 2");
}

// A delegate hears what the notifications tell: power and connections on the driver
// queue, replies on the main queue.
struct RecordingDelegate : BleHaloDelegate {
    std::vector<std::string> calls;
    // add() is called on the driver queue for events and on the main queue for the status reply,
    // so the list needs a lock while it grows.
    std::mutex mutex;
    void add(std::string s) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(s));
    }
    void bleDidTurnedOn() override { add("on"); }
    void bleFoundNewPeripheralWithName(const std::string& name, const std::string&, int rssi) override {
        add("found " + name + " " + std::to_string(rssi));
    }
    void bleDidConnectToPeripheral(const std::string& name, const std::string&) override { add("connected " + name); }
    void bleCheckedNormal() override { add("checked"); }
    void bleGotStatus(uint8_t bri, uint8_t max, uint8_t, uint32_t, uint32_t) override {
        // The suffix makes the thread part of the recorded text, so comparing the lists also
        // checks where the callback ran. to_string turns the uint8_t values into numbers, not
        // characters.
        add("status " + std::to_string(bri) + "/" + std::to_string(max) + (platform::isMainThread() ? " main" : ""));
    }
};

TEST_F(BleHaloTest, ADelegateHearsTheEventsAndRepliesOnTheMainQueue) {
    auto delegate = std::make_shared<RecordingDelegate>();
    addLamp(kLampA, "EyeLamp-01");
    BleHalo::initWithDelegate(delegate);
    scanning();
    connectTo("EyeLamp-01");
    // The list holds only what this delegate overrides; the alarm reply that also follows a
    // connection is not in it. "on" comes first because initWithDelegate enables the driver before
    // the scan starts.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"on", "found EyeLamp-01 -60", "connected EyeLamp-01", "checked", "status 0/255 main"}));
}
