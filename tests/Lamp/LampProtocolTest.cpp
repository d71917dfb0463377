// The lamp's command bytes as they reach the configuration characteristic, and its
// replies as the driver announces them.
#include "Lamp/LampTestSupport.h"

#include "Lamp/CharacteristicReader.h"
#include "Platform/ui/UIColor.h"

#include <cstring>
#include <functional>

using namespace lamptest;
using platform::Date;
using platform::ui::UIColor;

namespace {
// Gives the eight bytes of a double with the lowest first. It shifts the bit pattern, so the
// result does not depend on the byte order of the machine. 120.0 has the bits 0x405E000000000000
// and becomes 00 00 00 00 00 00 5E 40.
Bytes lampDouble(double value) {
    uint64_t bits = 0;
    // Copying the bits is the defined way to look at a double as an integer; reading it through a
    // cast pointer is not.
    std::memcpy(&bits, &value, sizeof bits);
    Bytes out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return out;
}

// The same for the four bytes of a float: 2.5 has the bits 0x40200000 and becomes 00 00 20 40.
Bytes lampFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Bytes{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                 static_cast<uint8_t>(bits >> 24)};
}

// Joins the parts of a message in the order they are sent. The left side is taken by value, so it
// can be extended and returned, and several parts can be chained from left to right.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Dates in the tests count from 1970, while the lamp counts from BleHalo::kReferenceDate. This
// gives the number that belongs in the expected bytes.
double sinceReference(double seconds1970) { return seconds1970 - BleHalo::kReferenceDate; }
} // namespace

// A lamp connected, its first commands answered, the radio's log cleared.
class LampProtocolTest : public LampFixture {
protected:
    // The base set-up comes first, as it provides the driver and the radio used here. Clearing the
    // log and the notifications comes last, so that the commands and replies of the connection are
    // not counted in a test.
    void SetUp() override {
        LampFixture::SetUp();
        lamp = addLamp(kLampA, "EyeLamp-01");
        scanning();
        connectTo("EyeLamp-01");
        radio->clearCalls();
        forget();
    }
    // The lamp sends the value on its read characteristic.
    void lampSends(const Bytes& value, const char* characteristic = BleHalo::kReadCharacteristicUUID) {
        radio->updateValue(kLampA, characteristic, value);
        // The reply has been decoded and announced when lampSends returns, so two calls in a row
        // are two separate replies and their order is kept.
        settle();
    }
    std::shared_ptr<ScriptedLamp> lamp;
};

struct CommandCase {
    const char* name;
    std::function<std::optional<bool>(BleHalo&)> send; // nullopt: the method gives no answer
    // Empty for a method that returns nothing. An empty optional is not equal to false, so a
    // missing answer and a refusal are told apart.
    std::optional<bool> answer;
    // All writes expected, in order and as hex() spells them. The list is empty for a refused
    // command, which must write nothing at all.
    std::vector<std::string> written;
};

class LampCommandTest : public LampProtocolTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(LampCommandTest, WritesTheBytesOfTheCommand) {
    const auto& c = GetParam();
    EXPECT_EQ(c.send(*halo), c.answer);
    settle();
    pass(1); // every section of a long command answered
    EXPECT_EQ(configWrites(), c.written);
}

namespace {
// Gives a method with a yes or no answer the common type of the table. The function is captured by
// value, because the case is run long after this call has returned.
std::function<std::optional<bool>(BleHalo&)> answering(std::function<bool(BleHalo&)> f) {
    return [f](BleHalo& h) -> std::optional<bool> { return f(h); };
}
// The counterpart for methods that return nothing: it runs the method and hands back an empty
// answer for the comparison.
std::function<std::optional<bool>(BleHalo&)> silent(std::function<void(BleHalo&)> f) {
    return [f](BleHalo& h) -> std::optional<bool> {
        f(h);
        return std::nullopt;
    };
}
// Gives n opaque whites. The tests use it around the limits of a long command: 11 is the first
// number that needs a second section, 60 the last one allowed and 61 the first refused.
std::vector<UIColor> colours(size_t n) {
    std::vector<UIColor> list;
    for (size_t i = 0; i < n; ++i) list.push_back(UIColor::colorWithRed(1, 1, 1));
    return list;
}
// A full section: the opcode, ten colours of three nibbles each, which make 30 nibbles or 15 bytes
// of FF, and four zero bytes that fill it up to 20.
const std::string kTenWhites = "CD FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00 00 00 00";
} // namespace

