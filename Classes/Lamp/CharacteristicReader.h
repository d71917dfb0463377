#pragma once
// Reads the values of the lamp's characteristics: each method reads the value at the
// cursor (little-endian where it has more than one byte) and moves the cursor past it.
// The caller makes sure the bytes are there.
#include "Platform/Clock.h"

#include <cstdint>
#include <optional>

class CharacteristicReader {
public:
    // One byte and its two halves.
    struct Nibble {
        uint8_t value;
        uint8_t first;  // low half
        uint8_t second; // high half
    };

    static uint8_t readUInt8Value(const uint8_t** cursor);
    static int8_t readSInt8Value(const uint8_t** cursor);
    static uint16_t readUInt16Value(const uint8_t** cursor);
    static int16_t readSInt16Value(const uint8_t** cursor);
    static uint32_t readUInt32Value(const uint8_t** cursor);
    static int32_t readSInt32Value(const uint8_t** cursor);
    // A 16-bit word: its top four bits a signed power of ten (-8 to 7), the twelve
    // below an unsigned mantissa (0 to 4095).
    static float readSFloatValue(const uint8_t** cursor);
    static float readFloatValue(const uint8_t** cursor);
    static double readDoubleValue(const uint8_t** cursor);
    // Year (16 bits), month, day, hours, minutes, seconds, in the device's time zone;
    // nullopt when they make no date. Moves the cursor 7 bytes.
    static std::optional<platform::Date> readDateTime(const uint8_t** cursor);
    static Nibble readNibble(const uint8_t** cursor);
};
