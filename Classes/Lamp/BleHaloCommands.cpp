// The lamp's commands: the bytes of each and the way each is sent. The first byte of
// a command is its opcode; multi-byte numbers are little-endian; times are doubles,
// seconds since 2001-01-01 00:00:00 UTC.
#include "Lamp/BleHalo.h"

#include "Lamp/BleHaloLog.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/ui/UIColor.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace platform::bluetooth;

namespace {
// Ten is what one section's layout holds: two colours share three bytes, so ten fill bytes 1 to 15
// behind the opcode. The loop in bleHaloSetColorArray and the cut in convertFromColorArray must
// use the same number, or colours would be skipped or sent twice.
constexpr size_t kCommandColoursPerSection = 10;
// Six sections of ten. convertFromColorArray has separate opcodes, CD to D2, for sections 0 to 5
// only, so a higher limit would need more of them.
constexpr size_t kCommandMaxColours = 60;
constexpr size_t kCommandSectionBytes = 20;
constexpr size_t kCommandMaxRawTextBytes = 20;
// Parsed by bleDataFromHexString, which drops the blanks, the trailing one too: opcode AA and
// eleven zero bytes, twelve in all.
constexpr const char* kCommandBatteryPoll = "AA 00 00 00 00 00 00 00 00 00 00 00 ";
constexpr const char* kCommandProgressPoll = "BF 00 00 00 00 00 00 00 00 00 00 00 ";
// EF, the mode word in seven capitals, a zero byte.
constexpr const char* kCommandOTAMode = "EF 55 50 47 52 4B 5A 53 00";

void commandAppendU16(BleHalo::Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void commandAppendU32(BleHalo::Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bit pattern of the double into an integer and shifts it out, so the order of the
// bytes does not depend on the host. 1.0 gives 00 00 00 00 00 00 F0 3F.
void commandAppendDouble(BleHalo::Bytes& out, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Date counts from 1970 and the lamp from 2001, so 978307260 becomes 60. Dates before 2001 come
// out negative.
double commandSinceReference(platform::Date date) { return date.seconds - BleHalo::kReferenceDate; }

// Cut toward zero; what no integer holds gives 0 (not a number) or the nearest end.
int64_t commandCut(double value) {
    // The range is tested before the cast because converting a double that int64_t cannot hold is
    // undefined behaviour. The bounds lie a little inside the real ends of about 9.223e18, so the
    // cast below is reached only by values that fit.
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// A colour component (0 to 1, times `scale`) as an 8-bit value.
uint8_t commandComponent(double component, double scale) {
    // Clamped while still 64 bits wide, so a component above 1 gives 255 and a negative one 0
    // instead of wrapping in the cast. 0.5 with scale 1 gives 127.5, cut to 127.
    return static_cast<uint8_t>(std::clamp<int64_t>(commandCut(component * 255.0 * scale), 0, 255));
}

// The shift is done as int, and the cast drops the bits pushed above the low eight: A5 becomes 5A.
uint8_t commandNibbleSwap(uint8_t v) { return static_cast<uint8_t>((v << 4) | (v >> 4)); }

int commandHexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Blanks removed, each two characters (UTF-16 units) read as a hexadecimal number as
// far as they are one (none: 0), at most `limit` bytes; a single last character is left.
BleHalo::Bytes commandHexBytes(const std::string& text, size_t limit) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::u16string units;
    for (int32_t i = 0; i < unicode.length(); ++i)
        if (unicode.charAt(i) != u' ') units.push_back(unicode.charAt(i));
    BleHalo::Bytes bytes;
    // Testing i + 1 rather than size() - 1 keeps empty text from underflowing. "1 23" leaves the
    // units 123, which give the one byte 12, and the 3 is ignored.
    for (size_t i = 0; i + 1 < units.size() && bytes.size() < limit; i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const int digit = commandHexDigit(units[k]);
            // Stops at the first character that is no digit but still emits a byte for the pair:
            // "4G" gives 04, and "G4" gives 00 because the 4 is never reached.
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}
} // namespace

// ---- How they are sent -------------------------------------------------------------------------------------

bool BleHalo::guardedHere() {
    // Reads a field owned by the driver queue, so it has to run there. The pointer test covers the
    // time before any lamp is recorded, when the answer is false.
    return lastPeripheralToConnect_ && lastPeripheralToConnect_->state() == CBPeripheralStateConnected;
}

bool BleHalo::guardedWrite(const Bytes& data) {
    bool allowed = false;
    // Capturing a local by reference is sound only because this call waits for the work to end.
    // Off the driver queue, the caller is therefore blocked until the queue gets to it.
    onQueueAndWait([&] { allowed = guardedHere(); });
    // The guard looks at the latest lamp alone, while the write names no target and so is meant
    // for every connected lamp. writeRawBin makes its own checks again, since the connection may
    // have changed after the guard ran.
    return allowed && writeRawBin(data);
}

void BleHalo::bleSendAPPVerification() { guardedWrite(bleDataFromHexString("90")); }

void BleHalo::bleSendPollStatus() { guardedWrite(bleDataFromHexString("C2")); }

void BleHalo::bleSendPollAlarmStatus() { guardedWrite(bleDataFromHexString("C4")); }

bool BleHalo::bleSendTimerSync() { return guardedWrite(convertFromDateTimeAsReference(platform::Date::now())); }

bool BleHalo::bleHaloSetBrightness(float brightness) {
    // Written as a negated range so that a value that is not a number, for which both comparisons
    // are false, is refused too. 255.9 passes and is sent as 255.
    if (!(brightness >= 0 && brightness < 256)) return false;
    return writeRawBin(convertFromBrightness(brightness));
}

bool BleHalo::bleSendAlarmAt(platform::Date date, uint32_t secondsRepeat, uint8_t action, uint8_t mask,
                             uint32_t alarmID) {
    return guardedWrite(convertFromAlarm(date, secondsRepeat, action, mask, alarmID));
}

bool BleHalo::bleSendRemoveAlarm(uint32_t alarmID) { return guardedWrite(convertRemoveAlarm(alarmID)); }

bool BleHalo::bleSendSlowAction(int64_t mode, uint8_t fromBri, uint8_t toBri, platform::Date start,
                                platform::Date finish) {
    // Built only when it may go: building it logs the change.
    bool allowed = false;
    // The same guard as in guardedWrite, repeated here because arguments are evaluated before a
    // call: passing the bytes to guardedWrite would build them even when the guard refuses.
    onQueueAndWait([&] { allowed = guardedHere(); });
    return allowed && writeRawBin(convertUsingSlowAction(mode, fromBri, toBri, start, finish));
}

bool BleHalo::bleHaloSetBreathing(bool on) { return writeRawBin(convertFromBreathOn(on)); }

bool BleHalo::bleHaloSetMovingDelay(float delay, int64_t skipLeds) {
    // The upper bound keeps the cut value within the 16 bits that convertFromMovingDelay gives it;
    // the negated form also refuses a value that is not a number.
    if (!(delay >= 0 && delay < 65536)) return false;
    return writeRawBin(convertFromMovingDelay(delay, skipLeds));
}

bool BleHalo::bleHaloSetDemoMode(int64_t mode) {
    if (mode < 0 || mode > 4) return false;
    return writeRawBin(convertFromDemoMode(mode));
}

bool BleHalo::bleHaloSetBatteryLow(bool on) { return writeRawBin(convertBatteryIndicator(on)); }

bool BleHalo::bleHaloSetColorArray(const std::vector<platform::ui::UIColor>& colors) {
    if (colors.empty() || colors.size() > kCommandMaxColours) return false;
    // A working copy, because the loop removes the colours already sent from the front.
    std::vector<platform::ui::UIColor> left = colors;
    int64_t section = 0;
    bool queued = writeRawBin(convertFromColorArray(left, section));
    // The first section has gone out by now, so the loop runs only while more than ten are left.
    // 25 colours give sections 0, 1 and 2 with 10, 10 and 5 colours; 20 give two sections, with no
    // empty third.
    while (left.size() > kCommandColoursPerSection) {
        left.erase(left.begin(), left.begin() + kCommandColoursPerSection);
        // writeRawBin stands before the && so that a later section is still tried after an earlier
        // one was refused; the other order would skip the call.
        queued = writeRawBin(convertFromColorArray(left, ++section)) && queued;
    }
    return queued;
}

void BleHalo::bleSendPollBatteryRequest() {
    // Goes to queueWrite directly because writeRawBin has no way to ask for the read afterwards
    // (the true). The nullptr target means every connected lamp.
    queueWrite(PendingWrite{bleDataFromHexString(kCommandBatteryPoll), nullptr, true, {}});
}

void BleHalo::bleSendPollProgressRequest() {
    queueWrite(PendingWrite{bleDataFromHexString(kCommandProgressPoll), nullptr, true, {}});
}

void BleHalo::bleSendPollVersion() {
    const auto lamps = connectedPeripherals();
    // The test for empty keeps front() from being called on an empty list. The nullptr then stands
    // for every connected lamp, and writeRawBin returns NO when there is none.
    writeRawBin(bleDataFromHexString("E0"), lamps.empty() ? nullptr : lamps.front());
}

void BleHalo::bleEnterOTAMode() {
    const auto lamps = connectedPeripherals();
    writeRawBin(bleDataFromHexString(kCommandOTAMode), lamps.empty() ? nullptr : lamps.front());
}

void BleHalo::bleStopDevice() {
    guardedWrite(bleDataFromHexString("EE"));
    DBLog("Stopped devices");
}

// ---- Bytes -----------------------------------------------------------------------------------------------------

BleHalo::Bytes BleHalo::convertFromBrightness(float brightness) {
    // Does not check the range itself: only the low eight bits are kept, so 300 would become 44.
    // bleHaloSetBrightness refuses such values beforehand.
    return Bytes{0xBB, static_cast<uint8_t>(commandCut(brightness))};
}

BleHalo::Bytes BleHalo::convertFromBreathOn(bool on) { return Bytes{0xDD, static_cast<uint8_t>(on ? 1 : 0)}; }

BleHalo::Bytes BleHalo::convertFromDemoMode(int64_t mode) { return Bytes{0xEC, static_cast<uint8_t>(mode)}; }

BleHalo::Bytes BleHalo::convertBatteryIndicator(bool on) { return Bytes{0xBE, static_cast<uint8_t>(on ? 1 : 0)}; }

BleHalo::Bytes BleHalo::convertFromMovingDelay(float delay, int64_t skip) {
    Bytes bytes{0xDD, static_cast<uint8_t>(skip)};
    // A delay of 300 with skip 2 gives DD 02 2C 01. Only the low byte of skip is sent.
    commandAppendU16(bytes, static_cast<uint16_t>(commandCut(delay)));
    return bytes;
}

BleHalo::Bytes BleHalo::convertFromDateTimeAsReference(platform::Date date) {
    Bytes bytes{0xC1};
    commandAppendDouble(bytes, commandSinceReference(date));
    return bytes;
}

BleHalo::Bytes BleHalo::convertFromAlarm(platform::Date date, uint32_t secondsRepeat, uint8_t action, uint8_t mask,
                                         uint32_t alarmID) {
    // Nineteen bytes in a fixed order: opcode, 8 for the date, 4 for the repeat, action, mask, 4
    // for the ID.
    Bytes bytes{0xC8};
    commandAppendDouble(bytes, commandSinceReference(date));
    commandAppendU32(bytes, secondsRepeat);
    bytes.push_back(action);
    bytes.push_back(mask);
    commandAppendU32(bytes, alarmID);
    return bytes;
}

BleHalo::Bytes BleHalo::convertRemoveAlarm(uint32_t alarmID) {
    Bytes bytes{0xCA};
    commandAppendU32(bytes, alarmID);
    return bytes;
}

BleHalo::Bytes BleHalo::convertUsingSlowAction(int64_t mode, uint8_t fromBri, uint8_t toBri, platform::Date start,
                                               platform::Date finish) {
    Bytes bytes{0xB4, static_cast<uint8_t>(mode), fromBri, toBri};
    // Both branches append two doubles, so the command is 20 bytes either way. The clock is read
    // while building, and a start equal to now takes the second branch.
    if (start > platform::Date::now()) {
        // A change still to come is given by its dates.
        commandAppendDouble(bytes, commandSinceReference(start));
        commandAppendDouble(bytes, commandSinceReference(finish));
    } else {
        // One already under way starts now and lasts as long as it was meant to.
        const double duration = finish.timeIntervalSinceDate(start);
        // A zero in the start field marks this form, and the second double is then a length
        // instead of a date: a start ten minutes ago and a finish twenty minutes ahead give 0 and
        // 1800.
        commandAppendDouble(bytes, 0.0);
        commandAppendDouble(bytes, duration);
        DBLog("Changing from %d to %d in %.0f secs, mode: %d", fromBri, toBri, duration, static_cast<int>(mode));
    }
    return bytes;
}

BleHalo::Bytes BleHalo::convertFromColorArray(const std::vector<platform::ui::UIColor>& colors, int64_t section) {
    // All 20 bytes start at zero, so places without a colour, and the four bytes behind the tenth
    // colour, stay zero.
    Bytes bytes(kCommandSectionBytes, 0);
    // Sections 0 to 5 map to CD to D2; a section outside that range falls back to CD.
    bytes[0] = static_cast<uint8_t>(section >= 0 && section <= 5 ? 0xCD + section : 0xCD);
    const size_t count = std::min(colors.size(), kCommandColoursPerSection);
    for (size_t i = 0; i < count; ++i) {
        const auto& c = colors[i];
        // The high half of each component, premultiplied by alpha.
        const uint8_t r = commandComponent(c.red(), c.alpha()) >> 4;
        const uint8_t g = commandComponent(c.green(), c.alpha()) >> 4;
        const uint8_t b = commandComponent(c.blue(), c.alpha()) >> 4;
        // Each pair of colours takes three bytes, four bits a component: colours 0 and 1 start at
        // byte 1, 2 and 3 at byte 4, 8 and 9 at byte 13.
        const size_t at = 1 + 3 * (i / 2);
        if (i % 2 == 0) {
            bytes[at] = static_cast<uint8_t>(r << 4 | g);
            bytes[at + 1] = static_cast<uint8_t>(b << 4);
        } else {
            // The middle byte is shared: the even colour put its blue in the high half, so the odd
            // one must add its red with an OR to keep it. Colours F70 and 08F give F7 00 8F.
            bytes[at + 1] = static_cast<uint8_t>(bytes[at + 1] | r);
            bytes[at + 2] = static_cast<uint8_t>(g << 4 | b);
        }
    }
    return bytes;
}

std::vector<BleHalo::Bytes> BleHalo::convertFromUIColor(const platform::ui::UIColor& color, int64_t numOfLED) {
    // The components go out as blue, red, green, each with its halves swapped, and alpha is not
    // used. Only the low four bits of numOfLED survive the shift: 3 gives 30.
    Bytes bytes{0xCC,
                static_cast<uint8_t>(numOfLED << 4),
                commandNibbleSwap(commandComponent(color.blue(), 1)),
                commandNibbleSwap(commandComponent(color.red(), 1)),
                commandNibbleSwap(commandComponent(color.green(), 1))};
    bytes.resize(12, 0);
    return {bytes};
}

std::vector<BleHalo::Bytes> BleHalo::convertFromLEDArray(const std::vector<uint32_t>& colors, int64_t numOfLED) {
    std::vector<Bytes> commands;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Back and forth along the string, each end taken twice in a row.
        int64_t position = 0;
        // Also keeps the remainder below from dividing by zero; without a positive length every
        // command has position 0.
        if (numOfLED > 0) {
            const int64_t step = static_cast<int64_t>(i % static_cast<size_t>(2 * numOfLED));
            // With four LEDs the steps 0 to 7 give positions 0, 1, 2, 3, 3, 2, 1, 0, and then the
            // pattern repeats.
            position = step < numOfLED ? step : 2 * numOfLED - 1 - step;
        }
        const uint32_t rgb = colors[i];
        // The casts pick one component each out of the number: FF8040 gives blue 40, red FF and
        // green 80, sent with halves swapped as 04 FF 08.
        Bytes bytes{0xCC,
                    static_cast<uint8_t>(0x10 + position),
                    commandNibbleSwap(static_cast<uint8_t>(rgb)),
                    commandNibbleSwap(static_cast<uint8_t>(rgb >> 16)),
                    commandNibbleSwap(static_cast<uint8_t>(rgb >> 8))};
        bytes.resize(12, 0);
        commands.push_back(std::move(bytes));
    }
    return commands;
}

// ---- Hex text and the battery level -------------------------------------------------------------------------

BleHalo::Bytes BleHalo::bleDataFromHexString(const std::string& text) {
    Bytes bytes = commandHexBytes(text, std::numeric_limits<size_t>::max());
    VBLog("prepared hex data: %s", hexOf(bytes).c_str());
    return bytes;
}

void BleHalo::bleSendRawString(const std::string& text) { writeRawBin(bleDataFromHexString(text)); }

// The text is read as hexadecimal here as well, not sent as characters. The limit counts bytes
// produced, so digits beyond the fortieth are dropped.
void BleHalo::writeRawText(const std::string& text) { writeRawBin(commandHexBytes(text, kCommandMaxRawTextBytes)); }

uint8_t BleHalo::MapVoltageToStatus(float volts) {
    // Scales 3.45 V to 4.20 V onto 0 to 1, so the steps lie near 3.60, 3.75, 3.90 and 4.05 V. 3.8
    // V gives about 0.47 and so level 2; anything below 3.45 V is negative and gives 0.
    const float x = static_cast<float>((static_cast<double>(volts) - 3.45) / 0.75);
    if (x < 0.2f) return 0;
    if (x < 0.4f) return 1;
    if (x < 0.6f) return 2;
    if (x < 0.8f) return 3;
    return 4;
}