// Numbers are cut, not rounded, and go low byte first: 300.7 becomes 300, or 0x012C, sent as 2C
// 01, and the alarm 258, or 0x0102, as 02 01 00 00. The limits are tried on both sides, such as
// 255.9 against 256 and 60 colours against 61. Sixty colours fill six sections with the opcodes CD
// to D2. Half-transparent white goes out as 7 for each channel instead of F, because the alpha is
// multiplied in.
INSTANTIATE_TEST_SUITE_P(
    Commands, LampCommandTest,
    ::testing::Values(
        CommandCase{"BrightnessIsCutTowardZero", answering([](BleHalo& h) { return h.bleHaloSetBrightness(255.9f); }),
                    true, {"BB FF"}},
        CommandCase{"BrightnessZeroSwitchesOff", answering([](BleHalo& h) { return h.bleHaloSetBrightness(0); }), true,
                    {"BB 00"}},
        CommandCase{"Brightness256IsRefused", answering([](BleHalo& h) { return h.bleHaloSetBrightness(256); }), false,
                    {}},
        CommandCase{"NegativeBrightnessIsRefused", answering([](BleHalo& h) { return h.bleHaloSetBrightness(-1); }),
                    false, {}},
        CommandCase{"MovingDelay", answering([](BleHalo& h) { return h.bleHaloSetMovingDelay(300.7f, 2); }), true,
                    {"DD 02 2C 01"}},
        CommandCase{"MovingDelayOutOfRangeIsRefused",
                    answering([](BleHalo& h) { return h.bleHaloSetMovingDelay(65536, 2); }), false, {}},
        CommandCase{"Breathing", answering([](BleHalo& h) { return h.bleHaloSetBreathing(true); }), true, {"DD 01"}},
        CommandCase{"BatteryLowIndicatorOff", answering([](BleHalo& h) { return h.bleHaloSetBatteryLow(false); }), true,
                    {"BE 00"}},
        CommandCase{"DemoMode", answering([](BleHalo& h) { return h.bleHaloSetDemoMode(4); }), true, {"EC 04"}},
        CommandCase{"DemoMode5IsRefused", answering([](BleHalo& h) { return h.bleHaloSetDemoMode(5); }), false, {}},
        CommandCase{"DemoModeMinus1IsRefused", answering([](BleHalo& h) { return h.bleHaloSetDemoMode(-1); }), false,
                    {}},
        CommandCase{"RemoveAlarm", answering([](BleHalo& h) { return h.bleSendRemoveAlarm(258); }), true,
                    {"CA 02 01 00 00"}},
        CommandCase{"NoColoursAreRefused", answering([](BleHalo& h) { return h.bleHaloSetColorArray({}); }), false, {}},
        CommandCase{"SixtyOneColoursAreRefused",
                    answering([](BleHalo& h) { return h.bleHaloSetColorArray(colours(61)); }), false, {}},
        CommandCase{"RedGreenBluePackIntoFiveBytes",
                    answering([](BleHalo& h) {
                        // A colour takes twelve bits, one nibble each for red, green and blue,
                        // with no gap before the next. F00, 0F0 and 00F make nine nibbles, and a
                        // zero completes the fifth byte: F0 00 F0 00 F0.
                        return h.bleHaloSetColorArray(
                            {UIColor::colorWithRed(1, 0, 0), UIColor::colorWithRed(0, 1, 0), UIColor::colorWithRed(0, 0, 1)});
                    }),
                    true, {"CD F0 00 F0 00 F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        CommandCase{"ElevenColoursTakeTwoSections",
                    answering([](BleHalo& h) { return h.bleHaloSetColorArray(colours(11)); }), true,
                    {kTenWhites, "CE FF F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        CommandCase{"SixtyColoursTakeSixSections",
                    answering([](BleHalo& h) { return h.bleHaloSetColorArray(colours(60)); }), true,
                    {kTenWhites, "CE" + kTenWhites.substr(2), "CF" + kTenWhites.substr(2),
                     "D0" + kTenWhites.substr(2), "D1" + kTenWhites.substr(2), "D2" + kTenWhites.substr(2)}},
        CommandCase{"HalfTransparentColoursArePremultiplied",
                    answering([](BleHalo& h) { return h.bleHaloSetColorArray({UIColor::colorWithRed(1, 1, 1, 0.5)}); }),
                    true, {"CD 77 70 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        CommandCase{"HexTextOfTheBatteryPoll",
                    silent([](BleHalo& h) { h.bleSendRawString("AA 00 00 00 00 00 00 00 00 00 00 00 "); }), std::nullopt,
                    {"AA 00 00 00 00 00 00 00 00 00 00 00"}},
        CommandCase{"HexTextWithAnOddDigitLeavesIt", silent([](BleHalo& h) { h.bleSendRawString("ABC"); }), std::nullopt,
                    {"AB"}},
        CommandCase{"RawTextStopsAtTwentyBytes",
                    silent([](BleHalo& h) { h.writeRawText("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15"); }),
                    std::nullopt, {"01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14"}},
        CommandCase{"AppVerification", silent([](BleHalo& h) { h.bleSendAPPVerification(); }), std::nullopt, {"90"}},
        CommandCase{"StatusPoll", silent([](BleHalo& h) { h.bleSendPollStatus(); }), std::nullopt, {"C2"}},
        CommandCase{"AlarmPoll", silent([](BleHalo& h) { h.bleSendPollAlarmStatus(); }), std::nullopt, {"C4"}},
        CommandCase{"VersionPoll", silent([](BleHalo& h) { h.bleSendPollVersion(); }), std::nullopt, {"E0"}},
        CommandCase{"Stop", silent([](BleHalo& h) { h.bleStopDevice(); }), std::nullopt, {"EE"}},
        CommandCase{"OTAMode", silent([](BleHalo& h) { h.bleEnterOTAMode(); }), std::nullopt,
                    {"EF 55 50 47 52 4B 5A 53 00"}},
        CommandCase{"ProgressPoll", silent([](BleHalo& h) { h.bleSendPollProgressRequest(); }), std::nullopt,
                    {"BF 00 00 00 00 00 00 00 00 00 00 00"}},
        CommandCase{"BatteryPoll", silent([](BleHalo& h) { h.bleSendPollBatteryRequest(); }), std::nullopt,
                    {"AA 00 00 00 00 00 00 00 00 00 00 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LampProtocolTest, ASlowChangeStartedInThePastSendsItsDuration) {
    const double now = platform::Clock::now();
    EXPECT_TRUE(halo->bleSendSlowAction(3, 10, 200, Date{now - 30}, Date{now + 90}));
    settle();
    ASSERT_EQ(configWrites().size(), 1u);
    // For a start in the past the two numbers are not dates. The first is 0 and the second is the
    // whole length, 30 + 90 = 120 s, not the 90 s still left.
    EXPECT_EQ(configWrites()[0], hex(Bytes{0xB4, 0x03, 0x0A, 0xC8} + lampDouble(0.0) + lampDouble(120.0)));
}

TEST_F(LampProtocolTest, ASlowChangeStillToComeSendsBothDates) {
    const double now = platform::Clock::now();
    // With the start still ahead both numbers are dates, counted in seconds from the reference
    // date. 0 and 255 are the ends of the brightness byte and go as 00 and FF.
    EXPECT_TRUE(halo->bleSendSlowAction(1, 0, 255, Date{now + 60}, Date{now + 600}));
    settle();
    ASSERT_EQ(configWrites().size(), 1u);
    EXPECT_EQ(configWrites()[0], hex(Bytes{0xB4, 0x01, 0x00, 0xFF} + lampDouble(sinceReference(now + 60)) +
                                     lampDouble(sinceReference(now + 600))));
}

TEST_F(LampProtocolTest, AnAlarmAndTheTimeGoAsReferenceSeconds) {
    const double now = platform::Clock::now();
    // After the date come the other arguments in the order given here. 86400 is 0x00015180 and
    // goes as 80 51 01 00, then the single bytes 02 and 7F, then the identifier 0x01020304 as 04
    // 03 02 01.
    EXPECT_TRUE(halo->bleSendAlarmAt(Date{now + 3600}, 86400, 2, 0x7F, 0x01020304));
    pass(0.2);
    // The clock has moved since the alarm was sent, so the time command has to carry the time of
    // its own call. The old value in now would not match.
    const double later = platform::Clock::now();
    EXPECT_TRUE(halo->bleSendTimerSync());
    pass(0.2);
    ASSERT_EQ(configWrites().size(), 2u);
    EXPECT_EQ(configWrites()[0], hex(Bytes{0xC8} + lampDouble(sinceReference(now + 3600)) +
                                     Bytes{0x80, 0x51, 0x01, 0x00, 0x02, 0x7F, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(configWrites()[1], hex(Bytes{0xC1} + lampDouble(sinceReference(later))));
}

TEST_F(LampProtocolTest, TheBatteryPollIsFollowedByAReadOfTheConfigurationCharacteristic) {
    halo->bleSendPollBatteryRequest();
    settle();
    // The whole log is taken rather than the calls of one name, because separate lists of writes
    // and reads could not show which came first.
    const auto calls = radio->calls();
    std::vector<std::string> order;
    for (const auto& c : calls)
        if (c.call == "writeValue" || c.call == "readValueForCharacteristic") order.push_back(c.call + " " + c.target);
    EXPECT_EQ(order, (std::vector<std::string>{std::string("writeValue ") + BleHalo::kConfigCharacteristicUUID,
                                               std::string("readValueForCharacteristic ") +
                                                   BleHalo::kConfigCharacteristicUUID}));
}

TEST_F(LampProtocolTest, HexTextIsReadTwoDigitsAByte) {
    EXPECT_EQ(hex(BleHalo::bleDataFromHexString("AA 00 00 00 00 00 00 00 00 00 00 00 ")),
              "AA 00 00 00 00 00 00 00 00 00 00 00");
    // The space at the end adds no thirteenth byte.
    EXPECT_EQ(BleHalo::bleDataFromHexString("AA 00 00 00 00 00 00 00 00 00 00 00 ").size(), 12u);
    // C has no partner to form a byte with and is left out; it is not read as 0C or C0.
    EXPECT_EQ(hex(BleHalo::bleDataFromHexString("ABC")), "AB");
    EXPECT_EQ(hex(BleHalo::bleDataFromHexString("c2")), "C2");
    // "1G" is read up to the G and gives 01, while "ZZ" has no digit at its start and gives 00.
    // Text that is no number therefore still makes a byte.
    EXPECT_EQ(hex(BleHalo::bleDataFromHexString("1G ZZ")), "01 00"); // as far as a pair is a number
    // Pairs are counted in characters and not in UTF-8 bytes. The first pair is the sign and the
    // A, and the 1 left over is dropped. The sign alone takes three bytes, so counting bytes would
    // give two pairs and a second 00.
    EXPECT_EQ(hex(BleHalo::bleDataFromHexString("灯A1")), "00"); // two characters, neither a digit
    EXPECT_TRUE(BleHalo::bleDataFromHexString("").empty());
}

struct VoltageCase {
    const char* name;
    float volts;
    uint8_t level;
};

// The mapping is a static function of the voltage alone, so no lamp or radio is set up.
class LampVoltageTest : public ::testing::TestWithParam<VoltageCase> {};

TEST_P(LampVoltageTest, MapsTheVoltageToALevel) {
    EXPECT_EQ(BleHalo::MapVoltageToStatus(GetParam().volts), GetParam().level);
}

// One voltage for each of the five levels, then one beyond each end, which stays at the nearest
// level, 0 or 4. The exact borders between the levels are not fixed by these cases.
INSTANTIATE_TEST_SUITE_P(Levels, LampVoltageTest,
                         ::testing::Values(VoltageCase{"Empty", 3.50f, 0}, VoltageCase{"Low", 3.70f, 1},
                                           VoltageCase{"Half", 3.85f, 2}, VoltageCase{"High", 4.00f, 3},
                                           VoltageCase{"Full", 4.20f, 4}, VoltageCase{"BelowEmpty", 3.0f, 0},
                                           VoltageCase{"AboveFull", 5.0f, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LampBuilderTest, OneColourAndStringsOfLEDsAreSingleColourCommands) {
    // Blue 0.5 is 127 (7F), nibble-swapped F7; red FF; green 00.
    const auto one = BleHalo::convertFromUIColor(UIColor::colorWithRed(1.0, 0.0, 0.5), 3);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(hex(one[0]), "CC 30 F7 FF 00 00 00 00 00 00 00 00");

    // Six colours give six commands. The low nibble of the second byte walks through the positions
    // 0, 1, 2 and then back through 2, 1, 0.
    const auto walk = BleHalo::convertFromLEDArray({0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x102030}, 3);
    ASSERT_EQ(walk.size(), 6u);
    std::vector<uint8_t> positions;
    for (const auto& c : walk) positions.push_back(c[1]);
    EXPECT_EQ(positions, (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x12, 0x11, 0x10}));
    // 0x010203 is red 01, green 02 and blue 03. They are sent as blue, red, green with the nibbles
    // of each byte swapped, which gives 30 10 20.
    EXPECT_EQ(hex(walk[0]), "CC 10 30 10 20 00 00 00 00 00 00 00");
}

TEST(LampBuilderTest, ASectionNumberOutOfRangeKeepsTheFirstOpcode) {
    // The sections 0 to 5 count up from the opcode CD, and CD + 5 is D2. Outside that range the
    // result looks like the first section, so the opcode does not show that the number was out of
    // range.
    EXPECT_EQ(BleHalo::convertFromColorArray({UIColor::colorWithRed(1, 1, 1)}, 5)[0], 0xD2);
    EXPECT_EQ(BleHalo::convertFromColorArray({UIColor::colorWithRed(1, 1, 1)}, 6)[0], 0xCD);
    EXPECT_EQ(BleHalo::convertFromColorArray({UIColor::colorWithRed(1, 1, 1)}, -1)[0], 0xCD);
}

TEST(CharacteristicReaderTest, ReadsEachKindAndMovesTheCursor) {
    // The bytes lie in the order of the reads below, which take 1, 2, 2, 4, 2 and 1 of them, 12 in
    // all. Values of several bytes have the lowest first, so 34 12 is 0x1234. Each read starts
    // where the last one stopped, so none can be moved or left out.
    const uint8_t bytes[] = {0xFE, 0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x72, 0xF0, 0xAB};
    const uint8_t* cursor = bytes;
    // FE is 254 without a sign and 254 - 256 = -2 with one.
    EXPECT_EQ(CharacteristicReader::readSInt8Value(&cursor), -2);
    EXPECT_EQ(CharacteristicReader::readUInt16Value(&cursor), 0x1234);
    EXPECT_EQ(CharacteristicReader::readSInt16Value(&cursor), -1);
    EXPECT_EQ(CharacteristicReader::readUInt32Value(&cursor), 0x12345678u);
    // 0xF072: exponent -1, mantissa 0x072 = 114.
    EXPECT_FLOAT_EQ(CharacteristicReader::readSFloatValue(&cursor), 11.4f);
    // first is the low half of the byte and second the high half, the reverse of the order in
    // which AB is written.
    const auto nibble = CharacteristicReader::readNibble(&cursor);
    EXPECT_EQ(nibble.value, 0xAB);
    EXPECT_EQ(nibble.first, 0x0B);
    EXPECT_EQ(nibble.second, 0x0A);
    // The cursor stands just behind the last byte, so each read took exactly its own width.
    EXPECT_EQ(cursor, bytes + sizeof bytes);
}

// The fixed time zone of the tests.
class CharacteristicReaderDateTest : public testsupport::AppFixture {};

TEST_F(CharacteristicReaderDateTest, ReadsADateTimeInTheDevicesZone) {
    // The year takes two bytes with the low one first, 0x07E7 = 2023, and month, day, hour, minute
    // and second take one each. The fields carry no time zone, so the result is fixed only because
    // the fixture fixes the zone.
    const uint8_t bytes[] = {0xE7, 0x07, 11, 15, 6, 13, 20};
    const uint8_t* cursor = bytes;
    const auto date = CharacteristicReader::readDateTime(&cursor);
    ASSERT_TRUE(date);
    EXPECT_DOUBLE_EQ(date->seconds, testsupport::kStartTime);
    EXPECT_EQ(cursor, bytes + 7);
    // Month 13 and day 40 do not exist. The reader gives no date for them and does not carry the
    // excess over into a later month.
    const uint8_t invalid[] = {0xE7, 0x07, 13, 40, 6, 13, 20};
    cursor = invalid;
    EXPECT_FALSE(CharacteristicReader::readDateTime(&cursor));
}

TEST_F(LampProtocolTest, AVersionReplyCarriesTheLampsIdBigEndian) {
    // Twelve bytes: the tag, one byte each for major, minor and build, and eight for the
    // identifier with the highest first, so the final 01 02 is 0x102. The other numbers that the
    // lamp sends in these tests have the lowest byte first.
    lampSends({0xE0, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02});
    const auto version = heard(std::string(BleNotifyFirmwareVersion));
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].value<uint8_t>("major"), 1);
    // The minor number is one byte on the way but is announced as a uint32_t. The type asked for
    // has to be the one stored, because std::any does not convert between number types.
    EXPECT_EQ(version[0].value<uint32_t>("minor"), 2u);
    EXPECT_EQ(version[0].value<uint8_t>("build"), 3);
    EXPECT_EQ(version[0].value<uint64_t>("id"), 0x102u);
}

TEST_F(LampProtocolTest, TheLampAnswersAVersionPoll) {
    // The identifier needs six bytes, so it would not survive being cut to 32 bits anywhere
    // between the lamp and the notification.
    lamp->setVersion(2, 5, 9, 0xA1B2C3D4E5F6);
    halo->bleSendPollVersion();
    settle();
    const auto version = heard(std::string(BleNotifyFirmwareVersion));
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].value<uint8_t>("major"), 2);
    EXPECT_EQ(version[0].value<uint64_t>("id"), 0xA1B2C3D4E5F6u);
}

TEST_F(LampProtocolTest, AStatusReplyGivesTheTimeReferenceAndTheBrightness) {
    // A full status has 20 bytes: the tag, the lamp's time as a double, the brightness 50, the
    // maximum FF, the number of alarms, then the identifier and the seconds until the alarm at
    // four bytes each. 3C 00 00 00 is 60 s.
    const Bytes status = Bytes{0xC2} + lampDouble(7200.5) + Bytes{0x50, 0xFF, 0x02, 0x04, 0x03, 0x02, 0x01,
                                                                   0x3C, 0x00, 0x00, 0x00};
    lampSends(status);
    const auto names = heardNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], BleNotifyGotTimeReference);
    EXPECT_EQ(names[1], BleNotifyGotBriStatus);
    const auto reference = heard(std::string(BleNotifyGotTimeReference))[0].value<Date>("AlarmTimeReference");
    EXPECT_DOUBLE_EQ(reference.seconds, BleHalo::kReferenceDate + 7200.5);
    // The driver also keeps the time, not just announces it, since later alarm entries are dated
    // from it.
    EXPECT_DOUBLE_EQ(halo->bleTimeReference().seconds, BleHalo::kReferenceDate + 7200.5);
    const auto bri = heard(std::string(BleNotifyGotBriStatus))[0];
    EXPECT_EQ(bri.value<uint8_t>("Current"), 0x50);
    EXPECT_EQ(bri.value<uint8_t>("Max"), 0xFF);
    EXPECT_EQ(bri.value<uint8_t>("TotalAlarms"), 2);
    EXPECT_EQ(bri.value<uint32_t>("AlarmID"), 0x01020304u);
    EXPECT_EQ(bri.value<uint32_t>("TimeToTrigger"), 60u);
    EXPECT_TRUE(configWrites().empty()); // it has a time
}

TEST_F(LampProtocolTest, AStatusReplyWithoutTimeSendsTheTimeThenAsksAgainBeforeItIsAnnounced) {
    // A time of 0.0 stands for a lamp that has not been given the time. The parentheses make
    // eleven zero bytes, where braces would make the two bytes 11 and 0; they bring the reply to
    // its 20 bytes.
    lampSends(Bytes{0xC2} + lampDouble(0.0) + Bytes(11, 0x00));
    const auto writes = configWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], hex(Bytes{0xC1} + lampDouble(sinceReference(platform::Clock::now()))));
    EXPECT_EQ(writes[1], "C2");
    const auto status = heard(std::string(BleNotifyGotBriStatus));
    // A lower bound only, because the C2 sent here can bring a second status from the lamp.
    ASSERT_GE(status.size(), 1u);
    EXPECT_EQ(status[0].writesBefore, 1u); // the time went out before the status was told
}

TEST_F(LampProtocolTest, AStatusReplyOf19BytesIsRawData) {
    // 1 + 8 + 10 = 19 bytes, one short of a status. Nothing is decoded from it, and the value goes
    // on whole, with its tag.
    const Bytes shortStatus = Bytes{0xC2} + lampDouble(7200.5) + Bytes(10, 0x00);
    lampSends(shortStatus);
    const auto raw = heard(std::string(BleNotifyGotRawData));
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].value<Bytes>("Data"), shortStatus);
    EXPECT_TRUE(heard(std::string(BleNotifyGotBriStatus)).empty());
}

TEST_F(LampProtocolTest, AnEmptyAlarmListDatesItsEntryAtTheTimeReference) {
    // With a total of 0 there is no entry, so these two bytes are a complete reply. The fields of
    // the missing entry are announced as zeros.
    lampSends({0xC4, 0x00});
    const auto alarm = heard(std::string(BleNotifyGotAlarm));
    ASSERT_EQ(alarm.size(), 1u);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmTotal"), 0);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmIndex"), 0);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmAction"), 0);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmMask"), 0);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmId"), 0u);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmTrTime"), 0u);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmRepeat"), 0u);
    // The date is the time reference plus the seconds to go, and with 0 seconds it is the
    // reference itself.
    EXPECT_EQ(alarm[0].value<Date>("AlarmRealDate"), halo->bleTimeReference());
}

TEST_F(LampProtocolTest, AnAlarmEntryIsDatedFromTheLastStatus) {
    // The status has to come first, as it sets the time from which the entry is dated: 1000 s plus
    // the 60 s to go gives 1060 s after the reference date.
    lampSends(Bytes{0xC2} + lampDouble(1000.0) + Bytes(11, 0x00));
    // Seventeen bytes: the tag, the total 3, the index 1, the seconds to go 3C 00 00 00 = 60, the
    // repeat 10 0E 00 00 = 3600, the action, the mask and the identifier with its lowest byte
    // first.
    lampSends({0xC4, 0x03, 0x01, 0x3C, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0x00, 0x02, 0x7F, 0x04, 0x03, 0x02, 0x01});
    const auto alarm = heard(std::string(BleNotifyGotAlarm));
    ASSERT_EQ(alarm.size(), 1u);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmTotal"), 3);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmIndex"), 1);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmTrTime"), 60u);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmRepeat"), 3600u);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmAction"), 2);
    EXPECT_EQ(alarm[0].value<uint8_t>("AlarmMask"), 0x7F);
    EXPECT_EQ(alarm[0].value<uint32_t>("AlarmId"), 0x01020304u);
    EXPECT_DOUBLE_EQ(alarm[0].value<Date>("AlarmRealDate").seconds, BleHalo::kReferenceDate + 1060.0);
}

TEST_F(LampProtocolTest, OtherRepliesOfTheReadCharacteristic) {
    // The first byte decides how the rest is read: after AA comes a float, after AF a single on or
    // off byte, and after C6 an alarm identifier of four bytes with its action.
    lampSends(Bytes{0xAA} + lampFloat(3.85f));
    lampSends({0xAF, 0x01});
    lampSends({0xC6, 0x04, 0x03, 0x02, 0x01, 0x05});
    const auto battery = heard(std::string(BleNotifyGotBatteryVoltage));
    ASSERT_EQ(battery.size(), 1u);
    EXPECT_FLOAT_EQ(battery[0].value<float>("BatteryVoltage"), 3.85f);
    EXPECT_EQ(BleHalo::MapVoltageToStatus(battery[0].value<float>("BatteryVoltage")), 2);
    const auto usb = heard(std::string(BleNotifyUSBChargingOnOff));
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_TRUE(usb[0].value<bool>("USBChargingOnOff"));
    const auto finished = heard(std::string(BleNotifyGotAlarmFinished));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].value<uint32_t>("AlarmId"), 0x01020304u);
    EXPECT_EQ(finished[0].value<uint8_t>("AlarmAction"), 5);
}

TEST_F(LampProtocolTest, TheOtherCharacteristicsCarryProgressDataAndAFloat) {
    // This characteristic carries two kinds of value. FB followed by four bytes is a progress,
    // here 40 = 64; the value after it has no such tag and is announced as plain data.
    lampSends({0xFB, 0x40, 0x00, 0x00, 0x00}, BleHalo::kConfigCharacteristicUUID);
    lampSends({0x01, 0x02}, BleHalo::kConfigCharacteristicUUID);
    // A value on this characteristic has no tag: its four bytes are the number itself.
    lampSends(lampFloat(2.5f), BleHalo::kWriteCharacteristicUUID);
    const auto progress = heard(std::string(BleNotifyGotConfigProgress));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].value<int>("Progress"), 64);
    const auto data = heard(std::string(BleNotifyGotConfigData));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].value<Bytes>("Data"), (Bytes{0x01, 0x02}));
    const auto number = heard(std::string(BleNotifyGotDataFloat));
    ASSERT_EQ(number.size(), 1u);
    EXPECT_FLOAT_EQ(number[0].value<float>("DataFloat"), 2.5f);
}

struct ShortValueCase {
    const char* name;
    const char* characteristic;
    Bytes value;
    // Which notification carries the undecoded bytes depends on the characteristic:
    // BleNotifyGotConfigData for the configuration one, BleNotifyGotRawData for the other two.
    std::string_view announced;
};

class LampShortValueTest : public LampProtocolTest, public ::testing::WithParamInterface<ShortValueCase> {};

TEST_P(LampShortValueTest, IsDeliveredAsItIs) {
    const auto& c = GetParam();
    lampSends(c.value, c.characteristic);
    const auto names = heardNames();
    // Exactly one notification: a short value must not be decoded in part and announced a second
    // time as something else.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], c.announced);
    EXPECT_EQ(heard(std::string(c.announced))[0].value<Bytes>("Data"), c.value);
}

// Apart from the empty values and the unknown tag, each value is one byte shorter than its decoded
// form, such as 4 bytes for a progress of 5 and 11 for a version of 12. The alarm entry has a
// total of 1, so it cannot pass as the empty list, for which two bytes are enough.
INSTANTIATE_TEST_SUITE_P(
    TooShort, LampShortValueTest,
    ::testing::Values(
        ShortValueCase{"ProgressOf4Bytes", BleHalo::kConfigCharacteristicUUID, {0xFB, 0x01, 0x02, 0x03},
                       BleNotifyGotConfigData},
        ShortValueCase{"EmptyConfiguration", BleHalo::kConfigCharacteristicUUID, {}, BleNotifyGotConfigData},
        ShortValueCase{"FloatOf3Bytes", BleHalo::kWriteCharacteristicUUID, {0x00, 0x00, 0x80}, BleNotifyGotRawData},
        ShortValueCase{"USBWithoutStatus", BleHalo::kReadCharacteristicUUID, {0xAF}, BleNotifyGotRawData},
        ShortValueCase{"BatteryOf4Bytes", BleHalo::kReadCharacteristicUUID, {0xAA, 0x01, 0x02, 0x03},
                       BleNotifyGotRawData},
        ShortValueCase{"AlarmEntryOf16Bytes", BleHalo::kReadCharacteristicUUID,
                       {0xC4, 0x01, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0x00, 0x02, 0x7F, 0x04, 0x03, 0x02},
                       BleNotifyGotRawData},
        ShortValueCase{"AlarmListOf1Byte", BleHalo::kReadCharacteristicUUID, {0xC4}, BleNotifyGotRawData},
        ShortValueCase{"FinishedOf5Bytes", BleHalo::kReadCharacteristicUUID, {0xC6, 0x01, 0x02, 0x03, 0x04},
                       BleNotifyGotRawData},
        ShortValueCase{"VersionOf11Bytes", BleHalo::kReadCharacteristicUUID,
                       {0xE0, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, BleNotifyGotRawData},
        ShortValueCase{"EmptyRead", BleHalo::kReadCharacteristicUUID, {}, BleNotifyGotRawData},
        ShortValueCase{"UnknownTag", BleHalo::kReadCharacteristicUUID, {0x42, 0x01}, BleNotifyGotRawData}),
    [](const auto& info) { return std::string(info.param.name); });
